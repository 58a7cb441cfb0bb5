#pragma once

#include "models/inventory_sede.h"
#include "models/stock_period.h"
#include "store/store_history.h"

#include <QHash>

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QThread;
class StoreDialect;

// Counts of a store's history on a connection and a thread of their own: a count over years
// takes longer than the window may wait (and on a server the store's own connection must stay
// free for saves), so it is answered later, when it is done.
class HistoryCounter
{
public:
    explicit HistoryCounter(std::shared_ptr<const StoreDialect> dialect);
    // Ends a count under way (its connection is cut) and waits for the thread.
    ~HistoryCounter();
    HistoryCounter(const HistoryCounter &) = delete;
    HistoryCounter &operator=(const HistoryCounter &) = delete;

    // Counts the movements `query` names up to number `upToSeq`, in the order asked, and gives
    // the count to `done` on the caller's thread (nothing when the store could not be read);
    // `done` is dropped when `context` is gone by then.
    void count(const HistoryQuery &query, qint64 upToSeq, QObject *context,
               std::function<void(std::optional<qint64>)> done);
    // What each kind of the branch's movements after `afterSeq` up to `upToSeq` added to each
    // product (see StoreReader::readKindSums), given to `done` the same way.
    void sumKinds(InventorySede sede, qint64 afterSeq, qint64 upToSeq, QObject *context,
                  std::function<void(std::optional<QHash<int, KindSums>>)> done);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_worker; // lives on m_thread
    std::unique_ptr<QObject> m_inbox;  // lives on the caller's thread: where answers arrive
};
