import QtQuick
import Fogarel

// "Consumo teórico contra real", pushed from the panel: a chooser of the period (the open one
// and each closed one), the branch's totals in money, each area's totals, then one row per
// product, the largest gap in money first, the largest gaps marked.
Rectangle {
    id: root
    objectName: "periodVarianceScreen"

    readonly property alias viewModel: vm

    color: AppTheme.page

    PeriodVarianceScreenModel {
        id: vm
        active: root.visible
        repository: InventoryRepository
        auth: AuthState
        onMessageRequested: text => Navigator.showMessage(text)
    }

    // The figures shown as a spreadsheet (CSV or Excel) or as a printable report (PDF).
    SaveFileChooser {
        id: csvChooser
        objectName: "periodExportCsvChooser"
        opener: csvButton
        title: "Exportar informe del periodo (CSV)"
        nameFilters: ["Archivos CSV (*.csv)"]
        defaultSuffix: "csv"
        onChosen: file => vm.exportCsv(file)
    }
    SaveFileChooser {
        id: xlsxChooser
        objectName: "periodExportXlsxChooser"
        opener: xlsxButton
        title: "Exportar informe del periodo (Excel)"
        nameFilters: ["Libros de Excel (*.xlsx)"]
        defaultSuffix: "xlsx"
        onChosen: file => vm.exportXlsx(file)
    }
    SaveFileChooser {
        id: pdfChooser
        objectName: "periodExportPdfChooser"
        opener: pdfButton
        title: "Exportar informe del periodo (PDF)"
        nameFilters: ["Documentos PDF (*.pdf)"]
        defaultSuffix: "pdf"
        onChosen: file => vm.exportPdf(file)
    }

    AppBar {
        id: bar
        title: "Consumo teórico contra real"
        showBack: true
        onBackClicked: Navigator.pop()

        IconButton {
            id: csvButton
            objectName: "periodExportCsv"
            iconName: "file_download"
            iconColor: AppTheme.white
            dark: true
            tooltip: "Exportar CSV"
            onClicked: csvChooser.open(vm.exportFileName("csv"))
        }
        IconButton {
            id: xlsxButton
            objectName: "periodExportXlsx"
            iconName: "table_view"
            iconColor: AppTheme.white
            dark: true
            tooltip: "Exportar Excel (.xlsx)"
            onClicked: xlsxChooser.open(vm.exportFileName("xlsx"))
        }
        IconButton {
            id: pdfButton
            objectName: "periodExportPdf"
            iconName: "picture_as_pdf"
            iconColor: AppTheme.white
            dark: true
            tooltip: "Exportar PDF"
            onClicked: pdfChooser.open(vm.exportFileName("pdf"))
        }
    }

    AppListView {
        id: list
        Accessible.role: Accessible.List
        Accessible.name: "Consumo teórico contra real"
        objectName: "periodVarianceList"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        rows: vm.rows
        keyboardRows: true
        bottomMargin: 16
        // This file is not "ComponentBehavior: Bound": the list makes its header in AppListView's
        // context, where Qt 6.4 refuses a bound component. The header names the view model and
        // the list by id, which works at run time but which the QML tools cannot follow.
        header: PeriodVarianceSummary {
            width: list.width // qmllint disable unqualified
            model: vm // qmllint disable unqualified
            onPeriodChosen: Later.call(list, list.positionViewAtBeginning) // qmllint disable unqualified
        }
        delegate: VarianceRow {
            width: ListView.view.width
        }
    }

    // One product: its name and area, then its figures; the largest gaps marked.
    component VarianceRow: Item {
        id: row

        required property int index
        required property int itemId
        required property string nombre
        required property string area
        required property string teorico
        required property string merma
        required property string uso
        required property string usoReal
        required property string brecha
        required property string brechaValor
        required property string share
        required property bool marked

        readonly property real inner: Math.min(720, row.width - 32)
        height: card.height + 8

        Card {
            id: card
            objectName: "periodVarianceRow_" + row.itemId
            Accessible.role: Accessible.ListItem
            Accessible.name: ScreenReader.phrase([row.marked ? "Brecha destacada" : "", row.nombre, row.area,
                                                  figures.text, gap.text])
            x: (row.width - row.inner) / 2
            y: 4
            width: row.inner
            height: lines.implicitHeight + 20
            border.color: row.marked ? AppTheme.pedir : AppTheme.cardOutline
            border.width: row.marked ? 2 : 1

            Column {
                id: lines
                x: 16
                y: 10
                width: parent.width - 32
                spacing: 4
                Row {
                    width: parent.width
                    spacing: 6
                    Icon {
                        objectName: "periodVarianceMark_" + row.itemId
                        visible: row.marked
                        name: "warning_amber"
                        size: 18
                        color: AppTheme.pedir
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    AppText {
                        width: parent.width - (row.marked ? 24 : 0)
                        text: row.nombre + " · " + row.area
                        color: AppTheme.textStrong
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                    }
                }
                AppText {
                    id: figures
                    objectName: "periodVarianceFigures_" + row.itemId
                    width: parent.width
                    text: "Teórico " + row.teorico + " · Merma " + row.merma + " · Uso " + row.uso
                          + " · Real " + row.usoReal
                    color: AppTheme.textMuted
                    font.pixelSize: AppTheme.smallSize
                    wrapMode: Text.Wrap
                }
                AppText {
                    id: gap
                    objectName: "periodVarianceGap_" + row.itemId
                    width: parent.width
                    text: "Brecha " + row.brecha + " · " + row.brechaValor + " · " + row.share
                    color: row.marked ? AppTheme.pedir : AppTheme.textStrong
                    font.pixelSize: AppTheme.smallSize
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
