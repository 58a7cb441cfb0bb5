/*
 * Answers questions about past movements, from the store when there is one and from the movements
 * held in memory otherwise. The query methods first call ensureMovements, since the held list has
 * to be there before it is walked. That list runs from the lowest number to the highest, so
 * walking it backwards gives the newest first. Rows taken from memory are borrowed pointers, while
 * those read from the store travel with their owners.
 */
#include "state/inventory_repository.h"

#include "state/change_follower.h"
#include "store/sql_store.h"

#include <QSet>

#include <algorithm>

// `before` is exclusive: passing the number of the last row shown, say 50, continues from 49 down.
// Nothing is returned only when the store fails to read; no matches is an empty result.
std::optional<InventoryRepository::HistoryRows>
InventoryRepository::history(const HistoryQuery &query, std::optional<qint64> before, int limit)
{
    ensureMovements();
    HistoryRows rows;
    if (m_store) {
        HistoryPage page;
        if (m_store->readHistory(query, before, limit, &page))
            return std::nullopt;
        rows.movements.reserve(qsizetype(page.movements.size()));
        for (const auto &m : page.movements)
            rows.movements.append(m.get());
        // The rows point at objects owned by the page, so their owners must leave with the result
        // or the pointers would dangle.
        rows.owned = std::move(page.movements);
        return rows;
    }
    const QString lowered = query.loweredSearch();
    for (auto it = m_movements.rbegin(); it != m_movements.rend() && rows.movements.size() < limit; ++it) {
        const InventoryMovement &m = **it;
        if ((!before || m.numero() < *before) && query.matches(m, lowered))
            rows.movements.append(&m);
    }
    return rows;
}

// `upTo` is inclusive, unlike `before` above. Without a store `done` runs before this returns, so
// callers cannot count on it coming later.
void InventoryRepository::countHistory(const HistoryQuery &query, qint64 upTo, QObject *context,
                                       std::function<void(std::optional<qint64>)> done)
{
    ensureMovements();
    if (m_store) {
        m_store->countHistoryLater(query, upTo, context, std::move(done));
        return;
    }
    const QString lowered = query.loweredSearch();
    done(qint64(std::count_if(m_movements.cbegin(), m_movements.cend(), [&](const auto &m) {
        return m->numero() <= upTo && query.matches(*m, lowered);
    })));
}

QStringList InventoryRepository::historyEmployees(InventorySede sede)
{
    ensureMovements();
    // The held movements are enough when there is no store or when they start at the first number.
    if (!m_store || m_heldFrom <= 1)
        return employeesForSede(sede);
    QStringList out;
    if (m_store->historyEmployees(sede, &out))
        out.clear();
    // What is held is in the store too, but the store may not have answered.
    QSet<QString> listed(out.cbegin(), out.cend());
    bool added = false;
    for (const auto &m : m_movements) {
        if (m->sede() == sede && !listed.contains(m->empleado())) {
            listed.insert(m->empleado());
            out.append(m->empleado());
            added = true;
        }
    }
    // Names added at the end break the order; with none added, the list stays as the store gave
    // it.
    if (added)
        std::sort(out.begin(), out.end());
    return out;
}

// Newest first and strictly above `after`: holding 38 to 43, a value of 40 gives 43, 42 and 41.
QList<const InventoryMovement *> InventoryRepository::heldAfter(const HistoryQuery &query, qint64 after)
{
    ensureMovements();
    QList<const InventoryMovement *> out;
    const QString lowered = query.loweredSearch();
    // Numbers grow along the history held: the walk stops at the first one not above `after`.
    for (auto it = m_movements.rbegin(); it != m_movements.rend() && (*it)->numero() > after; ++it) {
        if (query.matches(**it, lowered))
            out.append(it->get());
    }
    return out;
}

// Walks the whole list instead of stopping at the first old date, so it does not depend on dates
// growing with the numbers.
QList<const InventoryMovement *> InventoryRepository::recentMovements(InventorySede sede, const QDateTime &since)
{
    ensureMovements();
    QList<const InventoryMovement *> out;
    for (auto it = m_movements.rbegin(); it != m_movements.rend(); ++it) {
        if ((*it)->sede() == sede && (*it)->fecha() >= since)
            out.append(it->get());
    }
    return out;
}

int InventoryRepository::historyReadings() const
{
    return m_store ? m_store->historyReadings() : 0;
}

// With a shared store the lower figure rules: a last number of 120 with 117 settled gives 117.
qint64 InventoryRepository::settledNumber() const
{
    if (m_store && m_store->isShared() && m_follower)
        return std::min(m_lastNumber, m_follower->settledSeq());
    return m_lastNumber;
}
