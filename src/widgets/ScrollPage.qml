import QtQuick
import Fogarel

// A screen's vertical scrolling area that the keyboard scrolls too. PgUp/PgDown scroll a page
// and Home/End go to the ends from anywhere inside that does not take those keys itself; while
// the content is taller than the view, an area with `tabStop` is also a stop of the tab chain of
// its own, where Up/Down and Space scroll: a screen with little or nothing to focus in it can be
// read to its end.
Flickable {
    id: root

    property bool tabStop: false
    readonly property bool canScroll: root.contentHeight > root.height + 1
    // An item kept in view while the area changes size: the button just pressed, while the
    // message bar it brought up takes room at the bottom.
    property Item keptInView: null

    function revealKept() {
        if (root.keptInView)
            Keyboard.ensureVisible(root.keptInView)
    }

    // Once the change that resized the area is done (the focus may move with it).
    onHeightChanged: Later.call(root, root.revealKept)

    contentWidth: width
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    // A stop while there is something to scroll (kept while it holds the focus: the area may
    // grow past its content as the message bar goes).
    activeFocusOnTab: root.tabStop && (root.canScroll || root.activeFocus)

    Keys.onPressed: event => {
        const modifiers = event.modifiers & ~Qt.KeypadModifier
        event.accepted = modifiers === Qt.NoModifier && Keyboard.scrollByKey(root, event.key, root.activeFocus)
    }

    // Drawn inside the area, over its content (the area clips what reaches past its edges).
    FocusRing {
        parent: root
        anchors.margins: 2
        z: 1
        visible: root.activeFocus
    }
}
