/*
 * Gives the store its PostgreSQL side: SQL text for some steps, and statements or libpq calls run
 * on the connection passed in for others. The object keeps only the server's address. Changes
 * travel from commitWrite or writeIfAtVersion to the connections that ran listen, where
 * takeNotices counts them.
 */
#pragma once

#include "store/server_address.h"
#include "store/store_dialect.h"

// A store in a base of a PostgreSQL server that several terminals share: each commit is
// announced to the others on one channel, a count is one statement, and the next id is taken
// under a table lock.
class PostgresDialect final : public StoreDialect
{
public:
    explicit PostgresDialect(ServerAddress address);

    [[nodiscard]] QString name() const override { return m_address.displayName(); }
    [[nodiscard]] QString displayName() const override { return m_address.displayName(); }
    [[nodiscard]] bool isShared() const override { return true; }

    [[nodiscard]] Failure hold(std::unique_ptr<StoreFile> *file) const override;
    [[nodiscard]] Failure look(std::unique_ptr<StoreFile> *file) const override;
    [[nodiscard]] QString driverName() const override;
    [[nodiscard]] StoreError missingDriver() const override;
    // `readOnly` is ignored here: both kinds of access get the same settings.
    void configure(QSqlDatabase &db, bool readOnly) const override;
    [[nodiscard]] StoreError openFailure(const QSqlError &error) const override;
    [[nodiscard]] bool forwardOnlyQueries() const override { return false; }
    [[nodiscard]] bool preparesUnboundStatements() const override { return false; }
    // Doubles become text, so 0.5 goes as "0.5"; nulls and other types pass unchanged.
    [[nodiscard]] QVariant bindable(const QVariant &value) const override;
    [[nodiscard]] std::unique_ptr<StoreExecutor> executor() const override;
    void prepareConnection(const QSqlDatabase &db) const override;
    [[nodiscard]] int socketOf(const QSqlDatabase &db) const override;
    [[nodiscard]] bool isBroken(const QSqlDatabase &db) const override;
    [[nodiscard]] Failure reconnect(StoreConnection &db) const override;
    [[nodiscard]] Failure listen(StoreConnection &db) const override;
    // Empties the queue of notices: with three waiting, one of them this connection's own, it
    // returns 2.
    [[nodiscard]] int takeNotices(const QSqlDatabase &db) const override;

    [[nodiscard]] QString beginWrite() const override;
    [[nodiscard]] QString commitWrite() const override;
    // When `read` fails, its failure is returned even if the rollback fails too.
    [[nodiscard]] Failure readInOneSnapshot(StoreConnection &db,
                                            const std::function<Failure()> &read) const override;

    [[nodiscard]] QString figureType() const override;
    [[nodiscard]] QString sequenceType() const override;
    [[nodiscard]] QStringList orderCountTriggers() const override;
    [[nodiscard]] QStringList changeMarkTriggers(const QString &table, const QString &mark) const override;
    [[nodiscard]] QString tablesQuery() const override;
    [[nodiscard]] QString columnsQuery() const override;
    [[nodiscard]] Failure prepareForWriting(StoreConnection &db) const override;
    // The lock belongs to the session, not to a transaction, so endSetupTurn must run on the same
    // connection.
    [[nodiscard]] Failure takeSetupTurn(StoreConnection &db) const override;
    void endSetupTurn(StoreConnection &db) const override;

    [[nodiscard]] QString bound(Bound type) const override;
    // The lock lasts until the transaction ends, so this has to run inside one.
    [[nodiscard]] Failure lockForNextId(StoreConnection &db, const QString &table) const override;
    [[nodiscard]] Failure insertMovements(StoreConnection &db, const QString &insert,
                                          const QVariantList &values,
                                          std::vector<qint64> *seqs) const override;
    [[nodiscard]] Failure writeIfAtVersion(StoreConnection &db, const VersionedWrite &write,
                                           std::vector<qint64> *seqs) const override;
    // `write.select` must contain " ORDER BY ", where the row check is put in. If 2 of 3 rows
    // match their versions, 2 differs from 3, nothing is inserted and changedByOther is returned;
    // the caller must then roll back the 2 updates.
    [[nodiscard]] Failure writeRowsAtVersions(StoreConnection &db, const VersionedRows &write,
                                              std::vector<qint64> *seqs) const override;

private:
    ServerAddress m_address;
};
