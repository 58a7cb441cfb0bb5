pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// A dish of the menu, pushed for an administrator (dishId -1: a new one): its name, sale price,
// whether new orders offer it, and its recipe per portion, line by line, with what a portion
// costs from its products' prices. Nothing is saved before "Guardar platillo" (or Enter in a
// field); a refused field says why under it and the form keeps what was typed.
Rectangle {
    id: root
    objectName: "dishScreen"

    property int dishId: -1
    // The recipe line the page was opened for ("Recetas por revisar"), or -1.
    property int focusLine: -1
    readonly property alias viewModel: vm

    color: AppTheme.page

    function save() {
        const message = vm.save()
        if (message.length > 0)
            Navigator.showMessage(message)
    }

    // The line the page was opened for, else the name.
    PageFocus.entry: {
        // (The count: the lines come once the dish is read.)
        const line = root.focusLine >= 0 && root.focusLine < lineRepeater.count
            ? lineRepeater.itemAt(root.focusLine) as DishLineEditor : null
        return line ? line.nameField : nombre
    }

    DishScreenModel {
        id: vm
        active: root.visible
        repository: InventoryRepository
        auth: AuthState
        dishId: root.dishId
    }

    AppBar {
        id: bar
        title: vm.title
        showBack: true
        onBackClicked: Navigator.pop()
    }

    ScrollPage {
        id: flick
        objectName: "dishScroll"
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

            AppTextField {
                id: nombre
                objectName: "dishNombre"
                width: parent.width
                label: "Nombre del platillo"
                text: vm.nombre
                errorText: vm.nombreError
                onEdited: vm.nombre = nombre.text
                onAccepted: root.save()
            }
            AppTextField {
                id: precio
                objectName: "dishPrecio"
                width: parent.width
                numeric: true
                label: "Precio de venta (opcional)"
                text: vm.precio
                errorText: vm.precioError
                onEdited: vm.precio = precio.text
                onAccepted: root.save()
            }
            FilterChip {
                objectName: "dishOfrecido"
                label: "Se ofrece"
                Accessible.checkable: true
                Accessible.checked: vm.ofrecido
                selected: vm.ofrecido
                onTapped: vm.ofrecido = !vm.ofrecido
            }
            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                objectName: "dishCost"
                width: parent.width
                text: vm.costLine
                color: AppTheme.textStrong
                font.pixelSize: AppTheme.smallSize
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                objectName: "dishShare"
                width: parent.width
                visible: text.length > 0
                text: vm.shareLine
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.smallSize
            }
            AppText {
                Accessible.role: Accessible.Heading
                Accessible.name: text
                text: "Receta por porción"
                color: AppTheme.textStrong
                font.pixelSize: AppTheme.subtitleSize
                font.weight: Font.DemiBold
            }
            Repeater {
                id: lineRepeater
                model: vm.lines
                delegate: DishLineEditor {
                    width: content.width
                    viewModel: vm
                    count: vm.lines.count
                    onEdited: (nombreText, cantidadText, unidadText) => vm.setLine(index, nombreText, cantidadText,
                                                                                 unidadText)
                    onMoved: delta => vm.moveLine(index, delta)
                    onRemoved: vm.removeLine(index)
                    onSubmitted: root.save()
                }
            }
            AppButton {
                objectName: "dishAddLine"
                width: parent.width
                light: true
                text: "Agregar ingrediente"
                iconName: "add"
                onClicked: vm.addLine()
            }
            AppText {
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
                objectName: "dishConflict"
                width: parent.width
                visible: text.length > 0
                text: vm.conflict
                color: AppTheme.pedir
                font.pixelSize: AppTheme.smallSize
                wrapMode: Text.Wrap
            }
            AppButton {
                objectName: "dishSave"
                width: parent.width
                text: "Guardar platillo"
                iconName: "save"
                onClicked: root.save()
            }
        }
    }
}
