import QtQuick
import Fogarel

// The coloured label of a stock status: a pill at 12 % of the status colour holding the status
// icon and its label. `compact` gives the smaller variant of the lists.
Rectangle {
    id: root

    property int status: Stock.Ok
    property bool compact: false

    readonly property color statusColor: AppTheme.statusColor(root.status)
    readonly property string label: StockStatusText.label(root.status)
    readonly property string iconName: StockStatusText.icon(root.status)
    readonly property int padH: root.compact ? 8 : 12
    readonly property int padV: root.compact ? 4 : 6

    implicitWidth: row.implicitWidth + 2 * root.padH
    implicitHeight: row.implicitHeight + 2 * root.padV
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: AppTheme.tint(root.statusColor, 0.12)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Icon {
            name: root.iconName
            outlined: true
            size: root.compact ? 14 : 16
            color: root.statusColor
            anchors.verticalCenter: parent.verticalCenter
        }
        AppText {
            objectName: root.objectName.length > 0 ? root.objectName + "Label" : ""
            text: root.label
            color: root.statusColor
            font.pixelSize: root.compact ? AppTheme.captionSize : AppTheme.smallSize
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
