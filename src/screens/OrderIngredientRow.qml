import QtQuick
import Fogarel

// A linked ingredient (link icon, dark name, red quantity), an unlinked one (all grey), or
// the sub-heading that opens the unlinked ones.
Item {
    id: ingredient

    required property int index
    required property bool heading
    required property bool linked
    required property string nombre
    required property string cantidadText
    required property string aviso

    objectName: "ingredientRow_" + ingredient.index
    // The sub-heading, or the product with its amount, for screen readers.
    Accessible.role: ingredient.heading ? Accessible.Heading : Accessible.StaticText
    Accessible.name: ingredient.heading ? ingredient.nombre
                                        : ingredient.nombre + ", " + ingredient.cantidadText
                                          + (ingredient.aviso.length > 0 ? ", " + ingredient.aviso : "")
    height: ingredient.heading ? headingText.implicitHeight + 6
                               : Math.max(20, rowName.implicitHeight
                                              + (warning.visible ? warning.implicitHeight + 2 : 0))

    AppText {
        id: headingText
        objectName: ingredient.heading ? "orderDetailUnlinkedHeading" : ""
        visible: ingredient.heading
        width: parent.width
        anchors.bottom: parent.bottom
        text: ingredient.nombre
        color: AppTheme.textFaint
        font.pixelSize: AppTheme.overlineSize
        wrapMode: Text.Wrap
    }

    Icon {
        id: linkIcon
        visible: !ingredient.heading
        anchors.verticalCenter: rowName.verticalCenter
        name: ingredient.linked ? "link" : "link_off"
        size: 15
        color: ingredient.linked ? AppTheme.ok : AppTheme.disabled
    }
    AppText {
        id: rowName
        objectName: ingredient.heading ? "" : "ingredientName_" + ingredient.index
        visible: !ingredient.heading
        anchors.left: linkIcon.right
        anchors.leftMargin: 8
        anchors.right: amount.left
        anchors.rightMargin: 8
        anchors.top: parent.top
        anchors.topMargin: warning.visible ? 0 : (parent.height - rowName.implicitHeight) / 2
        text: ingredient.nombre
        color: ingredient.linked ? AppTheme.textStrong : AppTheme.textFaint
        font.pixelSize: AppTheme.smallSize
        wrapMode: Text.Wrap
    }
    // A linked ingredient its product cannot take (no equivalence between the units): not
    // deducted, and said so.
    AppText {
        id: warning
        objectName: ingredient.heading ? "" : "ingredientWarning_" + ingredient.index
        visible: !ingredient.heading && ingredient.aviso.length > 0
        anchors.left: rowName.left
        anchors.right: rowName.right
        anchors.top: rowName.bottom
        anchors.topMargin: 2
        text: ingredient.aviso
        color: AppTheme.revisar
        font.pixelSize: AppTheme.captionSize
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
    }
    AppText {
        id: amount
        objectName: ingredient.heading ? "" : "ingredientAmount_" + ingredient.index
        visible: !ingredient.heading
        anchors.right: parent.right
        anchors.verticalCenter: rowName.verticalCenter
        text: ingredient.cantidadText
        color: !ingredient.linked ? AppTheme.disabled
                                  : (ingredient.aviso.length > 0 ? AppTheme.revisar : AppTheme.pedir)
        font.pixelSize: AppTheme.captionSize
        font.weight: Font.DemiBold
    }
}
