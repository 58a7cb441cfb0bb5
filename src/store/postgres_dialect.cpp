#include "store/postgres_dialect.h"

#include "store/store_connection.h"
#include "store/store_executor.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

#include <libpq-fe.h>
#include <sys/stat.h>

namespace {

// What the terminals on one server hear when one of them has changed something.
const QString kChannel = QStringLiteral("fogarel_cambios");
// The server-wide lock under which a base is created and filled.
const qint64 kSetupLock = 7403121;

// Whether a driver's handle is libpq's connection (Qt names its type after libpq's struct).
bool isConnectionHandle(const QVariant &handle)
{
    const char *type = handle.typeName();
    return type && (qstrcmp(type, "pg_conn*") == 0 || qstrcmp(type, "PGconn*") == 0);
}

// The connection libpq keeps under Qt's driver, or nullptr.
PGconn *connectionOf(const QSqlDriver *driver)
{
    const QVariant handle = driver ? driver->handle() : QVariant();
    return handle.isValid() && isConnectionHandle(handle) ? *static_cast<PGconn *const *>(handle.data()) : nullptr;
}

PGconn *connectionOf(const QSqlDatabase &db)
{
    return db.isValid() ? connectionOf(db.driver()) : nullptr;
}

// What the server says outside an answer (a notice, or "FATAL: terminating connection" as it
// goes away) is no business of stderr: the connection's state tells the program what it needs.
void ignoreNotice(void *, const char *) { }


} // namespace

PostgresDialect::PostgresDialect(ServerAddress address)
    : m_address(std::move(address))
{
}

StoreDialect::Failure PostgresDialect::look(std::unique_ptr<StoreFile> *) const
{
    return std::nullopt;
}

StoreDialect::Failure PostgresDialect::hold(std::unique_ptr<StoreFile> *) const
{
    // The server keeps its own files.
    return std::nullopt;
}

QString PostgresDialect::driverName() const
{
    return QStringLiteral("QPSQL");
}

StoreError PostgresDialect::missingDriver() const
{
    return {StoreError::Kind::missingDriver, QStringLiteral("PostgreSQL"), QStringLiteral("libqt6sql6-psql")};
}

namespace {

// libpq reads a password file for every connection, and writes a warning on stderr when the
// file it would read is not a plain file or others may read it; it then reads no password file
// at all. Such a file is replaced here by one that does not exist, which libpq passes over in
// silence: the connection goes on exactly as it would have, without the lines on stderr.
QString quietPasswordFile(const QString &options)
{
    const QString key = QStringLiteral("passfile=");
    QString file;
    for (const QString &option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (option.startsWith(key))
            file = option.mid(key.size());
    }
    if (file.isEmpty())
        file = qEnvironmentVariable("PGPASSFILE");
    if (file.isEmpty())
        file = QDir::homePath() + QStringLiteral("/.pgpass");
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(file).constData(), &info) != 0
        || (S_ISREG(info.st_mode) && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0))
        return options;
    QStringList kept;
    for (const QString &option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!option.startsWith(key))
            kept.append(option);
    }
    kept.append(key + QStringLiteral("/nonexistent/fogarel-sin-claves"));
    return kept.join(QLatin1Char(';'));
}

} // namespace

void PostgresDialect::configure(QSqlDatabase &db, bool) const
{
    db.setHostName(m_address.host);
    if (m_address.port > 0)
        db.setPort(m_address.port);
    db.setUserName(m_address.user);
    db.setDatabaseName(m_address.database);
    // A server that cannot be reached is given up on after a few seconds, not minutes.
    QString options = quietPasswordFile(m_address.options);
    if (!options.contains(QStringLiteral("connect_timeout=")))
        options
            += (options.isEmpty() ? QString() : QStringLiteral(";")) + QStringLiteral("connect_timeout=3");
    db.setConnectOptions(options);
}

StoreError PostgresDialect::openFailure(const QSqlError &error) const
{
    return {StoreError::Kind::cannotConnect, {}, error.databaseText().trimmed()};
}

QVariant PostgresDialect::bindable(const QVariant &value) const
{
    if (value.typeId() != QMetaType::Double || value.isNull())
        return value;
    // Qt's driver writes a figure as a bare number, where "-0" is the integer 0: as a quoted
    // text the server reads it as the double it is, sign and all (QString::number drops the
    // sign of −0.0).
    const double figure = value.toDouble();
    return figure == 0 && std::signbit(figure) ? QStringLiteral("-0")
                                               : QString::number(figure, 'g', QLocale::FloatingPointShortest);
}

StoreDialect::Failure PostgresDialect::reconnect(StoreConnection &db) const
{
    return db.reopen();
}

StoreDialect::Failure PostgresDialect::listen(StoreConnection &db) const
{
    // The notices are read from the connection's socket by the follower's own watch (Qt's
    // driver keeps its watch out of reach, and it would be left on a socket that is gone).
    return db.run(QStringLiteral("LISTEN %1").arg(kChannel));
}

int PostgresDialect::takeNotices(const QSqlDatabase &db) const
{
    PGconn *connection = connectionOf(db);
    if (!connection || PQstatus(connection) == CONNECTION_BAD)
        return 0;
    (void)PQconsumeInput(connection);
    int others = 0;
    const int self = PQbackendPID(connection);
    while (PGnotify *notice = PQnotifies(connection)) {
        // This terminal's own changes are already in memory.
        if (notice->be_pid != self)
            ++others;
        PQfreemem(notice);
    }
    return others;
}

QString PostgresDialect::beginWrite() const
{
    return QStringLiteral("BEGIN");
}

QString PostgresDialect::commitWrite() const
{
    // Every terminal on the server hears of it once it is committed (one round trip for both).
    return QStringLiteral("NOTIFY %1; COMMIT").arg(kChannel);
}

StoreDialect::Failure PostgresDialect::readInOneSnapshot(StoreConnection &db,
                                                         const std::function<Failure()> &read) const
{
    if (auto failed = db.run(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY")))
        return failed;
    Failure failed = read();
    if (auto ended = db.run(failed ? QStringLiteral("ROLLBACK") : QStringLiteral("COMMIT")); ended && !failed)
        failed = ended;
    return failed;
}

QString PostgresDialect::figureType() const
{
    return QStringLiteral("DOUBLE PRECISION");
}

QString PostgresDialect::sequenceType() const
{
    return QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
}

QStringList PostgresDialect::orderCountTriggers() const
{
    // A delivery or a cancellation takes its branch's "in preparation" row first, then the
    // state it goes to, so that terminals closing orders at once queue instead of deadlocking.
    // The function runs with its owner's rights (a terminal needs only to read the counts),
    // with a fixed search path so that nobody's own objects stand in for the table.
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION fogarel_count_orders() RETURNS trigger LANGUAGE plpgsql"
                       " SECURITY DEFINER SET search_path = pg_catalog, public AS $$"
                       " BEGIN"
                       " IF TG_OP <> 'INSERT' THEN"
                       " IF TG_OP = 'UPDATE' AND OLD.sede = NEW.sede AND OLD.status = NEW.status THEN RETURN NULL;"
                       " END IF;"
                       " UPDATE order_counts SET n = n - 1 WHERE sede = OLD.sede AND status = OLD.status;"
                       " END IF;"
                       " IF TG_OP <> 'DELETE' THEN"
                       " UPDATE order_counts SET n = n + 1 WHERE sede = NEW.sede AND status = NEW.status;"
                       " END IF;"
                       " RETURN NULL;"
                       " END $$"),
        QStringLiteral("DROP TRIGGER IF EXISTS orders_counted ON orders"),
        QStringLiteral("CREATE TRIGGER orders_counted AFTER INSERT OR UPDATE OF sede, status OR DELETE ON orders"
                       " FOR EACH ROW EXECUTE FUNCTION fogarel_count_orders()"),
    };
}

QStringList PostgresDialect::changeMarkTriggers(const QString &table, const QString &mark) const
{
    // Once per statement: a write of many rows moves the mark once. The function runs with its
    // owner's rights (a terminal needs only to read the marks), with a fixed search path. The
    // table and mark are the schema's own names, never outside input.
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION fogarel_mark_change() RETURNS trigger LANGUAGE plpgsql"
                       " SECURITY DEFINER SET search_path = pg_catalog, public AS $$"
                       " BEGIN"
                       " UPDATE change_marks SET mark = mark + 1 WHERE name = TG_ARGV[0];"
                       " RETURN NULL;"
                       " END $$"),
        QStringLiteral("DROP TRIGGER IF EXISTS %1_marked ON %1").arg(table),
        QStringLiteral("CREATE TRIGGER %1_marked AFTER INSERT OR UPDATE OR DELETE ON %1"
                       " FOR EACH STATEMENT EXECUTE FUNCTION fogarel_mark_change('%2')")
            .arg(table, mark),
    };
}

QString PostgresDialect::tablesQuery() const
{
    return QStringLiteral("SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname = current_schema()");
}

QString PostgresDialect::columnsQuery() const
{
    return QStringLiteral("SELECT column_name FROM information_schema.columns"
                          " WHERE table_schema = current_schema() AND table_name = ?");
}

StoreDialect::Failure PostgresDialect::prepareForWriting(StoreConnection &) const
{
    // The server makes its own commits last.
    return std::nullopt;
}

StoreDialect::Failure PostgresDialect::takeSetupTurn(StoreConnection &db) const
{
    return db.run(QStringLiteral("SELECT pg_advisory_lock(?)"), {kSetupLock}, nullptr);
}

void PostgresDialect::endSetupTurn(StoreConnection &db) const
{
    (void)db.run(QStringLiteral("SELECT pg_advisory_unlock(?)"), {kSetupLock}, nullptr);
}

QString PostgresDialect::bound(Bound type) const
{
    switch (type) {
    case Bound::integer:
        return QStringLiteral("CAST(? AS INTEGER)");
    case Bound::bigInteger:
        return QStringLiteral("CAST(? AS BIGINT)");
    case Bound::figure:
        return QStringLiteral("CAST(? AS DOUBLE PRECISION)");
    case Bound::text:
        return QStringLiteral("CAST(? AS TEXT)");
    }
    return QStringLiteral("?");
}

StoreDialect::Failure PostgresDialect::lockForNextId(StoreConnection &db, const QString &table) const
{
    // Two terminals adding at once take turns for the next id and place.
    return db.run(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(table));
}

StoreDialect::Failure PostgresDialect::insertMovements(StoreConnection &db, const QString &insert,
                                                       const QVariantList &values,
                                                       std::vector<qint64> *seqs) const
{
    // The numbers are kept: the history read back from others skips these.
    return db.run(insert + QStringLiteral(" RETURNING seq"), values, nullptr, nullptr,
                  [seqs](const QSqlQuery &row) { seqs->push_back(row.value(0).toLongLong()); });
}


namespace {

// "WITH d (columns) AS (VALUES (…), (…))", each value in its place as the dialect binds it.
QString rowsTable(const StoreDialect &dialect, const VersionedRows &write)
{
    QString row;
    for (const StoreDialect::Bound type : write.types)
        row += (row.isEmpty() ? QString() : QStringLiteral(", ")) + dialect.bound(type);
    QString rows;
    for (int i = 0; i < write.rows; ++i)
        rows += (i == 0 ? QStringLiteral("(") : QStringLiteral(", (")) + row + QLatin1Char(')');
    return QStringLiteral("WITH d (%1) AS (VALUES %2)").arg(write.columns, rows);
}

} // namespace

StoreDialect::Failure PostgresDialect::writeRowsAtVersions(StoreConnection &db, const VersionedRows &write,
                                                           std::vector<qint64> *seqs) const
{
    // One statement in the write's transaction (so one round trip besides its begin and commit):
    // the rows change at their versions and the movements are written only when every row did;
    // when one did not, nothing is inserted and the transaction is rolled back.
    QVariantList values = write.values;
    values << write.selectValues << write.rows;
    QString select = write.select;
    select.replace(QStringLiteral(" ORDER BY "), QStringLiteral(" WHERE (SELECT COUNT(*) FROM changed) = ")
                                                   + bound(Bound::integer) + QStringLiteral(" ORDER BY "));
    const std::size_t before = seqs->size();
    if (auto failed = db.run(rowsTable(*this, write)
                                 + QStringLiteral(", changed AS (UPDATE items SET %1, version = items.version + 1 FROM d"
                                                  " WHERE items.id = d.id AND items.version = d.version"
                                                  " RETURNING items.id) %2 %3")
                                       .arg(write.set, write.insert, select)
                                 + QStringLiteral(" RETURNING seq"),
                             values, nullptr, nullptr,
                             [seqs](const QSqlQuery &row) { seqs->push_back(row.value(0).toLongLong()); }))
        return failed;
    if (seqs->size() == before)
        return StoreError{StoreError::Kind::changedByOther, {}, {}};
    return std::nullopt;
}

StoreDialect::Failure PostgresDialect::writeIfAtVersion(StoreConnection &db, const VersionedWrite &write,
                                                        std::vector<qint64> *seqs) const
{
    // One statement (so one round trip and its commit): the row changes only at the version
    // read, the movements are written only if it did, and the other terminals are told in the
    // same breath.
    QString selected;
    for (const Bound type : write.types)
        selected += (selected.isEmpty() ? QString() : QStringLiteral(", ")) + bound(type);
    QVariantList values = write.updateValues;
    values << write.insertValues;
    bool stored = false;
    if (auto failed = db.run(QStringLiteral("WITH changed AS (%1 RETURNING 1),"
                                            " heard AS (SELECT pg_notify('%2', '') FROM changed)"
                                            " %3 SELECT %4 FROM changed, heard RETURNING seq")
                                 .arg(write.update, kChannel, write.insert, selected),
                             values, nullptr, nullptr, [&](const QSqlQuery &row) {
                                 seqs->push_back(row.value(0).toLongLong());
                                 stored = true;
                             }))
        return failed;
    if (!stored)
        return StoreError{StoreError::Kind::changedByOther, {}, {}};
    return std::nullopt;
}


std::unique_ptr<StoreExecutor> PostgresDialect::executor() const
{
    // A server that stops answering (stopped, hung, a network that drops packets) keeps TCP
    // answered by the kernel, so no keepalive or server-side timeout ends the wait: only the
    // client can. The window waits for an answer at most this long, so that it misses no frame
    // by more than a tenth of a second.
    return StoreExecutor::onOwnThread(std::chrono::milliseconds(80));
}

void PostgresDialect::prepareConnection(const QSqlDatabase &db) const
{
    if (PGconn *connection = connectionOf(db))
        PQsetNoticeProcessor(connection, &ignoreNotice, nullptr);
}

int PostgresDialect::socketOf(const QSqlDatabase &db) const
{
    PGconn *connection = connectionOf(db);
    return connection ? PQsocket(connection) : -1;
}

bool PostgresDialect::isBroken(const QSqlDatabase &db) const
{
    PGconn *connection = connectionOf(db);
    return connection && PQstatus(connection) == CONNECTION_BAD;
}
