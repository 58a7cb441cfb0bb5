import QtQuick
import Fogarel

// One item in full, pushed over the home shell: the summary card with the range bar, the
// difference and suggested order, the price for administrators, the recent movements and the
// count form. The form's texts are taken from the item once and then stay as typed.
Rectangle {
    id: root
    objectName: "itemDetailScreen"

    property int itemId: -1
    readonly property alias viewModel: vm

    function save() {
        const message = vm.save(entradasField.text, salidasField.text, notesField.text)
        if (message.length > 0)
            Navigator.showMessage(message)
        focusSink.forceActiveFocus()
    }

    color: AppTheme.page

    ItemDetailScreenModel {
        id: vm
        repository: InventoryRepository
        auth: AuthState
        itemId: root.itemId
    }

    Component.onCompleted: {
        entradasField.text = vm.initialEntradas
        salidasField.text = vm.initialSalidas
        notesField.text = vm.initialObservaciones
    }

    Item {
        id: focusSink
        objectName: "detailFocusSink"
    }

    AppBar {
        id: bar
        title: vm.nombre
        showBack: true
        onBackClicked: Navigator.pop()
    }

    Flickable {
        id: flick
        objectName: "detailScroll"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: Math.min(720, flick.width - 32)
            x: (flick.width - width) / 2
            y: 16
            spacing: 12

            ItemDetailSummary {
                width: parent.width
                model: vm
            }

            Row {
                width: parent.width
                spacing: 12
                InfoTile {
                    objectName: "detailDiferencia"
                    width: (parent.width - 12) / 2
                    label: "Diferencia"
                    value: vm.diferenciaText
                }
                InfoTile {
                    objectName: "detailPedido"
                    width: (parent.width - 12) / 2
                    label: "Pedido sugerido"
                    value: vm.pedidoText
                }
            }

            Row {
                objectName: "detailPriceRow"
                visible: vm.showPrice
                width: parent.width
                spacing: 12
                InfoTile {
                    objectName: "detailPrecio"
                    width: (parent.width - 12) / 2
                    label: "Precio unitario"
                    value: vm.precioText
                }
                InfoTile {
                    objectName: "detailValor"
                    width: (parent.width - 12) / 2
                    label: "Valor en stock"
                    value: vm.valorText
                }
            }

            ItemDetailHistory {
                width: parent.width
                model: vm
            }

            AppText {
                objectName: "detailFormTitle"
                topPadding: 8
                text: vm.formTitle
                color: "#1c1c1c"
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.bold: true
            }
            AppText {
                objectName: "detailInicial"
                width: parent.width
                text: vm.inicialText
                color: "#757575"
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }

            Row {
                width: parent.width
                spacing: 12
                AppTextField {
                    id: entradasField
                    objectName: "detailEntradas"
                    visible: vm.isAdmin
                    width: vm.isAdmin ? (parent.width - 12) / 2 : 0
                    label: "Entradas (+)"
                    leadingIcon: "add"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    onAccepted: root.save()
                }
                AppTextField {
                    id: salidasField
                    objectName: "detailSalidas"
                    width: vm.isAdmin ? (parent.width - 12) / 2 : parent.width
                    label: "Salidas (-)"
                    leadingIcon: "remove"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    onAccepted: root.save()
                }
            }

            NotesField {
                id: notesField
                objectName: "detailObservaciones"
                width: parent.width
                label: "Observaciones"
            }

            AppButton {
                objectName: "detailSave"
                width: parent.width
                text: vm.saveText
                iconName: "save"
                onClicked: root.save()
            }
        }
    }

    component InfoTile: Card {
        id: tile

        property string label
        property string value

        implicitHeight: tileColumn.implicitHeight + 24

        Column {
            id: tileColumn
            x: 14
            y: 12
            width: parent.width - 28
            spacing: 4
            AppText {
                width: parent.width
                text: tile.label
                color: "#757575"
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                elide: Text.ElideRight
            }
            AppText {
                objectName: tile.objectName.length > 0 ? tile.objectName + "Value" : ""
                width: parent.width
                text: tile.value
                color: "#1c1c1c"
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.bold: true
                elide: Text.ElideRight
            }
        }
    }

    // A two-line notes box: Enter inserts a line break; the label sits on the first line while
    // the box is empty and unfocused, and above the text otherwise.
    component NotesField: FocusScope {
        id: notes

        property alias text: edit.text
        property string label
        readonly property bool floated: edit.activeFocus || edit.text.length > 0

        implicitHeight: box.height
        activeFocusOnTab: true

        Rectangle {
            id: box
            width: parent.width
            height: edit.y + 2 * edit.lineHeightPx + 12
            radius: AppTheme.fieldRadius
            color: AppTheme.surface
            border.width: edit.activeFocus ? 2 : 1
            border.color: edit.activeFocus ? AppTheme.ink : AppTheme.fieldOutline

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.IBeamCursor
                onClicked: edit.forceActiveFocus()
            }
            AppText {
                text: notes.label
                x: 16
                y: notes.floated ? 7 : edit.y
                color: "#5f5f5f"
                font.family: AppTheme.fontFamily
                font.pixelSize: notes.floated ? 12 : 16
            }
            TextEdit {
                id: edit

                readonly property real lineHeightPx: fontMetrics.height

                objectName: notes.objectName.length > 0 ? notes.objectName + "Input" : ""
                x: 16
                y: 25
                width: parent.width - 32
                height: parent.height - y - 8
                color: AppTheme.ink
                selectionColor: "#cfcfcf"
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                selectByMouse: true
                clip: true
                focus: true
                Accessible.role: Accessible.EditableText
                Accessible.name: notes.label
                Accessible.multiLine: true
                // Enter starts a new line; Tab and Shift+Tab leave the box instead of typing.
                Keys.onTabPressed: Keyboard.focusNext(notes, true)
                Keys.onBacktabPressed: Keyboard.focusNext(notes, false)
                onActiveFocusChanged: if (activeFocus) Keyboard.ensureVisible(notes)
            }
            FontMetrics {
                id: fontMetrics
                font: edit.font
            }
        }
    }
}
