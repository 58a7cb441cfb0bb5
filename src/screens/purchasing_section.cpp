/*
 * Counts the branch's open purchase orders and the overdue ones among them. recompute() refills
 * both counters in one pass and then emits recomputed(), on which the numbers, their texts and
 * shown are read again.
 */
#include "screens/purchasing_section.h"

#include "base/clock.h"
#include "state/inventory_repository.h"

bool PurchasingSectionModel::shown() const
{
    return repository() && auth() && auth()->isAdmin() && auth()->sede();
}

QString PurchasingSectionModel::abiertasText() const
{
    return QStringLiteral("Órdenes de compra abiertas: %1").arg(m_abiertas);
}

QString PurchasingSectionModel::atrasadasText() const
{
    if (m_atrasadas <= 0)
        return {};
    return m_atrasadas == 1 ? QStringLiteral("1 atrasada") : QStringLiteral("%1 atrasadas").arg(m_atrasadas);
}

void PurchasingSectionModel::recompute()
{
    // Zeroed before the permission test, so a pass without permission leaves 0 and 0 instead of
    // the last counts.
    m_abiertas = 0;
    m_atrasadas = 0;
    if (shown()) {
        const QDate today = Clock::now().toLocalTime().date();
        for (const PurchaseOrder *order : repository()->openPurchaseOrders(*auth()->sede())) {
            ++m_abiertas;
            if (repository()->isOverdue(*order, today))
                ++m_atrasadas;
        }
    }
    Q_EMIT recomputed();
}
