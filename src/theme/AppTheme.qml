pragma Singleton
import QtQuick
import Fogarel

// The application's single light theme: every colour, radius, text size and shared size of the
// screens. No other file names a colour or a text size; widgets pick a token here (or a tint of
// a colour).
QtObject {
    // Surfaces and ink.
    readonly property color ink: "#121212"
    readonly property color white: "#ffffff"
    readonly property color black: "#000000"
    readonly property color surface: "#ffffff"
    readonly property color page: "#f3f2f0"
    readonly property color pressedSurface: "#f7f7f7"
    readonly property color hoverSurface: "#f5f5f5"
    readonly property color cancelledSurface: "#fafafa"
    readonly property color track: "#e4e3e1"
    readonly property color snackbar: "#323232"
    readonly property color popupDark: "#1e1e1e"

    // Outlines.
    readonly property color cardOutline: "#eeeeee"
    readonly property color fieldOutline: "#e0e0e0"

    // Text.
    readonly property color textOnInk: "#ffffff"
    readonly property color textStrong: "#1c1c1c"
    readonly property color secondary: "#3a3a3a"
    readonly property color textDim: "#616161"
    readonly property color fieldLabel: "#5f5f5f"
    readonly property color textSecondary: "#6b6b6b"
    readonly property color textHeading: "#6e6e6e"
    readonly property color textMuted: "#757575"
    readonly property color textFaint: "#9e9e9e"
    readonly property color disabled: "#bdbdbd"
    readonly property color dialogText: "#49454f"
    readonly property color mutedOnInk: "#b8b8b8"
    readonly property color disabledOnInk: "#3dffffff"
    readonly property color selection: "#cfcfcf"
    readonly property color selectionOnDark: "#5a5a5a"
    // The error red of dark panels (the sign-in page): about 7:1 on its field.
    readonly property color errorOnDark: "#ff8a7a"

    // Status palette: the colour of "Pedir", "Revisar" and "OK" (their words and icons are
    // StockStatusText's).
    readonly property color pedir: "#9c3a2e"
    readonly property color revisar: "#b8841a"
    readonly property color ok: "#1f7a52"

    readonly property int buttonRadius: 12
    readonly property int fieldRadius: 12
    readonly property int cardRadius: 16

    readonly property string fontFamily: "Roboto"
    readonly property int appBarHeight: 56

    // The type scale: every text size of the screens (in pixels), by the role of the text.
    // A dense field's label once it sits above the text.
    readonly property int tinySize: 10
    // Small labels: the bottom bar's, the names under figures, times and small actions.
    readonly property int overlineSize: 11
    // Helper and error lines, secondary lines of rows and cards.
    readonly property int captionSize: 12
    // Supporting text under a heading, amounts in rows, chips.
    readonly property int smallSize: 13
    // Running text, messages, dense fields.
    readonly property int bodySize: 14
    // Headings of sections and cards, list titles, buttons, empty states.
    readonly property int subtitleSize: 15
    // Typed text, section titles, figures in tiles.
    readonly property int largeSize: 16
    // The app bar's title and the dashboard's figures.
    readonly property int titleSize: 18
    // The greeting and a page's main title.
    readonly property int headlineSize: 20
    // A dialog's title.
    readonly property int dialogTitleSize: 22
    // The one big figure of a page (the stock of an item).
    readonly property int displaySize: 30

    function statusColor(status: int): color {
        return status === Stock.Pedir ? pedir : (status === Stock.Revisar ? revisar : ok)
    }
    // The colour of an order state (an OrderState value).
    function orderStateColor(status: int): color {
        return status === OrderState.EnPreparacion ? revisar
            : (status === OrderState.Entregado ? ok : textHeading)
    }
    // The colour at the given opacity.
    function tint(base: color, alpha: real): color {
        return Qt.rgba(base.r, base.g, base.b, alpha)
    }
}
