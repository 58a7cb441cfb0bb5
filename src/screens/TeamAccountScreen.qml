pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// One person's account (or a new one, "Agregar persona", when accountName is empty): role and
// branches, a new password typed twice, "Desactivar" / "Reactivar", and the changes recorded
// with who made them. A refusal shows under the form; nothing is ever deleted.
Rectangle {
    id: root
    objectName: "teamAccountScreen"

    property string accountName

    color: AppTheme.page

    function submitMain() {
        if (vm.exists)
            vm.saveAccess()
        else if (vm.add(nameField.text, newPassword.text, againPassword.text)) {
            // The page now shows the new account: the focus leaves what it hides.
            if (addButton.activeFocus || nameField.activeFocus)
                saveButton.forceActiveFocus()
            root.clearPasswords()
        }
    }
    function submitReset() {
        if (vm.resetPassword(newPassword.text, againPassword.text))
            root.clearPasswords()
    }
    function clearPasswords() {
        newPassword.text = ""
        againPassword.text = ""
    }

    PageFocus.entry: vm.exists ? null : nameField

    TeamAccountScreenModel {
        id: vm
        auth: AuthState
        name: root.accountName
        onDone: message => Navigator.showMessage(message)
        onRefused: message => Navigator.showMessage(message)
    }

    AppBar {
        id: bar
        title: vm.exists ? vm.name : "Agregar persona"
        showBack: true
        onBackClicked: Navigator.pop()
    }

    ScrollPage {
        id: flick
        objectName: "teamAccountScroll"
        tabStop: true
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
                objectName: "teamAccountState"
                width: parent.width
                visible: vm.exists
                text: vm.stateLine
                color: vm.active ? AppTheme.textDim : AppTheme.pedir
                font.pixelSize: AppTheme.smallSize
                wrapMode: Text.Wrap
            }
            AppTextField {
                id: nameField
                objectName: "teamAccountName"
                visible: !vm.exists
                width: parent.width
                label: "Nombre de usuario"
                leadingIcon: "person"
                nextOnEnter: newPassword
            }
            AppText {
                text: "Rol"
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.captionSize
                font.weight: Font.DemiBold
            }
            AreaSelector {
                objectName: "teamAccountRole"
                width: parent.width
                labels: ["Usuario", "Administrador"]
                currentIndex: vm.role
                accessiblePrefix: "Rol"
                onPicked: index => vm.role = index
            }
            AppText {
                text: "Sedes"
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.captionSize
                font.weight: Font.DemiBold
            }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: vm.sedeLabels
                    delegate: FilterChip {
                        id: chip
                        required property int index
                        required property string modelData
                        objectName: "teamAccountSede" + chip.index
                        label: chip.modelData
                        selected: vm.sedesChosen[chip.index] === true
                        onTapped: vm.toggleSede(chip.index)
                    }
                }
            }
            AppButton {
                id: saveButton
                objectName: "teamAccountSave"
                visible: vm.exists
                width: parent.width
                text: "Guardar cambios"
                iconName: "save"
                onClicked: root.submitMain()
            }
            AppText {
                Accessible.role: Accessible.Heading
                Accessible.name: text
                visible: vm.exists
                text: "Contraseña"
                color: AppTheme.textStrong
                font.pixelSize: AppTheme.subtitleSize
                font.weight: Font.DemiBold
            }
            AppTextField {
                id: newPassword
                objectName: "teamAccountPassword"
                width: parent.width
                label: vm.exists ? "Contraseña nueva" : "Contraseña"
                leadingIcon: "lock"
                echoMode: TextInput.Password
                nextOnEnter: againPassword
            }
            AppTextField {
                id: againPassword
                objectName: "teamAccountPasswordAgain"
                width: parent.width
                label: "Repite la contraseña"
                leadingIcon: "lock"
                echoMode: TextInput.Password
                onAccepted: vm.exists ? root.submitReset() : root.submitMain()
            }
            AppButton {
                id: addButton
                objectName: "teamAccountAdd"
                visible: !vm.exists
                width: parent.width
                text: "Agregar persona"
                iconName: "person_add"
                onClicked: root.submitMain()
            }
            AppButton {
                objectName: "teamAccountReset"
                visible: vm.exists
                width: parent.width
                text: "Restablecer contraseña"
                iconName: "lock_reset"
                onClicked: root.submitReset()
            }
            AppText {
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
                objectName: "teamAccountError"
                width: parent.width
                visible: vm.errorText.length > 0
                text: vm.errorText
                color: AppTheme.pedir
                font.pixelSize: AppTheme.smallSize
                wrapMode: Text.Wrap
            }
            AppButton {
                objectName: "teamAccountActive"
                visible: vm.exists && !vm.isSelf
                width: parent.width
                light: true
                text: vm.active ? "Desactivar" : "Reactivar"
                iconName: vm.active ? "person_off" : "person"
                onClicked: vm.toggleActive()
            }
            AppText {
                Accessible.role: Accessible.Heading
                Accessible.name: text
                visible: vm.history.length > 0
                text: "Cambios"
                color: AppTheme.textStrong
                font.pixelSize: AppTheme.subtitleSize
                font.weight: Font.DemiBold
            }
            Repeater {
                model: vm.history
                delegate: AppText {
                    id: change
                    required property int index
                    required property string modelData
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    objectName: "teamAccountChange" + change.index
                    width: content.width
                    text: change.modelData
                    color: AppTheme.textMuted
                    font.pixelSize: AppTheme.captionSize
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
