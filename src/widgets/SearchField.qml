import QtQuick
import Fogarel

// A search box: magnifier in front, the hint while empty, and a clear button at the end while
// the raw text is not empty (spaces included). Every keystroke changes `text` at once.
Rectangle {
    id: root

    property alias text: input.text
    property string hint: "Buscar..."
    readonly property alias inputItem: input

    function clear() {
        input.clear()
    }

    // Puts the keyboard focus in the text, for typing.
    function focusInput(reason: int) {
        input.forceActiveFocus(reason)
    }

    implicitHeight: 48
    radius: AppTheme.fieldRadius
    color: AppTheme.surface
    border.width: input.activeFocus ? 2 : 1
    border.color: input.activeFocus ? AppTheme.ink : AppTheme.fieldOutline

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.IBeamCursor
        onClicked: input.forceActiveFocus()
    }

    Icon {
        id: magnifier
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 22
        color: AppTheme.textMuted
    }

    TextInput {
        id: input
        objectName: root.objectName.length > 0 ? root.objectName + "Input" : ""
        anchors.left: magnifier.right
        anchors.leftMargin: 10
        anchors.right: clearButton.visible ? clearButton.left : parent.right
        anchors.rightMargin: clearButton.visible ? 0 : 12
        anchors.verticalCenter: parent.verticalCenter
        color: AppTheme.ink
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.subtitleSize
        clip: true
        selectByMouse: true
        activeFocusOnTab: true
        Accessible.role: Accessible.EditableText
        Accessible.name: root.hint
        onActiveFocusChanged: if (activeFocus) Keyboard.ensureVisible(root)

        AppText {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            text: root.hint
            color: AppTheme.textFaint
            font: input.font
            visible: input.text.length === 0
            elide: Text.ElideRight
        }
    }

    IconButton {
        id: clearButton
        objectName: root.objectName.length > 0 ? root.objectName + "Clear" : ""
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.verticalCenter: parent.verticalCenter
        visible: input.text.length > 0
        iconName: "close"
        iconSize: 20
        iconColor: AppTheme.textMuted
        accessibleName: "Borrar búsqueda"
        width: 40
        height: 40
        // The button goes away with the text; the typing goes on in the field.
        onClicked: {
            input.clear()
            input.forceActiveFocus()
        }
    }
}
