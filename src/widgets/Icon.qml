import QtQuick
import Fogarel

// One glyph of the Material icon set, by its ligature name ("dashboard", "history"…), in the
// regular (filled) or the outlined variant.
Text {
    textFormat: Text.PlainText
    id: root

    property string name
    property bool outlined: false
    property real size: 24

    text: root.name
    // An icon with no name draws nothing and loads no font.
    font.family: root.name.length > 0 ? IconFonts.family(root.outlined) : ""
    font.pixelSize: root.size
    width: root.size
    height: root.size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
