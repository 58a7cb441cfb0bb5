#include "store/store_follower.h"

#include "store/store_connection.h"
#include "store/store_dialect.h"
#include "store/store_reader.h"

#include <QSocketNotifier>
#include <QSqlQuery>

StoreFollower::StoreFollower(StoreConnection &db)
    : m_db(db)
{
}

StoreFollower::~StoreFollower() = default;

bool StoreFollower::ping()
{
    if (!m_db.database().isOpen())
        return false;
    QSqlQuery q;
    return !m_db.run(QStringLiteral("SELECT 1"), {}, &q) && q.next();
}

void StoreFollower::afterStatements()
{
    if (m_watch)
        hear();
}

std::optional<StoreError> StoreFollower::reconnect(const std::function<void()> &connected)
{
    // The old connection's watch goes before its socket does.
    dropWatch();
    if (auto failed = m_db.dialect().reconnect(m_db))
        return failed;
    if (connected)
        connected();
    listen();
    return std::nullopt;
}

void StoreFollower::whenOthersChange(QObject *context, std::function<void()> onChange)
{
    m_context = context;
    m_onChange = std::move(onChange);
    listen();
}

void StoreFollower::dropWatch()
{
    if (!m_watch)
        return;
    // Possibly from the watch's own signal: it goes once that is over.
    m_watch->setEnabled(false);
    m_watch.release()->deleteLater();
}

void StoreFollower::listen()
{
    dropWatch();
    if (!m_context || !m_onChange || m_db.dialect().listen(m_db))
        return;
    const int socket = m_db.socket();
    if (socket < 0)
        return;
    m_watch = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    QObject::connect(m_watch.get(), &QSocketNotifier::activated, m_watch.get(), [this] { hear(); });
}

void StoreFollower::hear()
{
    const int others = m_db.dialect().takeNotices(m_db.database());
    // A connection that is gone closes its socket: the watch goes with it, before the event
    // loop looks at a socket that is no more.
    if (m_db.isBroken())
        dropWatch();
    if (others > 0 && m_context)
        QMetaObject::invokeMethod(m_context, m_onChange, Qt::QueuedConnection);
}

std::optional<StoreError> StoreFollower::readChanges(qint64 afterSeq, int afterOrderId,
                                                     const QList<int> &openOrders, const StoreSeen &seen,
                                                     StoreContents *out)
{
    // One statement first: when nothing moved (a notice of a write that changed nothing here,
    // or a reconnection), that is all the reading costs.
    StoreProbe probe;
    if (auto failed = StoreReader(m_db).readProbe(&probe))
        return failed;
    if (StoreReader::nothingMoved(probe, afterSeq, afterOrderId, seen)) {
        StoreContents nothing;
        nothing.marks = probe.marks;
        nothing.lastSeq = afterSeq;
        nothing.lastOrderId = afterOrderId;
        nothing.orderStates = seen.orderStates;
        nothing.historyRead = false;
        nothing.ordersRead = false;
        nothing.groupsRead.fill(false);
        *out = std::move(nothing);
        return std::nullopt;
    }
    // One snapshot for all of it: a change committed between two of the readings would
    // otherwise be half seen (its movement without its item) and never read again.
    return m_db.dialect().readInOneSnapshot(m_db, [&] {
        return StoreReader(m_db).readChanges(afterSeq, afterOrderId, openOrders, seen, probe, out);
    });
}
