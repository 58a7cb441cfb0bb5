import QtQuick
import QtQuick.Templates as T
import QtQuick.Dialogs
import Fogarel

// Asks where to save an exported file: Qt's file dialog in save mode, opened in the documents
// folder on a suggested name. When the chosen file already exists, replacing it is confirmed
// first: Qt 6.4's own dialog (the one used where the platform offers none) does not ask, and a
// platform dialog is told not to, so the question comes exactly once. chosen() comes only with
// a file that may be written; afterwards the focus goes back to the opener.
Item {
    id: root

    property string title
    property var nameFilters: []
    property string defaultSuffix
    // The control that opened the dialog: its page asks, and it gets the focus back.
    property T.Control opener
    // Whether the opener was reached by keyboard (its ring shows again when the focus returns).
    property bool byKeyboard: false
    // The file accepted in the dialog, with the default suffix when its name had none.
    property url file

    signal chosen(url file)

    function open(suggestedName: string) {
        root.byKeyboard = root.opener !== null && root.opener.visualFocus
        // The file alone: the dialog opens in its folder. (Setting Qt 6.4's currentFolder as
        // well, after a person has moved through other folders, can crash the dialog.)
        dialog.selectedFile = ExportFiles.fileIn(ExportFiles.documentsFolder, suggestedName)
        dialog.open()
        // Qt's own dialog is laid out once it shows: its name field is widened then.
        Later.call(root, root.fitDialog)
    }

    function fitDialog() {
        FileDialogFit.showWholeName(root.Window.window as Window)
    }

    function finish(confirmed: bool) {
        root.returnFocus()
        if (confirmed)
            root.chosen(root.file)
    }

    function returnFocus() {
        if (!root.opener || !root.opener.visible)
            return
        // The ring follows how the dialog was opened (the closing dialog may have handed the
        // focus back already).
        if (root.byKeyboard)
            Keyboard.focusWithRing(root.opener)
        else {
            root.opener.forceActiveFocus(Qt.OtherFocusReason)
            root.opener.focusReason = Qt.OtherFocusReason
        }
    }

    width: 0
    height: 0

    FileDialog {
        id: dialog
        objectName: root.objectName + "Dialog"
        title: root.title
        fileMode: FileDialog.SaveFile
        nameFilters: root.nameFilters
        defaultSuffix: root.defaultSuffix
        // Replacing is confirmed once, below, whichever dialog the platform gives. (Qt 6.4's
        // type description of FileDialog leaves out the options' type, which qmllint then
        // cannot follow.)
        options: FileDialog.DontConfirmOverwrite // qmllint disable type property
        onAccepted: {
            root.file = ExportFiles.withSuffix(dialog.selectedFile, root.defaultSuffix)
            if (ExportFiles.exists(root.file))
                replace.ask("Ya existe «" + ExportFiles.fileName(root.file) + "». Se reemplazará por el nuevo archivo.")
            else
                root.finish(true)
        }
        onRejected: root.returnFocus()
    }

    ConfirmDialog {
        id: replace
        asker: root.opener
        title: "Reemplazar archivo"
        confirmText: "Reemplazar"
        onAnswered: confirmed => root.finish(confirmed)
    }
}
