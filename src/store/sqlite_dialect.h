#pragma once

#include "store/store_dialect.h"

// A store in an SQLite file of this machine: one program writes it at a time (it holds the
// file), each write a transaction taken at once, committed to a write-ahead log.
class SqliteDialect final : public StoreDialect
{
public:
    // The file at `path` (an absolute path).
    explicit SqliteDialect(QString path);

    [[nodiscard]] QString name() const override { return m_path; }
    [[nodiscard]] QString displayName() const override;
    [[nodiscard]] bool isShared() const override { return false; }

    [[nodiscard]] Failure hold(std::unique_ptr<StoreFile> *file) const override;
    [[nodiscard]] Failure look(std::unique_ptr<StoreFile> *file) const override;
    [[nodiscard]] QString driverName() const override;
    [[nodiscard]] StoreError missingDriver() const override;
    void configure(QSqlDatabase &db, bool readOnly) const override;
    [[nodiscard]] StoreError openFailure(const QSqlError &error) const override;
    [[nodiscard]] bool forwardOnlyQueries() const override { return true; }
    [[nodiscard]] bool preparesUnboundStatements() const override { return true; }
    [[nodiscard]] QVariant bindable(const QVariant &value) const override { return value; }
    [[nodiscard]] std::unique_ptr<StoreExecutor> executor() const override;
    void prepareConnection(const QSqlDatabase &) const override { }
    [[nodiscard]] int socketOf(const QSqlDatabase &) const override { return -1; }
    [[nodiscard]] bool isBroken(const QSqlDatabase &) const override { return false; }
    [[nodiscard]] Failure reconnect(StoreConnection &db) const override;
    [[nodiscard]] Failure listen(StoreConnection &db) const override;
    [[nodiscard]] int takeNotices(const QSqlDatabase &) const override { return 0; }

    [[nodiscard]] QString beginWrite() const override;
    [[nodiscard]] QString commitWrite() const override;
    [[nodiscard]] Failure readInOneSnapshot(StoreConnection &db,
                                            const std::function<Failure()> &read) const override;

    [[nodiscard]] QString figureType() const override;
    [[nodiscard]] QString sequenceType() const override;
    [[nodiscard]] QStringList orderCountTriggers() const override;
    [[nodiscard]] QStringList changeMarkTriggers(const QString &table, const QString &mark) const override;
    [[nodiscard]] QString tablesQuery() const override;
    [[nodiscard]] QString columnsQuery() const override;
    [[nodiscard]] Failure prepareForWriting(StoreConnection &db) const override;
    [[nodiscard]] Failure takeSetupTurn(StoreConnection &db) const override;
    void endSetupTurn(StoreConnection &db) const override;

    [[nodiscard]] QString bound(Bound type) const override;
    [[nodiscard]] Failure lockForNextId(StoreConnection &db, const QString &table) const override;
    [[nodiscard]] Failure insertMovements(StoreConnection &db, const QString &insert,
                                          const QVariantList &values,
                                          std::vector<qint64> *seqs) const override;
    [[nodiscard]] Failure writeIfAtVersion(StoreConnection &db, const VersionedWrite &write,
                                           std::vector<qint64> *seqs) const override;
    [[nodiscard]] Failure writeRowsAtVersions(StoreConnection &db, const VersionedRows &write,
                                              std::vector<qint64> *seqs) const override;

private:
    // Before the file held is opened: what its write-ahead log would make of it, tried on a
    // copy (refused untouched when that is not this program's store), and a log cut short
    // kept as the file's notice.
    [[nodiscard]] Failure checkLog(StoreFile *file) const;

    QString m_path;
};
