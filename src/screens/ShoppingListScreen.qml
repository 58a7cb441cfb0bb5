pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// "Lista de compra", pushed from the dashboard for an administrator: what the branch (or one
// area) has to order, less what is already on its way, grouped by supplier. Each line's
// quantity can be changed and the line left out; the products without a supplier go to the one
// chosen for them or stay out. "Crear órdenes de compra" makes one order per supplier at once
// and opens the orders.
Rectangle {
    id: root
    objectName: "shoppingListScreen"

    readonly property alias viewModel: vm

    color: AppTheme.page

    PageFocus.entry: flick

    function create() {
        const message = vm.create()
        if (message.length > 0)
            Navigator.showMessage(message)
    }

    ShoppingListScreenModel {
        id: vm
        active: root.visible
        repository: InventoryRepository
        auth: AuthState
        onCreated: Navigator.push("PurchaseOrdersScreen")
    }

    AppBar {
        id: bar
        title: "Lista de compra"
        showBack: true
        onBackClicked: Navigator.pop()
    }

    ScrollPage {
        id: flick
        objectName: "shoppingScroll"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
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
                objectName: "shoppingNotAllowed"
                width: parent.width
                visible: !vm.canOrder
                text: "Solo un administrador hace la lista de compra."
                color: AppTheme.textMuted
                wrapMode: Text.Wrap
            }

            Flow {
                objectName: "shoppingAreas"
                visible: vm.canOrder
                width: parent.width
                spacing: 8
                Repeater {
                    model: ["Todas las áreas", "Cocina", "Barra", "Servicio"]
                    delegate: FilterChip {
                        id: chip
                        required property int index
                        required property string modelData
                        objectName: "shoppingArea_" + (chip.index - 1)
                        label: chip.modelData
                        selected: vm.area === chip.index - 1
                        onTapped: vm.area = chip.index - 1
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: 44
                visible: vm.canOrder
                radius: AppTheme.fieldRadius
                color: "transparent"
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 4
                    spacing: 10
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: vm.conRevisar ? "check_box" : "check_box_outline_blank"
                        color: AppTheme.ink
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        width: content.width - 50
                        text: "Incluir productos a revisar"
                        color: AppTheme.textStrong
                        wrapMode: Text.Wrap
                    }
                }
                Pressable {
                    objectName: "shoppingConRevisar"
                    anchors.fill: parent
                    cornerRadius: parent.radius
                    accessibleRole: Accessible.CheckBox
                    Accessible.name: "Incluir productos a revisar"
                    Accessible.checkable: true
                    Accessible.checked: vm.conRevisar
                    onClicked: vm.conRevisar = !vm.conRevisar
                }
            }

            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
                objectName: "shoppingYaPedidos"
                width: parent.width
                visible: vm.canOrder && text.length > 0
                text: vm.yaPedidosText
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.smallSize
                wrapMode: Text.Wrap
            }

            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
                objectName: "shoppingEmpty"
                width: parent.width
                visible: vm.canOrder && vm.lineCount === 0
                text: "No hay productos que pedir."
                color: AppTheme.textMuted
                wrapMode: Text.Wrap
            }

            Repeater {
                model: vm.rows
                delegate: Item {
                    id: row
                    required property bool heading
                    required property string groupKey
                    required property string proveedor
                    required property string nota
                    required property bool sinProveedor
                    required property int elegidoId
                    required property bool ninguno
                    required property int itemId
                    required property string nombre
                    required property string unidad
                    required property string sugeridoText
                    required property string enCaminoText
                    required property string cantidad
                    required property string cantidadError

                    width: content.width
                    height: row.heading ? groupHead.implicitHeight + 8 : lineCard.height

                    Column {
                        id: groupHead
                        visible: row.heading
                        y: 8
                        width: parent.width
                        spacing: 6
                        SectionHeading {
                            objectName: "shoppingGroup_" + row.groupKey
                            width: parent.width
                            text: row.proveedor
                        }
                        AppText {
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            Accessible.ignored: !visible
                            objectName: "shoppingGroupNote_" + row.groupKey
                            width: parent.width
                            visible: text.length > 0
                            text: row.nota
                            color: AppTheme.textMuted
                            font.pixelSize: AppTheme.smallSize
                            wrapMode: Text.Wrap
                        }
                        // The products without a supplier: a kept one chosen for all of them.
                        Flow {
                            objectName: "shoppingChooser"
                            visible: row.heading && row.sinProveedor
                            width: parent.width
                            spacing: 8
                            FilterChip {
                                objectName: "shoppingChoose_0"
                                label: "Ninguno"
                                selected: row.ninguno
                                onTapped: vm.chooseSupplier(0)
                            }
                            Repeater {
                                model: row.sinProveedor ? vm.suppliers : []
                                delegate: FilterChip {
                                    id: supplierChip
                                    required property var modelData
                                    objectName: "shoppingChoose_" + supplierChip.modelData.supplierId
                                    label: supplierChip.modelData.nombre
                                    selected: row.elegidoId === supplierChip.modelData.supplierId
                                    onTapped: vm.chooseSupplier(supplierChip.modelData.supplierId)
                                }
                            }
                        }
                        // Or one named here, kept as a new supplier with the orders.
                        AppTextField {
                            id: newSupplierField
                            objectName: "shoppingNewSupplier"
                            visible: row.heading && row.sinProveedor
                            width: Math.min(parent.width, 360)
                            label: "O escribe un proveedor nuevo"
                            onTextChanged: {
                                if (row.heading && row.sinProveedor)
                                    vm.nameSupplier(newSupplierField.text)
                            }
                            onAccepted: root.create()
                            // What the model holds (a kept supplier chosen instead empties it).
                            Connections {
                                target: vm
                                function onRecomputed() {
                                    if (newSupplierField.text !== vm.namedSupplier)
                                        newSupplierField.text = vm.namedSupplier
                                }
                            }
                        }
                    }

                    Card {
                        id: lineCard
                        visible: !row.heading
                        objectName: row.heading ? "" : "shoppingLine_" + row.itemId
                        width: parent.width
                        height: row.heading ? 0 : lineColumn.implicitHeight + 24

                        Component.onCompleted: cantidadField.text = row.cantidad
                        Connections {
                            target: row
                            // A proposal that moved (what is on its way changed) shows, unless typed over.
                            function onCantidadChanged() {
                                if (cantidadField.text !== row.cantidad)
                                    cantidadField.text = row.cantidad
                            }
                        }

                        Column {
                            id: lineColumn
                            x: 14
                            y: 12
                            width: parent.width - 28
                            spacing: 6
                            Item {
                                width: parent.width
                                height: Math.max(lineName.implicitHeight, remove.height)
                                AppText {
                                    id: lineName
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: text
                                    objectName: "shoppingLineName_" + row.itemId
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - remove.width - 8
                                    text: row.nombre
                                    color: AppTheme.textStrong
                                    font.weight: Font.DemiBold
                                    wrapMode: Text.Wrap
                                }
                                IconButton {
                                    id: remove
                                    objectName: "shoppingRemove_" + row.itemId
                                    visible: !row.heading
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    iconName: "delete_outline"
                                    tooltip: "Quitar " + row.nombre
                                    onClicked: vm.removeLine(row.itemId)
                                }
                            }
                            AppText {
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                                objectName: "shoppingLineFigures_" + row.itemId
                                width: parent.width
                                text: row.enCaminoText.length > 0 ? row.sugeridoText + " · " + row.enCaminoText
                                                                  : row.sugeridoText
                                color: AppTheme.textMuted
                                font.pixelSize: AppTheme.smallSize
                                wrapMode: Text.Wrap
                            }
                            AppTextField {
                                id: cantidadField
                                objectName: "shoppingCantidad_" + row.itemId
                                visible: !row.heading
                                width: Math.min(parent.width, 260)
                                label: "Cantidad a pedir (" + row.unidad + ")"
                                errorText: row.cantidadError
                                inputMethodHints: Qt.ImhFormattedNumbersOnly
                                onTextChanged: {
                                    if (!row.heading && cantidadField.text !== row.cantidad)
                                        vm.setCantidad(row.itemId, cantidadField.text)
                                }
                                onAccepted: root.create()
                            }
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Navigator.actionInset
        height: vm.canOrder ? createButton.height + 28 : 0
        visible: vm.canOrder
        color: AppTheme.surface

        Rectangle {
            width: parent.width
            height: 1
            color: AppTheme.cardOutline
        }

        AppButton {
            id: createButton
            objectName: "shoppingCreate"
            x: 16
            y: 14
            width: parent.width - 32
            enabled: vm.lineCount > 0
            iconName: "send"
            text: "Crear órdenes de compra"
            onClicked: root.create()
        }
    }
}
