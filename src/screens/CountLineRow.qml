pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// One row of a physical count: a category's heading, or a product with its field "Contado" in
// its unit (and the system's figure when it is shown). The figure is handed on to be kept when
// the field is left or Enter is pressed; a figure kept elsewhere shows unless the field is being
// typed in.
Item {
    id: row

    required property int index
    required property bool heading
    required property string categoria
    required property int itemId
    required property string nombre
    required property string unidad
    required property string contado
    required property string sistema
    required property string error
    property Item nextField: null
    readonly property alias field: field

    signal saveRequested(int itemId, string text)

    implicitHeight: row.heading ? headingText.implicitHeight + 18 : productColumn.implicitHeight + 8
    height: implicitHeight

    onContadoChanged: {
        if (!field.typing)
            field.text = row.contado
    }
    Component.onCompleted: field.text = row.contado

    AppText {
        id: headingText
        Accessible.role: Accessible.Heading
        Accessible.name: text
        Accessible.ignored: !visible
        objectName: row.heading ? "countHeading_" + row.categoria : ""
        visible: row.heading
        y: 12
        width: parent.width
        text: row.categoria
        color: AppTheme.textHeading
        font.pixelSize: AppTheme.captionSize
        font.weight: Font.Bold
        font.letterSpacing: 1.2
        elide: Text.ElideRight
    }

    Column {
        id: productColumn
        visible: !row.heading
        width: parent.width
        spacing: 2

        AppText {
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            objectName: row.heading ? "" : "countName_" + row.itemId
            width: parent.width
            text: row.nombre
            color: AppTheme.textStrong
            wrapMode: Text.Wrap
        }
        AppText {
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
            objectName: row.heading ? "" : "countSystem_" + row.itemId
            width: parent.width
            visible: text.length > 0
            text: row.sistema
            color: AppTheme.textMuted
            font.pixelSize: AppTheme.smallSize
        }
        AppTextField {
            id: field
            objectName: row.heading ? "" : "countField_" + row.itemId
            enabled: !row.heading
            width: Math.min(parent.width, 280)
            dense: true
            label: "Contado (" + row.unidad + ")"
            accessibleName: "Contado de " + row.nombre + " en " + row.unidad
            errorText: row.error
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            nextOnEnter: row.nextField
            onTypingChanged: {
                if (!field.typing)
                    row.saveRequested(row.itemId, field.text)
            }
            onAccepted: row.saveRequested(row.itemId, field.text)
        }
    }
}
