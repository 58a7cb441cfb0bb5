pragma Singleton
import QtQuick

// The application's single light theme: palette, radii and the sizes the controls share.
QtObject {
    readonly property color ink: "#121212"
    readonly property color textOnInk: "#ffffff"
    readonly property color secondary: "#3a3a3a"
    readonly property color surface: "#ffffff"
    readonly property color page: "#f3f2f0"
    readonly property color cardOutline: "#eeeeee"
    readonly property color fieldOutline: "#e0e0e0"
    readonly property color mutedOnInk: "#b8b8b8"
    readonly property color textSecondary: "#6b6b6b"

    // Status palette.
    readonly property color pedir: "#9c3a2e"
    readonly property color revisar: "#b8841a"
    readonly property color ok: "#1f7a52"

    readonly property int buttonRadius: 12
    readonly property int fieldRadius: 12
    readonly property int cardRadius: 16

    readonly property string fontFamily: "Roboto"
    readonly property int appBarHeight: 56
    readonly property int appBarTitleSize: 18

    function statusColor(status: int): color {
        return status === 0 ? pedir : (status === 1 ? revisar : ok)
    }
}
