import QtQuick
import Fogarel

// The item detail's summary card: category and status, the big stock figure, the range bar
// between minimum and maximum, and the two limits.
Card {
    id: root

    required property ItemDetailScreenModel model

    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 0

        Item {
            width: parent.width
            height: Math.max(categoria.implicitHeight, chip.height)
            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                id: categoria
                objectName: "detailCategoria"
                anchors.left: parent.left
                anchors.right: chip.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: root.model.categoria
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.smallSize
                elide: Text.ElideRight
            }
            StatusChip {
                id: chip
                Accessible.role: Accessible.StaticText
                Accessible.name: "Estado: " + chip.label
                objectName: "detailStatusChip"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                status: root.model.status
                compact: false
            }
        }
        Item { width: 1; height: 12 }
        AppText {
            Accessible.role: Accessible.StaticText
            Accessible.name: "Stock actual: " + text
            objectName: "detailStock"
            width: parent.width
            text: root.model.stockText
            color: AppTheme.textStrong
            font.pixelSize: AppTheme.displaySize
            font.bold: true
            wrapMode: Text.Wrap
        }
        AppText {
            text: "Stock actual"
            color: AppTheme.textMuted
            font.pixelSize: AppTheme.smallSize
        }
        Item { width: 1; height: 14 }
        Rectangle {
            id: track
            objectName: "detailRangeBar"
            width: parent.width
            height: 10
            radius: 8
            color: AppTheme.cardOutline
            Rectangle {
                objectName: "detailRangeFill"
                width: track.width * root.model.rangeFill
                height: parent.height
                radius: 8
                color: AppTheme.statusColor(root.model.status)
                visible: width > 0
            }
        }
        Item { width: 1; height: 8 }
        Item {
            width: parent.width
            height: minText.implicitHeight
            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                id: minText
                objectName: "detailMin"
                anchors.left: parent.left
                text: root.model.minText
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.captionSize
            }
            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                objectName: "detailMax"
                anchors.right: parent.right
                text: root.model.maxText
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.captionSize
            }
        }
    }
}
