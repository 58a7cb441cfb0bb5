pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// One line of a dish's recipe on its page: the ingredient, its quantity per portion and unit as
// typed, the product it takes in the branch (or why none, and a unit its product cannot take,
// in amber), and the buttons that move it up or down and remove it.
Card {
    id: root

    required property int index
    required property int count
    required property string nombre
    required property string cantidad
    required property string unidad
    required property string producto
    required property string aviso
    required property string equivalencia
    required property string nombreError
    required property string cantidadError
    required property string unidadError

    // A field changed: all three texts as they are now.
    signal edited(string nombre, string cantidad, string unidad)
    signal moved(int delta)
    signal removed()
    // Enter in a field.
    signal submitted()

    // The page's logic, for the choice of a product and an equivalence (saved at once).
    property DishScreenModel viewModel
    // Whether the search of a product for this line is open.
    property bool choosing: false

    // The ingredient's field, where a page opened for this line puts the focus.
    readonly property alias nameField: nombreField
    // The quantity and unit beside each other where they fit.
    readonly property bool paired: width >= 300

    height: column.implicitHeight + 24

    // A product of the search (its id), none on purpose (-1) or the name match (-2).
    function choose(itemId: int) {
        let message = ""
        if (root.viewModel)
            message = itemId === -1 ? root.viewModel.chooseNoProduct(root.index)
                    : itemId === -2 ? root.viewModel.chooseByName(root.index)
                    : root.viewModel.chooseProduct(root.index, itemId)
        if (message.length > 0) {
            Navigator.showMessage(message)
            // The list closes under the pressed choice: the focus goes back to what opened it.
            root.choosing = false
            productButton.forceActiveFocus(Qt.OtherFocusReason)
        }
    }
    function saveEquivalence() {
        const byKeyboard = equivalenceSave.visualFocus || equivalenceField.activeFocus
        const held = equivalenceSave.activeFocus || equivalenceField.activeFocus
        const message = root.viewModel ? root.viewModel.addEquivalence(root.index, equivalenceField.text) : ""
        if (message.length > 0) {
            Navigator.showMessage(message)
            equivalenceField.text = ""
        }
        // Saved, the line takes its product's unit and the row goes: the focus goes back to the
        // line's product button rather than staying on a hidden control.
        if (held && root.equivalencia.length === 0) {
            if (byKeyboard)
                Keyboard.focusWithRing(productButton)
            else
                productButton.forceActiveFocus(Qt.OtherFocusReason)
        }
    }

    function changed() {
        root.edited(nombreField.text, cantidadField.text, unidadField.text)
    }

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8

        AppTextField {
            id: nombreField
            objectName: "dishLineNombre" + root.index
            width: parent.width
            dense: true
            label: "Ingrediente " + (root.index + 1)
            text: root.nombre
            errorText: root.nombreError
            onEdited: root.changed()
            onAccepted: root.submitted()
        }
        Flow {
            width: parent.width
            spacing: 8
            AppTextField {
                id: cantidadField
                objectName: "dishLineCantidad" + root.index
                width: root.paired ? (column.width - 8) / 2 : column.width
                dense: true
                numeric: true
                label: "Cantidad por porción"
                accessibleName: "Cantidad por porción del ingrediente " + (root.index + 1)
                text: root.cantidad
                errorText: root.cantidadError
                onEdited: root.changed()
                onAccepted: root.submitted()
            }
            AppTextField {
                id: unidadField
                objectName: "dishLineUnidad" + root.index
                width: root.paired ? (column.width - 8) / 2 : column.width
                dense: true
                label: "Unidad"
                accessibleName: "Unidad del ingrediente " + (root.index + 1)
                text: root.unidad
                errorText: root.unidadError
                onEdited: root.changed()
                onAccepted: root.submitted()
            }
        }
        AppText {
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            objectName: "dishLineProducto" + root.index
            width: parent.width
            visible: text.length > 0
            text: root.producto
            color: AppTheme.textMuted
            font.pixelSize: AppTheme.smallSize
            wrapMode: Text.Wrap
        }
        AppText {
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            objectName: "dishLineAviso" + root.index
            width: parent.width
            visible: text.length > 0
            text: root.aviso
            color: AppTheme.revisar
            font.pixelSize: AppTheme.smallSize
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Row {
            objectName: "dishLineEquivalenceRow" + root.index
            visible: root.equivalencia.length > 0
            width: parent.width
            spacing: 8
            AppTextField {
                id: equivalenceField
                objectName: "dishLineEquivalence" + root.index
                width: parent.width - equivalenceSave.width - 8
                dense: true
                numeric: true
                label: root.equivalencia
                errorText: root.viewModel ? root.viewModel.equivalenceError : ""
                onAccepted: root.saveEquivalence()
            }
            AppButton {
                id: equivalenceSave
                objectName: "dishLineEquivalenceSave" + root.index
                width: 120
                light: true
                text: "Guardar"
                Accessible.name: "Guardar equivalencia " + root.equivalencia
                onClicked: root.saveEquivalence()
            }
        }
        Column {
            objectName: "dishLineChooser" + root.index
            visible: root.choosing
            width: parent.width
            spacing: 6
            SearchField {
                id: productSearch
                objectName: "dishLineSearch" + root.index
                width: parent.width
                hint: "Buscar producto..."
            }
            Repeater {
                model: root.choosing && root.viewModel ? root.viewModel.productChoices(productSearch.text) : []
                delegate: Rectangle {
                    id: choice
                    required property int index
                    required property var modelData
                    width: productSearch.width
                    height: choiceText.implicitHeight + 16
                    radius: AppTheme.cardRadius
                    color: AppTheme.page
                    AppText {
                        id: choiceText
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 24
                        text: choice.modelData.texto
                        color: AppTheme.ink
                        font.pixelSize: AppTheme.smallSize
                        wrapMode: Text.Wrap
                    }
                    Pressable {
                        objectName: "dishLineChoice" + root.index + "_" + choice.index
                        anchors.fill: parent
                        cornerRadius: AppTheme.cardRadius
                        verticalArrows: true
                        Accessible.name: choice.modelData.texto
                        onClicked: root.choose(choice.modelData.itemId)
                    }
                }
            }
            Flow {
                width: parent.width
                spacing: 8
                AppButton {
                    objectName: "dishLineNoProduct" + root.index
                    light: true
                    text: "Sin producto (preparación)"
                    onClicked: root.choose(-1)
                }
                AppButton {
                    objectName: "dishLineByName" + root.index
                    light: true
                    text: "Por nombre"
                    onClicked: root.choose(-2)
                }
            }
        }
        Row {
            spacing: 4
            IconButton {
                id: productButton
                objectName: "dishLineProduct" + root.index
                iconName: "link"
                tooltip: (root.choosing ? "Cerrar la búsqueda de producto del ingrediente "
                                        : "Elegir producto del ingrediente ") + (root.index + 1)
                onClicked: root.choosing = !root.choosing
            }
            IconButton {
                objectName: "dishLineUp" + root.index
                iconName: "arrow_upward"
                tooltip: "Subir ingrediente " + (root.index + 1)
                enabled: root.index > 0
                onClicked: root.moved(-1)
            }
            IconButton {
                objectName: "dishLineDown" + root.index
                iconName: "arrow_downward"
                tooltip: "Bajar ingrediente " + (root.index + 1)
                enabled: root.index < root.count - 1
                onClicked: root.moved(1)
            }
            IconButton {
                objectName: "dishLineRemove" + root.index
                iconName: "delete"
                tooltip: "Quitar ingrediente " + (root.index + 1)
                onClicked: root.removed()
            }
        }
    }
}
