#pragma once

#include "state/inventory_repository.h"
#include "store/store_history.h"

#include <QList>

#include <memory>
#include <optional>
#include <vector>

// The newest movements of a history query as a screen shows them, and how many the query
// names in all. A new query (or the first) is read as one page and one count; after that,
// while the query stays the same, a change of the repository only puts the movements it holds
// above what was read on top (the history only grows), so a change costs what changed, not
// the history's size.
class HistoryWindow
{
public:
    // Brings the window up to date for `query`, keeping at most `limit` movements (the newest).
    // False when it had to read and the store gave no answer: what was shown stays (and the
    // next update reads again).
    bool update(InventoryRepository &repository, const HistoryQuery &query, int limit);
    // Forgets what was read: the next update reads again.
    void reset();

    // The movements kept, newest first.
    [[nodiscard]] const QList<const InventoryMovement *> &movements() const { return m_movements; }
    // How many movements the query names in all (those kept and those past them).
    [[nodiscard]] qint64 total() const { return m_total; }
    // Whether the last update read a page (a new query) rather than adding what was new.
    [[nodiscard]] bool wasRead() const { return m_wasRead; }
    // The movements the last update added on top, newest first (none after a read).
    [[nodiscard]] const QList<const InventoryMovement *> &added() const { return m_added; }

private:
    int m_limit = 0;
    std::optional<HistoryQuery> m_query;
    QList<const InventoryMovement *> m_movements;
    // The movements of m_movements read from the store, in the same order.
    std::vector<std::unique_ptr<InventoryMovement>> m_owned;
    qint64 m_total = 0;
    // The newest number the repository held when the window was last brought up to date.
    qint64 m_seen = 0;
    bool m_wasRead = false;
    QList<const InventoryMovement *> m_added;
};
