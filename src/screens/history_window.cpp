#include "screens/history_window.h"

#include <QSet>

HistoryWindow::HistoryWindow(std::function<void()> counted)
    : m_counted(std::move(counted))
{
}

void HistoryWindow::reset()
{
    m_query.reset();
    m_asker.reset();
}

std::optional<qint64> HistoryWindow::total() const
{
    if (!m_countedUpTo)
        return std::nullopt;
    return std::max(*m_countedUpTo + m_settledSince + m_above, qint64(m_movements.size()));
}

void HistoryWindow::trim()
{
    // The oldest fall off the end; those read from the store are the last ones kept.
    while (m_settled.size() > m_limit) {
        const InventoryMovement *dropped = m_settled.takeLast();
        if (!m_owned.empty() && m_owned.back().get() == dropped)
            m_owned.pop_back();
    }
}

bool HistoryWindow::update(InventoryRepository &repository, const HistoryQuery &query, int limit)
{
    m_wasRead = false;
    if (!m_query || !(*m_query == query) || limit != m_limit) {
        // The page and the count stop at the settled number: whatever comes after it (another
        // terminal's movement not yet heard of included) is added by the updates.
        const qint64 seen = repository.settledNumber();
        std::optional<InventoryRepository::HistoryRows> rows = repository.history(query, seen + 1, limit);
        if (!rows)
            return false;
        m_limit = limit;
        m_query = query;
        m_settled = std::move(rows->movements);
        m_owned = std::move(rows->owned);
        m_countedUpTo.reset();
        m_settledSince = 0;
        m_seen = seen;
        m_wasRead = true;
        // One asker for the window's life: a count asked before the newest one is passed over by
        // the counter, and its answer, should it come, is dropped here.
        if (!m_asker)
            m_asker = std::make_unique<QObject>();
        const quint64 reading = ++m_readings;
        m_updating = true;
        repository.countHistory(query, seen, m_asker.get(), [this, reading](std::optional<qint64> counted) {
            if (reading != m_readings)
                return;
            m_countedUpTo = counted;
            if (!m_updating && m_counted)
                m_counted();
        });
        m_updating = false;
    }

    // What is held above the settled number read: the part settled since joins the page for
    // good; the rest is shown above it until it settles.
    const QList<const InventoryMovement *> fresh = repository.heldAfter(query, m_seen);
    const qint64 settled = std::max(m_seen, repository.settledNumber());
    QList<const InventoryMovement *> above;
    QList<const InventoryMovement *> nowSettled;
    for (const InventoryMovement *m : fresh)
        (m->numero() > settled ? above : nowSettled).append(m);
    if (!nowSettled.isEmpty()) {
        m_settled = nowSettled + m_settled;
        m_settledSince += nowSettled.size();
        trim();
    }
    m_seen = settled;
    m_above = above.size();
    m_movements = above + m_settled;
    if (m_movements.size() > m_limit)
        m_movements.resize(m_limit);
    return true;
}
