import QtQuick
import Fogarel

// "Movimientos": the signed-in branch's stock movements, newest first, grouped by day and
// narrowed by a product-name search, a span of time, an area chip, a chip of kinds and an
// employee chip; each card says what kind of movement it was.
Rectangle {
    id: root
    objectName: "movementsScreen"

    color: AppTheme.page

    MovementsScreenModel {
        id: vm
        active: root.visible
        repository: InventoryRepository
        auth: AuthState
        searchText: search.text
        onMessageRequested: text => Navigator.showMessage(text)
    }

    AppBar {
        id: bar
        title: "Movimientos"

        IconButton {
            id: exportButton
            objectName: "movementsExport"
            iconName: "file_download"
            iconColor: AppTheme.white
            dark: true
            tooltip: "Exportar CSV"
            onClicked: exportChooser.open(vm.exportFileName())
        }
        IconButton {
            id: exportXlsxButton
            objectName: "movementsExportXlsx"
            iconName: "table_view"
            iconColor: AppTheme.white
            dark: true
            tooltip: "Exportar Excel (.xlsx)"
            onClicked: exportXlsxChooser.open(vm.xlsxFileName())
        }
    }

    // The same as an Excel workbook: figures as numbers, dates as dates.
    SaveFileChooser {
        id: exportXlsxChooser
        objectName: "movementsExportXlsxChooser"
        opener: exportXlsxButton
        title: "Exportar movimientos (Excel)"
        nameFilters: ["Libros de Excel (*.xlsx)"]
        defaultSuffix: "xlsx"
        onChosen: file => vm.exportXlsx(file)
    }

    // Where the CSV of the movements under the current filters goes.
    SaveFileChooser {
        id: exportChooser
        objectName: "movementsExportChooser"
        opener: exportButton
        title: "Exportar movimientos (CSV)"
        nameFilters: ["Archivos CSV (*.csv)"]
        defaultSuffix: "csv"
        onChosen: file => vm.exportCsv(file)
    }

    // The first and last day of the span shown, typed; the chip that opened it keeps the focus
    // after.
    MovementsRangeDialog {
        id: rangeDialog
        asker: root
        opener: rangeChip
        onSubmitted: (fromText, untilText) => rangeDialog.answer(vm.chooseRange(fromText, untilText))
    }

    SearchField {
        id: search
        objectName: "movementsSearch"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        hint: "Buscar producto..."
    }

    Flickable {
        id: chipStrip
        objectName: "movementsChips"
        anchors.top: search.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        height: chipRow.height
        contentWidth: chipRow.width + 32
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: chipRow
            x: 16
            spacing: 8

            FilterChip {
                objectName: "movementsPeriodAll"
                label: "Todo el historial"
                chipColor: AppTheme.ink
                selected: vm.periodFilter < 0
                onTapped: vm.periodFilter = -1
            }
            // qmllint disable unqualified
            Repeater {
                model: vm.periodLabels
                delegate: FilterChip {
                    required property int index
                    required property string modelData
                    objectName: "movementsPeriod" + index
                    label: modelData
                    chipColor: AppTheme.ink
                    selected: vm.periodFilter === index
                    onTapped: vm.periodFilter = index
                }
            }
            // Each closed period of the branch, oldest first.
            Repeater {
                model: vm.closedPeriodLabels
                delegate: FilterChip {
                    id: closedChip
                    required property int index
                    required property string modelData
                    readonly property int numero: vm.closedPeriodNumbers[closedChip.index] ?? 0
                    objectName: "movementsClosedPeriod" + closedChip.numero
                    label: closedChip.modelData
                    chipColor: AppTheme.ink
                    selected: vm.closedPeriod === closedChip.numero
                    onTapped: vm.chooseClosedPeriod(closedChip.numero)
                }
            }
            // qmllint enable unqualified
            FilterChip {
                id: rangeChip
                objectName: "movementsPeriodRange"
                label: vm.rangeLabel
                chipColor: AppTheme.ink
                selected: vm.periodFilter === 5
                onTapped: rangeDialog.choose(vm.rangeFromText, vm.rangeUntilText)
            }
            Rectangle {
                objectName: "movementsPeriodDivider"
                width: 1
                height: 24
                anchors.verticalCenter: parent.verticalCenter
                color: AppTheme.fieldOutline
            }
            FilterChip {
                objectName: "movementsAreaAll"
                label: "Todas las áreas"
                chipColor: AppTheme.ink
                selected: vm.areaFilter === Area.Todas
                onTapped: vm.areaFilter = Area.Todas
            }
            // This file is not "ComponentBehavior: Bound": its list's rows are made in
            // AppListView's context, where Qt 6.4 refuses a bound component. These chips name
            // the view model by id, which works at run time but which the QML tools cannot
            // follow.
            // qmllint disable unqualified
            Repeater {
                model: vm.areaLabels
                delegate: FilterChip {
                    required property int index
                    required property string modelData
                    objectName: "movementsArea" + index
                    label: modelData
                    chipColor: AppTheme.ink
                    selected: vm.areaFilter === index
                    onTapped: vm.areaFilter = index
                }
            }
            // qmllint enable unqualified
            Rectangle {
                objectName: "movementsKindDivider"
                width: 1
                height: 24
                anchors.verticalCenter: parent.verticalCenter
                color: AppTheme.fieldOutline
            }
            FilterChip {
                objectName: "movementsKindAll"
                label: "Todos los tipos"
                chipColor: AppTheme.ink
                selected: vm.kindFilter < 0
                onTapped: vm.kindFilter = -1
            }
            // qmllint disable unqualified
            Repeater {
                model: vm.kindLabels
                delegate: FilterChip {
                    required property int index
                    required property string modelData
                    objectName: "movementsKind" + index
                    label: modelData
                    chipColor: AppTheme.ink
                    selected: vm.kindFilter === index
                    onTapped: vm.kindFilter = index
                }
            }
            // qmllint enable unqualified
            Rectangle {
                objectName: "movementsDivider"
                visible: vm.employees.length > 0
                width: 1
                height: 24
                anchors.verticalCenter: parent.verticalCenter
                color: AppTheme.fieldOutline
            }
            FilterChip {
                objectName: "movementsEmployeeAll"
                visible: vm.employees.length > 0
                label: "Todo el equipo"
                chipColor: AppTheme.ink
                selected: !vm.hasEmployeeFilter
                onTapped: vm.selectAllEmployees()
            }
            // This file is not "ComponentBehavior: Bound": its list's rows are made in
            // AppListView's context, where Qt 6.4 refuses a bound component. These chips name
            // the view model by id, which works at run time but which the QML tools cannot
            // follow.
            // qmllint disable unqualified
            Repeater {
                model: vm.employees
                delegate: FilterChip {
                    required property int index
                    required property string modelData
                    objectName: "movementsEmployee" + index
                    label: modelData
                    chipColor: AppTheme.ink
                    selected: vm.hasEmployeeFilter && vm.employeeFilter === modelData
                    onTapped: vm.selectEmployee(modelData)
                }
            }
            // qmllint enable unqualified
        }
    }

    // A new search or filter shows its list from the top ("Hoy" first); a change of the data
    // alone keeps the scroll position.
    Connections {
        target: vm
        function onSearchTextChanged() { Later.call(list, list.positionViewAtBeginning) }
        function onAreaFilterChanged() { Later.call(list, list.positionViewAtBeginning) }
        function onKindFilterChanged() { Later.call(list, list.positionViewAtBeginning) }
        function onPeriodFilterChanged() { Later.call(list, list.positionViewAtBeginning) }
        function onEmployeeFilterChanged() { Later.call(list, list.positionViewAtBeginning) }
    }

    AppListView {
        Accessible.role: Accessible.List
        Accessible.name: "Movimientos"
        id: list
        objectName: "movementsList"
        anchors.top: chipStrip.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        visible: !vm.isEmpty
        rows: vm.rows
        keyboardRows: true
        bottomMargin: 16
        delegate: MovementRow {
            width: ListView.view.width
        }
    }

    AppText {
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        objectName: "movementsEmpty"
        anchors.centerIn: list
        visible: vm.isEmpty
        text: "Sin movimientos"
        color: AppTheme.textFaint
        font.pixelSize: AppTheme.subtitleSize
    }

    // One row of the list: a day heading, or a movement's card.
    component MovementRow: Item {
        id: row

        required property bool heading
        required property string dayText
        required property string nombre
        required property string time
        required property string areaCategoria
        required property string entradasText
        required property string salidasText
        required property string motivo
        required property string empleado
        required property string icon
        required property string tipo

        height: row.heading ? dayHeading.implicitHeight + 22 : card.height + 8

        AppText {
            Accessible.role: Accessible.Heading
            Accessible.name: dayHeading.text
            Accessible.ignored: !dayHeading.visible
            id: dayHeading
            objectName: "movementsDay"
            visible: row.heading
            x: 20
            y: 14
            width: row.width - 40
            text: row.dayText
            color: AppTheme.textHeading
            font.pixelSize: AppTheme.captionSize
            font.weight: Font.Bold
            font.letterSpacing: 1.2
            elide: Text.ElideRight
        }

        Card {
            // The movement in one line for screen readers.
            Accessible.role: Accessible.ListItem
            Accessible.name: ScreenReader.phrase([row.nombre, row.tipo, row.time, row.areaCategoria, row.entradasText,
                                                  row.salidasText, row.motivo, row.empleado])
            Accessible.ignored: !card.visible
            id: card
            objectName: "movementCard"
            visible: !row.heading
            x: 16
            width: row.width - 32
            height: row.heading ? 0 : Math.max(38, details.implicitHeight) + 24

            // The keyboard reads the history one card at a time.
            FocusRing {
                cornerRadius: card.radius
                visible: row.ListView.isCurrentItem && row.ListView.view.activeFocus
            }

            Rectangle {
                id: badge
                x: 12
                y: 12
                width: 38
                height: 38
                radius: 10
                color: AppTheme.tint(AppTheme.ink, 0.06)
                Icon {
                    objectName: "movementIcon"
                    anchors.centerIn: parent
                    name: row.icon
                    size: 18
                    color: AppTheme.ink
                }
            }

            Column {
                id: details
                anchors.left: badge.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.rightMargin: 12
                y: 12
                spacing: 3

                Item {
                    width: parent.width
                    height: nameText.implicitHeight
                    AppText {
                        id: nameText
                        objectName: "movementName"
                        anchors.left: parent.left
                        anchors.right: timeText.left
                        anchors.rightMargin: 8
                        text: row.nombre
                        color: AppTheme.textStrong
                        font.pixelSize: AppTheme.bodySize
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    AppText {
                        id: timeText
                        objectName: "movementTime"
                        anchors.right: parent.right
                        anchors.verticalCenter: nameText.verticalCenter
                        text: row.time
                        color: AppTheme.textFaint
                        font.pixelSize: AppTheme.captionSize
                    }
                }
                Rectangle {
                    id: kindPill
                    objectName: "movementKindPill"
                    width: Math.min(kindText.implicitWidth + 12, parent.width)
                    height: kindText.implicitHeight + 4
                    radius: height / 2
                    color: AppTheme.tint(AppTheme.ink, 0.08)
                    AppText {
                        id: kindText
                        objectName: "movementKind"
                        x: 6
                        width: kindPill.width - 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.tipo
                        color: AppTheme.ink
                        font.pixelSize: AppTheme.captionSize
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                }
                AppText {
                    objectName: "movementArea"
                    width: parent.width
                    text: row.areaCategoria
                    color: AppTheme.textMuted
                    font.pixelSize: AppTheme.captionSize
                    elide: Text.ElideRight
                }
                Flow {
                    width: parent.width
                    spacing: 10
                    visible: row.entradasText.length > 0 || row.salidasText.length > 0
                    AppText {
                        objectName: "movementIn"
                        // A figure with no room on the line wraps, even inside a word.
                        width: Math.min(implicitWidth, parent.width)
                        wrapMode: Text.Wrap
                        visible: row.entradasText.length > 0
                        text: row.entradasText
                        color: AppTheme.ok
                        font.pixelSize: AppTheme.smallSize
                        font.weight: Font.DemiBold
                    }
                    AppText {
                        objectName: "movementOut"
                        // A figure with no room on the line wraps, even inside a word.
                        width: Math.min(implicitWidth, parent.width)
                        wrapMode: Text.Wrap
                        visible: row.salidasText.length > 0
                        text: row.salidasText
                        color: AppTheme.pedir
                        font.pixelSize: AppTheme.smallSize
                        font.weight: Font.DemiBold
                    }
                }
                AppText {
                    objectName: "movementReason"
                    width: parent.width
                    visible: row.motivo.length > 0
                    text: row.motivo
                    color: AppTheme.textMuted
                    font.pixelSize: AppTheme.captionSize
                    font.italic: true
                    wrapMode: Text.Wrap
                }
                Row {
                    spacing: 4
                    Icon {
                        name: "person"
                        outlined: true
                        size: 14
                        color: AppTheme.textFaint
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    AppText {
                        objectName: "movementEmployee"
                        width: Math.min(implicitWidth, details.width - 18)
                        elide: Text.ElideRight
                        text: row.empleado
                        color: AppTheme.textMuted
                        font.pixelSize: AppTheme.captionSize
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }
}
