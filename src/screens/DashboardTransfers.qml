pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// The dashboard's transfers between the branches: "Traslados por recibir" (each opens its
// receiving page, for an administrator) and the branch's latest transfers either way with their
// state and what was short; one still in transit that this branch sent can be undone.
Column {
    id: root

    spacing: 10
    // The transfer the question to undo is about.
    property int pendingUndo: -1

    TransfersSectionModel {
        id: vm
        active: root.visible
        repository: InventoryRepository
        auth: AuthState
    }

    SectionHeading {
        objectName: "dashboardToReceiveHeading"
        visible: vm.toReceive.count > 0
        width: parent.width
        text: "Traslados por recibir"
    }
    Repeater {
        model: vm.toReceive
        delegate: TransferCard {
            prefix: "toReceive"
            actionText: "Recibir"
            actionShown: vm.canAct
            onAction: Navigator.push("TransferReceiveScreen", { transferId: transferId })
        }
    }

    SectionHeading {
        objectName: "dashboardTransfersHeading"
        visible: vm.recent.count > 0
        width: parent.width
        text: "Traslados"
    }
    Repeater {
        model: vm.recent
        delegate: TransferCard {
            prefix: "transfer"
            actionText: "Anular"
            actionShown: canUndo
            onAction: {
                root.pendingUndo = transferId
                dialog.ask("El stock enviado vuelve a esta sede y el traslado queda anulado.")
            }
        }
    }

    ConfirmDialog {
        id: dialog
        asker: root
        title: "Anular traslado"
        confirmText: "Anular traslado"
        onAnswered: confirmed => {
            if (!confirmed)
                return
            const message = vm.undo(root.pendingUndo)
            if (message.length > 0)
                Navigator.showMessage(message)
        }
    }

    component TransferCard: Card {
        id: card
        required property int transferId
        required property string titulo
        required property string detalle
        required property string estado
        required property bool canUndo
        property string prefix
        property string actionText
        property bool actionShown: false
        signal action()

        objectName: card.prefix + "Card_" + card.transferId
        width: root.width
        height: cardColumn.implicitHeight + 24

        Column {
            id: cardColumn
            x: 14
            y: 12
            width: parent.width - 28
            spacing: 4
            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                objectName: card.prefix + "Title_" + card.transferId
                width: parent.width
                text: card.titulo
                color: AppTheme.textStrong
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                objectName: card.prefix + "Detail_" + card.transferId
                width: parent.width
                text: card.detalle
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.smallSize
                wrapMode: Text.Wrap
            }
            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                objectName: card.prefix + "State_" + card.transferId
                width: parent.width
                text: card.estado
                color: AppTheme.textStrong
                font.pixelSize: AppTheme.smallSize
                wrapMode: Text.Wrap
            }
            AppButton {
                objectName: card.prefix + "Action_" + card.transferId
                visible: card.actionShown
                text: card.actionText
                onClicked: card.action()
            }
        }
    }
}
