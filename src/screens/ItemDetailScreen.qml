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

    // Where the form's title sits in the view. After a save, while the focus rests in the sink,
    // the form is held there: the history above it grows with the new movement and the view
    // follows, so the form stays where it was; scrolling by hand moves it. Not while the figures
    // of a refused save are being shown.
    property real formTopInView: 0
    readonly property bool holdingForm: focusSink.activeFocus
                                        && vm.currentFiguresText.length === 0

    function save() {
        root.formTopInView = root.formTop()
        const message = vm.save(entradasField.text, salidasField.text, notesField.text)
        // A figure refused under its field: the focus goes there, to correct it.
        if (vm.entradasError.length > 0) {
            entradasField.focusInput(Qt.OtherFocusReason)
            return
        }
        if (vm.salidasError.length > 0) {
            salidasField.focusInput(Qt.OtherFocusReason)
            return
        }
        if (message.length > 0)
            Navigator.showMessage(message)
        focusSink.forceActiveFocus()
        if (vm.currentFiguresText.length > 0) {
            // Refused over figures saved elsewhere: those figures are brought into view (the
            // view ends above the message bar), next to what was typed.
            Later.call(root, root.showCurrentFigures)
        }
    }

    function showCurrentFigures() {
        // The line has just appeared: the column places it now, not at the next frame.
        content.forceLayout()
        const bottom = currentFigures.mapToItem(flick.contentItem, 0, currentFigures.height).y
        const maxY = Math.max(0, flick.contentHeight - flick.height)
        const wanted = bottom + 12 - flick.height
        flick.contentY = Math.max(0, Math.min(maxY, Math.max(flick.contentY, wanted)))
    }

    function formTop(): real {
        return formTitle.mapToItem(flick, 0, 0).y
    }

    function keepForm() {
        if (!root.holdingForm)
            return
        // The button just pressed stays in view (above the message bar it brought up) even
        // where that moves the form.
        const buttonBottom = saveButton.mapToItem(flick.contentItem, 0, saveButton.height).y
        const target = Math.max(formTitle.mapToItem(flick.contentItem, 0, 0).y - root.formTopInView,
                                buttonBottom + 12 - flick.height)
        const maxY = Math.max(0, flick.contentHeight - flick.height)
        flick.contentY = Math.max(0, Math.min(maxY, target))
    }

    color: AppTheme.page

    ItemDetailScreenModel {
        id: vm
        active: root.visible
        repository: InventoryRepository
        auth: AuthState
        itemId: root.itemId
        onFormUnitChanged: {
            entradasField.text = vm.initialEntradas
            salidasField.text = vm.initialSalidas
        }
        entradasInput: entradasField.text
        salidasInput: salidasField.text
    }

    Component.onCompleted: {
        entradasField.text = vm.initialEntradas
        salidasField.text = vm.initialSalidas
        notesField.text = vm.initialObservaciones
    }

    FocusSink {
        id: focusSink
        objectName: "detailFocusSink"
    }

    AppBar {
        id: bar
        title: vm.nombre
        showBack: true
        onBackClicked: Navigator.pop()
    }

    ScrollPage {
        id: flick
        objectName: "detailScroll"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        // The message bar shown after a save covers nothing of the page.
        anchors.bottomMargin: Navigator.messageInset
        contentWidth: width
        contentHeight: content.implicitHeight + 32
        onContentHeightChanged: root.keepForm()
        onHeightChanged: root.keepForm()
        onMovementEnded: root.formTopInView = root.formTop()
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

            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
                objectName: "detailRetired"
                width: parent.width
                visible: vm.retirado
                text: "Producto retirado: no aparece en las listas de stock. Puedes reactivarlo en Editar producto."
                color: AppTheme.pedir
                font.pixelSize: AppTheme.smallSize
                wrapMode: Text.Wrap
            }

            // An administrator corrects or retires the product on a page of its own.
            AppButton {
                objectName: "detailEdit"
                width: parent.width
                visible: vm.isAdmin && vm.found
                light: true
                text: "Editar producto"
                iconName: "edit"
                onClicked: Navigator.push("ItemEditScreen", { itemId: root.itemId })
            }

            // What was used or thrown away is added to the outputs on a page of its own.
            Row {
                objectName: "detailOutputs"
                visible: vm.canRecordOutputs
                width: parent.width
                spacing: 12
                AppButton {
                    objectName: "detailRecordUse"
                    width: (parent.width - 12) / 2
                    light: true
                    text: "Registrar uso"
                    iconName: "remove_circle_outline"
                    onClicked: Navigator.push("ItemOutputScreen", { itemId: root.itemId, waste: false })
                }
                AppButton {
                    objectName: "detailRecordWaste"
                    width: (parent.width - 12) / 2
                    light: true
                    text: "Registrar merma"
                    iconName: "delete_outline"
                    onClicked: Navigator.push("ItemOutputScreen", { itemId: root.itemId, waste: true })
                }
            }

            ItemDetailHistory {
                width: parent.width
                model: vm
                // The focus rests in the sink, and the page holds the form where it is while
                // the history grows, as after a save.
                onUndoConfirmed: {
                    root.formTopInView = root.formTop()
                    focusSink.forceActiveFocus()
                }
            }

            AppText {
                Accessible.role: Accessible.Heading
                Accessible.name: text
                id: formTitle
                objectName: "detailFormTitle"
                topPadding: 8
                text: vm.formTitle
                color: AppTheme.textStrong
                font.pixelSize: AppTheme.subtitleSize
                font.bold: true
            }
            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                objectName: "detailInicial"
                width: parent.width
                text: vm.inicialText
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.smallSize
                wrapMode: Text.Wrap
            }

            Row {
                width: parent.width
                spacing: 12
                // The fields hold the period's totals; under each, the change the save makes
                // to it (or the reason it cannot be saved).
                AppTextField {
                    id: entradasField
                    objectName: "detailEntradas"
                    visible: vm.isAdmin
                    width: vm.isAdmin ? (parent.width - 12) / 2 : 0
                    label: "Entradas del periodo"
                    leadingIcon: "add"
                    helperText: vm.entradasChangeText
                    errorText: vm.entradasError
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    onAccepted: root.save()
                }
                AppTextField {
                    id: salidasField
                    objectName: "detailSalidas"
                    width: vm.isAdmin ? (parent.width - 12) / 2 : parent.width
                    label: "Salidas del periodo"
                    leadingIcon: "remove"
                    helperText: vm.salidasChangeText
                    errorText: vm.salidasError
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    onAccepted: root.save()
                }
            }

            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                objectName: "detailPreview"
                width: parent.width
                text: vm.previewText
                color: AppTheme.textStrong
                font.pixelSize: AppTheme.smallSize
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }

            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
                id: currentFigures
                objectName: "detailCurrentFigures"
                width: parent.width
                visible: text.length > 0
                text: vm.currentFiguresText
                color: AppTheme.textStrong
                font.pixelSize: AppTheme.smallSize
                wrapMode: Text.Wrap
            }

            NotesField {
                id: notesField
                objectName: "detailObservaciones"
                width: parent.width
                label: "Observaciones"
            }

            AppButton {
                id: saveButton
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
        // One figure for screen readers: "Diferencia: 20 KG".
        Accessible.role: Accessible.StaticText
        Accessible.name: tile.label + ": " + tile.value
        Accessible.ignored: !tile.visible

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
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.captionSize
                elide: Text.ElideRight
            }
            AppText {
                objectName: tile.objectName.length > 0 ? tile.objectName + "Value" : ""
                width: parent.width
                text: tile.value
                color: AppTheme.textStrong
                font.pixelSize: AppTheme.largeSize
                font.bold: true
                elide: Text.ElideRight
            }
        }
    }
}
