import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Fogarel

// The window's pages: the signed-in screen (`home`, the sign-in page or the home shell) at the
// bottom and the pages pushed over it. The stack is the one owner of where the keyboard focus
// goes when the shown page changes: a pushed page takes it once it has slid in (where its
// PageFocus.entry says, or the page itself), and a popped page gives back what the page under
// it had. Until a slide has ended the focus stays where it was, on something shown.
StackView {
    id: root

    property Item home: null
    readonly property bool pageOpen: root.depth > 1

    // The item that had the keyboard focus under each pushed page.
    property var focusBeforePush: []
    // Whether the focus is still to be placed once the stack is still, and the item to give it
    // back to (null: the shown page's entry).
    property bool focusPending: false
    property Item giveBack: null
    property bool giveBackRing: false

    // A pushed page has been left.
    signal pageLeft()

    // Whether a page is still sliding in or out.
    function sliding(): bool {
        return root.busy || (root.currentItem !== null
                             && root.currentItem.StackView.status !== StackView.Active)
    }

    // Pushes a screen of the module by its type name, unless a page is still sliding (a second
    // tap while a page slides in opens nothing more).
    function open(page: string, properties: var) {
        if (root.sliding())
            return
        const component = Qt.createComponent("qrc:/qt/qml/Fogarel/screens/" + page + ".qml")
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return
        }
        // What had the focus, and whether it showed its ring (a control reached by keyboard
        // gets it back with the ring).
        const focused = root.Window.activeFocusItem
        const control = focused as T.Control
        root.focusBeforePush.push({ item: focused, ring: control !== null && control.visualFocus })
        root.push(component, properties)
        root.placeFocusWhenStill(null, false)
    }

    function back() {
        if (root.depth <= 1 || root.sliding())
            return
        // The page takes no more clicks or keys on its way out (a sign-out during the slide
        // must not leave its buttons working).
        root.currentItem.enabled = false
        root.pop()
        root.pageLeft()
        const before = root.focusBeforePush.pop()
        root.placeFocusWhenStill(before ? before.item : null, before ? before.ring : false)
    }

    // Drops every pushed page at once; the new home screen takes the focus once it is made.
    function reset() {
        if (root.depth > 1)
            root.pop(null, StackView.Immediate)
        root.focusBeforePush = []
        root.focusPending = false
        root.giveBack = null
    }

    // The home screen has just been made: it takes the focus.
    function enterHome() {
        root.placeFocusWhenStill(null, false)
    }

    function placeFocusWhenStill(target: Item, ring: bool) {
        root.giveBack = target
        root.giveBackRing = ring
        root.focusPending = true
        if (!root.busy)
            root.placeFocus()
    }

    onBusyChanged: {
        if (!root.busy && root.focusPending)
            root.placeFocus()
    }

    function placeFocus() {
        root.focusPending = false
        const target = root.giveBack
        root.giveBack = null
        // A question opened while the page slid (a dialog over the page) keeps the focus it took.
        const focused = root.Window.activeFocusItem
        if (focused && Keyboard.isInside(focused, root.Overlay.overlay))
            return
        const page = root.depth > 1 ? root.currentItem : root.home
        if (target && target !== root.home && Keyboard.isShownItem(target)
                && Keyboard.isInside(target, page)) {
            if (root.giveBackRing)
                Keyboard.focusWithRing(target)
            else
                target.forceActiveFocus(Qt.OtherFocusReason)
        } else {
            Keyboard.enterPage(page)
        }
    }

    // Qt hands a focus scope's remembered item the focus back even where that item is hidden
    // now (in a tab switched away from while the focus was elsewhere): the shown page's entry
    // takes it instead, before anyone types into what they cannot see.
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem
            if (item && Keyboard.isInside(item, root) && !Keyboard.isShownItem(item))
                Later.call(root, root.leaveHiddenFocus)
        }
    }

    function leaveHiddenFocus() {
        const item = root.Window.activeFocusItem
        if (item && Keyboard.isInside(item, root) && !Keyboard.isShownItem(item))
            Keyboard.enterPage(root.depth > 1 ? root.currentItem : root.home)
    }

    // Whether a page is open is the home shell's business too (it takes no keys under one).
    Binding {
        target: Navigator
        property: "pageOpen"
        value: root.pageOpen
    }

    // Escape (and Alt+Left, and a device's back key) leaves a pushed page. An open dialog is
    // modal and answers Escape itself first.
    Shortcut {
        sequences: ["Esc", "Alt+Left"]
        enabled: root.pageOpen
        onActivated: root.back()
    }
    Keys.onBackPressed: event => {
        event.accepted = root.pageOpen
        root.back()
    }

    Connections {
        target: Navigator
        function onPushRequested(page: string, properties: var) {
            root.open(page, properties)
        }
        function onPopRequested() {
            root.back()
        }
    }
}
