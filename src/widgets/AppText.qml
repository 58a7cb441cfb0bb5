import QtQuick
import Fogarel

// Every text of the app: plain text in the theme's font. Names, notes and table labels come
// from what people typed, so they are shown character for character and never read as markup
// (which could style them or make the window load an image from a path or the network).
Text {
    textFormat: Text.PlainText
    color: AppTheme.ink
    font.family: AppTheme.fontFamily
}
