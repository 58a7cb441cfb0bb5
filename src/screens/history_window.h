#pragma once

#include "state/inventory_repository.h"
#include "store/store_history.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The newest movements of a history query as a screen shows them, and how many the query
// names in all. A new query (or the first) is read as one page and one count, both up to the
// repository's settled number then; after that, while the query stays the same, a change of
// the repository only puts the movements it holds above that number on top (the history only
// grows), so a change costs what changed, not the history's size.
class HistoryWindow
{
public:
    // `counted` runs when a count asked of a server arrives after update() has returned.
    explicit HistoryWindow(std::function<void()> counted = {});

    // Brings the window up to date for `query`, keeping at most `limit` movements (the newest).
    // False when it had to read and the store gave no answer: what was shown stays (and the
    // next update reads again).
    bool update(InventoryRepository &repository, const HistoryQuery &query, int limit);
    // Forgets what was read: the next update reads again.
    void reset();

    // The movements kept, newest first.
    [[nodiscard]] const QList<const InventoryMovement *> &movements() const { return m_movements; }
    // How many movements the query names in all (those kept and those past them); nothing while
    // the count is still on its way, or when the store could not count.
    [[nodiscard]] std::optional<qint64> total() const;
    // Whether the last update read a page (a new query) rather than adding what was new.
    [[nodiscard]] bool wasRead() const { return m_wasRead; }

private:
    void trim();

    std::function<void()> m_counted;
    int m_limit = 0;
    std::optional<HistoryQuery> m_query;
    // What is shown: the movements above the settled number (held, newest first), then the
    // settled ones.
    QList<const InventoryMovement *> m_movements;
    QList<const InventoryMovement *> m_settled;
    // The movements of m_settled read from the store, in the same order.
    std::vector<std::unique_ptr<InventoryMovement>> m_owned;
    // The count up to the number the page was read at, and how many settled since.
    std::optional<qint64> m_countedUpTo;
    qint64 m_settledSince = 0;
    qint64 m_above = 0; // how many of m_movements are above the settled number
    // The settled number the window is read up to.
    qint64 m_seen = 0;
    bool m_wasRead = false;
    bool m_updating = false;
    // What a count on its way answers to (gone with the window or a reset), and which reading
    // asked it: the answer to an earlier query is dropped.
    std::unique_ptr<QObject> m_asker;
    quint64 m_readings = 0;
};
