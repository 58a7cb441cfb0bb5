// The menu and order side of InventoryRepository: menu queries and the order life cycle.

#include "state/inventory_repository.h"

#include "base/clock.h"
#include "store/sql_store.h"

#include <QHash>

#include <algorithm>

QList<const Dish *> InventoryRepository::menu() const
{
    QList<const Dish *> out;
    out.reserve(qsizetype(m_menu.size()));
    for (const auto &dish : m_menu)
        out.append(dish.get());
    return out;
}

const Dish *InventoryRepository::dishById(int id) const
{
    for (const auto &dish : m_menu) {
        if (dish->id() == id)
            return dish.get();
    }
    return nullptr;
}

QList<RestaurantOrder *> InventoryRepository::ordersForSede(InventorySede sede) const
{
    QList<RestaurantOrder *> out;
    for (const auto &order : m_orders) {
        if (order->sede() == sede)
            out.append(order.get());
    }
    return out;
}

RestaurantOrder *InventoryRepository::orderById(int id) const
{
    for (const auto &order : m_orders) {
        if (order->id() == id)
            return order.get();
    }
    return nullptr;
}

RestaurantOrder *InventoryRepository::createOrder(const QString &tomadoPor,
                                                  const QList<OrderLine> &lineas,
                                                  const QString &mesa, InventorySede sede)
{
    const QDateTime now = Clock::now();
    auto owned = std::make_unique<RestaurantOrder>(m_nextOrderId, mesa, sede, lineas, tomadoPor, now);
    if (m_store && !reachable())
        return nullptr;
    if (m_store) {
        SqlStore::Written written;
        if (auto failed = m_store->addOrder(*owned, &written)) {
            saveFailed(*failed);
            checkConnection();
            return nullptr;
        }
        // Another terminal may have taken the id meanwhile: the store gave the next free one.
        if (written.id != owned->id())
            owned = std::make_unique<RestaurantOrder>(written.id, mesa, sede, lineas, tomadoPor, now);
    }
    m_nextOrderId = owned->id() + 1;
    RestaurantOrder *order = owned.get();
    m_orders.insert(m_orders.begin(), std::move(owned));
    Q_EMIT changed();
    return order;
}

bool InventoryRepository::cancelOrder(RestaurantOrder *order)
{
    if (!order || order->m_status != OrderStatus::enPreparacion)
        return false;
    const QDateTime when = Clock::now();
    if (m_store) {
        if (!reachable())
            return false;
        if (auto failed = m_store->cancelOrder(order->id(), when)) {
            saveFailed(*failed);
            checkConnection();
            refreshFromStore();
            return false;
        }
    }
    order->m_status = OrderStatus::cancelado;
    order->m_canceladoEn = when;
    Q_EMIT changed();
    return true;
}

bool InventoryRepository::markDelivered(RestaurantOrder *order, const QString &empleado)
{
    // Only an order in preparation is delivered: a second delivery must not deduct twice, and a
    // cancelled order was never served, so its stock stays untouched.
    if (!order || order->m_status != OrderStatus::enPreparacion)
        return false;

    ensureMovements();
    const QString motivo = QStringLiteral("Pedido mesa ") + order->mesa();
    const QList<IngredientMatch> matches = ingredientBreakdown(*order);
    // Everything the delivery changes is made first and applied only once it is stored.
    // One delivery, one instant: the order's and every deduction's.
    const QDateTime when = Clock::now();
    std::vector<std::unique_ptr<InventoryMovement>> movements;
    std::vector<SqlStore::Deduction> deductions;
    for (const IngredientMatch &match : matches) {
        if (!match.item)
            continue;
        deductions.push_back({match.item->id(), match.cantidad});
        movements.push_back(std::make_unique<InventoryMovement>(*match.item, 0.0, match.cantidad,
                                                                motivo, empleado, when));
    }
    if (m_store) {
        std::vector<const InventoryMovement *> written;
        for (const auto &m : movements)
            written.push_back(m.get());
        if (!reachable())
            return false;
        SqlStore::Written stored;
        if (auto failed = m_store->deliverOrder(order->id(), when, deductions, written, &stored)) {
            // Closed on another terminal meanwhile: this one learns it now.
            saveFailed(*failed);
            checkConnection();
            refreshFromStore();
            return false;
        }
        keepOwn(stored);
        for (const IngredientMatch &match : matches) {
            if (match.item)
                match.item->setVersion(match.item->version() + 1);
        }
    }
    qsizetype next = 0;
    for (const IngredientMatch &match : matches) {
        if (!match.item)
            continue;
        match.item->setSalidas(match.item->salidas() + match.cantidad);
        pushMovement(std::move(movements[std::size_t(next++)]));
    }
    order->m_status = OrderStatus::entregado;
    order->m_entregadoEn = when;
    Q_EMIT changed();
    return true;
}

QList<IngredientMatch> InventoryRepository::ingredientBreakdown(const RestaurantOrder &order) const
{
    return m_matcher.breakdown(order, [this](int id) { return dishById(id); }, [this] { return allItems(); });
}

QString InventoryRepository::normalize(const QString &text)
{
    return IngredientMatcher::normalize(text);
}

InventoryItem *InventoryRepository::findMatchingItem(InventorySede sede, const QString &nombre) const
{
    return m_matcher.find(sede, nombre, [this] { return allItems(); });
}
