pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Fogarel

// The list a text field offers under itself while it is typed in (the existing categories),
// made by the field (AppTextField.offersSuggestions):
// it takes no keyboard focus (the keys stay in the field, which moves `highlighted` with Up and
// Down and takes it with Enter); a click takes a row. It lies over what is below the field and
// moves nothing.
Popup {
    id: root

    // The field it belongs to: it offers that field's suggestions while the field is typed
    // in, under its box, and hands a clicked row back to it.
    property AppTextField field
    readonly property var options: root.field && root.field.offersSuggestions
                                   ? root.field.suggestions : []
    readonly property int highlighted: root.field ? root.field.highlighted : -1
    // Names the rows for tests ("…Suggestion0", "…Suggestion1") after the field.
    readonly property string rowName: root.field && root.field.objectName.length > 0
                                      ? root.field.objectName + "Suggestion" : ""

    signal chosen(string text)
    onChosen: text => root.field.choose(text)

    visible: root.field !== null && root.field.offering && root.field.typing
             && root.options.length > 0
    onVisibleChanged: if (root.field) root.field.suggesting = root.visible
    y: root.field ? root.field.boxHeight + 2 : 0
    width: root.field ? root.field.width : 0

    readonly property real rowHeight: 40

    focus: false
    modal: false
    dim: false
    closePolicy: Popup.NoAutoClose
    padding: 4
    height: Math.min(root.options.length, 5) * root.rowHeight + topPadding + bottomPadding

    background: Rectangle {
        radius: AppTheme.fieldRadius
        color: AppTheme.surface
        border.width: 1
        border.color: AppTheme.fieldOutline
    }

    ListView {
        anchors.fill: parent
        clip: true
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        model: root.options
        currentIndex: root.highlighted
        onCurrentIndexChanged: if (currentIndex >= 0) positionViewAtIndex(currentIndex, ListView.Contain)
        Accessible.role: Accessible.List
        Accessible.name: "Sugerencias"

        delegate: Pressable {
            id: row
            required property int index
            required property string modelData
            objectName: root.rowName.length > 0 ? root.rowName + row.index : ""
            width: ListView.view.width
            height: root.rowHeight
            // Chosen from the field with the arrows, or with a click: never a tab stop.
            focusPolicy: Qt.NoFocus
            accessibleRole: Accessible.ListItem
            Accessible.name: row.modelData
            Accessible.selected: row.index === root.highlighted
            onClicked: root.chosen(row.modelData)

            Rectangle {
                anchors.fill: parent
                radius: 8
                color: row.index === root.highlighted ? AppTheme.track
                       : row.hovered ? AppTheme.hoverSurface : "transparent"
                // The row the arrows reached shows the focus ring: Enter takes it.
                FocusRing {
                    inside: true
                    cornerRadius: 8
                    visible: row.index === root.highlighted
                }
            }
            AppText {
                x: 12
                width: parent.width - 24
                anchors.verticalCenter: parent.verticalCenter
                text: row.modelData
                color: AppTheme.textStrong
                font.pixelSize: AppTheme.bodySize
                elide: Text.ElideRight
            }
        }
    }
}
