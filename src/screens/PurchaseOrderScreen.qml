pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// One purchase order, pushed from "Órdenes de compra": the supplier and how to reach it, the
// state and the day it is expected, each line with what was ordered, received and is missing,
// and the total at the last prices. "Recibir" opens "Entrada de proveedor" filled with what is
// still to arrive; "Cancelar orden" asks first. The app bar exports it as PDF, Excel or CSV.
Rectangle {
    id: root
    objectName: "purchaseOrderScreen"

    property int orderId: -1
    readonly property alias viewModel: vm

    color: AppTheme.page

    PageFocus.entry: flick

    PurchaseOrderScreenModel {
        id: vm
        active: root.visible
        repository: InventoryRepository
        auth: AuthState
        orderId: root.orderId
        onMessageRequested: text => Navigator.showMessage(text)
    }

    SaveFileChooser {
        id: pdfChooser
        objectName: "purchaseOrderPdfChooser"
        opener: pdfButton
        title: "Exportar orden de compra (PDF)"
        nameFilters: ["Documentos PDF (*.pdf)"]
        defaultSuffix: "pdf"
        onChosen: file => vm.exportPdf(file)
    }
    SaveFileChooser {
        id: xlsxChooser
        objectName: "purchaseOrderXlsxChooser"
        opener: xlsxButton
        title: "Exportar orden de compra (Excel)"
        nameFilters: ["Libros de Excel (*.xlsx)"]
        defaultSuffix: "xlsx"
        onChosen: file => vm.exportXlsx(file)
    }
    SaveFileChooser {
        id: csvChooser
        objectName: "purchaseOrderCsvChooser"
        opener: csvButton
        title: "Exportar orden de compra (CSV)"
        nameFilters: ["Archivos CSV (*.csv)"]
        defaultSuffix: "csv"
        onChosen: file => vm.exportCsv(file)
    }

    AppBar {
        id: bar
        title: vm.titulo
        showBack: true
        onBackClicked: Navigator.pop()

        IconButton {
            id: pdfButton
            objectName: "purchaseOrderExportPdf"
            visible: vm.found
            iconName: "picture_as_pdf"
            iconColor: AppTheme.white
            dark: true
            tooltip: "Exportar PDF"
            onClicked: pdfChooser.open(vm.exportFileName("pdf"))
        }
        IconButton {
            id: xlsxButton
            objectName: "purchaseOrderExportXlsx"
            visible: vm.found
            iconName: "table_view"
            iconColor: AppTheme.white
            dark: true
            tooltip: "Exportar Excel (.xlsx)"
            onClicked: xlsxChooser.open(vm.exportFileName("xlsx"))
        }
        IconButton {
            id: csvButton
            objectName: "purchaseOrderExportCsv"
            visible: vm.found
            iconName: "file_download"
            iconColor: AppTheme.white
            dark: true
            tooltip: "Exportar CSV"
            onClicked: csvChooser.open(vm.exportFileName("csv"))
        }
    }

    ScrollPage {
        id: flick
        objectName: "purchaseOrderScroll"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        contentWidth: width
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: Math.min(720, flick.width - 32)
            x: (flick.width - width) / 2
            y: 16
            spacing: 8

            AppText {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
                objectName: "purchaseOrderMissing"
                width: parent.width
                visible: !vm.found
                text: "Esta orden de compra no está disponible."
                color: AppTheme.textMuted
                wrapMode: Text.Wrap
            }

            Repeater {
                model: vm.found ? [
                    { name: "purchaseOrderSupplier", text: vm.proveedor, strong: true },
                    { name: "purchaseOrderContact", text: vm.contacto, strong: false },
                    { name: "purchaseOrderStateText", text: vm.estado, strong: true },
                    { name: "purchaseOrderMade", text: vm.detalle, strong: false },
                    { name: "purchaseOrderExpected", text: vm.esperadoText, strong: false },
                    { name: "purchaseOrderTotalText", text: vm.totalText, strong: true }
                ] : []
                delegate: AppText {
                    required property var modelData
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    Accessible.ignored: !visible
                    objectName: modelData.name
                    width: content.width
                    visible: text.length > 0
                    text: modelData.text
                    color: modelData.name === "purchaseOrderExpected" && vm.atrasada ? AppTheme.pedir
                         : modelData.strong ? AppTheme.textStrong : AppTheme.textMuted
                    font.weight: modelData.strong ? Font.DemiBold : Font.Normal
                    wrapMode: Text.Wrap
                }
            }

            SectionHeading {
                visible: vm.found
                width: parent.width
                topPadding: 8
                text: "Productos"
            }

            Repeater {
                model: vm.lines
                delegate: Card {
                    id: lineCard
                    required property int itemId
                    required property string nombre
                    required property string pedidoText
                    required property string recibidoText
                    required property string faltaText
                    required property string precioText
                    required property string importeText
                    objectName: "purchaseOrderLine_" + lineCard.itemId
                    width: content.width
                    height: lineColumn.implicitHeight + 24
                    Column {
                        id: lineColumn
                        x: 14
                        y: 12
                        width: parent.width - 28
                        spacing: 3
                        AppText {
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            width: parent.width
                            text: lineCard.nombre
                            color: AppTheme.textStrong
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                        }
                        AppText {
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            objectName: "purchaseOrderLineFigures_" + lineCard.itemId
                            width: parent.width
                            text: lineCard.pedidoText + " · " + lineCard.recibidoText
                            color: AppTheme.textStrong
                            font.pixelSize: AppTheme.smallSize
                            wrapMode: Text.Wrap
                        }
                        AppText {
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            Accessible.ignored: !visible
                            objectName: "purchaseOrderLineMissing_" + lineCard.itemId
                            width: parent.width
                            visible: text.length > 0
                            text: lineCard.faltaText
                            color: AppTheme.pedir
                            font.pixelSize: AppTheme.smallSize
                            wrapMode: Text.Wrap
                        }
                        AppText {
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            width: parent.width
                            text: lineCard.importeText.length > 0 ? lineCard.precioText + " · " + lineCard.importeText
                                                                  : lineCard.precioText
                            color: AppTheme.textMuted
                            font.pixelSize: AppTheme.smallSize
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Navigator.actionInset
        height: vm.canAct ? actions.implicitHeight + 28 : 0
        visible: vm.canAct
        color: AppTheme.surface

        Rectangle {
            width: parent.width
            height: 1
            color: AppTheme.cardOutline
        }

        Row {
            id: actions
            x: 16
            y: 14
            width: parent.width - 32
            spacing: 10
            AppButton {
                id: receiveButton
                objectName: "purchaseOrderReceive"
                width: (actions.width - actions.spacing) / 2
                iconName: "inventory"
                text: "Recibir"
                onClicked: Navigator.push("ReceiptScreen", { orderId: root.orderId })
            }
            AppButton {
                id: cancelButton
                objectName: "purchaseOrderCancel"
                width: (actions.width - actions.spacing) / 2
                light: true
                iconName: "cancel"
                text: "Cancelar orden"
                onClicked: dialog.ask("La orden queda cancelada; lo ya recibido sigue recibido.")
            }
        }
    }

    ConfirmDialog {
        id: dialog
        asker: root
        title: "Cancelar orden de compra"
        confirmText: "Cancelar orden"
        onAnswered: confirmed => {
            if (!confirmed)
                return
            const message = vm.cancel()
            if (message.length > 0)
                Navigator.showMessage(message)
        }
    }
}
