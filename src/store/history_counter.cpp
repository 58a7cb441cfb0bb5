/*
 * Runs history counts and per-kind sums one at a time on a worker thread and hands each result
 * back through a queued call. A request is a lambda posted to m_worker; its answer is posted to
 * m_inbox, so the inbox's thread needs a running event loop for `done` to be called. Both kinds of
 * request share one read-only connection, opened by the first that needs it and kept until it
 * breaks or the counter goes.
 */
#include "store/history_counter.h"

#include "store/store_connection.h"
#include "store/store_reader.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <QHash>

#include <atomic>
#include <mutex>

#include <sys/socket.h>

struct HistoryCounter::Shared
{
    std::shared_ptr<const StoreDialect> dialect;
    std::unique_ptr<StoreConnection> db; // on the counter's thread only
    // The worker thread writes it and the destructor reads it from another thread; -1 means there
    // is no connection to cut.
    std::atomic<int> socket{-1};
    std::atomic<bool> ending{false};
    std::atomic<bool> counting{false};
    // The newest count asked by each asker: one asked before it by the same asker is passed over
    // (a search typed key by key asks a count per key; only the last one is wanted).
    std::mutex latestLock;
    // Maps the context's address to the ticket of its newest count. Tickets start at 1, so the 0
    // looked up for a missing key matches none.
    QHash<quintptr, quint64> latest;
    quint64 tickets = 0;
};

// The inbox is not moved, so it stays on the thread that builds the counter and answers arrive
// there.
HistoryCounter::HistoryCounter(std::shared_ptr<const StoreDialect> dialect)
    : m_shared(std::make_shared<Shared>())
    , m_thread(std::make_unique<QThread>())
    , m_worker(std::make_unique<QObject>())
    , m_inbox(std::make_unique<QObject>())
{
    m_shared->dialect = std::move(dialect);
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
}

HistoryCounter::~HistoryCounter()
{
    // Set first, so that requests still queued return at once instead of starting a query the
    // destructor would wait for.
    m_shared->ending = true;
    // A count waiting on a server that does not answer ends when its socket goes (an idle
    // connection is closed as usual, on its thread).
    if (const int socket = m_shared->socket.load(); socket >= 0 && m_shared->counting)
        ::shutdown(socket, SHUT_RDWR);
    QMetaObject::invokeMethod(m_worker.get(), [shared = m_shared] {
        shared->db.reset();
        shared->socket = -1;
    }, Qt::QueuedConnection);
    m_thread->quit();
    // The members are destroyed after this body, and a QThread must not be destroyed while it
    // runs.
    m_thread->wait();
}

void HistoryCounter::count(const HistoryQuery &query, qint64 upToSeq, QObject *context,
                           std::function<void(std::optional<qint64>)> done)
{
    QPointer<QObject> asker(context);
    const quintptr askerKey = quintptr(context);
    quint64 ticket = 0;
    {
        std::lock_guard lock(m_shared->latestLock);
        ticket = ++m_shared->tickets;
        m_shared->latest.insert(askerKey, ticket);
    }
    // The inbox outlives the thread: it goes only after the thread has ended.
    QObject *inbox = m_inbox.get();
    QMetaObject::invokeMethod(m_worker.get(), [shared = m_shared, query, upToSeq, asker, inbox, askerKey, ticket,
                                               done = std::move(done)]() mutable {
        if (shared->ending)
            return;
        {
            std::lock_guard lock(shared->latestLock);
            // With tickets 5 and 6 from one asker, 5 finds 6 here and ends without calling `done`.
            // A count already past this point is not stopped and still answers.
            if (shared->latest.value(askerKey) != ticket)
                return;
        }
        std::optional<qint64> counted;
        if (!shared->db) {
            shared->db = std::make_unique<StoreConnection>(shared->dialect);
            // A failure converts to true, so this branch drops the connection; `counted` stays
            // empty and the next request tries to open again.
            if (shared->db->open(StoreConnection::Access::readOnly))
                shared->db.reset();
            else
                shared->socket = shared->db->socket();
        }
        if (shared->db) {
            shared->counting = true;
            qint64 n = 0;
            if (!StoreReader(*shared->db).countHistory(query, &n, upToSeq)) {
                counted = n;
            } else if (shared->db->isBroken()) {
                // Made again for the next count.
                shared->socket = -1;
                // The socket number is withdrawn before the close, because the system may give a
                // closed number to something else. A failure that leaves the connection whole
                // keeps it.
                shared->db.reset();
            }
            shared->counting = false;
        }
        if (shared->ending)
            return;
        // `asker` is tested on the inbox's thread, at delivery, so a context destroyed while the
        // answer was queued is noticed.
        QMetaObject::invokeMethod(inbox, [asker, counted, done = std::move(done)] {
            if (asker)
                done(counted);
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

// Takes no ticket: a newer request does not replace an older one, so two sums from one asker give
// two answers, in order, and pending counts are unaffected.
void HistoryCounter::sumKinds(InventorySede sede, qint64 afterSeq, qint64 upToSeq, QObject *context,
                              std::function<void(std::optional<QHash<int, KindSums>>)> done)
{
    QPointer<QObject> asker(context);
    QObject *inbox = m_inbox.get();
    QMetaObject::invokeMethod(m_worker.get(), [shared = m_shared, sede, afterSeq, upToSeq, asker, inbox,
                                               done = std::move(done)]() mutable {
        if (shared->ending)
            return;
        std::optional<QHash<int, KindSums>> summed;
        if (!shared->db) {
            shared->db = std::make_unique<StoreConnection>(shared->dialect);
            if (shared->db->open(StoreConnection::Access::readOnly))
                shared->db.reset();
            else
                shared->socket = shared->db->socket();
        }
        if (shared->db) {
            shared->counting = true;
            QHash<int, KindSums> sums;
            if (!StoreReader(*shared->db).readKindSums(sede, afterSeq, upToSeq, &sums)) {
                summed = std::move(sums);
            } else if (shared->db->isBroken()) {
                shared->socket = -1;
                shared->db.reset();
            }
            shared->counting = false;
        }
        if (shared->ending)
            return;
        QMetaObject::invokeMethod(inbox, [asker, summed = std::move(summed), done = std::move(done)]() mutable {
            if (asker)
                done(std::move(summed));
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}
