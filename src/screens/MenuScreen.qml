pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// "Menú", for administrators: the dishes with a search, "Nuevo platillo", and "Recetas por
// revisar": the recipe lines that deduct nothing in the branch, by dish, each opening its dish's
// page at that line.
Rectangle {
    id: root
    objectName: "menuScreen"

    color: AppTheme.page

    PageFocus.entry: search.inputItem

    MenuScreenModel {
        id: vm
        active: root.visible
        repository: InventoryRepository
        auth: AuthState
        query: search.text
    }

    AppBar {
        id: bar
        title: "Menú"
    }

    ScrollPage {
        id: flick
        objectName: "menuScroll"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Navigator.messageInset
        contentWidth: width
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: Math.min(760, flick.width - 32)
            x: (flick.width - width) / 2
            y: 20
            spacing: 10

            SearchField {
                id: search
                objectName: "menuSearch"
                width: parent.width
                hint: "Buscar platillo..."
            }
            AppButton {
                objectName: "menuAdd"
                width: parent.width
                text: "Nuevo platillo"
                iconName: "add"
                onClicked: Navigator.push("DishScreen", { dishId: -1 })
            }
            Repeater {
                model: vm.dishes
                delegate: Card {
                    id: dish
                    required property int index
                    required property int dishId
                    required property string nombre
                    required property string detalle
                    width: content.width
                    height: dishLines.implicitHeight + 24

                    Column {
                        id: dishLines
                        x: 16
                        y: 12
                        width: parent.width - 32
                        spacing: 2
                        AppText {
                            objectName: "menuDishName" + dish.index
                            width: parent.width
                            text: dish.nombre
                            color: AppTheme.textStrong
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                        }
                        AppText {
                            objectName: "menuDishDetail" + dish.index
                            width: parent.width
                            text: dish.detalle
                            color: AppTheme.textMuted
                            font.pixelSize: AppTheme.smallSize
                            wrapMode: Text.Wrap
                        }
                    }
                    Pressable {
                        objectName: "menuDish" + dish.index
                        anchors.fill: parent
                        cornerRadius: AppTheme.cardRadius
                        verticalArrows: true
                        Accessible.name: dish.nombre + ", " + dish.detalle
                        onClicked: Navigator.push("DishScreen", { dishId: dish.dishId })
                    }
                }
            }
            AppText {
                Accessible.role: Accessible.Heading
                Accessible.name: text
                topPadding: 12
                text: "Recetas por revisar"
                color: AppTheme.textStrong
                font.pixelSize: AppTheme.subtitleSize
                font.weight: Font.DemiBold
            }
            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                objectName: "menuReviewSummary"
                width: parent.width
                text: vm.reviewSummary
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.smallSize
                wrapMode: Text.Wrap
            }
            Repeater {
                model: vm.review
                delegate: Item {
                    id: entry
                    required property int index
                    required property bool heading
                    required property int dishId
                    required property int line
                    required property string texto
                    width: content.width
                    height: entry.heading ? headingText.implicitHeight + 8 : reviewText.implicitHeight + 24

                    AppText {
                        id: headingText
                        objectName: "menuReviewHeading" + entry.index
                        visible: entry.heading
                        anchors.bottom: parent.bottom
                        width: parent.width
                        text: entry.texto
                        color: AppTheme.textStrong
                        font.pixelSize: AppTheme.smallSize
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                    }
                    Card {
                        visible: !entry.heading
                        anchors.fill: parent
                        AppText {
                            id: reviewText
                            objectName: "menuReviewText" + entry.index
                            anchors.verticalCenter: parent.verticalCenter
                            x: 16
                            width: parent.width - 32
                            text: entry.texto
                            color: AppTheme.ink
                            font.pixelSize: AppTheme.smallSize
                            wrapMode: Text.Wrap
                        }
                        Pressable {
                            objectName: "menuReview" + entry.index
                            anchors.fill: parent
                            cornerRadius: AppTheme.cardRadius
                            verticalArrows: true
                            Accessible.name: entry.texto
                            onClicked: Navigator.push("DishScreen", { dishId: entry.dishId, focusLine: entry.line })
                        }
                    }
                }
            }
        }
    }
}
