import QtQuick
import Fogarel

// The keyboard focus outline every focusable control shows: 2 px of ink (white on dark
// backgrounds) just outside the control's shape, or just inside it (`inside`) where the control
// clips what reaches past its edges or sits in a strip that does. The owner decides when it
// shows (keyboard focus only, never after a mouse click).
Rectangle {
    id: ring

    property bool dark: false
    property bool inside: false
    property real cornerRadius: 0

    anchors.fill: parent
    anchors.margins: ring.inside ? 2 : -3
    radius: ring.cornerRadius > 0 ? Math.max(0, ring.cornerRadius - ring.anchors.margins) : 0
    color: "transparent"
    border.width: 2
    border.color: ring.dark ? AppTheme.textOnInk : AppTheme.ink
    visible: false
}
