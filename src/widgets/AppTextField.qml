import QtQuick
import Fogarel

// Outlined text field with a floating label, an optional leading icon, a trailing slot and the
// error text of its form underneath. `dark` gives the translucent look of the sign-in page.
FocusScope {
    id: root

    property alias text: input.text
    property alias echoMode: input.echoMode
    property alias inputMethodHints: input.inputMethodHints
    property alias readOnly: input.readOnly
    property alias inputItem: input
    property string label
    property string leadingIcon
    property string helperText
    property string errorText
    property bool dark: false
    // What sits at the right end of the box (a button), declared where the field is used.
    property alias trailing: trailingSlot.data
    property bool numeric: false
    // The compact variant (40 px instead of 56), for fields inside cards.
    property bool dense: false
    // Where Enter moves the keyboard focus on to (the next field of a form); Enter emits
    // accepted() either way.
    property Item nextOnEnter: null
    // What screen readers call the field and add about it: its label, and the text under it
    // (the error, or the helper text).
    property string accessibleName: root.label
    property string accessibleDescription: root.suggesting
        ? (below.text.length > 0 ? below.text + ". " : "") + root.suggestions.length
          + (root.suggestions.length === 1 ? " sugerencia" : " sugerencias")
          + ", flechas para elegir"
        : below.text
    // Texts the field offers under itself while it is typed in (the existing categories). Down
    // and Up move through them, Enter or a click takes one, Escape closes the list; leaving the
    // field closes it too. Taking one sets the text (and emits edited() and chosen()).
    property var suggestions: []
    // Set on the fields that offer suggestions.
    property bool offersSuggestions: false
    // Whether the list is shown (told by the list).
    property bool suggesting: false
    // Where the list sits: under the box.
    readonly property real boxHeight: box.height
    readonly property bool typing: input.activeFocus
    property bool offering: false
    property int highlighted: -1

    signal accepted()
    signal edited()
    signal chosen(string text)

    function choose(text: string) {
        input.text = text
        input.cursorPosition = text.length
        root.offering = false
        root.highlighted = -1
        root.edited()
        root.chosen(text)
    }

    // Up and Down through the offered texts; false when there is no list to move in.
    function moveHighlight(step: int): bool {
        if (!root.suggesting)
            return false
        const count = root.suggestions.length
        root.highlighted = root.highlighted < 0 ? (step > 0 ? 0 : count - 1)
                                                : (root.highlighted + step + count) % count
        return true
    }
    onSuggestionsChanged: root.highlighted = -1

    // Puts the keyboard focus in the text, for typing.
    function focusInput(reason: int) {
        input.forceActiveFocus(reason)
    }

    // Into the text of a field or search box, otherwise onto the item itself.
    function moveOnFromEnter() {
        const field = root.nextOnEnter as AppTextField
        const search = root.nextOnEnter as SearchField
        if (field)
            field.focusInput(Qt.TabFocusReason)
        else if (search)
            search.focusInput(Qt.TabFocusReason)
        else if (root.nextOnEnter)
            root.nextOnEnter.forceActiveFocus(Qt.TabFocusReason)
    }

    readonly property color textColor: root.dark ? AppTheme.white : AppTheme.ink
    readonly property color mutedColor: root.dark ? AppTheme.tint(AppTheme.white, 0.54) : AppTheme.fieldLabel
    readonly property bool floated: input.activeFocus || input.text.length > 0
    readonly property bool hasError: root.errorText.length > 0
    // One error red for the outline, the label and the message: on the dark sign-in panel the
    // light red that reads there, elsewhere the status red.
    readonly property color errorColor: root.dark ? AppTheme.errorOnDark : AppTheme.pedir

    implicitWidth: 280
    implicitHeight: box.height + (below.text.length > 0 ? below.implicitHeight + 6 : 0)
    activeFocusOnTab: true

    Rectangle {
        id: box
        width: parent.width
        height: root.dense ? 44 : 56
        radius: AppTheme.fieldRadius
        color: root.dark ? AppTheme.tint(AppTheme.white, 0.05) : AppTheme.surface
        border.width: input.activeFocus ? (root.dark ? 1.4 : 2) : 1
        border.color: root.hasError ? root.errorColor
                      : input.activeFocus ? (root.dark ? AppTheme.white : AppTheme.ink)
                      : (root.dark ? AppTheme.tint(AppTheme.white, 0.15) : AppTheme.fieldOutline)

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.IBeamCursor
            onClicked: input.forceActiveFocus()
        }

        Icon {
            id: lead
            visible: root.leadingIcon.length > 0
            name: root.leadingIcon
            outlined: true
            size: 22
            color: root.mutedColor
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
        }

        AppText {
            id: floatingLabel
            objectName: root.objectName.length > 0 ? root.objectName + "Label" : ""
            text: root.label
            color: root.hasError ? root.errorColor : root.mutedColor
            font.pixelSize: root.floated ? (root.dense ? AppTheme.tinySize : AppTheme.captionSize)
                                          : (root.dense ? AppTheme.bodySize : AppTheme.largeSize)
            x: input.x
            y: root.floated ? (root.dense ? 4 : 7) : (box.height - implicitHeight) / 2
            width: input.width
            elide: Text.ElideRight
            Behavior on y { NumberAnimation { duration: 120 } }
        }

        TextInput {
            id: input
            anchors.left: lead.visible ? lead.right : parent.left
            anchors.leftMargin: 12
            anchors.right: trailingSlot.left
            anchors.rightMargin: trailingSlot.filled ? 4 : 12
            y: root.label.length > 0 ? (root.dense ? 19 : 25) : (box.height - height) / 2
            color: root.textColor
            selectionColor: root.dark ? AppTheme.selectionOnDark : AppTheme.selection
            font.family: AppTheme.fontFamily
            font.pixelSize: root.dense ? AppTheme.bodySize : AppTheme.largeSize
            clip: true
            focus: true
            passwordCharacter: "•"
            selectByMouse: true
            Accessible.role: Accessible.EditableText
            Accessible.name: root.accessibleName
            Accessible.description: root.accessibleDescription
            onAccepted: {
                root.moveOnFromEnter()
                root.accepted()
            }
            onTextEdited: {
                root.offering = true
                root.edited()
            }
            onActiveFocusChanged: {
                if (activeFocus)
                    Keyboard.ensureVisible(root)
                else
                    root.offering = false
            }
            // Only while a list is offered: otherwise the keys go on as before (Escape leaves
            // the page, Enter moves on).
            Keys.onDownPressed: event => { event.accepted = root.moveHighlight(1) }
            Keys.onUpPressed: event => { event.accepted = root.moveHighlight(-1) }
            Keys.onEscapePressed: event => {
                event.accepted = root.suggesting
                root.offering = false
            }
            Keys.onReturnPressed: event => root.takeHighlighted(event)
            Keys.onEnterPressed: event => root.takeHighlighted(event)
        }

        // A focus scope, so that the field keeps the trailing button as its focused child
        // while the button has the focus.
        FocusScope {
            id: trailingSlot
            readonly property bool filled: trailingSlot.children.length > 0
            anchors.right: parent.right
            anchors.rightMargin: trailingSlot.filled ? 4 : 0
            anchors.verticalCenter: parent.verticalCenter
            width: trailingSlot.childrenRect.width
            height: trailingSlot.childrenRect.height
            // A trailing button reached with Tab becomes the scope's focused child; once it
            // lets the focus go, the input is that child again, so focusing the field types
            // into it.
            onActiveFocusChanged: {
                if (trailingSlot.filled && !trailingSlot.activeFocus)
                    input.focus = true
            }
        }
    }

    function takeHighlighted(event: KeyEvent) {
        event.accepted = root.suggesting && root.highlighted >= 0
        if (event.accepted)
            root.choose(root.suggestions[root.highlighted])
    }

    // Made for the fields that offer suggestions only (a popup waiting in every field would
    // stand among the window's popups).
    Loader {
        active: root.offersSuggestions
        source: "SuggestionPopup.qml"
        onLoaded: (item as SuggestionPopup).field = root
    }

    AppText {
        id: below
        anchors.top: box.bottom
        anchors.topMargin: 6
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.right: parent.right
        text: root.hasError ? root.errorText : root.helperText
        color: root.hasError ? root.errorColor : root.mutedColor
        font.pixelSize: AppTheme.captionSize
        wrapMode: Text.Wrap
        visible: text.length > 0
        objectName: root.objectName.length > 0 ? root.objectName + "Message" : ""
    }
}
