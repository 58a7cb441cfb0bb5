#include "store/store_connection.h"

#include "store/store_dialect.h"
#include "store/store_file.h"

#include <QSqlError>

#include <atomic>

namespace {

QString newConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("fogarel-store-%1").arg(++counter);
}

} // namespace

StoreConnection::StoreConnection(std::shared_ptr<const StoreDialect> dialect)
    : m_dialect(std::move(dialect))
    , m_name(newConnectionName())
{
}

StoreConnection::~StoreConnection()
{
    m_prepared.clear();
    close();
    // Only now does m_file go: closing any descriptor of the file before the database is closed
    // would drop the locks SQLite holds on it.
}

void StoreConnection::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

std::optional<StoreError> StoreConnection::open(Access access)
{
    m_access = access;
    if (access == Access::write && !m_file) {
        if (auto failed = m_dialect->hold(&m_file))
            return failed;
    }
    if (access == Access::beside && !m_file) {
        if (auto failed = m_dialect->look(&m_file))
            return failed;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(m_dialect->driverName(), m_name);
    if (!db.isValid())
        return m_dialect->missingDriver();
    m_dialect->configure(db, access == Access::readOnly);
    if (!db.open())
        return m_dialect->openFailure(db.lastError());
    m_dialect->prepareConnection(db);
    return std::nullopt;
}

std::optional<StoreError> StoreConnection::reopen()
{
    // The kept statements were prepared in the old session. Freed there they would only fail
    // (Qt's driver warns of each, "Unable to free statement"), so the old connection goes
    // first, its driver with it, and they are dropped with nothing left to free them on; a new
    // connection under a new name takes its place.
    std::map<QString, QSqlQuery> stale = std::move(m_prepared);
    m_prepared.clear();
    close();
    stale.clear();
    m_name = newConnectionName();
    return open(m_access);
}

int StoreConnection::socket() const
{
    return m_dialect->socketOf(database());
}

bool StoreConnection::isBroken() const
{
    return m_dialect->isBroken(database());
}

void StoreConnection::keepFile()
{
    if (m_file)
        m_file->keep();
}

std::optional<StoreError> StoreConnection::fileNotice() const
{
    return m_file ? m_file->notice() : std::nullopt;
}

std::optional<StoreError> StoreConnection::run(const QString &statement, const QVariantList &values,
                                               QSqlQuery *result, int *affected,
                                               const std::function<void(const QSqlQuery &)> &eachRow)
{
    // A connection that could not be made again (the server away) has nothing to run on; Qt
    // would say so on stderr.
    if (!database().isOpen())
        return StoreError{StoreError::Kind::notConnected, {}, {}};
    QSqlQuery fresh;
    QSqlQuery *query = nullptr;
    if (result) {
        fresh = QSqlQuery(database());
        fresh.setForwardOnly(m_dialect->forwardOnlyQueries());
        if (!fresh.prepare(statement))
            return StoreError::fromSql(fresh.lastError());
        query = &fresh;
    } else if (values.isEmpty() && !m_dialect->preparesUnboundStatements()) {
        fresh = QSqlQuery(database());
        const bool ok = fresh.exec(statement);
        if (affected)
            *affected = ok ? fresh.numRowsAffected() : 0;
        const std::optional<StoreError> failed
            = ok ? std::nullopt : std::optional(StoreError::fromSql(fresh.lastError()));
        fresh.finish();
        return failed;
    } else {
        auto kept = m_prepared.find(statement);
        if (kept == m_prepared.end()) {
            QSqlQuery prepared(database());
            prepared.setForwardOnly(m_dialect->forwardOnlyQueries());
            if (!prepared.prepare(statement))
                return StoreError::fromSql(prepared.lastError());
            kept = m_prepared.emplace(statement, std::move(prepared)).first;
        }
        query = &kept->second;
    }
    for (const QVariant &value : values)
        query->addBindValue(m_dialect->bindable(value));
    const bool ok = query->exec();
    const std::optional<StoreError> failed
        = ok ? std::nullopt : std::optional(StoreError::fromSql(query->lastError()));
    if (affected)
        *affected = ok ? query->numRowsAffected() : 0;
    if (ok && eachRow) {
        while (query->next())
            eachRow(*query);
    }
    if (result)
        *result = std::move(fresh);
    else
        query->finish();
    return failed;
}

StoreConnection::WriteTransaction::~WriteTransaction()
{
    if (m_open)
        (void)m_db.run(QStringLiteral("ROLLBACK"));
}

std::optional<StoreError> StoreConnection::WriteTransaction::begin()
{
    // A store removed or replaced under the program would take the writes into a file nobody
    // will open again: refused instead.
    if (m_db.m_file) {
        if (auto gone = m_db.m_file->checkStillThere())
            return gone;
        if (auto frozen = m_db.m_file->checkWritable())
            return frozen;
    }
    if (auto failed = m_db.run(m_db.m_dialect->beginWrite()))
        return failed;
    m_open = true;
    return std::nullopt;
}

std::optional<StoreError> StoreConnection::WriteTransaction::commit()
{
    if (auto failed = m_db.run(m_db.m_dialect->commitWrite()))
        return failed;
    m_open = false;
    return std::nullopt;
}
