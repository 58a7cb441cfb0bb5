import QtQuick
import Fogarel

// Placeholder until this tab's screen is built.
PlaceholderScreen {
    objectName: "stockManagementScreen"
}
