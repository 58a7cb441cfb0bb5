#pragma once

#include "store/store_error.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlDatabase;
class QSqlError;
class StoreConnection;
class StoreExecutor;
class StoreFile;
struct VersionedRows;
struct VersionedWrite;

// Where a store is and what differs between the engines it can live on (an SQLite file, a base
// on a PostgreSQL server). One is chosen when the store is opened; every other unit asks it
// instead of looking at the engine. It never changes, so connections on other threads share it.
class StoreDialect
{
public:
    // The type a bound value is given where the engine cannot tell it from the statement.
    enum class Bound { integer, bigInteger, figure, text };

    // What a failed statement answers, and how a dialect's own steps report.
    using Failure = std::optional<StoreError>;

    virtual ~StoreDialect() = default;

    // The dialect of the store at `location` (a file's path or a server's address), or nullptr
    // with the reason in *problem when the location names no store.
    [[nodiscard]] static std::shared_ptr<const StoreDialect> forLocation(const QString &location,
                                                                         StoreError *problem);

    // --- Where the store is.
    // As messages name it: the file's full path, or "base en servidor".
    [[nodiscard]] virtual QString name() const = 0;
    // As people name it: the file's name, or "base en servidor".
    [[nodiscard]] virtual QString displayName() const = 0;
    // Whether other terminals write to it too (they hear of each commit, this one of theirs).
    [[nodiscard]] virtual bool isShared() const = 0;

    // --- Connections.
    // Takes hold of what the store lives in before it is opened for writing: the file (kept in
    // *file until the store closes), or nothing on a server.
    [[nodiscard]] virtual Failure hold(std::unique_ptr<StoreFile> *file) const = 0;
    // Looks at what the store lives in for a connection beside the one that holds it, which
    // writes all the same (the accounts'): the file as it is now, without holding it, so that
    // its writes are checked as the holder's are (nothing for a server).
    [[nodiscard]] virtual Failure look(std::unique_ptr<StoreFile> *file) const = 0;
    // Qt's driver, and what to say when it is not installed.
    [[nodiscard]] virtual QString driverName() const = 0;
    [[nodiscard]] virtual StoreError missingDriver() const = 0;
    // Sets up a connection before it opens; `readOnly` for a reader beside the store's own.
    virtual void configure(QSqlDatabase &db, bool readOnly) const = 0;
    [[nodiscard]] virtual StoreError openFailure(const QSqlError &error) const = 0;
    // Whether rows are read forward only, and whether statements without bound values are
    // prepared (and kept) like the others.
    [[nodiscard]] virtual bool forwardOnlyQueries() const = 0;
    [[nodiscard]] virtual bool preparesUnboundStatements() const = 0;
    // A value as it is bound, so that it comes back bit for bit.
    [[nodiscard]] virtual QVariant bindable(const QVariant &value) const = 0;
    // Where the store's own statements run and how long the window waits for them.
    [[nodiscard]] virtual std::unique_ptr<StoreExecutor> executor() const = 0;
    // Sets up a connection that has just opened (a server's notices kept off stderr).
    virtual void prepareConnection(const QSqlDatabase &db) const = 0;
    // The socket of an open connection to a server, or -1.
    [[nodiscard]] virtual int socketOf(const QSqlDatabase &db) const = 0;
    // Whether the connection is known to be gone (its socket closed by the client library).
    [[nodiscard]] virtual bool isBroken(const QSqlDatabase &db) const = 0;
    // Makes a lost connection anew; nothing where a connection is not lost.
    [[nodiscard]] virtual Failure reconnect(StoreConnection &db) const = 0;
    // Asks the server to send this connection what other terminals say they committed.
    [[nodiscard]] virtual Failure listen(StoreConnection &db) const = 0;
    // Reads what has come in on the connection and takes the notices received: how many were
    // sent by other connections.
    [[nodiscard]] virtual int takeNotices(const QSqlDatabase &db) const = 0;

    // --- Transactions.
    [[nodiscard]] virtual QString beginWrite() const = 0;
    // The commit, with whatever tells the other terminals of it.
    [[nodiscard]] virtual QString commitWrite() const = 0;
    // Runs `read` on one snapshot of the store, so that what is committed meanwhile is either
    // seen whole or not at all.
    [[nodiscard]] virtual Failure readInOneSnapshot(StoreConnection &db,
                                                    const std::function<Failure()> &read) const = 0;

    // --- The schema.
    // The column type of a figure (it must come back bit for bit, −0.0 included), and that of
    // the history's own numbering.
    [[nodiscard]] virtual QString figureType() const = 0;
    [[nodiscard]] virtual QString sequenceType() const = 0;
    // The statements that keep order_counts (orders by branch and state) right on every write
    // to the orders, whoever writes them: triggers, as the engine writes them.
    [[nodiscard]] virtual QStringList orderCountTriggers() const = 0;
    // The statements that move the mark `mark` of change_marks on every write to `table`,
    // whoever writes it: triggers, as the engine writes them.
    [[nodiscard]] virtual QStringList changeMarkTriggers(const QString &table, const QString &mark) const = 0;
    // The names of the tables the store holds, one a row.
    [[nodiscard]] virtual QString tablesQuery() const = 0;
    // The names of a table's columns, one a row (the table's name is bound).
    [[nodiscard]] virtual QString columnsQuery() const = 0;
    // Once the store is known to be this program's: makes its commits last.
    [[nodiscard]] virtual Failure prepareForWriting(StoreConnection &db) const = 0;
    // Terminals that start together on an empty store: one sets it up (schema and seed) while
    // the others wait for their turn.
    [[nodiscard]] virtual Failure takeSetupTurn(StoreConnection &db) const = 0;
    virtual void endSetupTurn(StoreConnection &db) const = 0;

    // --- Writes.
    // A value's place in a statement ("?", or "?" with its type).
    [[nodiscard]] virtual QString bound(Bound type) const = 0;
    // Within a write: others wait for this one to take the next id of `table`.
    [[nodiscard]] virtual Failure lockForNextId(StoreConnection &db, const QString &table) const = 0;
    // Runs `insert` (of movements), keeping in *seqs the history's numbers given to its rows
    // where others' numbers are read later.
    [[nodiscard]] virtual Failure insertMovements(StoreConnection &db, const QString &insert,
                                                  const QVariantList &values,
                                                  std::vector<qint64> *seqs) const = 0;
    // A change made only while its row is at the version it was read at (refused with
    // changedByOther otherwise), and the movements that go with it, as one write.
    [[nodiscard]] virtual Failure writeIfAtVersion(StoreConnection &db, const VersionedWrite &write,
                                                   std::vector<qint64> *seqs) const = 0;
    // Within a write: changes of several rows, each made only while its row is at the version
    // it was read at, and the movements made from the same rows (changedByOther, with nothing
    // written, when any row was not).
    [[nodiscard]] virtual Failure writeRowsAtVersions(StoreConnection &db, const VersionedRows &write,
                                                      std::vector<qint64> *seqs) const = 0;
};

// A change to one row made only while the row is still at the version it was read at, and the
// movements written with it: a count.
struct VersionedWrite
{
    // "UPDATE … WHERE … AND version = ?", and its values.
    QString update;
    QVariantList updateValues;
    // "INSERT INTO movements (…)" without its values; each value's type, and the values.
    QString insert;
    std::vector<StoreDialect::Bound> types;
    QVariantList insertValues;
};

// Changes of several items' rows, each only while its row is at the version it was read at, and
// the movements made from them. The rows are a table `d` of the columns `columns` (among them
// `id`, `version` and `pos`, the movements' order), its values bound row after row.
struct VersionedRows
{
    // "pos, id, version, …", each column's type, and the values of every row in turn.
    QString columns;
    std::vector<StoreDialect::Bound> types;
    QVariantList values;
    int rows = 0;
    // What the rows set ("entradas = d.entradas"), besides the version.
    QString set;
    // "INSERT INTO movements (…)", and the SELECT of the movements' values from `d` and
    // `items` (as `i`), with its own values.
    QString insert;
    QString select;
    QVariantList selectValues;
};
