import QtQuick
import QtQuick.Templates as T
import Fogarel

// The clickable surface of a card, chip, row or small button: laid over the visual it belongs
// to, it takes clicks and taps, is a stop of the keyboard's tab chain, answers Enter and Space,
// shows the focus ring while focused from the keyboard and names itself to screen readers
// (`Accessible.name`). A mouse click does not take the focus away from where it is.
T.AbstractButton {
    id: root

    property real cornerRadius: 0
    property bool dark: false
    // Arrow keys that move to the previous / next stop, for pressables laid out as a list
    // (Up/Down) or a row (Left/Right).
    property bool verticalArrows: false
    property bool horizontalArrows: false

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    padding: 0
    Accessible.role: Accessible.Button
    Accessible.onPressAction: root.clicked()

    Keys.onReturnPressed: event => root.activateByKey(event)
    Keys.onEnterPressed: event => root.activateByKey(event)
    Keys.onUpPressed: event => root.moveByKey(event, root.verticalArrows, false)
    Keys.onDownPressed: event => root.moveByKey(event, root.verticalArrows, true)
    Keys.onLeftPressed: event => root.moveByKey(event, root.horizontalArrows, false)
    Keys.onRightPressed: event => root.moveByKey(event, root.horizontalArrows, true)

    function moveByKey(event, allowed: bool, forward: bool) {
        event.accepted = allowed
        if (allowed)
            Keyboard.focusNext(root, forward)
    }

    function activateByKey(event) {
        event.accepted = true
        if (root.enabled)
            root.clicked()
    }

    onActiveFocusChanged: if (root.activeFocus) Keyboard.ensureVisible(root)

    background: Item {
        FocusRing {
            dark: root.dark
            cornerRadius: root.cornerRadius
            visible: root.visualFocus
        }
    }
}
