import QtQuick
import Fogarel

// The row of an item in a list: a white card with the name, a second line (the stock, or why
// it is to be ordered) and the compact status chip. The whole card is the tap target.
//
// In a keyed list the list itself takes the keyboard (`keyboardCurrent` shows the ring on its
// current row); a tile standing on its own (`focusable`) is a stop of the tab chain itself.
Card {
    id: root

    property int itemId: -1
    property string nombre
    property string stockLine
    property int status: Stock.Ok
    property bool focusable: false
    property bool keyboardCurrent: false
    // One elided line each, where the layout asks for it; otherwise the texts wrap.
    property bool singleLine: false
    property string nameObjectName: "itemTileName_" + root.itemId
    property string lineObjectName: "itemTileStock_" + root.itemId

    signal tapped()

    // The row in full for screen readers: "Res Brazuelo, Stock: 2186 GR, Mín 500 GR, Pedir";
    // selected (and focused) while it is the keyboard's current row.
    readonly property string accessibleName: ScreenReader.phrase([root.nombre, root.stockLine.replace(/\s*•\s*/g, ", "),
                                                                  chip.label])
    Accessible.role: Accessible.ListItem
    Accessible.name: root.accessibleName
    Accessible.ignored: !root.visible
    Accessible.selectable: true
    Accessible.selected: root.keyboardCurrent
    Accessible.focused: root.keyboardCurrent

    implicitHeight: Math.max(texts.implicitHeight, chip.height) + 24
    color: tap.pressed ? AppTheme.pressedSurface : AppTheme.surface

    Column {
        id: texts
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: chip.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: root.singleLine ? 3 : 4
        AppText {
            objectName: root.nameObjectName
            width: parent.width
            text: root.nombre
            color: AppTheme.textStrong
            font.pixelSize: AppTheme.subtitleSize
            font.weight: Font.DemiBold
            wrapMode: root.singleLine ? Text.NoWrap : Text.Wrap
            elide: root.singleLine ? Text.ElideRight : Text.ElideNone
        }
        AppText {
            objectName: root.lineObjectName
            width: parent.width
            text: root.stockLine
            color: AppTheme.textMuted
            font.pixelSize: root.singleLine ? AppTheme.smallSize : AppTheme.captionSize
            wrapMode: root.singleLine ? Text.NoWrap : Text.Wrap
            elide: root.singleLine ? Text.ElideRight : Text.ElideNone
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

    Pressable {
        id: tap
        objectName: "itemTileButton_" + root.itemId
        anchors.fill: parent
        cornerRadius: root.radius
        focusPolicy: root.focusable ? Qt.TabFocus : Qt.NoFocus
        verticalArrows: true
        Accessible.name: root.accessibleName
        onClicked: root.tapped()
    }
    FocusRing {
        cornerRadius: root.radius
        visible: root.keyboardCurrent
    }
}
