/*
 * Turns the branch's purchase orders into rows for QML. recompute() picks the orders according to
 * m_soloAbiertas, formats each one as a map and hands the whole list to m_rows, then emits
 * recomputed(), which also announces canView and emptyText.
 */
#include "screens/purchase_orders_screen.h"

#include "base/clock.h"
#include "export/purchase_order_text.h"
#include "state/inventory_repository.h"

namespace {

// The maps built in recompute() must use these names; their extra "key" entry identifies the row
// for sync().
const QList<QByteArray> kRoles{"orderId", "titulo", "estado", "abierta", "atrasada",
                               "detalle", "totalText", "pendientesText"};

} // namespace

PurchaseOrdersScreenModel::PurchaseOrdersScreenModel(QObject *parent)
    : ScreenModel(parent)
    , m_rows(new KeyedRowsModel(kRoles, {}, this))
{
}

bool PurchaseOrdersScreenModel::canView() const
{
    return repository() && auth() && auth()->isAdmin() && auth()->sede();
}

void PurchaseOrdersScreenModel::setSoloAbiertas(bool solo)
{
    if (m_soloAbiertas == solo)
        return;
    m_soloAbiertas = solo;
    Q_EMIT soloAbiertasChanged();
    // emptyText() depends on the flag but is notified by recomputed(), so this call refreshes the
    // message as well as the rows.
    recompute();
}

QString PurchaseOrdersScreenModel::emptyText() const
{
    return m_soloAbiertas ? QStringLiteral("No hay órdenes de compra abiertas.")
                          : QStringLiteral("Todavía no hay órdenes de compra.");
}

void PurchaseOrdersScreenModel::recompute()
{
    QList<QVariantMap> rows;
    // Without permission the list stays empty, and the sync below clears whatever was shown
    // before.
    if (canView()) {
        // One local date serves the whole pass, so every order is judged late against the same
        // day.
        const QDate today = Clock::now().toLocalTime().date();
        const InventorySede sede = *auth()->sede();
        const QList<const PurchaseOrder *> orders
            = m_soloAbiertas ? repository()->openPurchaseOrders(sede) : repository()->purchaseOrdersOf(sede);
        for (const PurchaseOrder *order : orders) {
            // A closed order counts 0 even when some of its lines never arrived in full, which
            // leaves its text empty.
            const int pending = order->isOpen() ? PurchaseOrderText::pendingLines(*order) : 0;
            QString pendientes;
            if (pending == 1)
                pendientes = QStringLiteral("1 pendiente");
            else if (pending > 1)
                pendientes = QStringLiteral("%1 pendientes").arg(pending);
            rows.append({{QStringLiteral("key"), QString::number(order->id)},
                         {QStringLiteral("orderId"), order->id},
                         {QStringLiteral("titulo"),
                          QStringLiteral("n.º %1 · %2").arg(QString::number(order->numero), order->proveedor)},
                         {QStringLiteral("estado"), PurchaseOrderText::stateText(order->estado)},
                         {QStringLiteral("abierta"), order->isOpen()},
                         {QStringLiteral("atrasada"), repository()->isOverdue(*order, today)},
                         {QStringLiteral("detalle"),
                          PurchaseOrderText::madeText(*order) + QStringLiteral(" · ") + order->creadoPor},
                         {QStringLiteral("totalText"), PurchaseOrderText::totalText(*order)},
                         {QStringLiteral("pendientesText"), pendientes}});
        }
    }
    m_rows->sync(rows);
    Q_EMIT recomputed();
}
