import QtQuick
import Fogarel

// Placeholder until the area list is built.
PlaceholderScreen {
    objectName: "areaScreen"
    property int area: 0
}
