pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// Receiving a transfer from the other branch, pushed from the dashboard's "Traslados por recibir":
// each line's quantity that arrived (what was sent to begin with) and the product it goes into
// (the matching one to begin with; empty for a new product made from what was sent). "Recibir
// traslado" receives it whole (Enter in a field does too) and goes back; what is short stays on
// the transfer.
Rectangle {
    id: root
    objectName: "transferReceiveScreen"

    property int transferId: -1
    readonly property alias viewModel: vm

    color: AppTheme.page

    function receive() {
        const message = vm.receive()
        if (message.length > 0)
            Navigator.showMessage(message)
    }

    TransferReceiveScreenModel {
        id: vm
        active: root.visible
        repository: InventoryRepository
        auth: AuthState
        transferId: root.transferId
        onReceived: Navigator.pop()
    }

    AppBar {
        id: bar
        title: "Recibir traslado"
        showBack: true
        onBackClicked: Navigator.pop()
    }

    ScrollPage {
        id: flick
        objectName: "transferReceiveScroll"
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
                objectName: "transferReceiveSubtitle"
                width: parent.width
                text: vm.canReceive ? vm.subtitle : "Este traslado no está por recibir en esta sede."
                color: AppTheme.textStrong
                wrapMode: Text.Wrap
            }

            Repeater {
                model: vm.lines
                delegate: Card {
                    id: lineCard
                    required property int pos
                    required property string nombre
                    required property string enviado
                    required property string recibido
                    required property string destino
                    required property string destinoNote
                    required property string recibidoError
                    required property string destinoError

                    objectName: "receiveLine_" + lineCard.pos
                    visible: vm.canReceive
                    width: content.width
                    height: lineColumn.implicitHeight + 28

                    Component.onCompleted: {
                        recibidoField.text = lineCard.recibido
                        destinoField.text = lineCard.destino
                    }

                    Column {
                        id: lineColumn
                        x: 16
                        y: 14
                        width: parent.width - 32
                        spacing: 8

                        AppText {
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            objectName: "receiveLineName_" + lineCard.pos
                            width: parent.width
                            text: lineCard.nombre
                            color: AppTheme.textStrong
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                        }
                        AppText {
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            objectName: "receiveLineSent_" + lineCard.pos
                            width: parent.width
                            text: lineCard.enviado
                            color: AppTheme.textMuted
                            font.pixelSize: AppTheme.smallSize
                            wrapMode: Text.Wrap
                        }
                        AppTextField {
                            id: recibidoField
                            objectName: "receiveRecibido_" + lineCard.pos
                            width: Math.min(parent.width, 280)
                            label: "Cantidad recibida"
                            errorText: lineCard.recibidoError
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            nextOnEnter: destinoField
                            onTextChanged: vm.setRecibido(lineCard.pos, text)
                        }
                        AppTextField {
                            id: destinoField
                            objectName: "receiveDestino_" + lineCard.pos
                            width: parent.width
                            label: "Producto de esta sede (vacío: producto nuevo)"
                            errorText: lineCard.destinoError
                            offersSuggestions: true
                            suggestions: {
                                const typed = destinoField.text.trim().toLowerCase()
                                if (typed.length === 0)
                                    return []
                                return vm.productNames.filter(name => name.toLowerCase() !== typed
                                                                          && name.toLowerCase().includes(typed)).slice(0, 8)
                            }
                            onTextChanged: vm.setDestino(lineCard.pos, text)
                            onAccepted: root.receive()
                        }
                        AppText {
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            Accessible.ignored: !visible
                            objectName: "receiveDestinoNote_" + lineCard.pos
                            width: parent.width
                            visible: text.length > 0
                            text: lineCard.destinoNote
                            color: AppTheme.textMuted
                            font.pixelSize: AppTheme.smallSize
                            wrapMode: Text.Wrap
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
        height: vm.canReceive ? receiveButton.height + 28 : 0
        visible: vm.canReceive
        color: AppTheme.surface

        Rectangle {
            width: parent.width
            height: 1
            color: AppTheme.cardOutline
        }

        AppButton {
            id: receiveButton
            objectName: "transferReceive"
            x: 16
            y: 14
            width: parent.width - 32
            iconName: "move_to_inbox"
            text: "Recibir traslado"
            onClicked: root.receive()
        }
    }
}
