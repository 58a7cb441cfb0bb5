#pragma once

#include "models/staff_account.h"
#include "store/store_error.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AccountStore;
class QTimer;

// The staff's accounts of a durable store as this terminal knows them: read when the store is
// first needed, kept up with what other terminals change (on a server, from its notices), and
// changed from the team screen. Every change is checked here (names, passwords) and guarded in
// the store (self, last administrator of a branch); a refusal comes back as the words to show.
// The accounts read are what a sign-in falls back on while the server is away.
class AccountBook : public QObject {
    Q_OBJECT

public:
    // The longest user name accepted, and the shortest password.
    static constexpr int kMaxNameLength = 64;
    static constexpr int kMinPasswordLength = 4;

    // Opens the accounts of the store at `location`, beside the repository's connection; when
    // the store never had accounts, gives it `firstAccounts` (the credential setting in force),
    // or, when there are none to give, fails with `whyNone`. nullptr with the words in *problem
    // when the store cannot be read.
    [[nodiscard]] static std::unique_ptr<AccountBook> open(const QString &location,
        const std::optional<std::vector<StaffAccount>> &firstAccounts, const QString &whyNone,
        QString *problem);
    ~AccountBook() override;

    [[nodiscard]] const QString &location() const { return m_location; }
    // Every account, by name, as last read.
    [[nodiscard]] const std::vector<StaffAccount> &accounts() const { return m_accounts; }
    [[nodiscard]] std::optional<StaffAccount> account(const QString &name) const;
    // The newest changes of an account, newest first (empty when the store cannot be read).
    [[nodiscard]] std::vector<AccountChange> history(const QString &name, int limit = 20);
    // Takes an account as a sign-in read it from the store.
    void take(const StaffAccount &fresh);
    // Reads the accounts again; false when the store could not be read.
    bool refresh();
    // Whether the store answers now (on a server, asked within a short bound; a connection that
    // does not answer is cut, and made again by the heartbeat).
    [[nodiscard]] bool answers();

    // Why a name or a password cannot be used; absent when it can.
    [[nodiscard]] static std::optional<QString> nameProblem(const QString &name);
    [[nodiscard]] static std::optional<QString> passwordProblem(
        const QString &name, const QString &password, const QString &again);

    // The changes, each by `author`; absent on success, else the words to show.
    std::optional<QString> add(const QString &name, UserRole role,
        const QList<InventorySede> &sedes, const QString &password, const QString &again,
        const QString &author);
    std::optional<QString> setAccess(const QString &name, UserRole role,
        const QList<InventorySede> &sedes, const QString &author);
    std::optional<QString> setActive(const QString &name, bool active, const QString &author);
    std::optional<QString> resetPassword(
        const QString &name, const QString &password, const QString &again, const QString &author);
    // The person's own password, after checking the current one.
    std::optional<QString> changeOwnPassword(
        const QString &name, const QString &current, const QString &password, const QString &again);

    // Hashes new passwords at libsodium's lowest cost (tests only).
    static void setQuickHashingForTesting(bool quick);

Q_SIGNALS:
    // The accounts read changed (here or on another terminal).
    void changed();

private:
    AccountBook(QString location, std::unique_ptr<AccountStore> store);
    // Reads what other terminals changed, when anything did.
    void follow();
    std::optional<QString> afterWrite(const std::optional<StoreError> &failed);
    [[nodiscard]] static std::optional<QString> hash(const QString &password, QString *out);

    QString m_location;
    std::unique_ptr<AccountStore> m_store;
    std::vector<StaffAccount> m_accounts;
    qint64 m_lastChange = 0;
    QTimer *m_heartbeat = nullptr;
    bool m_connected = true;
};
