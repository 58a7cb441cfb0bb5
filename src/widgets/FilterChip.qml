import QtQuick
import Fogarel

// A pill-shaped filter chip. Selected: filled with its colour, white label. Not selected: white
// with a light grey outline and a dark grey label. The whole pill is the tap target.
Rectangle {
    id: root

    property string label
    property bool selected: false
    property color chipColor: AppTheme.textStrong

    // The chip's focusable surface (where a dialog it opened gives the focus back).
    readonly property alias control: pressable

    signal tapped()

    implicitWidth: text.implicitWidth + 28
    implicitHeight: 34
    radius: height / 2
    color: root.selected ? root.chipColor : AppTheme.white
    border.width: 1
    border.color: root.selected ? root.chipColor : AppTheme.fieldOutline

    AppText {
        id: text
        anchors.centerIn: parent
        text: root.label
        color: root.selected ? AppTheme.white : AppTheme.textDim
        font.pixelSize: AppTheme.smallSize
        font.weight: Font.DemiBold
    }

    Pressable {
        id: pressable
        anchors.fill: parent
        cornerRadius: root.radius
        // The chip strip clips at the chip's height; on a selected (filled) chip the ring is white.
        ringInside: true
        dark: root.selected
        horizontalArrows: true
        Accessible.name: root.label
        choosable: true
        chosen: root.selected
        onClicked: root.tapped()
    }
}
