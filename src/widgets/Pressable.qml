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
    // The ring drawn inside the shape, for a pressable that fills a clipping card or strip.
    property bool ringInside: false
    // Arrow keys that move to the previous / next stop, for pressables laid out as a list
    // (Up/Down) or a row (Left/Right).
    property bool verticalArrows: false
    property bool horizontalArrows: false

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    padding: 0
    Accessible.role: root.accessibleRole
    Accessible.onPressAction: root.clicked()
    // A hidden pressable (the tile of a list's heading row, a control of a hidden tab) is not
    // there for screen readers.
    Accessible.ignored: !root.visible

    // What screen readers take the pressable for: a button, a page tab, or, for one choice of a
    // group (a tab, a filter chip, a segment: `choosable`), a radio button, checked while it is
    // the `chosen` one. A click never toggles it.
    property int accessibleRole: root.choosable ? Accessible.RadioButton : Accessible.Button
    property bool choosable: false
    property bool chosen: false
    checked: root.chosen

    // Qt Quick's button writes its own accessible role and state (a button, not checkable, not
    // checked) over these when accessibility starts: they are told here, and again whenever
    // they are written over.
    function tellAccessible() {
        if (root.Accessible.role !== root.accessibleRole)
            root.Accessible.role = root.accessibleRole
        if (root.Accessible.checkable !== root.choosable)
            root.Accessible.checkable = root.choosable
        if (root.Accessible.checked !== root.chosen)
            root.Accessible.checked = root.chosen
    }
    onAccessibleRoleChanged: root.tellAccessible()
    onChoosableChanged: root.tellAccessible()
    onChosenChanged: root.tellAccessible()
    Accessible.onRoleChanged: root.tellAccessible()
    Accessible.onCheckableChanged: root.tellAccessible()
    Accessible.onCheckedChanged: root.tellAccessible()
    Component.onCompleted: root.tellAccessible()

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
            inside: root.ringInside
            cornerRadius: root.cornerRadius
            visible: root.visualFocus
        }
    }
}
