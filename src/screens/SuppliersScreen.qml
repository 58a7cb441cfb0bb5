pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// "Proveedores", pushed from the dashboard for an administrator: the form that keeps a new
// supplier or changes the one chosen from the list (its name only while it is new: its
// products and deliveries name it), then the suppliers kept, by name. Enter in a field saves;
// a refusal keeps every text and says why under the field.
Rectangle {
    id: root
    objectName: "suppliersScreen"

    readonly property alias viewModel: vm
    // The days chosen in the form, Monday 1 to Sunday 7.
    property var dias: []

    color: AppTheme.page

    PageFocus.entry: vm.editingId > 0 ? telefono : nombre

    function fill(form: var) {
        nombre.text = form.nombre
        telefono.text = form.telefono
        email.text = form.email
        notas.text = form.notas
        root.dias = form.dias
    }

    function edit(supplierId: int) {
        root.fill(vm.edit(supplierId))
        flick.contentY = 0
        if (supplierId > 0)
            telefono.focusInput(Qt.TabFocusReason)
        else
            nombre.focusInput(Qt.TabFocusReason)
    }

    function toggleDay(day: int) {
        const chosen = root.dias.slice()
        const at = chosen.indexOf(day)
        if (at >= 0)
            chosen.splice(at, 1)
        else
            chosen.push(day)
        root.dias = chosen
    }

    function save() {
        const message = vm.save({ nombre: nombre.text, telefono: telefono.text, email: email.text,
                                  notas: notas.text, dias: root.dias })
        if (message.length > 0)
            Navigator.showMessage(message)
    }

    SuppliersScreenModel {
        id: vm
        active: root.visible
        repository: InventoryRepository
        auth: AuthState
        onSaved: root.fill(vm.edit(0))
    }

    AppBar {
        id: bar
        title: "Proveedores"
        showBack: true
        onBackClicked: Navigator.pop()
    }

    ScrollPage {
        id: flick
        objectName: "suppliersScroll"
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
            y: 20
            spacing: 12

            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
                objectName: "suppliersNotAllowed"
                width: parent.width
                visible: !vm.canManage
                text: "Solo un administrador maneja los proveedores."
                color: AppTheme.textMuted
                wrapMode: Text.Wrap
            }

            Card {
                width: parent.width
                height: form.implicitHeight + 32
                visible: vm.canManage

                Column {
                    id: form
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 14

                    SectionHeading {
                        objectName: "supplierFormTitle"
                        width: parent.width
                        text: vm.editingId > 0 ? nombre.text : "Nuevo proveedor"
                    }
                    AppTextField {
                        id: nombre
                        objectName: "supplierNombre"
                        visible: vm.editingId === 0
                        width: parent.width
                        label: "Nombre"
                        errorText: vm.nombreError
                        onAccepted: root.save()
                    }
                    AppTextField {
                        id: telefono
                        objectName: "supplierTelefono"
                        width: parent.width
                        label: "Teléfono (opcional)"
                        errorText: vm.telefonoError
                        inputMethodHints: Qt.ImhDialableCharactersOnly
                        onAccepted: root.save()
                    }
                    AppTextField {
                        id: email
                        objectName: "supplierEmail"
                        width: parent.width
                        label: "Correo electrónico (opcional)"
                        errorText: vm.emailError
                        inputMethodHints: Qt.ImhEmailCharactersOnly
                        onAccepted: root.save()
                    }
                    NotesField {
                        id: notas
                        objectName: "supplierNotas"
                        width: parent.width
                        label: "Notas"
                    }
                    AppText {
                        width: parent.width
                        text: "Días que entrega (opcional)"
                        color: AppTheme.textMuted
                        font.pixelSize: AppTheme.smallSize
                        wrapMode: Text.Wrap
                    }
                    Flow {
                        objectName: "supplierDays"
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: vm.dayNames()
                            delegate: Rectangle {
                                id: day
                                required property int index
                                required property string modelData
                                readonly property int number: day.index + 1
                                readonly property bool chosen: root.dias.indexOf(day.number) >= 0
                                objectName: "supplierDay_" + day.number
                                implicitWidth: Math.max(52, dayText.implicitWidth + 24)
                                width: implicitWidth
                                height: 40
                                radius: height / 2
                                color: day.chosen ? AppTheme.ink : AppTheme.white
                                border.width: 1
                                border.color: day.chosen ? AppTheme.ink : AppTheme.fieldOutline
                                AppText {
                                    id: dayText
                                    anchors.centerIn: parent
                                    text: day.modelData
                                    color: day.chosen ? AppTheme.white : AppTheme.textDim
                                    font.pixelSize: AppTheme.smallSize
                                    font.weight: Font.DemiBold
                                }
                                Pressable {
                                    anchors.fill: parent
                                    cornerRadius: day.radius
                                    ringInside: true
                                    dark: day.chosen
                                    horizontalArrows: true
                                    accessibleRole: Accessible.CheckBox
                                    Accessible.name: "Entrega el " + day.modelData
                                    Accessible.checkable: true
                                    Accessible.checked: day.chosen
                                    onClicked: root.toggleDay(day.number)
                                }
                            }
                        }
                    }
                    AppText {
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        Accessible.ignored: !visible
                        objectName: "supplierDiasError"
                        width: parent.width
                        visible: text.length > 0
                        text: vm.diasError
                        color: AppTheme.pedir
                        font.pixelSize: AppTheme.smallSize
                        wrapMode: Text.Wrap
                    }
                    Flow {
                        width: parent.width
                        spacing: 10
                        AppButton {
                            objectName: "supplierSave"
                            iconName: "save"
                            text: vm.editingId > 0 ? "Guardar cambios" : "Guardar proveedor"
                            onClicked: root.save()
                        }
                        AppButton {
                            objectName: "supplierNew"
                            visible: vm.editingId > 0
                            light: true
                            iconName: "add"
                            text: "Nuevo proveedor"
                            onClicked: root.edit(0)
                        }
                    }
                }
            }

            SectionHeading {
                objectName: "suppliersListHeading"
                visible: vm.canManage
                width: parent.width
                text: vm.rows.count > 0 ? "Proveedores (" + vm.rows.count + ")" : "Todavía no hay proveedores"
            }

            Repeater {
                model: vm.rows
                delegate: Card {
                    id: card
                    required property int supplierId
                    required property string nombre
                    required property string detalle
                    objectName: "supplierRow_" + card.supplierId
                    width: content.width
                    height: cardColumn.implicitHeight + 24
                    border.color: vm.editingId === card.supplierId ? AppTheme.ink : AppTheme.cardOutline
                    Column {
                        id: cardColumn
                        x: 14
                        y: 12
                        width: parent.width - 28 - editIcon.width
                        spacing: 2
                        AppText {
                            objectName: "supplierName_" + card.supplierId
                            width: parent.width
                            text: card.nombre
                            color: AppTheme.textStrong
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                        }
                        AppText {
                            objectName: "supplierDetail_" + card.supplierId
                            width: parent.width
                            visible: text.length > 0
                            text: card.detalle
                            color: AppTheme.textMuted
                            font.pixelSize: AppTheme.smallSize
                            wrapMode: Text.Wrap
                        }
                    }
                    Icon {
                        id: editIcon
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        name: "edit"
                        color: AppTheme.ink
                    }
                    Pressable {
                        objectName: "supplierEdit_" + card.supplierId
                        anchors.fill: parent
                        cornerRadius: AppTheme.cardRadius
                        verticalArrows: true
                        Accessible.name: "Editar " + card.nombre + (card.detalle.length > 0 ? ", " + card.detalle : "")
                        onClicked: root.edit(card.supplierId)
                    }
                }
            }
        }
    }
}
