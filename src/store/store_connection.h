#pragma once

#include "store/store_error.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class StoreDialect;
class StoreFile;

// One connection to a store: the statements' plumbing (bound values, the statements kept
// prepared), write transactions, and for the store's own connection the file it holds. It
// lives on the thread that opened it.
class StoreConnection
{
public:
    enum class Access {
        write,   // the store's own: holds the file and writes
        readOnly, // a reader beside it (the file stays with the store's connection)
        beside    // a writer beside it (the accounts' own), which never holds the file
    };

    explicit StoreConnection(std::shared_ptr<const StoreDialect> dialect);
    ~StoreConnection();
    StoreConnection(const StoreConnection &) = delete;
    StoreConnection &operator=(const StoreConnection &) = delete;

    [[nodiscard]] const StoreDialect &dialect() const { return *m_dialect; }
    [[nodiscard]] const std::shared_ptr<const StoreDialect> &sharedDialect() const { return m_dialect; }
    [[nodiscard]] QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

    [[nodiscard]] std::optional<StoreError> open(Access access);
    // Closes the connection and opens a new one with the same settings.
    [[nodiscard]] std::optional<StoreError> reopen();
    // A server connection's socket (-1 for a file), and whether it is known to be gone.
    [[nodiscard]] int socket() const;
    [[nodiscard]] bool isBroken() const;
    // A file made by this open stays when the store closes (otherwise it is removed again).
    void keepFile();
    // What opening the file found worth telling once (see StoreFile::notice()).
    [[nodiscard]] std::optional<StoreError> fileNotice() const;

    // Runs one statement with its values bound in order; `result` for reading its rows. A
    // statement that is only written is prepared once and kept for the next time; `eachRow`
    // reads such a statement's own rows (a RETURNING) before it is put away.
    [[nodiscard]] std::optional<StoreError> run(const QString &statement, const QVariantList &values = {},
                                                QSqlQuery *result = nullptr, int *affected = nullptr,
                                                const std::function<void(const QSqlQuery &)> &eachRow = {});

    // Runs `body` in one write transaction: committed when it and the commit succeed, rolled
    // back otherwise.
    template<typename Body>
    std::optional<StoreError> write(Body body)
    {
        WriteTransaction transaction(*this);
        if (auto failed = transaction.begin())
            return failed;
        if (std::optional<StoreError> failed = body())
            return failed;
        return transaction.commit();
    }

    // A write transaction: begun by begin(), rolled back when it goes unless commit() went
    // through. The commit tells the other terminals (see StoreDialect::commitWrite).
    class WriteTransaction
    {
    public:
        explicit WriteTransaction(StoreConnection &db)
            : m_db(db)
        {
        }
        ~WriteTransaction();
        WriteTransaction(const WriteTransaction &) = delete;
        WriteTransaction &operator=(const WriteTransaction &) = delete;

        [[nodiscard]] std::optional<StoreError> begin();
        [[nodiscard]] std::optional<StoreError> commit();

    private:
        StoreConnection &m_db;
        bool m_open = false;
    };

private:
    void close();

    std::shared_ptr<const StoreDialect> m_dialect;
    std::unique_ptr<StoreFile> m_file; // a file's: held by the store's own connection, looked at by one beside it
    Access m_access = Access::write;
    QString m_name;
    std::map<QString, QSqlQuery> m_prepared;
};
