import QtQuick
import Fogarel

// The notes box: two lines to start, growing with the text up to five, then scrolling with the
// cursor always in view. Enter inserts a line break; the label sits on the first line while the
// box is empty and unfocused, and above the text otherwise. With an objectName, its scroller
// and its text are named after it ("…Scroll", "…Input").
FocusScope {
    id: root

    property alias text: edit.text
    property string label
    readonly property bool floated: edit.activeFocus || edit.text.length > 0
    readonly property real lineHeightPx: fontMetrics.height
    readonly property int shownLines: Math.max(2, Math.min(5, edit.lineCount))

    implicitHeight: box.height
    activeFocusOnTab: true

    Rectangle {
        id: box
        width: parent.width
        height: 25 + root.shownLines * root.lineHeightPx + 12
        radius: AppTheme.fieldRadius
        color: AppTheme.surface
        border.width: edit.activeFocus ? 2 : 1
        border.color: edit.activeFocus ? AppTheme.ink : AppTheme.fieldOutline

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.IBeamCursor
            onClicked: edit.forceActiveFocus()
        }
        AppText {
            text: root.label
            x: 16
            y: root.floated ? 7 : 25
            color: AppTheme.fieldLabel
            font.pixelSize: root.floated ? AppTheme.captionSize : AppTheme.largeSize
        }
        Flickable {
            id: scroller
            objectName: root.objectName.length > 0 ? root.objectName + "Scroll" : ""
            x: 16
            y: 25
            width: parent.width - 32
            height: parent.height - y - 8
            contentWidth: width
            contentHeight: edit.contentHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            // Keeps the cursor's line inside the box.
            function follow(rect: rect) {
                if (rect.y < scroller.contentY)
                    scroller.contentY = rect.y
                else if (rect.y + rect.height > scroller.contentY + scroller.height)
                    scroller.contentY = rect.y + rect.height - scroller.height
            }

            TextEdit {
                id: edit

                objectName: root.objectName.length > 0 ? root.objectName + "Input" : ""
                width: scroller.width
                color: AppTheme.ink
                selectionColor: AppTheme.selection
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.largeSize
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                selectByMouse: true
                focus: true
                Accessible.role: Accessible.EditableText
                Accessible.name: root.label
                Accessible.multiLine: true
                // Enter starts a new line; Tab and Shift+Tab leave the box instead of typing.
                Keys.onTabPressed: Keyboard.focusNext(root, true)
                Keys.onBacktabPressed: Keyboard.focusNext(root, false)
                onActiveFocusChanged: if (activeFocus) Keyboard.ensureVisible(root)
                onCursorRectangleChanged: scroller.follow(edit.cursorRectangle)
            }
        }
        FontMetrics {
            id: fontMetrics
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.largeSize
        }
    }
}
