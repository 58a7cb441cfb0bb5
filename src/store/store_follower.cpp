#include "store/store_follower.h"

#include "store/store_connection.h"
#include "store/store_dialect.h"
#include "store/store_reader.h"

#include <QSqlDriver>
#include <QSqlQuery>

StoreFollower::StoreFollower(StoreConnection &db)
    : m_db(db)
{
}

bool StoreFollower::ping()
{
    if (!m_db.database().isOpen())
        return false;
    QSqlQuery q;
    return !m_db.run(QStringLiteral("SELECT 1"), {}, &q) && q.next();
}

void StoreFollower::stopIfLost()
{
    if (m_db.isBroken()) {
        if (QSqlDriver *driver = m_db.database().driver())
            m_db.dialect().unlisten(driver);
    }
}

std::optional<StoreError> StoreFollower::reconnect()
{
    // The old connection's watch goes before its socket does.
    if (QSqlDriver *driver = m_db.database().driver())
        m_db.dialect().unlisten(driver);
    if (auto failed = m_db.dialect().reconnect(m_db))
        return failed;
    listen();
    return std::nullopt;
}

void StoreFollower::whenOthersChange(QObject *context, std::function<void()> onChange)
{
    m_context = context;
    m_onChange = std::move(onChange);
    listen();
}

void StoreFollower::listen()
{
    QObject::disconnect(m_heard);
    if (!m_context || !m_onChange)
        return;
    QSqlDriver *driver = m_db.database().driver();
    m_heard = QObject::connect(
        driver, &QSqlDriver::notification, m_context,
        [onChange = m_onChange](const QString &, QSqlDriver::NotificationSource source, const QVariant &) {
            // This terminal's own changes are already in memory.
            if (source == QSqlDriver::OtherSource)
                onChange();
        });
    m_db.dialect().listen(driver);
}

std::optional<StoreError> StoreFollower::readChanges(qint64 afterSeq, int afterOrderId,
                                                     const QList<int> &openOrders, StoreContents *out)
{
    // One snapshot for all of it: a change committed between two of the readings would
    // otherwise be half seen (its movement without its item) and never read again.
    return m_db.dialect().readInOneSnapshot(
        m_db, [&] { return StoreReader(m_db).readChanges(afterSeq, afterOrderId, openOrders, out); });
}
