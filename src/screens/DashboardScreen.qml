import QtQuick
import Fogarel

// "Inicio": greeting, headline figures, area cards and the products to order of the signed-in
// branch. The app bar carries the sign-out button.
Rectangle {
    id: root
    objectName: "dashboardScreen"

    signal areaRequested(int area)

    color: AppTheme.page

    AppBar {
        id: bar
        leading: [
            RoundedImage {
                width: 32
                height: 32
                radius: 8
                source: "qrc:/assets/images/logo_mark.jpg"
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            },
            Column {
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                width: Math.max(60, bar.width - 140)
                Text {
                    width: parent.width
                    text: "Fogarel"
                    color: "#ffffff"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.appBarTitleSize
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.4
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "dashboardSede"
                    width: parent.width
                    text: AuthState.sedeLabel
                    color: Qt.rgba(1, 1, 1, 0.6)
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 11
                    elide: Text.ElideRight
                }
            }
        ]

        IconButton {
            objectName: "signOutButton"
            iconName: "logout"
            iconColor: "#ffffff"
            tooltip: "Cerrar sesión"
            onClicked: {
                SoundService.click()
                AuthState.logout()
            }
        }
    }
}
