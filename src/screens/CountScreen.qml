pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// The physical count of one area, pushed from the area screen's "Conteo físico": the area's
// products in the count sheet's order, each with a field "Contado" in its unit. What is typed is
// kept as each field is left (Enter moves on to the next one); the system's figures stay hidden
// unless an administrator shows them. An administrator looks at the differences, applies them or
// discards the count.
Rectangle {
    id: root
    objectName: "countScreen"

    property int area: Area.Cocina
    // Whether the differences are shown instead of the fields.
    property bool reviewing: false

    // Between the fields and the differences: the button pressed goes away with the side it
    // was on, so the focus it held moves to the button shown in its place.
    function switchReviewing(on: bool, from: AppButton, to: AppButton) {
        const held = from.activeFocus
        const byKeyboard = from.visualFocus
        root.reviewing = on
        if (!held)
            return
        if (byKeyboard)
            Keyboard.focusWithRing(to)
        else
            to.forceActiveFocus(Qt.OtherFocusReason)
    }
    readonly property alias viewModel: vm

    color: AppTheme.page

    // The field of the first product after row `index`, or null after the last.
    function fieldAfter(index: int): Item {
        for (let i = index + 1; i < lines.count; ++i) {
            const row = lines.itemAt(i) as CountLineRow
            if (row && !row.heading)
                return row.field
        }
        return null
    }

    function save(itemId: int, text: string) {
        vm.setCounted(itemId, text)
    }

    function applyCount() {
        const message = vm.apply()
        if (message.length > 0)
            Navigator.showMessage(message)
    }

    CountScreenModel {
        id: vm
        active: root.visible
        repository: InventoryRepository
        auth: AuthState
        area: root.area
        onApplied: Navigator.pop()
        onDiscarded: Navigator.pop()
    }

    AppBar {
        id: bar
        title: vm.title
        showBack: true
        onBackClicked: Navigator.pop()

        IconButton {
            objectName: "countShowSystem"
            visible: vm.isAdmin && !root.reviewing
            iconName: vm.showSystem ? "visibility_off" : "visibility"
            iconColor: AppTheme.white
            dark: true
            tooltip: vm.showSystem ? "Ocultar cifras del sistema" : "Mostrar cifras del sistema"
            onClicked: vm.showSystem = !vm.showSystem
        }
        IconButton {
            id: exportXlsxButton
            objectName: "countExportXlsx"
            visible: vm.isAdmin && root.reviewing
            iconName: "table_view"
            iconColor: AppTheme.white
            dark: true
            tooltip: "Exportar diferencias (Excel)"
            onClicked: exportXlsxChooser.open(vm.differencesFileName(true))
        }
        IconButton {
            id: exportCsvButton
            objectName: "countExportCsv"
            visible: vm.isAdmin && root.reviewing
            iconName: "file_download"
            iconColor: AppTheme.white
            dark: true
            tooltip: "Exportar diferencias (CSV)"
            onClicked: exportCsvChooser.open(vm.differencesFileName(false))
        }
    }

    // The differences under review as a spreadsheet.
    SaveFileChooser {
        id: exportXlsxChooser
        objectName: "countExportXlsxChooser"
        opener: exportXlsxButton
        title: "Exportar diferencias del conteo (Excel)"
        nameFilters: ["Libros de Excel (*.xlsx)"]
        defaultSuffix: "xlsx"
        onChosen: file => Navigator.showMessage(vm.exportDifferences(file, true))
    }
    SaveFileChooser {
        id: exportCsvChooser
        objectName: "countExportCsvChooser"
        opener: exportCsvButton
        title: "Exportar diferencias del conteo (CSV)"
        nameFilters: ["Archivos CSV (*.csv)"]
        defaultSuffix: "csv"
        onChosen: file => Navigator.showMessage(vm.exportDifferences(file, false))
    }

    ScrollPage {
        id: flick
        objectName: "countScroll"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        contentWidth: width
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: Math.min(720, flick.width - 32)
            x: (flick.width - width) / 2
            y: 16
            spacing: 8

            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                objectName: "countProgress"
                width: parent.width
                text: vm.progress
                color: AppTheme.textStrong
                wrapMode: Text.Wrap
            }
            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
                objectName: "countClosed"
                width: parent.width
                visible: text.length > 0
                text: vm.closedText
                color: AppTheme.pedir
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }

            // The fields, one per product of the area.
            Repeater {
                id: lines
                model: root.reviewing ? null : vm.rows
                delegate: CountLineRow {
                    width: content.width
                    nextField: root.fieldAfter(index)
                    onSaveRequested: (itemId, text) => root.save(itemId, text)
                }
            }

            // The differences, the largest in money first.
            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
                objectName: "countSummary"
                width: parent.width
                visible: root.reviewing
                text: vm.summary
                color: AppTheme.textMuted
                wrapMode: Text.Wrap
            }
            Repeater {
                model: root.reviewing ? vm.differences : null
                delegate: Card {
                    id: difference
                    required property int itemId
                    required property string nombre
                    required property string contado
                    required property string sistema
                    required property string diferencia
                    required property string valor

                    objectName: "countDifference_" + difference.itemId
                    width: content.width
                    height: differenceColumn.implicitHeight + 24

                    Column {
                        id: differenceColumn
                        x: 16
                        y: 12
                        width: parent.width - 32
                        spacing: 4

                        AppText {
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            width: parent.width
                            text: difference.nombre
                            color: AppTheme.textStrong
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                        }
                        AppText {
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            objectName: "countDifferenceFigures_" + difference.itemId
                            width: parent.width
                            text: difference.contado + " · " + difference.sistema
                            color: AppTheme.textMuted
                            font.pixelSize: AppTheme.smallSize
                            wrapMode: Text.Wrap
                        }
                        AppText {
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            objectName: "countDifferenceValue_" + difference.itemId
                            width: parent.width
                            text: "Diferencia: " + difference.diferencia + " · " + difference.valor
                            color: AppTheme.textStrong
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Navigator.actionInset
        readonly property bool shown: vm.isAdmin && vm.hasCount && vm.closedText.length === 0
        height: shown ? buttons.implicitHeight + 28 : 0
        visible: shown
        color: AppTheme.surface

        Rectangle {
            width: parent.width
            height: 1
            color: AppTheme.cardOutline
        }

        Flow {
            id: buttons
            x: 16
            y: 14
            width: parent.width - 32
            spacing: 10

            AppButton {
                id: reviewButton
                objectName: "countReview"
                visible: !root.reviewing
                iconName: "done_all"
                text: "Ver diferencias"
                onClicked: root.switchReviewing(true, reviewButton, applyButton)
            }
            AppButton {
                id: applyButton
                objectName: "countApply"
                visible: root.reviewing
                iconName: "check_circle_outline"
                text: "Aplicar conteo"
                onClicked: root.applyCount()
            }
            AppButton {
                id: backToFieldsButton
                objectName: "countBackToFields"
                visible: root.reviewing
                light: true
                iconName: "edit"
                text: "Seguir contando"
                onClicked: root.switchReviewing(false, backToFieldsButton, reviewButton)
            }
            AppButton {
                id: discardButton
                objectName: "countDiscard"
                light: true
                iconName: "delete_outline"
                text: "Descartar conteo"
                onClicked: discardDialog.ask("Se descarta lo contado en " + vm.title.replace("Conteo físico · ", "")
                                             + "; el stock no cambia.")
            }
        }
    }

    ConfirmDialog {
        id: discardDialog
        objectName: "countDiscardDialog"
        asker: root
        title: "Descartar conteo"
        confirmText: "Descartar conteo"
        onAnswered: confirmed => {
            if (!confirmed)
                return
            const message = vm.discard()
            if (message.length > 0)
                Navigator.showMessage(message)
        }
    }
}
