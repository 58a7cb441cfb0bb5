import QtQuick
import Fogarel

// The stock list of one area ("Cocina", "Barra", "Servicio"): search box, status filter chips and
// the items grouped by category. Search text and filter live as long as the tab.
Rectangle {
    id: root
    objectName: "areaScreen"

    property int area: Area.Cocina
    readonly property alias viewModel: vm

    color: AppTheme.page

    AreaScreenModel {
        id: vm
        active: root.visible
        repository: InventoryRepository
        auth: AuthState
        area: root.area
        searchText: search.text
        onMessageRequested: text => Navigator.showMessage(text)
    }

    AppBar {
        id: bar
        title: vm.title

        IconButton {
            objectName: "areaReceipt"
            visible: AuthState.isAdmin
            iconName: "inventory"
            iconColor: AppTheme.white
            dark: true
            tooltip: "Entrada de proveedor"
            onClicked: Navigator.push("ReceiptScreen")
        }
        IconButton {
            objectName: "areaPhysicalCount"
            iconName: "done_all"
            iconColor: AppTheme.white
            dark: true
            tooltip: "Conteo físico"
            onClicked: Navigator.push("CountScreen", { area: root.area })
        }
        IconButton {
            id: countSheetButton
            objectName: "areaCountSheet"
            iconName: "fact_check"
            iconColor: AppTheme.white
            dark: true
            tooltip: "Hoja de conteo"
            onClicked: countSheetChooser.open(vm.countSheetFileName())
        }
        IconButton {
            id: exportButton
            objectName: "areaExport"
            visible: AuthState.isAdmin
            iconName: "file_download"
            iconColor: AppTheme.white
            dark: true
            tooltip: "Exportar CSV"
            onClicked: exportChooser.open(vm.csvFileName())
        }
        IconButton {
            id: exportXlsxButton
            objectName: "areaExportXlsx"
            visible: AuthState.isAdmin
            iconName: "table_view"
            iconColor: AppTheme.white
            dark: true
            tooltip: "Exportar Excel (.xlsx)"
            onClicked: exportXlsxChooser.open(vm.xlsxFileName())
        }
    }

    // Where the area's stock as listed (search and filter applied) goes, as CSV.
    SaveFileChooser {
        id: exportChooser
        objectName: "areaExportChooser"
        opener: exportButton
        title: "Exportar stock de " + vm.title + " (CSV)"
        nameFilters: ["Archivos CSV (*.csv)"]
        defaultSuffix: "csv"
        onChosen: file => vm.exportCsv(file)
    }

    // The same as an Excel workbook, its figures as numbers.
    SaveFileChooser {
        id: exportXlsxChooser
        objectName: "areaExportXlsxChooser"
        opener: exportXlsxButton
        title: "Exportar stock de " + vm.title + " (Excel)"
        nameFilters: ["Libros de Excel (*.xlsx)"]
        defaultSuffix: "xlsx"
        onChosen: file => vm.exportXlsx(file)
    }

    // Where the area's printable count sheet goes, as PDF.
    SaveFileChooser {
        id: countSheetChooser
        objectName: "areaCountSheetChooser"
        opener: countSheetButton
        title: "Hoja de conteo de " + vm.title + " (PDF)"
        nameFilters: ["Documentos PDF (*.pdf)"]
        defaultSuffix: "pdf"
        onChosen: file => vm.exportCountSheet(file)
    }

    // A physical count of the area in progress, here or on another terminal.
    AppText {
        id: countLine
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: !visible
        objectName: "areaCountLine"
        anchors.top: bar.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        visible: vm.countLine.length > 0
        text: vm.countLine
        color: AppTheme.textStrong
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
    }

    SearchField {
        id: search
        objectName: "areaSearch"
        anchors.top: countLine.visible ? countLine.bottom : bar.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        hint: "Buscar producto..."
    }

    Flickable {
        id: chips
        objectName: "areaFilters"
        anchors.top: search.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        height: 34
        contentWidth: chipRow.width + 32
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: chipRow
            x: 16
            spacing: 8
            // This file is not "ComponentBehavior: Bound": its list's rows are made in
            // AppListView's context, where Qt 6.4 refuses a bound component. These chips name
            // the view model by id, which works at run time but which the QML tools cannot
            // follow.
            // qmllint disable unqualified
            Repeater {
                model: vm.filterChips
                delegate: FilterChip {
                    required property var modelData
                    objectName: "areaFilter_" + modelData.label
                    label: modelData.label
                    chipColor: modelData.status === Stock.Todos ? AppTheme.textStrong : AppTheme.statusColor(modelData.status)
                    selected: vm.statusFilter === modelData.status
                    onTapped: vm.statusFilter = modelData.status
                }
            }
            // qmllint enable unqualified
        }
    }

    // A new search or filter shows its list from the top; a change of the data alone keeps
    // the scroll position.
    Connections {
        target: vm
        function onSearchTextChanged() { Later.call(list, list.positionViewAtBeginning) }
        function onStatusFilterChanged() { Later.call(list, list.positionViewAtBeginning) }
    }

    AppListView {
        id: list
        objectName: "areaList"
        keyboardRows: true
        Accessible.role: Accessible.List
        Accessible.name: "Productos de " + vm.title
        anchors.top: chips.bottom
        anchors.topMargin: 6
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        visible: !vm.noResults
        rows: vm.rows
        bottomMargin: 16
        boundsBehavior: Flickable.StopAtBounds

        delegate: Item {
            id: row

            required property bool heading
            required property string categoria
            required property int itemId
            required property string nombre
            required property string stockLine
            required property int status

            function activate() {
                Navigator.push("ItemDetailScreen", { itemId: row.itemId })
            }

            width: ListView.view.width
            height: row.heading ? headingText.implicitHeight + 22 : tile.implicitHeight + 8

            AppText {
                Accessible.role: Accessible.Heading
                Accessible.name: headingText.text
                Accessible.ignored: !headingText.visible
                id: headingText
                objectName: row.heading ? "areaHeading_" + row.categoria : ""
                visible: row.heading
                x: 20
                y: 14
                width: parent.width - 40
                text: row.categoria
                color: AppTheme.textHeading
                font.pixelSize: AppTheme.captionSize
                font.weight: Font.Bold
                font.letterSpacing: 1.2
                elide: Text.ElideRight
            }

            ItemTile {
                id: tile
                objectName: row.heading ? "" : "itemTile_" + row.itemId
                visible: !row.heading
                x: 16
                y: 4
                width: parent.width - 32
                height: implicitHeight
                itemId: row.itemId
                nombre: row.nombre
                stockLine: row.stockLine
                status: row.status
                keyboardCurrent: row.ListView.isCurrentItem && row.ListView.view.activeFocus
                onTapped: row.activate()
            }
        }
    }

    AppText {
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        objectName: "areaNoResults"
        anchors.centerIn: list
        visible: vm.noResults
        text: "Sin resultados"
        color: AppTheme.textMuted
        font.pixelSize: AppTheme.subtitleSize
    }
}
