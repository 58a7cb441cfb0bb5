#include "store/sqlite_dialect.h"

#include "store/store_connection.h"
#include "store/store_executor.h"
#include "store/store_file.h"
#include "store/store_schema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

SqliteDialect::SqliteDialect(QString path)
    : m_path(std::move(path))
{
}

QString SqliteDialect::displayName() const
{
    return QFileInfo(m_path).fileName();
}

StoreDialect::Failure SqliteDialect::hold(std::unique_ptr<StoreFile> *file) const
{
    StoreError problem;
    std::unique_ptr<StoreFile> held = StoreFile::hold(m_path, &problem);
    if (!held)
        return problem;
    if (auto refused = checkLog(held.get()))
        return refused;
    *file = std::move(held);
    return std::nullopt;
}

StoreDialect::Failure SqliteDialect::look(std::unique_ptr<StoreFile> *file) const
{
    StoreError problem;
    std::unique_ptr<StoreFile> seen = StoreFile::look(m_path, &problem);
    if (!seen)
        return problem;
    *file = std::move(seen);
    return std::nullopt;
}

StoreDialect::Failure SqliteDialect::checkLog(StoreFile *file) const
{
    // A log beside the file is applied to it by the first connection, and kept in it: a log of
    // another database, or one that turns the file into something this program refuses, would
    // change a file that is then refused. What the file would become is read on a copy first.
    const QString log = m_path + QStringLiteral("-wal");
    if (!QFileInfo::exists(log) || QFileInfo(log).size() == 0)
        return std::nullopt;
    if (!StoreFile::logIsWhole(log))
        file->setNotice({StoreError::Kind::walDropped, m_path, {}});
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/fogarel-log-XXXXXX"));
    const QString copy = scratch.filePath(QStringLiteral("copia.db"));
    if (!scratch.isValid() || !QFile::copy(m_path, copy) || !QFile::copy(log, copy + QStringLiteral("-wal")))
        return StoreError{StoreError::Kind::cannotOpen, m_path, {}};
    StoreConnection reader(std::make_shared<const SqliteDialect>(copy));
    Failure failed = reader.open(StoreConnection::Access::readOnly);
    if (!failed)
        failed = StoreSchema::check(reader);
    if (!failed) {
        QSqlQuery checked;
        failed = reader.run(QStringLiteral("PRAGMA quick_check"), {}, &checked);
        if (!failed && (!checked.next() || checked.value(0).toString() != QLatin1String("ok")))
            failed = StoreError{StoreError::Kind::corrupt, {}, {}};
    }
    // The words name the file, not its copy.
    if (failed && failed->subject == copy)
        failed->subject = m_path;
    return failed;
}

QString SqliteDialect::driverName() const
{
    return QStringLiteral("QSQLITE");
}

StoreError SqliteDialect::missingDriver() const
{
    return {StoreError::Kind::missingDriver, QStringLiteral("SQLite"), QStringLiteral("libqt6sql6-sqlite")};
}

void SqliteDialect::configure(QSqlDatabase &db, bool readOnly) const
{
    db.setDatabaseName(m_path);
    db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000")
                                  : QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
}

StoreError SqliteDialect::openFailure(const QSqlError &error) const
{
    return StoreError::fromSql(error);
}

StoreDialect::Failure SqliteDialect::reconnect(StoreConnection &) const
{
    // A file's connection is not lost.
    return std::nullopt;
}

StoreDialect::Failure SqliteDialect::listen(StoreConnection &) const
{
    // A file has one writer, this program: nobody else to hear of.
    return std::nullopt;
}

QString SqliteDialect::beginWrite() const
{
    // The write lock is taken at once, not at the first write.
    return QStringLiteral("BEGIN IMMEDIATE");
}

QString SqliteDialect::commitWrite() const
{
    return QStringLiteral("COMMIT");
}

StoreDialect::Failure SqliteDialect::readInOneSnapshot(StoreConnection &,
                                                       const std::function<Failure()> &read) const
{
    // Nobody else writes the file while this program holds it.
    return read();
}

QString SqliteDialect::figureType() const
{
    // No declared type: SQLite's REAL columns would turn −0.0 into 0.
    return {};
}

QString SqliteDialect::sequenceType() const
{
    return QStringLiteral("INTEGER PRIMARY KEY");
}

QStringList SqliteDialect::orderCountTriggers() const
{
    return {
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS orders_counted_insert AFTER INSERT ON orders BEGIN"
                       " UPDATE order_counts SET n = n + 1 WHERE sede = NEW.sede AND status = NEW.status; END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS orders_counted_update AFTER UPDATE OF sede, status ON orders"
                       " BEGIN UPDATE order_counts SET n = n - 1 WHERE sede = OLD.sede AND status = OLD.status;"
                       " UPDATE order_counts SET n = n + 1 WHERE sede = NEW.sede AND status = NEW.status; END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS orders_counted_delete AFTER DELETE ON orders BEGIN"
                       " UPDATE order_counts SET n = n - 1 WHERE sede = OLD.sede AND status = OLD.status; END"),
    };
}

QStringList SqliteDialect::changeMarkTriggers(const QString &table, const QString &mark) const
{
    // The table and mark are the schema's own names, never outside input.
    QStringList out;
    for (const char *event : {"insert", "update", "delete"}) {
        const QString name = QString::fromLatin1(event);
        out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_marked_%2 AFTER %3 ON %1 BEGIN"
                              " UPDATE change_marks SET mark = mark + 1 WHERE name = '%4'; END")
                   .arg(table, name, name.toUpper(), mark);
    }
    return out;
}

QString SqliteDialect::tablesQuery() const
{
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'");
}

QString SqliteDialect::columnsQuery() const
{
    return QStringLiteral("SELECT name FROM pragma_table_info(?)");
}

StoreDialect::Failure SqliteDialect::prepareForWriting(StoreConnection &db) const
{
    // The write-ahead log with a full sync at every commit keeps a committed write through a
    // crash or a power cut.
    QSqlQuery mode;
    if (auto failed = db.run(QStringLiteral("PRAGMA journal_mode = WAL"), {}, &mode))
        return failed;
    if (!mode.next() || mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return StoreError{StoreError::Kind::cannotWrite, m_path, {}};
    mode.finish();
    return db.run(QStringLiteral("PRAGMA synchronous = FULL"));
}

StoreDialect::Failure SqliteDialect::takeSetupTurn(StoreConnection &) const
{
    // The file is held by now: nobody else is setting it up.
    return std::nullopt;
}

void SqliteDialect::endSetupTurn(StoreConnection &) const { }

QString SqliteDialect::bound(Bound) const
{
    return QStringLiteral("?");
}

StoreDialect::Failure SqliteDialect::lockForNextId(StoreConnection &, const QString &) const
{
    // A write transaction holds the whole file already.
    return std::nullopt;
}

StoreDialect::Failure SqliteDialect::insertMovements(StoreConnection &db, const QString &insert,
                                                     const QVariantList &values, std::vector<qint64> *) const
{
    // Nobody else writes the history: there are no numbers of others to tell these from.
    return db.run(insert, values);
}

StoreDialect::Failure SqliteDialect::writeIfAtVersion(StoreConnection &db, const VersionedWrite &write,
                                                      std::vector<qint64> *seqs) const
{
    return db.write([&]() -> Failure {
        int changed = 0;
        if (auto failed = db.run(write.update, write.updateValues, nullptr, &changed))
            return failed;
        if (changed != 1)
            return StoreError{StoreError::Kind::changedByOther, {}, {}};
        QString places;
        for (const Bound type : write.types)
            places += (places.isEmpty() ? QString() : QStringLiteral(", ")) + bound(type);
        return insertMovements(db, write.insert + QStringLiteral(" VALUES (%1)").arg(places),
                               write.insertValues, seqs);
    });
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

StoreDialect::Failure SqliteDialect::writeRowsAtVersions(StoreConnection &db, const VersionedRows &write,
                                                         std::vector<qint64> *seqs) const
{
    // Two statements in the write's transaction: the rows at their versions (SQLite's UPDATE …
    // FROM), then, only when every one was, the movements.
    const QString table = rowsTable(*this, write);
    int changed = 0;
    if (auto failed = db.run(table + QStringLiteral(" UPDATE items SET %1, version = items.version + 1 FROM d"
                                                    " WHERE items.id = d.id AND items.version = d.version")
                                         .arg(write.set),
                             write.values, nullptr, &changed))
        return failed;
    if (changed != write.rows)
        return StoreError{StoreError::Kind::changedByOther, {}, {}};
    QVariantList values = write.values;
    values << write.selectValues;
    return insertMovements(db, table + QLatin1Char(' ') + write.insert + QLatin1Char(' ') + write.select, values, seqs);
}

std::unique_ptr<StoreExecutor> SqliteDialect::executor() const
{
    // A file's statements end (at worst with "locked" after the busy timeout): they run where
    // they are asked for.
    return StoreExecutor::here();
}
