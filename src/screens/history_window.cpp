#include "screens/history_window.h"

#include <QSet>

void HistoryWindow::reset()
{
    m_query.reset();
}

bool HistoryWindow::update(InventoryRepository &repository, const HistoryQuery &query, int limit)
{
    m_added.clear();
    m_wasRead = false;
    if (!m_query || !(*m_query == query) || limit != m_limit) {
        m_limit = limit;
        // The newest number is taken before the reading: a movement that arrives between the
        // two is added by the next update (and not twice: it is found among those read).
        const qint64 seen = repository.newestNumber();
        std::optional<InventoryRepository::HistoryRows> rows = repository.history(query, std::nullopt, m_limit);
        const std::optional<qint64> total = rows ? repository.historyCount(query) : std::nullopt;
        if (!rows || !total)
            return false;
        m_query = query;
        m_movements = std::move(rows->movements);
        m_owned = std::move(rows->owned);
        m_total = std::max(*total, qint64(m_movements.size()));
        m_seen = seen;
        m_wasRead = true;
        return true;
    }

    const QList<const InventoryMovement *> fresh = repository.heldAfter(query, m_seen);
    m_seen = repository.newestNumber();
    if (fresh.isEmpty())
        return true;
    QSet<qint64> kept;
    for (qsizetype i = 0; i < m_movements.size() && i < fresh.size(); ++i)
        kept.insert(m_movements.at(i)->numero());
    for (const InventoryMovement *m : fresh) {
        if (!kept.contains(m->numero()))
            m_added.append(m);
    }
    m_movements = m_added + m_movements;
    m_total += m_added.size();
    // The oldest fall off the end; those read from the store are the last ones kept.
    while (m_movements.size() > m_limit) {
        const InventoryMovement *dropped = m_movements.takeLast();
        if (!m_owned.empty() && m_owned.back().get() == dropped)
            m_owned.pop_back();
    }
    return true;
}
