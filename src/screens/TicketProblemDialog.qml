import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fogarel

// What the order page says when its ticket could be neither printed nor opened: why, where the
// file was kept, and a way to it ("Abrir comanda", "Abrir carpeta"); "Cerrar", Escape or a tap
// outside close it. tell() opens it; the buttons ask the page's model.
Popup {
    id: root

    property OrderDetailScreenModel detail
    property string reason
    property string path

    // Asked again while it is still closing: it opens once it has closed.
    property bool reopening: false

    function tell(why: string, file: string) {
        root.reason = why
        root.path = file
        if (root.visible && !root.opened) {
            root.reopening = true
            return
        }
        root.open()
        Keyboard.focusWithRing(openButton)
    }
    onOpened: if (openButton.activeFocus) Keyboard.focusWithRing(openButton)
    onClosed: {
        if (!root.reopening)
            return
        root.reopening = false
        root.open()
        Keyboard.focusWithRing(openButton)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, (parent ? parent.width : 440) - 48)
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    bottomPadding: 12

    background: Rectangle {
        radius: 28
        color: AppTheme.white
    }

    // Made with the dialog, not deferred: tell() gives "Abrir comanda" (an id inside it) the
    // focus.
    contentItem: Column { // qmllint disable deferred-property-id
        objectName: "ticketProblemDialog"
        Accessible.role: Accessible.Dialog
        Accessible.name: title.text
        Accessible.description: message.text
        spacing: 16
        focus: true
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
                event.accepted = true
                root.close()
            }
        }

        AppText {
            id: title
            objectName: "ticketProblemTitle"
            width: root.availableWidth
            text: "No se pudo imprimir la comanda"
            color: AppTheme.textStrong
            font.pixelSize: AppTheme.dialogTitleSize
            wrapMode: Text.Wrap
        }
        AppText {
            id: message
            objectName: "ticketProblemMessage"
            width: root.availableWidth
            text: "Motivo: " + root.reason + ".\nQuedó guardada en " + root.path
            color: AppTheme.dialogText
            font.pixelSize: AppTheme.bodySize
            lineHeight: 1.3
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        }
        Flow {
            width: root.availableWidth
            spacing: 8

            DialogTextButton {
                id: openButton
                objectName: "ticketProblemOpen"
                text: "Abrir comanda"
                textColor: AppTheme.ink
                onClicked: {
                    root.close()
                    root.detail.openTicket()
                }
            }
            DialogTextButton {
                objectName: "ticketProblemFolder"
                text: "Abrir carpeta"
                textColor: AppTheme.ink
                onClicked: {
                    root.close()
                    root.detail.openTicketFolder()
                }
            }
            DialogTextButton {
                objectName: "ticketProblemClose"
                text: "Cerrar"
                textColor: AppTheme.ink
                onClicked: root.close()
            }
        }
    }
}
