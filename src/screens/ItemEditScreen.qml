pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// "Editar producto", pushed over the item detail for an administrator: the product's names,
// unit, limits, price, supplier and note, filled from the product once and then as typed. The
// checks run when "Guardar cambios" is pressed (or Enter in a field); a save goes back to the
// product. Below, the product is retired (after a question) or brought back.
Rectangle {
    id: root
    objectName: "itemEditScreen"

    property int itemId: -1
    readonly property alias viewModel: vm

    // Two fields side by side where their labels fit, one under the other on the narrowest
    // windows.
    readonly property bool pairedFields: content.width >= 340
    readonly property bool unitChanges: vm.unitChanges(unidad.text)

    color: AppTheme.page

    function texts(): var {
        return { nombre: nombre.text, categoria: categoria.text, unidad: unidad.text,
                 conversion: root.unitChanges ? conversion.text : "", minimo: minimo.text,
                 maximo: maximo.text, precio: precio.text, proveedor: proveedor.text,
                 observaciones: notes.text }
    }

    function save() {
        const message = vm.save(root.texts())
        if (message.length > 0)
            Navigator.showMessage(message)
    }

    ItemEditScreenModel {
        id: vm
        active: root.visible
        repository: InventoryRepository
        auth: AuthState
        itemId: root.itemId
        onSaved: Navigator.pop()
    }

    Component.onCompleted: {
        const initial = vm.initialTexts()
        nombre.text = initial.nombre ?? ""
        categoria.text = initial.categoria ?? ""
        unidad.text = initial.unidad ?? ""
        minimo.text = initial.minimo ?? ""
        maximo.text = initial.maximo ?? ""
        precio.text = initial.precio ?? ""
        proveedor.text = initial.proveedor ?? ""
        notes.text = initial.observaciones ?? ""
    }

    AppBar {
        id: bar
        title: vm.title
        showBack: true
        onBackClicked: Navigator.pop()
    }

    ScrollPage {
        id: flick
        objectName: "editScroll"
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
            width: Math.min(640, flick.width - 32)
            x: (flick.width - width) / 2
            y: 20
            spacing: 12

            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                objectName: "editStockLine"
                width: parent.width
                text: vm.stockLine
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.smallSize
                wrapMode: Text.Wrap
            }

            Card {
                width: parent.width
                height: form.implicitHeight + 32
                visible: vm.canEdit

                Column {
                    id: form
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 14

                    AppTextField {
                        id: nombre
                        objectName: "editNombre"
                        width: parent.width
                        label: "Nombre del producto"
                        errorText: vm.nombreError
                        onAccepted: root.save()
                    }
                    AppTextField {
                        id: categoria
                        objectName: "editCategoria"
                        width: parent.width
                        label: "Categoría"
                        errorText: vm.categoriaError
                        onAccepted: root.save()
                    }
                    AppTextField {
                        id: unidad
                        objectName: "editUnidad"
                        width: parent.width
                        label: "Unidad (GR, ML, UND...)"
                        errorText: vm.unidadError
                        onAccepted: root.save()
                    }
                    AppTextField {
                        id: conversion
                        objectName: "editConversion"
                        width: parent.width
                        visible: root.unitChanges
                        label: "Conversión (1 " + vm.currentUnidad + " = … " + unidad.text.trim() + ")"
                        helperText: "Convierte el stock, el mínimo, el máximo y el precio a la unidad nueva"
                        errorText: vm.conversionError
                        onAccepted: root.save()
                    }
                    Grid {
                        width: parent.width
                        columns: root.pairedFields ? 2 : 1
                        columnSpacing: 12
                        rowSpacing: 6
                        AppTextField {
                            id: minimo
                            objectName: "editMinimo"
                            width: root.pairedFields ? (parent.width - parent.columnSpacing) / 2 : parent.width
                            label: "Mínimo"
                            errorText: vm.minimoError
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            onAccepted: root.save()
                        }
                        AppTextField {
                            id: maximo
                            objectName: "editMaximo"
                            width: root.pairedFields ? (parent.width - parent.columnSpacing) / 2 : parent.width
                            label: "Máximo"
                            errorText: vm.maximoError
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            onAccepted: root.save()
                        }
                    }
                    AppTextField {
                        id: precio
                        objectName: "editPrecio"
                        width: parent.width
                        label: "Precio unitario (opcional)"
                        errorText: vm.precioError
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        onAccepted: root.save()
                    }
                    AppTextField {
                        id: proveedor
                        objectName: "editProveedor"
                        width: parent.width
                        label: "Proveedor habitual (opcional)"
                        // The kept suppliers are offered; another name typed stays free text.
                        offersSuggestions: true
                        suggestions: vm.canEdit ? vm.supplierSuggestions(proveedor.text) : []
                        onAccepted: root.save()
                    }
                    NotesField {
                        id: notes
                        objectName: "editObservaciones"
                        width: parent.width
                        label: "Observaciones"
                    }
                    AppText {
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        Accessible.ignored: !visible
                        objectName: "editCurrentFigures"
                        width: parent.width
                        visible: text.length > 0
                        text: vm.currentFiguresText
                        color: AppTheme.textStrong
                        font.pixelSize: AppTheme.smallSize
                        wrapMode: Text.Wrap
                    }
                    AppButton {
                        objectName: "editSave"
                        width: parent.width
                        text: "Guardar cambios"
                        iconName: "save"
                        onClicked: root.save()
                    }
                }
            }

            AppButton {
                id: retireButton
                objectName: "editRetire"
                width: parent.width
                visible: vm.canEdit && !vm.retirado
                light: true
                contentColor: AppTheme.pedir
                text: "Retirar producto"
                iconName: "delete_outline"
                onClicked: dialog.ask("Dejará de aparecer en las áreas, el panel, los pedidos y las "
                                      + "exportaciones de stock. Su historial se conserva y puedes "
                                      + "reactivarlo desde Actualizar stock.")
            }
            AppButton {
                id: restoreButton
                objectName: "editRestore"
                width: parent.width
                visible: vm.canEdit && vm.retirado
                text: "Reactivar producto"
                iconName: "restore"
                onClicked: {
                    const focused = restoreButton.activeFocus
                    const message = vm.restore()
                    // Brought back, the button goes and "Retirar producto" takes its place: the
                    // focus goes there too, never left on what is hidden.
                    if (focused && !restoreButton.visible)
                        retireButton.forceActiveFocus(Qt.OtherFocusReason)
                    if (message.length > 0)
                        Navigator.showMessage(message)
                }
            }
        }
    }

    ConfirmDialog {
        id: dialog
        asker: root
        title: "Retirar producto"
        confirmText: "Retirar producto"
        onAnswered: confirmed => {
            if (!confirmed)
                return
            const message = vm.retire()
            if (message.length > 0)
                Navigator.showMessage(message)
            if (vm.retirado)
                Navigator.pop()
        }
    }
}
