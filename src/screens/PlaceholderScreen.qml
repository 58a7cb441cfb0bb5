import QtQuick
import Fogarel

// A tab whose screen is not there yet: its title in the app bar over an empty page.
Rectangle {
    id: root

    property string title

    color: AppTheme.page

    AppBar {
        id: bar
        title: root.title
    }
}
