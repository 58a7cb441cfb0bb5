#pragma once

#include "models/staff_account.h"
#include "store/store_error.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class StoreConnection;
class StoreExecutor;
class StoreFollower;

// The staff's accounts in a store, on a connection of their own: the sign-in reads them before
// anyone has opened the inventory, beside the repository's connection (which holds an SQLite
// file), and on worker threads while a password is checked. Every change is one transaction
// that also records who changed what and when; on a server its commit tells the other
// terminals. Hashes are stored and read back, never put into any message. Its statements run
// where the store's executor says (on a server, on a thread of their own, the caller waiting a
// short while at most: a server that stops answering is notAnswering, never a frozen window).
class AccountStore
{
public:
    using Failure = std::optional<StoreError>;

    enum class Holding {
        // Beside the repository's connection, which holds the file and has set the schema up:
        // the application's sign-in and team screen.
        beside,
        // Holds the file itself, creating the store and bringing its schema up to date when
        // needed: the recovery tool, with no window running on it.
        own,
    };

    // The store at `location` (an SQLite file or a server's address); nullptr with the reason
    // in *problem.
    [[nodiscard]] static std::unique_ptr<AccountStore> open(const QString &location, Holding holding,
                                                            StoreError *problem);

    ~AccountStore();
    AccountStore(const AccountStore &) = delete;
    AccountStore &operator=(const AccountStore &) = delete;

    [[nodiscard]] bool isShared() const;
    // Whether the connection still answers (on a server: within a short bound, after which the
    // connection is cut).
    [[nodiscard]] bool ping();
    // Connects again and listens again, off the caller's thread on a server: the first call
    // starts it and answers notConnected; a later one, once it has ended, answers how it went.
    [[nodiscard]] Failure reconnect();
    // On a server: `onChange` runs on this thread whenever another connection has committed.
    void whenOthersChange(QObject *context, std::function<void()> onChange);

    // --- Reading.
    // Every account, by name; and the newest change recorded (0 when none).
    [[nodiscard]] Failure readAccounts(std::vector<StaffAccount> *out, qint64 *lastChange);
    // The account of exactly this name (absent when there is none).
    [[nodiscard]] Failure readAccount(const QString &name, std::optional<StaffAccount> *out);
    // The changes recorded after `afterId`, oldest first.
    [[nodiscard]] Failure readChanges(qint64 afterId, std::vector<AccountChange> *out);
    // The newest `limit` changes of one account, newest first.
    [[nodiscard]] Failure readHistory(const QString &name, int limit, std::vector<AccountChange> *out);
    // Whether the accounts were ever given to this store.
    [[nodiscard]] Failure isSeeded(bool *seeded);

    // --- Changes, each one transaction with its record.
    // A store's first accounts, taken once: nothing happens when it has had them already (also
    // when another terminal gave them meanwhile). *seeded: whether these were written.
    [[nodiscard]] Failure seed(const std::vector<StaffAccount> &accounts, const QString &author,
                               const QDateTime &when, bool *seeded);
    // A new account (accountExists when the name is taken), made by account.createdBy.
    [[nodiscard]] Failure add(const StaffAccount &account);
    // The role and branches of an account, changed by `author`. Refused (ownAccount) when the
    // author would demote themselves, and (lastAdmin) when a branch would lose its last active
    // administrator.
    [[nodiscard]] Failure setAccess(const QString &name, UserRole role, const QList<InventorySede> &sedes,
                                    const QString &author, const QDateTime &when);
    // An account deactivated or active again, by `author`, under the same guards.
    [[nodiscard]] Failure setActive(const QString &name, bool active, const QString &author,
                                    const QDateTime &when);
    // A new password hash (kind passwordReset or passwordOwn).
    [[nodiscard]] Failure setPassword(const QString &name, const QString &hash, AccountChange::Kind kind,
                                      const QString &author, const QDateTime &when);
    // The recovery tool's change, without the guards: the account's hash and, when given, its
    // role and branches (active again); made when missing (role user and every branch unless
    // given). *created: whether it was made.
    [[nodiscard]] Failure putAccount(const QString &name, const QString &hash, std::optional<UserRole> role,
                                     const std::optional<QList<InventorySede>> &sedes, const QString &author,
                                     const QDateTime &when, bool *created);

    // --- Sign-in attempts.
    // The times of the wrong passwords typed for `name` after `since`, newest first.
    [[nodiscard]] Failure readFailures(const QString &name, const QDateTime &since, QList<QDateTime> *out);
    // A wrong password for `name` at `when`; failures before `forgetBefore` (of any name) go.
    [[nodiscard]] Failure recordFailure(const QString &name, const QDateTime &when,
                                        const QDateTime &forgetBefore);
    // A sign-in: the account's last sign-in, and its wrong passwords forgotten.
    [[nodiscard]] Failure recordSignIn(const QString &name, const QDateTime &when);

    // The longest name a sign-in attempt is counted under (a longer one is cut there).
    static constexpr int kFailureNameLength = 256;

private:
    AccountStore(std::unique_ptr<StoreExecutor> executor, std::unique_ptr<StoreConnection> connection);

    // Runs `body` where the connection lives, waiting at most the executor's bound (see
    // SqlStore: notAnswering when the server gave no answer in time, the connection cut).
    [[nodiscard]] Failure answered(const std::function<Failure()> &body);
    // Where the connection lives, inside a statement or a write.
    Failure findAccount(const QString &name, std::optional<StaffAccount> *out);
    Failure seededHere(bool *seeded);

    // Within a write: every account, as the guards need them.
    Failure readAllForGuard(std::vector<StaffAccount> *out);
    // The guards over a change of one account from `before` to `after` by `author`.
    static Failure guard(const std::vector<StaffAccount> &all, const StaffAccount &before,
                         const StaffAccount &after, const QString &author);
    Failure writeAccount(const StaffAccount &account);
    Failure record(const QString &account, AccountChange::Kind kind, const QString &detail,
                   const QString &author, const QDateTime &when);

    // First: it outlives the connection, which is closed on its thread.
    std::unique_ptr<StoreExecutor> m_executor;
    std::optional<Failure> m_reconnected; // how the last reconnection went, once it ended
    std::unique_ptr<StoreConnection> m_db;
    std::unique_ptr<StoreFollower> m_follower;
};
