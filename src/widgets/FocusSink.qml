import QtQuick

// Somewhere for the keyboard focus to rest that is no control: a form gives it the focus to
// take it away from its fields (after a save, say) without starting anything. Invisible, and
// never a stop of the tab chain.
Item {
    activeFocusOnTab: false
}
