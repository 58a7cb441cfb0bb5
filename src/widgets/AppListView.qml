import QtQuick
import Fogarel

// The scrolling list of the screens, showing a view model's `rows`.
//
// Delegates are made only for the rows in view, each at once: a view that made the rows beyond
// its edge ahead of time (asynchronously) would keep waiting for a row that the list may remove
// meanwhile, and then cancel a delegate that no longer exists when it is cleared.
//
// With `keyboardRows` the list is one stop of the tab chain: Up/Down (and Home/End) move between
// the rows that are not headings (KeyedRowsModel's "heading" role), PgUp/PgDown a view's
// height of them, Left/Right go to
// `keyStep(delta)` of the current delegate when it has one, Tab/Shift+Tab go through its
// `tabStep(forward)` before leaving the list, and Enter/Space call its
// `activate()`. A delegate shows its focus ring while it is the current item of the focused list.
ListView {
    id: list

    property bool keyboardRows: false
    property KeyedRowsModel rows

    // Whether the row can be the current one: any row but a heading.
    function selectable(index: int): bool {
        return list.rows !== null && !list.rows.isHeading(index)
    }

    function selectableFrom(index: int, delta: int): int {
        for (let i = index; i >= 0 && i < list.count; i += delta) {
            if (list.selectable(i))
                return i
        }
        return -1
    }

    // Set by a keyboard move until the person scrolls: rows get their heights once their text
    // is laid out, a frame after they were made, and rows growing above the current one would
    // push it out of sight.
    property bool keepCurrentInView: false

    function moveTo(index: int) {
        if (index < 0)
            return
        list.currentIndex = index
        list.positionViewAtIndex(index, ListView.Contain)
        list.keepCurrentInView = true
    }

    function revealCurrent() {
        if (list.keepCurrentInView && list.currentIndex >= 0)
            list.positionViewAtIndex(list.currentIndex, ListView.Contain)
    }

    onContentHeightChanged: {
        if (list.keepCurrentInView)
            Later.call(list, list.revealCurrent)
    }
    onMovementStarted: list.keepCurrentInView = false

    function step(delta: int) {
        const from = list.currentIndex < 0 ? (delta > 0 ? 0 : list.count - 1) : list.currentIndex + delta
        list.moveTo(list.selectableFrom(from, delta))
    }

    // PgDown / PgUp: the view moves on by a page and the row at its far edge becomes the current one.
    function pageStep(delta: int) {
        const top = list.originY - list.topMargin
        const bottom = Math.max(top, list.originY + list.contentHeight + list.bottomMargin - list.height)
        list.contentY = Math.max(top, Math.min(bottom, list.contentY + delta * Math.max(list.height - 48, list.height / 2)))
        const edge = delta > 0 ? list.contentY + list.height - 1 : list.contentY + 1
        let index = list.indexAt(list.width / 2, edge)
        if (index < 0)
            index = delta > 0 ? list.count - 1 : 0
        const found = list.selectableFrom(index, -delta)
        list.moveTo(found >= 0 ? found : list.selectableFrom(index, delta))
    }

    // Tab into the list starts at its first row, unless the person was just there: the focus
    // left the list for `leftTo` and comes straight back from it, with the rows unchanged. Any
    // other way in (back from a row's page, a click) keeps the current row.
    property Item leftTo: null

    Connections {
        target: list.Window.window
        enabled: list.leftTo !== null
        function onActiveFocusItemChanged() {
            const now = list.Window.activeFocusItem
            // Moves made while the list is out of sight (under a pushed page, on another tab)
            // are not a step away from it.
            if (now && now !== list.leftTo && !Keyboard.isInside(now, list) && Keyboard.isShownItem(list))
                list.leftTo = null
        }
    }
    Connections {
        target: list.model
        enabled: list.leftTo !== null
        function onRowsInserted() { list.leftTo = null }
        function onRowsRemoved() { list.leftTo = null }
        function onModelReset() { list.leftTo = null }
    }

    model: list.rows
    cacheBuffer: 0
    boundsBehavior: Flickable.StopAtBounds
    activeFocusOnTab: list.keyboardRows && list.count > 0
    keyNavigationEnabled: false

    // Screen readers follow the current row as the arrow keys move it (the keyboard focus
    // itself stays on the list).
    onCurrentItemChanged: if (list.activeFocus && list.keyboardRows) ScreenReader.focusMoved(list.currentItem)

    onActiveFocusChanged: {
        const reason = Keyboard.lastFocusReason()
        const resume = (reason !== Qt.TabFocusReason && reason !== Qt.BacktabFocusReason) || list.leftTo !== null
        list.leftTo = list.activeFocus || !list.keyboardRows ? null : list.Window.activeFocusItem
        if (!list.activeFocus)
            list.keepCurrentInView = false
        if (list.activeFocus && list.keyboardRows)
            Later.call(list, () => ScreenReader.focusMoved(list.currentItem))
        if (!list.activeFocus || !list.keyboardRows)
            return
        Keyboard.ensureVisible(list)
        const current = resume && list.currentIndex >= 0 && list.selectable(list.currentIndex)
            ? list.currentIndex : list.selectableFrom(0, 1)
        // Reveal the row only when it is out of sight: taking the focus alone does not scroll.
        const item = list.itemAtIndex(current)
        if (item && item.y + item.height > list.contentY && item.y < list.contentY + list.height)
            list.currentIndex = current
        else
            list.moveTo(current)
    }

    Keys.onPressed: event => {
        if (!list.keyboardRows)
            return
        switch (event.key) {
        case Qt.Key_Up:
            list.step(-1)
            break
        case Qt.Key_Down:
            list.step(1)
            break
        case Qt.Key_PageDown:
            list.pageStep(1)
            break
        case Qt.Key_PageUp:
            list.pageStep(-1)
            break
        case Qt.Key_Home:
            list.moveTo(list.selectableFrom(0, 1))
            list.positionViewAtBeginning() // with the heading over the first row
            break
        case Qt.Key_End:
            list.moveTo(list.selectableFrom(list.count - 1, -1))
            break
        case Qt.Key_Left:
        case Qt.Key_Right:
            if (list.currentItem && list.currentItem.keyStep)
                list.currentItem.keyStep(event.key === Qt.Key_Left ? -1 : 1)
            break
        case Qt.Key_Tab:
        case Qt.Key_Backtab:
            // A row with buttons of its own takes Tab through them first; otherwise Tab leaves.
            if (!list.currentItem || !list.currentItem.tabStep
                    || !list.currentItem.tabStep(event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier)))
                return
            break
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Space:
            if (event.isAutoRepeat)
                break
            if (list.currentItem && list.currentItem.activate && list.selectable(list.currentIndex))
                list.currentItem.activate()
            break
        default:
            return
        }
        event.accepted = true
    }
}
