import QtQuick
import Fogarel

// The scrolling list of the screens, showing a view model's `rows`.
//
// Delegates are made only for the rows in view, each at once: a view that made the rows beyond
// its edge ahead of time (asynchronously) would keep waiting for a row that the list may remove
// meanwhile, and then cancel a delegate that no longer exists when it is cleared.
//
// With `keyboardRows` the list is one stop of the tab chain: Up/Down (and Home/End) move between
// the rows that are not headings (KeyedRowsModel's "heading" role), Left/Right go to
// `keyStep(delta)` of the current delegate when it has one, and Enter/Space call its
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

    function moveTo(index: int) {
        if (index < 0)
            return
        list.currentIndex = index
        list.positionViewAtIndex(index, ListView.Contain)
    }

    function step(delta: int) {
        const from = list.currentIndex < 0 ? (delta > 0 ? 0 : list.count - 1) : list.currentIndex + delta
        list.moveTo(list.selectableFrom(from, delta))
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
        if (list.activeFocus && list.keyboardRows)
            Later.call(list, () => ScreenReader.focusMoved(list.currentItem))
        if (!list.activeFocus || !list.keyboardRows)
            return
        Keyboard.ensureVisible(list)
        const current = list.currentIndex >= 0 && list.selectable(list.currentIndex)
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
        case Qt.Key_Home:
            list.moveTo(list.selectableFrom(0, 1))
            break
        case Qt.Key_End:
            list.moveTo(list.selectableFrom(list.count - 1, -1))
            break
        case Qt.Key_Left:
        case Qt.Key_Right:
            if (list.currentItem && list.currentItem.keyStep)
                list.currentItem.keyStep(event.key === Qt.Key_Left ? -1 : 1)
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
