import QtQuick
import Fogarel

// The list row of an item: a white card with the name, the stock line and the compact status
// chip. The whole card is the tap target.
Card {
    id: root

    property int itemId: -1
    property string nombre
    property string stockLine
    property int status: 2
    // The row the keyboard is on in a focused list: it shows the focus ring.
    property bool keyboardCurrent: false

    signal tapped()

    Accessible.role: Accessible.ListItem
    Accessible.name: root.nombre + ", " + root.stockLine

    implicitHeight: Math.max(texts.implicitHeight, chip.height) + 24
    color: tap.pressed ? AppTheme.pressedSurface : AppTheme.surface

    Column {
        id: texts
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: chip.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        AppText {
            objectName: "itemTileName_" + root.itemId
            width: parent.width
            text: root.nombre
            color: AppTheme.textStrong
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        AppText {
            objectName: "itemTileStock_" + root.itemId
            width: parent.width
            text: root.stockLine
            color: AppTheme.textMuted
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }

    StatusChip {
        id: chip
        objectName: "itemTileChip_" + root.itemId
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        status: root.status
        compact: true
    }

    TapHandler {
        id: tap
        onTapped: root.tapped()
    }
    FocusRing {
        cornerRadius: root.radius
        visible: root.keyboardCurrent
    }
}
