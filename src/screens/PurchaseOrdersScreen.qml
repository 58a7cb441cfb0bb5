pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// "Órdenes de compra", pushed from the dashboard or after orders are made from the shopping
// list, for an administrator: the branch's orders newest first (the open ones, or all), each
// with its number, supplier, state, day, who made it, total and what is still pending; a
// card opens the order's page.
Rectangle {
    id: root
    objectName: "purchaseOrdersScreen"

    readonly property alias viewModel: vm

    color: AppTheme.page

    PageFocus.entry: flick

    PurchaseOrdersScreenModel {
        id: vm
        active: root.visible
        repository: InventoryRepository
        auth: AuthState
    }

    AppBar {
        id: bar
        title: "Órdenes de compra"
        showBack: true
        onBackClicked: Navigator.pop()
    }

    ScrollPage {
        id: flick
        objectName: "purchaseOrdersScroll"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: Math.min(720, flick.width - 32)
            x: (flick.width - width) / 2
            y: 16
            spacing: 10

            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
                objectName: "purchaseOrdersNotAllowed"
                width: parent.width
                visible: !vm.canView
                text: "Solo un administrador ve las órdenes de compra."
                color: AppTheme.textMuted
                wrapMode: Text.Wrap
            }

            Flow {
                objectName: "purchaseOrdersFilter"
                visible: vm.canView
                width: parent.width
                spacing: 8
                FilterChip {
                    objectName: "purchaseOrdersOpen"
                    label: "Abiertas"
                    selected: vm.soloAbiertas
                    onTapped: vm.soloAbiertas = true
                }
                FilterChip {
                    objectName: "purchaseOrdersAll"
                    label: "Todas"
                    selected: !vm.soloAbiertas
                    onTapped: vm.soloAbiertas = false
                }
            }

            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
                objectName: "purchaseOrdersEmpty"
                width: parent.width
                visible: vm.canView && vm.rows.count === 0
                text: vm.emptyText
                color: AppTheme.textMuted
                wrapMode: Text.Wrap
            }

            Repeater {
                model: vm.rows
                delegate: Card {
                    id: card
                    required property int orderId
                    required property string titulo
                    required property string estado
                    required property bool abierta
                    required property bool atrasada
                    required property string detalle
                    required property string totalText
                    required property string pendientesText

                    objectName: "purchaseOrderCard_" + card.orderId
                    width: content.width
                    height: cardColumn.implicitHeight + 24

                    Column {
                        id: cardColumn
                        x: 14
                        y: 12
                        width: parent.width - 28 - openIcon.width
                        spacing: 4
                        AppText {
                            objectName: "purchaseOrderTitle_" + card.orderId
                            width: parent.width
                            text: card.titulo
                            color: AppTheme.textStrong
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                        }
                        Flow {
                            width: parent.width
                            spacing: 8
                            Rectangle {
                                objectName: "purchaseOrderState_" + card.orderId
                                readonly property string text: card.estado
                                width: stateText.implicitWidth + 20
                                height: stateText.implicitHeight + 8
                                radius: height / 2
                                color: card.abierta ? AppTheme.tint(AppTheme.ink, 0.1) : AppTheme.tint(AppTheme.textMuted, 0.12)
                                AppText {
                                    id: stateText
                                    anchors.centerIn: parent
                                    text: card.estado
                                    color: AppTheme.textStrong
                                    font.pixelSize: AppTheme.smallSize
                                    font.weight: Font.DemiBold
                                }
                            }
                            AppText {
                                objectName: "purchaseOrderOverdue_" + card.orderId
                                visible: card.atrasada
                                text: "Atrasada"
                                color: AppTheme.pedir
                                font.pixelSize: AppTheme.smallSize
                                font.weight: Font.DemiBold
                            }
                            AppText {
                                objectName: "purchaseOrderPending_" + card.orderId
                                visible: text.length > 0
                                text: card.pendientesText
                                color: AppTheme.textStrong
                                font.pixelSize: AppTheme.smallSize
                            }
                        }
                        AppText {
                            objectName: "purchaseOrderDetail_" + card.orderId
                            width: parent.width
                            text: card.detalle
                            color: AppTheme.textMuted
                            font.pixelSize: AppTheme.smallSize
                            wrapMode: Text.Wrap
                        }
                        AppText {
                            objectName: "purchaseOrderTotal_" + card.orderId
                            width: parent.width
                            text: card.totalText
                            color: AppTheme.textStrong
                            font.pixelSize: AppTheme.smallSize
                            wrapMode: Text.Wrap
                        }
                    }
                    Icon {
                        id: openIcon
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron_right"
                        color: AppTheme.ink
                    }
                    Pressable {
                        objectName: "purchaseOrderOpen_" + card.orderId
                        anchors.fill: parent
                        cornerRadius: AppTheme.cardRadius
                        verticalArrows: true
                        Accessible.name: card.titulo + ", " + card.estado + (card.atrasada ? ", atrasada" : "")
                                         + ", " + card.detalle + ", " + card.totalText
                                         + (card.pendientesText.length > 0 ? ", " + card.pendientesText : "")
                        onClicked: Navigator.push("PurchaseOrderScreen", { orderId: card.orderId })
                    }
                }
            }
        }
    }
}
