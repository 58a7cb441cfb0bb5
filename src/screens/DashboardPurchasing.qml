pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// The dashboard's purchasing, for an administrator: how many purchase orders are open and how
// many of them are overdue, and the ways to the orders, the shopping list and the suppliers.
Column {
    id: root

    spacing: 10
    visible: AuthState.isAdmin

    PurchasingSectionModel {
        id: vm
        active: root.visible
        repository: InventoryRepository
        auth: AuthState
    }

    SectionHeading {
        objectName: "dashboardPurchasingHeading"
        width: parent.width
        text: "Compras"
    }
    Row {
        width: parent.width
        spacing: 10
        AppText {
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            objectName: "dashboardOpenPurchases"
            width: Math.min(implicitWidth, parent.width - (overdue.visible ? overdue.width + 10 : 0))
            text: vm.abiertasText
            color: AppTheme.textStrong
            wrapMode: Text.Wrap
        }
        AppText {
            id: overdue
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
            objectName: "dashboardOverduePurchases"
            visible: text.length > 0
            text: vm.atrasadasText
            color: AppTheme.pedir
            font.weight: Font.DemiBold
        }
    }
    Flow {
        objectName: "dashboardPurchasingActions"
        width: parent.width
        spacing: 10
        AppButton {
            objectName: "dashboardPurchaseOrders"
            light: true
            iconName: "receipt_long"
            text: "Órdenes de compra"
            onClicked: Navigator.push("PurchaseOrdersScreen")
        }
        AppButton {
            objectName: "dashboardShoppingList"
            light: true
            iconName: "shopping_cart"
            text: "Lista de compra"
            onClicked: Navigator.push("ShoppingListScreen")
        }
        AppButton {
            objectName: "dashboardSuppliers"
            light: true
            iconName: "storefront"
            text: "Proveedores"
            onClicked: Navigator.push("SuppliersScreen")
        }
    }
}
