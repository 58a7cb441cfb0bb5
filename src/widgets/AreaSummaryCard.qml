import QtQuick
import Fogarel

// One area of the branch on the dashboard: its icon, label, product count and the pills of
// products to order and to review (only those above 0). The whole card reacts to taps.
Card {
    id: root

    property int area: Area.Cocina
    property string label
    property int totalCount: 0
    property int pedirCount: 0
    property int revisarCount: 0

    signal tapped()

    implicitHeight: Math.max(52, info.implicitHeight) + 28
    clip: true

    // The pressed feedback, inside the card's rounded corners.
    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: AppTheme.ink
        opacity: tap.pressed ? 0.08 : (tap.hovered ? 0.03 : 0)
    }

    Rectangle {
        id: badge
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 52
        height: 52
        radius: 12
        color: AppTheme.tint(AppTheme.ink, 0.06)
        Icon {
            anchors.centerIn: parent
            name: ["outdoor_grill", "local_bar", "restaurant"][Math.max(Area.Cocina, Math.min(Area.Servicio, root.area))]
            size: 26
            color: AppTheme.ink
        }
    }

    Column {
        id: info
        anchors.left: badge.right
        anchors.leftMargin: 14
        anchors.right: chevron.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        AppText {
            width: parent.width
            text: root.label
            color: AppTheme.textStrong
            font.pixelSize: AppTheme.largeSize
            font.bold: true
            elide: Text.ElideRight
        }
        AppText {
            objectName: "areaCardTotal_" + root.area
            width: parent.width
            text: root.totalCount + " productos"
            color: AppTheme.textMuted
            font.pixelSize: AppTheme.smallSize
            elide: Text.ElideRight
        }
        Flow {
            id: pills
            // The pills as one phrase: "59 pedir / 48 revisar".
            readonly property string spoken: ScreenReader.phrase([root.pedirCount > 0 ? root.pedirCount + " pedir" : "",
                                                                  root.revisarCount > 0 ? root.revisarCount + " revisar" : ""],
                                                                 " / ")
            objectName: "areaCardPills_" + root.area
            width: parent.width
            spacing: 6
            topPadding: 3
            visible: root.pedirCount > 0 || root.revisarCount > 0
            Pill {
                objectName: "areaCardPedir_" + root.area
                visible: root.pedirCount > 0
                count: root.pedirCount
                label: "pedir"
                pillColor: AppTheme.pedir
            }
            Pill {
                objectName: "areaCardRevisar_" + root.area
                visible: root.revisarCount > 0
                count: root.revisarCount
                label: "revisar"
                pillColor: AppTheme.revisar
            }
        }
    }

    Icon {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron_right"
        size: 24
        color: AppTheme.textFaint
    }

    Pressable {
        id: tap
        objectName: root.objectName.length > 0 ? root.objectName + "Button" : ""
        anchors.fill: parent
        cornerRadius: root.radius
        // The card clips its content.
        ringInside: true
        verticalArrows: true
        Accessible.name: root.label + ", " + root.totalCount + " productos"
                         + (pills.spoken.length > 0 ? ", " + pills.spoken : "")
        onClicked: root.tapped()
    }

    component Pill: Rectangle {
        id: pill

        property int count: 0
        property string label
        property color pillColor: AppTheme.ink

        implicitWidth: pillText.implicitWidth + 16
        implicitHeight: pillText.implicitHeight + 6
        radius: height / 2
        color: AppTheme.tint(pill.pillColor, 0.12)
        AppText {
            id: pillText
            objectName: pill.objectName.length > 0 ? pill.objectName + "Text" : ""
            anchors.centerIn: parent
            text: pill.count + " " + pill.label
            color: pill.pillColor
            font.pixelSize: AppTheme.overlineSize
            font.weight: Font.DemiBold
        }
    }
}
