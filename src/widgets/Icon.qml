import QtQuick

// One glyph of the Material icon set, by its ligature name ("dashboard", "history"…), in the
// regular (filled) or the outlined variant.
Text {
    textFormat: Text.PlainText
    id: root

    property string name
    property bool outlined: false
    property real size: 24

    text: root.name
    font.family: root.outlined ? "Material Icons Outlined" : "Material Icons"
    font.pixelSize: root.size
    width: root.size
    height: root.size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
