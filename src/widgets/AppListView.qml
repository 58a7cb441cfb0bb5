import QtQuick

// The scrolling list of the screens. Delegates are made only for the rows in view, each at
// once: a view that made the rows beyond its edge ahead of time (asynchronously) would keep
// waiting for a row that the list may remove meanwhile, and then cancel a delegate that no
// longer exists when it is cleared.
ListView {
    cacheBuffer: 0
    boundsBehavior: Flickable.StopAtBounds
}
