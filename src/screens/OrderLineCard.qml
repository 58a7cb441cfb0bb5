import QtQuick
import Fogarel

// One dish line: the "{cantidad}x" square, the dish and its notes in italics.
Card {
    id: line

    required property int index
    required property string cantidadText
    required property string nombre
    required property string notas

    height: Math.max(square.height, lineTexts.implicitHeight) + 24
    // The dish in one line for screen readers: "2x Lomo saltado, sin cebolla".
    Accessible.role: Accessible.ListItem
    Accessible.name: line.cantidadText + " " + line.nombre + (line.notas.length > 0 ? ", " + line.notas : "")

    Rectangle {
        id: square
        x: 12
        y: 12
        width: 32
        height: 32
        radius: 8
        color: AppTheme.tint(AppTheme.ink, 0.06)
        AppText {
            objectName: "orderLineQty_" + line.index
            anchors.centerIn: parent
            text: line.cantidadText
            color: AppTheme.textStrong
            font.pixelSize: AppTheme.captionSize
            font.weight: Font.Bold
        }
    }
    Column {
        id: lineTexts
        anchors.left: square.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: 12
        spacing: 2
        AppText {
            objectName: "orderLineName_" + line.index
            width: parent.width
            text: line.nombre
            color: AppTheme.textStrong
            font.pixelSize: AppTheme.bodySize
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        AppText {
            objectName: "orderLineNotes_" + line.index
            width: parent.width
            visible: line.notas.length > 0
            text: line.notas
            color: AppTheme.textMuted
            font.pixelSize: AppTheme.captionSize
            font.italic: true
            wrapMode: Text.Wrap
        }
    }
}
