import QtQuick
import Fogarel

// The window's short message at the bottom: shown for 4 s, a new message replaces the old.
Rectangle {
    id: root
    objectName: "messageBar"

    // An alert: screen readers announce it when it shows, and when its text changes.
    Accessible.role: Accessible.AlertMessage
    Accessible.name: label.text

    property int bottomMargin: 12
    // Shown for as long as it is set, under any short message.
    property string heldText
    readonly property alias text: label.text
    readonly property bool shown: hideTimer.running || root.heldText.length > 0

    property string shortText

    // Whether the short message came during the current event (it then goes with what that
    // event did, such as leaving a page after saving).
    property bool fresh: false

    // Whether the short message shown answers a person's action (show()), not the window's own
    // notice (showNotice()); the held text never does.
    property bool noticeShown: false
    readonly property bool answering: hideTimer.running && !root.noticeShown

    function show(message: string) {
        root.noticeShown = false
        root.showShort(message)
    }

    function showNotice(message: string) {
        // Over the answer to an action it keeps that answer's room (the page does not move
        // back under the pointer); otherwise it takes none.
        if (!root.answering)
            root.noticeShown = true
        root.showShort(message)
    }

    function showShort(message: string) {
        root.shortText = message
        hideTimer.restart()
        root.fresh = true
        Later.call(root, root.settle)
    }

    function settle() {
        root.fresh = false
    }

    // The page the short message was about has been left: it goes with it, unless it was
    // shown as the page was being left (the message of the save that closed it).
    function pageLeft() {
        if (!root.fresh)
            hideTimer.stop()
    }

    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: root.bottomMargin
    width: Math.min(parent ? parent.width - 24 : 560, 560)
    height: label.implicitHeight + 28
    radius: 8
    color: AppTheme.snackbar
    visible: opacity > 0
    opacity: root.shown ? 1 : 0
    z: 1000

    Behavior on opacity { NumberAnimation { duration: 150 } }

    Timer {
        id: hideTimer
        interval: 4000
    }

    AppText {
        id: label
        objectName: "messageBarText"
        text: hideTimer.running || root.heldText.length === 0 ? root.shortText : root.heldText
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        color: AppTheme.hoverSurface
        font.pixelSize: AppTheme.bodySize
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
    }
}
