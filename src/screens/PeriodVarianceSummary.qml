pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// The head of the theoretical-against-actual page: the chooser of the period, its span, the
// branch's totals in money, the products without a price and each area's totals.
Column {
    id: summary
    required property PeriodVarianceScreenModel model

    // A period was chosen in the chooser.
    signal periodChosen()

    spacing: 10
    topPadding: 16
    bottomPadding: 8

    readonly property real inner: Math.min(720, summary.width - 32)
    readonly property real innerX: (summary.width - inner) / 2

    Flow {
        objectName: "periodVarianceChooser"
        x: summary.innerX
        width: summary.inner
        spacing: 8
        Repeater {
            model: summary.model.periodLabels
            delegate: FilterChip {
                required property int index
                required property string modelData
                objectName: "periodVarianceChoice" + index
                label: modelData
                chipColor: AppTheme.ink
                selected: summary.model.periodIndex === index
                onTapped: {
                    summary.model.periodIndex = index
                    summary.periodChosen()
                }
            }
        }
    }
    AppText {
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        objectName: "periodVarianceSpan"
        x: summary.innerX
        width: summary.inner
        text: summary.model.spanText
        color: AppTheme.textMuted
        font.pixelSize: AppTheme.smallSize
        wrapMode: Text.Wrap
    }
    Card {
        objectName: "periodVarianceTotals"
        Accessible.role: Accessible.StaticText
        Accessible.name: ScreenReader.phrase(["Total de la sede", "Teórico " + summary.model.teoricoText,
                                              "Merma " + summary.model.mermaText, "Real " + summary.model.realText,
                                              "Brecha " + summary.model.brechaText, summary.model.shareText])
        x: summary.innerX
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
                AppText { objectName: "periodVarianceTeoricoValue"; text: "Teórico " + summary.model.teoricoText; color: AppTheme.textStrong }
                AppText { objectName: "periodVarianceMermaValue"; text: "Merma " + summary.model.mermaText; color: AppTheme.textStrong }
                AppText { objectName: "periodVarianceRealValue"; text: "Real " + summary.model.realText; color: AppTheme.textStrong }
                AppText {
                    objectName: "periodVarianceBrechaValue"
                    text: "Brecha " + summary.model.brechaText + " · " + summary.model.shareText
                    color: summary.model.brechaLoss ? AppTheme.pedir : AppTheme.textStrong
                    font.weight: Font.DemiBold
                }
            }
        }
    }
    AppText {
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: !visible
        objectName: "periodVarianceSinPrecio"
        x: summary.innerX
        width: summary.inner
        visible: text.length > 0
        text: summary.model.sinPrecioText
        color: AppTheme.revisar
        wrapMode: Text.Wrap
    }
    Repeater {
        model: summary.model.areas
        delegate: Card {
            id: areaCard
            required property int index
            required property string area
            required property string teorico
            required property string merma
            required property string usoReal
            required property string brecha
            required property string share
            objectName: "periodVarianceArea" + areaCard.index
            Accessible.role: Accessible.StaticText
            Accessible.name: areaText.text
            x: summary.innerX
            width: summary.inner
            height: areaText.implicitHeight + 20
            AppText {
                id: areaText
                x: 16
                y: 10
                width: parent.width - 32
                text: areaCard.area + ": teórico " + areaCard.teorico + " · merma " + areaCard.merma
                      + " · real " + areaCard.usoReal + " · brecha " + areaCard.brecha + " (" + areaCard.share + ")"
                color: AppTheme.textStrong
                font.pixelSize: AppTheme.smallSize
                wrapMode: Text.Wrap
            }
        }
    }
    SectionHeading {
        x: summary.innerX
        width: summary.inner
        topPadding: 8
        text: "Productos"
    }
}
