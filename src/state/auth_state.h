#pragma once

#include "models/inventory_sede.h"
#include "models/user_role.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AccountBook;
class CredentialTable;

// Who is signed in, to which branch and with which role. Checks sign-in attempts against the
// credential table (a setting read once, when this object is created) and notifies once after
// every attempt and every sign-out. loginAsync() runs the costly password check on a worker
// thread; a check still running when this object goes away is waited for.
//
// With a durable store the accounts live in the store instead (see AccountBook): a new store
// takes the credential table once, and from then on sign-ins are checked against the store,
// where too many wrong passwords for one name lock it for a while on every terminal. A person
// whose account another terminal deactivates, demotes or moves is signed out.
class AuthState : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY changed)
    Q_PROPERTY(QString userName READ userNameText NOTIFY changed)
    Q_PROPERTY(int sede READ sedeIndex NOTIFY changed)
    Q_PROPERTY(QString sedeLabel READ sedeLabel NOTIFY changed)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(QStringList sedeLabels READ sedeLabels CONSTANT)
    Q_PROPERTY(bool accountsInStore READ accountsInStore CONSTANT)
    Q_PROPERTY(QString signOutNote READ signOutNote NOTIFY changed)
    // Whether sign-ins are checked against the program's own test accounts (no credential file
    // of the restaurant's replaced them): only then does the sign-in page name them.
    Q_PROPERTY(bool usesTestAccounts READ usesTestAccounts CONSTANT)

public:
    // Reads the credential table from the user's configuration folder when a file is there,
    // else the built-in default table.
    explicit AuthState(QObject *parent = nullptr);
    // Uses the given table (tests).
    explicit AuthState(std::unique_ptr<CredentialTable> table, QObject *parent = nullptr);
    // Uses the accounts of the store at `storeLocation` (the table is what a new store takes);
    // the table alone when the location is empty.
    AuthState(std::unique_ptr<CredentialTable> table, const QString &storeLocation, QObject *parent = nullptr);
    ~AuthState() override;

    [[nodiscard]] bool isLoggedIn() const { return m_isLoggedIn; }
    [[nodiscard]] const std::optional<QString> &userName() const { return m_userName; }
    [[nodiscard]] std::optional<InventorySede> sede() const { return m_sede; }
    [[nodiscard]] std::optional<UserRole> role() const { return m_role; }
    [[nodiscard]] const std::optional<QString> &error() const { return m_error; }
    [[nodiscard]] bool isAdmin() const { return m_role == UserRole::admin; }

    // Signs in when the trimmed user name is in the table, the password (as typed) matches and
    // the branch is allowed; otherwise sets error(). Notifies once either way.
    bool login(const QString &user, const QString &password, InventorySede sede);
    // For QML: the branch as its position in the list of branches.
    Q_INVOKABLE bool login(const QString &user, const QString &password, int sede);
    // The same attempt with the password check on a worker thread, so this thread keeps running
    // while the hash is computed. The outcome is applied later on this object's thread, exactly
    // as login() would: one notification, then done(signedIn) when `context` still exists.
    // done is never called from inside this call.
    void loginAsync(const QString &user, const QString &password, InventorySede sede,
        QObject *context, std::function<void(bool)> done);
    void loginAsync(const QString &user, const QString &password, int sede, QObject *context,
        std::function<void(bool)> done);
    Q_INVOKABLE void logout();

    // QML-facing forms of the optional fields ("" and -1 when absent).
    [[nodiscard]] QString userNameText() const { return m_userName.value_or(QString()); }
    [[nodiscard]] int sedeIndex() const { return m_sede ? int(*m_sede) : -1; }
    [[nodiscard]] QString sedeLabel() const { return m_sede ? label(*m_sede) : QString(); }
    [[nodiscard]] QString errorText() const { return m_error.value_or(QString()); }
    [[nodiscard]] static QStringList sedeLabels();
    [[nodiscard]] bool usesTestAccounts() const;

    // Whether the accounts are a store's (and the team screen is offered to administrators).
    [[nodiscard]] bool accountsInStore() const { return !m_storeLocation.isEmpty(); }
    // The store's accounts, once the first sign-in has opened them; nullptr without a store.
    [[nodiscard]] AccountBook *accountBook() const { return m_book.get(); }
    // Why the person was signed out by a change to their account, until taken.
    [[nodiscard]] const QString &signOutNote() const { return m_signOutNote; }
    Q_INVOKABLE QString takeSignOutNote();

    // How many wrong passwords within kFailureWindowMinutes lock a name, and for how long.
    static constexpr int kMaxFailures = 5;
    static constexpr int kFailureWindowMinutes = 10;
    static constexpr int kLockMinutes = 5;

Q_SIGNALS:
    void changed();

private:
    // Signs in with `granted` when present, else sets the error; notifies once.
    bool applyOutcome(const QString &name, InventorySede sede, std::optional<UserRole> granted,
        const QString &error);
    // Opens the store's accounts when not yet open; the words when they cannot be read.
    [[nodiscard]] QString ensureBook();
    // Signs the person out when their account no longer grants what they signed in with.
    void checkStillAllowed();

    std::unique_ptr<CredentialTable> m_table;
    QString m_storeLocation;
    std::unique_ptr<AccountBook> m_book;
    // Wrong passwords typed while the store could not be reached, newest first.
    QHash<QString, QList<QDateTime>> m_localFailures;
    QString m_signOutNote;
    bool m_isLoggedIn = false;
    std::optional<QString> m_userName;
    std::optional<InventorySede> m_sede;
    std::optional<UserRole> m_role;
    std::optional<QString> m_error;
};
