pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// "Entrada de proveedor", pushed from the dashboard or an area for an administrator: who brought
// the goods and their delivery note, then one line per product found by the search (any area of
// the branch) with the quantity received, its unit (the product's or one that converts to it,
// the conversion shown) and the price paid. "Registrar entrada" records the whole delivery at
// once (Enter in a field does too); a refusal keeps every text and says why under the field.
Rectangle {
    id: root
    objectName: "receiptScreen"

    readonly property alias viewModel: vm
    property bool actualizarPrecio: true
    // The purchase order the delivery is received against (pushed from its page), or 0.
    property int orderId: 0
    // Whether the delivery being saved was against an order: the page goes back to it after.
    property bool againstOrder: false
    // The line just added, whose quantity takes the focus once its card is laid out.
    property int focusKey: -1

    color: AppTheme.page

    PageFocus.entry: proveedor

    function save() {
        root.saveAccepting(false)
    }

    function saveAccepting(aceptarExceso: bool) {
        root.againstOrder = vm.orderId > 0
        const message = vm.save(proveedor.text, documento.text, root.actualizarPrecio, aceptarExceso)
        if (message.length > 0)
            Navigator.showMessage(message)
    }

    Component.onCompleted: {
        if (root.orderId > 0)
            proveedor.text = vm.loadOrder(root.orderId)
    }

    function add(itemId: int) {
        const key = vm.addLine(itemId)
        if (key < 0)
            return
        root.focusKey = key
        search.text = ""
    }

    ReceiptScreenModel {
        id: vm
        active: root.visible
        repository: InventoryRepository
        auth: AuthState
        query: search.text
        onSaved: {
            proveedor.text = ""
            documento.text = ""
            if (root.againstOrder)
                Navigator.pop()
        }
        onExcessAsked: (products, question) => excessDialog.ask(question)
    }

    ConfirmDialog {
        id: excessDialog
        asker: root
        title: "¿Recibir más de lo pedido?"
        confirmText: "Recibir"
        onAnswered: confirmed => {
            if (confirmed)
                root.saveAccepting(true)
        }
    }

    AppBar {
        id: bar
        title: "Entrada de proveedor"
        showBack: true
        onBackClicked: Navigator.pop()
    }

    ScrollPage {
        id: flick
        objectName: "receiptScroll"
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
            y: 20
            spacing: 12

            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
                objectName: "receiptOrder"
                width: parent.width
                visible: text.length > 0
                text: vm.orderText
                color: AppTheme.textStrong
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }

            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                objectName: "receiptNotAllowed"
                width: parent.width
                visible: !vm.canReceive
                text: "Solo un administrador registra entradas de proveedor."
                color: AppTheme.textMuted
                wrapMode: Text.Wrap
            }

            Card {
                width: parent.width
                height: head.implicitHeight + 32
                visible: vm.canReceive

                Column {
                    id: head
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 14

                    AppTextField {
                        id: proveedor
                        objectName: "receiptProveedor"
                        width: parent.width
                        label: "Proveedor"
                        errorText: vm.proveedorError
                        offersSuggestions: true
                        suggestions: vm.canReceive ? vm.supplierSuggestions(proveedor.text) : []
                        nextOnEnter: documento
                    }
                    AppTextField {
                        id: documento
                        objectName: "receiptDocumento"
                        width: parent.width
                        label: "Remisión o factura (opcional)"
                        nextOnEnter: search
                    }
                    Rectangle {
                        width: parent.width
                        height: 44
                        radius: AppTheme.fieldRadius
                        color: "transparent"
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            x: 4
                            spacing: 10
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: root.actualizarPrecio ? "check_box" : "check_box_outline_blank"
                                color: AppTheme.ink
                            }
                            AppText {
                                anchors.verticalCenter: parent.verticalCenter
                                width: head.width - 50
                                text: "Actualizar precio del producto"
                                color: AppTheme.textStrong
                                wrapMode: Text.Wrap
                            }
                        }
                        Pressable {
                            objectName: "receiptActualizarPrecio"
                            anchors.fill: parent
                            cornerRadius: parent.radius
                            accessibleRole: Accessible.CheckBox
                            Accessible.name: "Actualizar precio del producto"
                            Accessible.checkable: true
                            Accessible.checked: root.actualizarPrecio
                            onClicked: root.actualizarPrecio = !root.actualizarPrecio
                        }
                    }
                }
            }

            SectionHeading {
                objectName: "receiptLinesHeading"
                visible: vm.canReceive
                width: parent.width
                text: vm.lineCount > 0 ? "Productos (" + vm.lineCount + ")" : "Productos"
            }

            Repeater {
                id: lineRepeater
                model: vm.lines
                delegate: Card {
                    id: lineCard
                    required property int lineKey
                    required property string nombre
                    required property string unidadProducto
                    required property list<string> unidades
                    required property string cantidad
                    required property string unidad
                    required property string precio
                    required property string conversion
                    required property string lineError
                    required property string cantidadError
                    required property string unidadError
                    required property string precioError

                    objectName: "receiptLine_" + lineCard.lineKey
                    width: content.width
                    height: lineColumn.implicitHeight + 28

                    // A card made by add() takes the focus into its quantity once it is laid
                    // out (add() names it after the card is made).
                    function takeFocusIfNew() {
                        if (lineCard.lineKey !== root.focusKey)
                            return
                        root.focusKey = -1
                        cantidadField.focusInput(Qt.TabFocusReason)
                    }

                    Component.onCompleted: {
                        cantidadField.text = lineCard.cantidad
                        unidadField.text = lineCard.unidad
                        precioField.text = lineCard.precio
                        Later.call(lineCard, lineCard.takeFocusIfNew)
                    }

                    Column {
                        id: lineColumn
                        x: 16
                        y: 14
                        width: parent.width - 32
                        spacing: 8

                        Item {
                            width: parent.width
                            height: Math.max(lineName.implicitHeight, remove.height)
                            AppText {
                                id: lineName
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                                objectName: "receiptLineName_" + lineCard.lineKey
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - remove.width - 8
                                text: lineCard.nombre
                                color: AppTheme.textStrong
                                font.weight: Font.DemiBold
                                wrapMode: Text.Wrap
                            }
                            IconButton {
                                id: remove
                                objectName: "receiptRemove_" + lineCard.lineKey
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                iconName: "delete_outline"
                                tooltip: "Quitar " + lineCard.nombre
                                onClicked: vm.removeLine(lineCard.lineKey)
                            }
                        }
                        AppText {
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            Accessible.ignored: !visible
                            objectName: "receiptLineError_" + lineCard.lineKey
                            width: parent.width
                            visible: text.length > 0
                            text: lineCard.lineError
                            color: AppTheme.pedir
                            font.pixelSize: AppTheme.smallSize
                            wrapMode: Text.Wrap
                        }
                        // Quantity, unit and price on one row where their labels fit; the price
                        // under the other two on narrow windows; each on its own on the narrowest.
                        Flow {
                            id: fields
                            width: parent.width
                            spacing: 12
                            readonly property int columns: width >= 540 ? 3 : (width >= 280 ? 2 : 1)
                            readonly property real cell: (width - (columns - 1) * spacing) / columns
                            AppTextField {
                                id: cantidadField
                                objectName: "receiptCantidad_" + lineCard.lineKey
                                width: fields.cell
                                label: "Cantidad"
                                errorText: lineCard.cantidadError
                                inputMethodHints: Qt.ImhFormattedNumbersOnly
                                onTextChanged: vm.setCantidad(lineCard.lineKey, text)
                                onAccepted: root.save()
                            }
                            AppTextField {
                                id: unidadField
                                objectName: "receiptUnidad_" + lineCard.lineKey
                                width: fields.cell
                                label: "Unidad"
                                errorText: lineCard.unidadError
                                offersSuggestions: true
                                // The units offered that hold what is typed, but not the one typed.
                                suggestions: {
                                    const typed = unidadField.text.trim().toUpperCase()
                                    return lineCard.unidades.filter(
                                        unit => unit.toUpperCase() !== typed && unit.toUpperCase().includes(typed))
                                }
                                onTextChanged: vm.setUnidad(lineCard.lineKey, text)
                                onAccepted: root.save()
                            }
                            AppTextField {
                                id: precioField
                                objectName: "receiptPrecio_" + lineCard.lineKey
                                width: fields.columns === 2 ? fields.width : fields.cell
                                label: "Precio por unidad"
                                errorText: lineCard.precioError
                                inputMethodHints: Qt.ImhFormattedNumbersOnly
                                onTextChanged: vm.setPrecio(lineCard.lineKey, text)
                                onAccepted: root.save()
                            }
                        }
                        AppText {
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            Accessible.ignored: !visible
                            objectName: "receiptConversion_" + lineCard.lineKey
                            width: parent.width
                            visible: text.length > 0
                            text: lineCard.conversion
                            color: AppTheme.textMuted
                            font.pixelSize: AppTheme.smallSize
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }

            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
                objectName: "receiptLinesError"
                width: parent.width
                visible: text.length > 0
                text: vm.linesError
                color: AppTheme.pedir
                font.pixelSize: AppTheme.smallSize
                wrapMode: Text.Wrap
            }

            SearchField {
                id: search
                objectName: "receiptSearch"
                visible: vm.canReceive
                width: parent.width
                hint: "Buscar producto para agregar..."
            }
            // Enter in the search takes the first product found.
            Connections {
                target: search.inputItem
                function onAccepted() {
                    if (vm.results.count > 0)
                        root.add(vm.firstResultId())
                }
            }

            Column {
                width: parent.width
                spacing: 6
                Repeater {
                    model: vm.results
                    delegate: Card {
                        id: result
                        required property int itemId
                        required property string nombre
                        required property string detalle
                        width: content.width
                        height: resultColumn.implicitHeight + 20
                        Column {
                            id: resultColumn
                            x: 14
                            y: 10
                            width: parent.width - 28 - addIcon.width
                            spacing: 2
                            AppText {
                                width: parent.width
                                text: result.nombre
                                color: AppTheme.textStrong
                                wrapMode: Text.Wrap
                            }
                            AppText {
                                width: parent.width
                                text: result.detalle
                                color: AppTheme.textMuted
                                font.pixelSize: AppTheme.smallSize
                                wrapMode: Text.Wrap
                            }
                        }
                        Icon {
                            id: addIcon
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            name: "add_circle_outline"
                            color: AppTheme.ink
                        }
                        Pressable {
                            objectName: "receiptResult_" + result.itemId
                            anchors.fill: parent
                            cornerRadius: AppTheme.cardRadius
                            verticalArrows: true
                            Accessible.name: "Agregar " + result.nombre + ", " + result.detalle
                            onClicked: root.add(result.itemId)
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
        // Moves up while the message bar answers an action (not for the window's notices).
        anchors.bottomMargin: Navigator.actionInset
        height: vm.canReceive ? saveButton.height + 28 : 0
        visible: vm.canReceive
        color: AppTheme.surface

        Rectangle {
            width: parent.width
            height: 1
            color: AppTheme.cardOutline
        }

        AppButton {
            id: saveButton
            objectName: "receiptSave"
            x: 16
            y: 14
            width: parent.width - 32
            iconName: "inventory"
            text: "Registrar entrada"
            onClicked: root.save()
        }
    }
}
