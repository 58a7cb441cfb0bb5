pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// "Equipo": the people who sign in, with their role, branches, state, last sign-in and newest
// change. "Agregar persona" and each person open the account page.
Rectangle {
    id: root
    objectName: "teamScreen"

    color: AppTheme.page

    TeamScreenModel {
        id: vm
        auth: AuthState
    }

    AppBar {
        id: bar
        title: "Equipo"
    }

    ScrollPage {
        id: flick
        objectName: "teamScroll"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: Math.min(760, flick.width - 32)
            x: (flick.width - width) / 2
            y: 20
            spacing: 10

            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                objectName: "teamSummary"
                width: parent.width
                text: vm.summary
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.smallSize
                wrapMode: Text.Wrap
            }
            AppButton {
                objectName: "teamAdd"
                width: parent.width
                text: "Agregar persona"
                iconName: "person_add"
                onClicked: Navigator.push("TeamAccountScreen", { accountName: "" })
            }
            Repeater {
                model: vm.rows
                delegate: Card {
                    id: row
                    required property int index
                    required property string name
                    required property string role
                    required property string sedes
                    required property string state
                    required property bool active
                    required property string lastSignIn
                    required property string lastChange
                    width: content.width
                    height: lines.implicitHeight + 28
                    opacity: row.active ? 1 : 0.7

                    Column {
                        id: lines
                        x: 16
                        y: 14
                        width: parent.width - 32
                        spacing: 3
                        AppText {
                            objectName: "teamName" + row.index
                            width: parent.width
                            text: row.name
                            color: AppTheme.textStrong
                            font.pixelSize: AppTheme.subtitleSize
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                        }
                        AppText {
                            objectName: "teamAccess" + row.index
                            width: parent.width
                            text: row.role + " · " + row.sedes + " · " + row.state
                            color: row.active ? AppTheme.textDim : AppTheme.pedir
                            font.pixelSize: AppTheme.smallSize
                            wrapMode: Text.Wrap
                        }
                        AppText {
                            objectName: "teamLastSignIn" + row.index
                            width: parent.width
                            text: row.lastSignIn
                            color: AppTheme.textMuted
                            font.pixelSize: AppTheme.captionSize
                            wrapMode: Text.Wrap
                        }
                        AppText {
                            objectName: "teamLastChange" + row.index
                            width: parent.width
                            visible: row.lastChange.length > 0
                            text: row.lastChange
                            color: AppTheme.textMuted
                            font.pixelSize: AppTheme.captionSize
                            wrapMode: Text.Wrap
                        }
                    }
                    Pressable {
                        objectName: "teamRow" + row.index
                        anchors.fill: parent
                        cornerRadius: AppTheme.cardRadius
                        verticalArrows: true
                        Accessible.name: row.name + ", " + row.role + ", " + row.sedes + ", " + row.state
                        onClicked: Navigator.push("TeamAccountScreen", { accountName: row.name })
                    }
                }
            }
        }
    }
}
