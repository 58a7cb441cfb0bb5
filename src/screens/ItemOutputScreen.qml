pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// "Registrar uso" or "Registrar merma", pushed over the item detail: the quantity that was used
// or thrown away (what happened, not a total), for a waste its reason, and the stock it leaves.
// A save goes back to the product; a refusal keeps what was typed.
Rectangle {
    id: root
    objectName: "itemOutputScreen"
    // The quantity takes the focus as the page opens.
    PageFocus.entry: cantidad

    property int itemId: -1
    property bool waste: false
    readonly property alias viewModel: vm
    // The reason chosen (its place in the list), -1 before one is.
    property int reasonIndex: -1
    readonly property bool otherChosen: root.reasonIndex === vm.reasons.length - 1

    color: AppTheme.page

    // Another reason chosen while the words of "Otro" were being typed: their field hides, and
    // the focus goes to the quantity rather than stay on what cannot be seen.
    onOtherChosenChanged: {
        if (!root.otherChosen && otro.activeFocus)
            cantidad.focusInput(Qt.OtherFocusReason)
    }

    function save() {
        const message = vm.save(cantidad.text, root.reasonIndex, otro.text)
        if (vm.cantidadError.length > 0) {
            cantidad.focusInput(Qt.OtherFocusReason)
            return
        }
        if (vm.reasonError.length > 0) {
            if (root.otherChosen)
                otro.focusInput(Qt.OtherFocusReason)
            return
        }
        if (message.length > 0)
            Navigator.showMessage(message)
    }

    ItemOutputScreenModel {
        id: vm
        active: root.visible
        repository: InventoryRepository
        auth: AuthState
        itemId: root.itemId
        waste: root.waste
        cantidadInput: cantidad.text
        onSaved: Navigator.pop()
    }

    AppBar {
        id: bar
        title: vm.title
        showBack: true
        onBackClicked: Navigator.pop()
    }

    ScrollPage {
        id: flick
        objectName: "outputScroll"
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
                Accessible.role: Accessible.Heading
                Accessible.name: text
                objectName: "outputNombre"
                width: parent.width
                text: vm.nombre
                color: AppTheme.textStrong
                font.pixelSize: AppTheme.subtitleSize
                font.bold: true
                wrapMode: Text.Wrap
            }
            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                objectName: "outputStock"
                width: parent.width
                text: vm.stockLine
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.smallSize
                wrapMode: Text.Wrap
            }

            AppTextField {
                id: cantidad
                objectName: "outputCantidad"
                width: parent.width
                label: vm.cantidadLabel
                leadingIcon: "remove"
                helperText: vm.previewText
                errorText: vm.cantidadError
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onAccepted: root.save()
            }

            AppText {
                Accessible.role: Accessible.Heading
                Accessible.name: text
                Accessible.ignored: !visible
                objectName: "outputReasonTitle"
                visible: root.waste
                width: parent.width
                text: "Motivo"
                color: AppTheme.textStrong
                font.pixelSize: AppTheme.bodySize
                font.weight: Font.DemiBold
            }
            Flow {
                objectName: "outputReasons"
                visible: root.waste
                width: parent.width
                spacing: 8
                Repeater {
                    model: vm.reasons
                    delegate: FilterChip {
                        required property int index
                        required property string modelData
                        objectName: "outputReason" + index
                        label: modelData
                        chipColor: AppTheme.ink
                        selected: root.reasonIndex === index
                        onTapped: {
                            root.reasonIndex = index
                            if (root.otherChosen)
                                otro.focusInput(Qt.OtherFocusReason)
                        }
                    }
                }
            }
            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
                objectName: "outputReasonError"
                visible: root.waste && vm.reasonError.length > 0 && !root.otherChosen
                width: parent.width
                text: vm.reasonError
                color: AppTheme.pedir
                font.pixelSize: AppTheme.smallSize
                wrapMode: Text.Wrap
            }
            AppTextField {
                id: otro
                objectName: "outputOtro"
                visible: root.waste && root.otherChosen
                width: parent.width
                label: "Otro motivo"
                errorText: root.otherChosen ? vm.reasonError : ""
                onAccepted: root.save()
            }

            AppButton {
                objectName: "outputSave"
                width: parent.width
                text: vm.saveText
                iconName: root.waste ? "delete_outline" : "remove_circle_outline"
                onClicked: root.save()
            }
        }
    }
}
