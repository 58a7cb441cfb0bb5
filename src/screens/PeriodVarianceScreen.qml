pragma ComponentBehavior: Bound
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
    }

    AppBar {
        id: bar
        title: "Consumo teórico contra real"
        showBack: true
        onBackClicked: Navigator.pop()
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
        header: Summary {
            width: ListView.view.width
        }
        delegate: VarianceRow {
            width: ListView.view.width
        }
    }

    component Summary: Column {
        id: summary
        spacing: 10
        topPadding: 16
        bottomPadding: 8

        readonly property real inner: Math.min(720, summary.width - 32)
        readonly property real left: (summary.width - inner) / 2

        Flow {
            objectName: "periodVarianceChooser"
            x: summary.left
            width: summary.inner
            spacing: 8
            Repeater {
                model: vm.periodLabels
                delegate: FilterChip {
                    required property int index
                    required property string modelData
                    objectName: "periodVarianceChoice" + index
                    label: modelData
                    chipColor: AppTheme.ink
                    selected: vm.periodIndex === index
                    onTapped: {
                        vm.periodIndex = index
                        Later.call(list, list.positionViewAtBeginning)
                    }
                }
            }
        }
        AppText {
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            objectName: "periodVarianceSpan"
            x: summary.left
            width: summary.inner
            text: vm.spanText
            color: AppTheme.textMuted
            font.pixelSize: AppTheme.smallSize
            wrapMode: Text.Wrap
        }
        Card {
            objectName: "periodVarianceTotals"
            Accessible.role: Accessible.StaticText
            Accessible.name: ScreenReader.phrase(["Total de la sede", "Teórico " + vm.teoricoText,
                                                  "Merma " + vm.mermaText, "Real " + vm.realText,
                                                  "Brecha " + vm.brechaText, vm.shareText])
            x: summary.left
            width: summary.inner
            height: totals.implicitHeight + 24
            Column {
                id: totals
                x: 16
                y: 12
                width: parent.width - 32
                spacing: 6
                AppText {
                    text: "Total de la sede"
                    color: AppTheme.textHeading
                    font.pixelSize: AppTheme.captionSize
                    font.weight: Font.Bold
                }
                Flow {
                    width: parent.width
                    spacing: 16
                    Figure { objectName: "periodVarianceTeorico"; caption: "Teórico"; value: vm.teoricoText }
                    Figure { objectName: "periodVarianceMerma"; caption: "Merma"; value: vm.mermaText }
                    Figure { objectName: "periodVarianceReal"; caption: "Real"; value: vm.realText }
                    Figure {
                        objectName: "periodVarianceBrecha"
                        caption: "Brecha"
                        value: vm.brechaText + " · " + vm.shareText
                        valueColor: vm.brechaLoss ? AppTheme.pedir : AppTheme.textStrong
                    }
                }
            }
        }
        AppText {
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
            objectName: "periodVarianceSinPrecio"
            x: summary.left
            width: summary.inner
            visible: text.length > 0
            text: vm.sinPrecioText
            color: AppTheme.revisar
            wrapMode: Text.Wrap
        }
        Repeater {
            model: vm.areas
            delegate: Card {
                id: areaCard
                required property int index
                required property string area
                required property string teorico
                required property string merma
                required property string real
                required property string brecha
                required property string share
                objectName: "periodVarianceArea" + areaCard.index
                Accessible.role: Accessible.StaticText
                Accessible.name: areaText.text
                x: summary.left
                width: summary.inner
                height: areaText.implicitHeight + 20
                AppText {
                    id: areaText
                    x: 16
                    y: 10
                    width: parent.width - 32
                    text: areaCard.area + ": teórico " + areaCard.teorico + " · merma " + areaCard.merma
                          + " · real " + areaCard.real + " · brecha " + areaCard.brecha + " (" + areaCard.share + ")"
                    color: AppTheme.textStrong
                    font.pixelSize: AppTheme.smallSize
                    wrapMode: Text.Wrap
                }
            }
        }
        SectionHeading {
            x: summary.left
            width: summary.inner
            topPadding: 8
            text: "Productos"
        }
    }

    component Figure: Column {
        property string caption
        property string value
        property color valueColor: AppTheme.textStrong
        spacing: 2
        AppText {
            text: parent.caption
            color: AppTheme.textMuted
            font.pixelSize: AppTheme.captionSize
        }
        AppText {
            objectName: parent.objectName + "Value"
            text: parent.value
            color: parent.valueColor
            font.weight: Font.DemiBold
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
        required property string real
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
                          + " · Real " + row.real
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
