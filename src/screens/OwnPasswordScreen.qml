import QtQuick
import Fogarel

// "Cambiar mi contraseña": the current password and the new one twice, all hidden.
Rectangle {
    id: root
    objectName: "ownPasswordScreen"

    color: AppTheme.page

    function submit() {
        if (vm.submit(current.text, fresh.text, again.text))
            Navigator.pop()
    }

    PageFocus.entry: current

    OwnPasswordScreenModel {
        id: vm
        auth: AuthState
        onDone: message => Navigator.showMessage(message)
    }

    AppBar {
        id: bar
        title: "Cambiar mi contraseña"
        showBack: true
        onBackClicked: Navigator.pop()
    }

    ScrollPage {
        id: flick
        objectName: "ownPasswordScroll"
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
            width: Math.min(480, flick.width - 32)
            x: (flick.width - width) / 2
            y: 20
            spacing: 12

            AppTextField {
                id: current
                objectName: "ownPasswordCurrent"
                width: parent.width
                label: "Contraseña actual"
                leadingIcon: "lock"
                echoMode: TextInput.Password
                nextOnEnter: fresh
            }
            AppTextField {
                id: fresh
                objectName: "ownPasswordNew"
                width: parent.width
                label: "Contraseña nueva"
                leadingIcon: "lock"
                echoMode: TextInput.Password
                nextOnEnter: again
            }
            AppTextField {
                id: again
                objectName: "ownPasswordAgain"
                width: parent.width
                label: "Repite la contraseña nueva"
                leadingIcon: "lock"
                echoMode: TextInput.Password
                onAccepted: root.submit()
            }
            AppText {
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
                objectName: "ownPasswordError"
                width: parent.width
                visible: vm.errorText.length > 0
                text: vm.errorText
                color: AppTheme.pedir
                font.pixelSize: AppTheme.smallSize
                wrapMode: Text.Wrap
            }
            AppButton {
                objectName: "ownPasswordSubmit"
                width: parent.width
                text: "Cambiar contraseña"
                iconName: "password"
                onClicked: root.submit()
            }
        }
    }
}
