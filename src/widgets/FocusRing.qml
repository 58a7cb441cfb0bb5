import QtQuick
import Fogarel

// The keyboard focus outline every focusable control shows: 2 px of ink (white on dark
// backgrounds) just outside the control's shape. The owner decides when it shows (keyboard
// focus only, never after a mouse click).
Rectangle {
    property bool dark: false
    property real cornerRadius: 0

    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius > 0 ? cornerRadius + 3 : 0
    color: "transparent"
    border.width: 2
    border.color: dark ? AppTheme.textOnInk : AppTheme.ink
    visible: false
}
