pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// "Productos retirados" under the add form, for an administrator: the branch's retired products
// (out of every list of current stock, their history kept), each with "Reactivar" to bring it
// back. Hidden while there is none.
Column {
    id: root
    objectName: "retiredSection"

    // Whether the page holding the section is shown (the section itself hides while empty).
    property bool shown: true

    spacing: 8
    visible: retired.count > 0

    RetiredItemsModel {
        id: retired
        active: root.shown
        repository: InventoryRepository
        auth: AuthState
    }

    Item { width: 1; height: 10 }

    AppText {
        Accessible.role: Accessible.Heading
        Accessible.name: text
        objectName: "retiredHeading"
        width: parent.width
        text: "Productos retirados"
        color: AppTheme.textStrong
        font.pixelSize: AppTheme.largeSize
        font.weight: Font.Bold
        wrapMode: Text.Wrap
    }
    AppText {
        objectName: "retiredHint"
        width: parent.width
        text: "No aparecen en las áreas, el panel ni los pedidos; su historial se conserva."
        color: AppTheme.textMuted
        font.pixelSize: AppTheme.smallSize
        wrapMode: Text.Wrap
    }

    Repeater {
        model: retired.rows

        Card {
            id: card
            required property int itemId
            required property string nombre
            required property string detalle

            objectName: "retiredRow_" + card.itemId
            width: root.width
            implicitHeight: Math.max(rowText.implicitHeight, restoreButton.implicitHeight) + 24

            Column {
                id: rowText
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - restoreButton.width - 48
                spacing: 2
                AppText {
                    width: parent.width
                    text: card.nombre
                    color: AppTheme.textStrong
                    font.pixelSize: AppTheme.bodySize
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
                AppText {
                    width: parent.width
                    text: card.detalle
                    color: AppTheme.textMuted
                    font.pixelSize: AppTheme.captionSize
                    wrapMode: Text.Wrap
                }
            }
            AppButton {
                id: restoreButton
                objectName: "retiredRestore_" + card.itemId
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                light: true
                text: "Reactivar"
                Accessible.name: "Reactivar " + card.nombre
                iconName: "restore"
                onClicked: {
                    const message = retired.restore(card.itemId)
                    if (message.length > 0)
                        Navigator.showMessage(message)
                }
            }
        }
    }
}
