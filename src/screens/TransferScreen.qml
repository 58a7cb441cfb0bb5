pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// "Traslado a la otra sede", pushed from the dashboard for an administrator: one line per product
// of the branch found by the search, with the quantity sent. "Enviar traslado" sends them all at
// once (Enter in a quantity does too); a refusal keeps every text and says why under the field.
Rectangle {
    id: root
    objectName: "transferScreen"

    readonly property alias viewModel: vm
    // The line just added, whose quantity takes the focus once its card is laid out.
    property int focusKey: -1

    color: AppTheme.page

    PageFocus.entry: search

    function send() {
        const message = vm.send()
        if (message.length > 0)
            Navigator.showMessage(message)
    }

    function add(itemId: int) {
        const key = vm.addLine(itemId)
        if (key < 0)
            return
        root.focusKey = key
        search.text = ""
    }

    TransferScreenModel {
        id: vm
        active: root.visible
        repository: InventoryRepository
        auth: AuthState
        query: search.text
    }

    AppBar {
        id: bar
        title: "Traslado a la otra sede"
        showBack: true
        onBackClicked: Navigator.pop()
    }

    ScrollPage {
        id: flick
        objectName: "transferScroll"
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
                objectName: "transferDestino"
                width: parent.width
                text: vm.canSend ? vm.destino : "Solo un administrador envía traslados."
                color: AppTheme.textStrong
                font.pixelSize: AppTheme.subtitleSize
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }

            Repeater {
                model: vm.lines
                delegate: Card {
                    id: lineCard
                    required property int lineKey
                    required property string nombre
                    required property string stock
                    required property string unidad
                    required property string cantidad
                    required property string lineError
                    required property string cantidadError

                    objectName: "transferLine_" + lineCard.lineKey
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
                            Column {
                                id: lineName
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - remove.width - 8
                                AppText {
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: text
                                    objectName: "transferLineName_" + lineCard.lineKey
                                    width: parent.width
                                    text: lineCard.nombre
                                    color: AppTheme.textStrong
                                    font.weight: Font.DemiBold
                                    wrapMode: Text.Wrap
                                }
                                AppText {
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: text
                                    objectName: "transferLineStock_" + lineCard.lineKey
                                    width: parent.width
                                    text: lineCard.stock
                                    color: AppTheme.textMuted
                                    font.pixelSize: AppTheme.smallSize
                                    wrapMode: Text.Wrap
                                }
                            }
                            IconButton {
                                id: remove
                                objectName: "transferRemove_" + lineCard.lineKey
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
                            objectName: "transferLineError_" + lineCard.lineKey
                            width: parent.width
                            visible: text.length > 0
                            text: lineCard.lineError
                            color: AppTheme.pedir
                            font.pixelSize: AppTheme.smallSize
                            wrapMode: Text.Wrap
                        }
                        AppTextField {
                            id: cantidadField
                            objectName: "transferCantidad_" + lineCard.lineKey
                            width: Math.min(parent.width, 280)
                            label: "Cantidad (" + lineCard.unidad + ")"
                            errorText: lineCard.cantidadError
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            onTextChanged: vm.setCantidad(lineCard.lineKey, text)
                            onAccepted: root.send()
                        }
                    }
                }
            }

            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
                objectName: "transferLinesError"
                width: parent.width
                visible: text.length > 0
                text: vm.linesError
                color: AppTheme.pedir
                font.pixelSize: AppTheme.smallSize
                wrapMode: Text.Wrap
            }

            SearchField {
                id: search
                objectName: "transferSearch"
                visible: vm.canSend
                width: parent.width
                hint: "Buscar producto para enviar..."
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
                            objectName: "transferResult_" + result.itemId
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
        height: vm.canSend ? sendButton.height + 28 : 0
        visible: vm.canSend
        color: AppTheme.surface

        Rectangle {
            width: parent.width
            height: 1
            color: AppTheme.cardOutline
        }

        AppButton {
            id: sendButton
            objectName: "transferSend"
            x: 16
            y: 14
            width: parent.width - 32
            iconName: "local_shipping"
            text: "Enviar traslado"
            onClicked: root.send()
        }
    }
}
