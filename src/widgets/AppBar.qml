import QtQuick
import Fogarel

// The ink app bar of the theme: optional back button, title (white, 18 px, semi-bold) and a
// row of actions at the end.
Rectangle {
    id: root

    property string title
    property bool showBack: false
    default property alias actions: actionRow.data
    property alias leading: leadingRow.data

    signal backClicked()

    // Gives the back arrow the keyboard focus, with its ring.
    function focusBack() {
        Keyboard.focusWithRing(back)
    }

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.top: parent ? parent.top : undefined
    height: AppTheme.appBarHeight
    color: AppTheme.ink
    z: 10

    IconButton {
        id: back
        objectName: "appBarBack"
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        visible: root.showBack
        width: root.showBack ? implicitWidth : 0
        iconName: "arrow_back"
        iconColor: AppTheme.white
        dark: true
        accessibleName: "Volver"
        onClicked: root.backClicked()
    }

    Row {
        id: leadingRow
        anchors.left: back.right
        anchors.leftMargin: root.showBack ? 4 : 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
    }

    AppText {
        Accessible.role: Accessible.Heading
        Accessible.name: text
        objectName: "appBarTitle"
        anchors.left: leadingRow.right
        anchors.leftMargin: leadingRow.children.length > 0 ? 12 : 0
        anchors.right: actionRow.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        visible: root.title.length > 0
        color: AppTheme.white
        font.pixelSize: AppTheme.titleSize
        font.weight: Font.DemiBold
        font.letterSpacing: 0.4
        elide: Text.ElideRight
    }

    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0
    }
}
