pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// "Cerrar periodo", pushed from the panel: what the open period holds (since when, how many
// products, which areas were counted since the last close) and the close, asked first. A close
// refused leaves its reason on the page and changes nothing.
Rectangle {
    id: root
    objectName: "periodCloseScreen"

    readonly property alias viewModel: vm

    color: AppTheme.page

    PeriodCloseScreenModel {
        id: vm
        active: root.visible
        repository: InventoryRepository
        auth: AuthState
        onClosed: Navigator.pop()
    }

    AppBar {
        id: bar
        title: "Cerrar periodo"
        showBack: true
        onBackClicked: Navigator.pop()
    }

    ScrollPage {
        id: flick
        objectName: "periodCloseScroll"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        contentWidth: width
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: Math.min(720, flick.width - 32)
            x: (flick.width - width) / 2
            y: 16
            spacing: 8

            SectionHeading {
                width: parent.width
                objectName: "periodCloseTitle"
                text: "Periodo " + vm.numero
            }
            Repeater {
                model: [vm.desdeText, vm.hastaText, vm.productsText]
                delegate: AppText {
                    required property int index
                    required property string modelData
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    objectName: "periodCloseFact" + index
                    width: content.width
                    text: modelData
                    color: AppTheme.textStrong
                    wrapMode: Text.Wrap
                }
            }
            SectionHeading {
                width: parent.width
                topPadding: 8
                text: "Conteos físicos"
            }
            Repeater {
                model: vm.areaLines
                delegate: AppText {
                    required property int index
                    required property string modelData
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    objectName: "periodCloseArea" + index
                    width: content.width
                    text: modelData
                    color: AppTheme.textStrong
                    wrapMode: Text.Wrap
                }
            }
            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
                objectName: "periodCloseError"
                width: parent.width
                topPadding: 8
                visible: text.length > 0
                text: vm.error
                color: AppTheme.pedir
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
        }
    }

    Rectangle {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Navigator.actionInset
        height: vm.isAdmin ? closeButton.implicitHeight + 28 : 0
        visible: vm.isAdmin
        color: AppTheme.surface

        Rectangle {
            width: parent.width
            height: 1
            color: AppTheme.cardOutline
        }

        AppButton {
            id: closeButton
            objectName: "periodCloseButton"
            x: 16
            y: 14
            iconName: "lock_clock"
            text: "Cerrar periodo"
            onClicked: closeDialog.ask(vm.question)
        }
    }

    ConfirmDialog {
        id: closeDialog
        objectName: "periodCloseDialog"
        asker: root
        title: "Cerrar periodo"
        confirmText: "Cerrar periodo"
        onAnswered: confirmed => {
            if (!confirmed)
                return
            const message = vm.close()
            if (message.length > 0)
                Navigator.showMessage(message)
        }
    }
}
