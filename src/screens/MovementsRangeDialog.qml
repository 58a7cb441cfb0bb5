import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fogarel

// The span of "Movimientos" as two dates typed ("Desde", "Hasta", day/month/year): Enter in a
// field moves on and, in the last, applies; Escape or "Cancelar" closes with nothing changed.
// submitted() hands the two texts to the screen, which answers with answer(): empty when they
// were taken (the dialog closes), else why not (shown under the fields, the dialog stays with
// what was typed). The focus goes back to `opener` after.
Popup {
    id: root

    property Item asker
    property FilterChip opener
    property string problem
    property bool byKeyboard: false

    signal submitted(string fromText, string untilText)

    function answer(problem: string) {
        root.problem = problem
        if (problem.length === 0)
            root.close()
    }

    function choose(fromText: string, untilText: string) {
        root.byKeyboard = root.opener !== null && root.opener.control.visualFocus
        fromField.text = fromText
        untilField.text = untilText
        root.problem = ""
        root.open()
        Keyboard.focusWithRing(fromField.inputItem)
    }

    function submit() {
        root.submitted(fromField.text, untilField.text)
    }

    function returnFocus() {
        if (!root.opener || !root.opener.visible || !root.asker || !root.asker.visible)
            return
        if (root.byKeyboard)
            Keyboard.focusWithRing(root.opener.control)
        else
            root.opener.control.forceActiveFocus(Qt.OtherFocusReason)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(400, (parent ? parent.width : 400) - 48)
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    bottomPadding: 12

    // As soon as it starts to go: a key pressed while it fades out is the page's, and the focus
    // is not moved again after it.
    onAboutToHide: root.returnFocus()

    background: Rectangle {
        radius: 28
        color: AppTheme.white
    }

    contentItem: Column { // qmllint disable deferred-property-id
        objectName: "movementsRangeDialog"
        spacing: 16
        focus: true
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
                event.accepted = true
                root.close()
            }
        }

        AppText {
            objectName: "movementsRangeTitle"
            width: root.availableWidth
            text: "Movimientos entre dos fechas"
            color: AppTheme.textStrong
            font.pixelSize: AppTheme.dialogTitleSize
            wrapMode: Text.Wrap
        }
        AppTextField {
            id: fromField
            objectName: "movementsRangeFrom"
            width: root.availableWidth
            label: "Desde"
            helperText: "Día/mes/año, como 12/03/2026"
            inputMethodHints: Qt.ImhDate
            nextOnEnter: untilField
        }
        AppTextField {
            id: untilField
            objectName: "movementsRangeUntil"
            width: root.availableWidth
            label: "Hasta"
            helperText: "El último día también se muestra"
            errorText: root.problem
            inputMethodHints: Qt.ImhDate
            onAccepted: root.submit()
        }
        Row {
            anchors.right: parent.right
            spacing: 8

            DialogTextButton {
                objectName: "movementsRangeCancel"
                text: "Cancelar"
                textColor: AppTheme.ink
                onClicked: root.close()
            }
            DialogTextButton {
                objectName: "movementsRangeApply"
                text: "Aplicar"
                textColor: AppTheme.ink
                onClicked: root.submit()
            }
        }
    }
}
