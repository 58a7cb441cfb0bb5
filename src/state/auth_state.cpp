#include "state/auth_state.h"

#include "base/clock.h"
#include "credentials/argon2id_hash.h"
#include "credentials/credential_table.h"
#include "state/account_book.h"
#include "state/store_setting.h"
#include "store/account_store.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QRunnable>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

using Verification = Argon2id::Verification;

const QString kWrongCredentials = QStringLiteral("Usuario o contraseña incorrectos");
const QString kNoAccessPrefix = QStringLiteral("Este usuario no tiene acceso a ");
const QString kUnknownSede = QStringLiteral("Sede no válida");
const QString kCheckFailed
    = QStringLiteral("No se pudo verificar la contraseña; vuelve a intentarlo");
const QString kDeactivated = QStringLiteral("Esta cuenta está desactivada");
const QString kLocked = QStringLiteral("Demasiados intentos; espera 5 minutos");
const QString kAccountChanged = QStringLiteral("Tu cuenta cambió; vuelve a ingresar");

bool isKnownSede(InventorySede sede)
{
    return std::find(kAllSedes.begin(), kAllSedes.end(), sede) != kAllSedes.end();
}

// One sign-in attempt before its password check: the entry to check the password against, or,
// when there is none, the error that already decides the attempt.
struct Attempt {
    QString name;
    InventorySede sede;
    std::optional<Credential> entry;
    QString error;
};

Attempt prepare(const CredentialTable &table, const QString &user, InventorySede sede)
{
    Attempt attempt { user.trimmed(), sede, std::nullopt, QString() };
    if (!isKnownSede(sede))
        attempt.error = kUnknownSede;
    else if (const auto &problem = table.problem())
        attempt.error = *problem;
    else if (!(attempt.entry = table.find(attempt.name)))
        attempt.error = kWrongCredentials;
    return attempt;
}

// The role the attempt grants, or why it fails, once its password was checked.
std::pair<std::optional<UserRole>, QString> decide(const Attempt &attempt, Verification checked)
{
    if (!attempt.entry)
        return { std::nullopt, attempt.error };
    switch (checked) {
    case Verification::failed:
        return { std::nullopt, kCheckFailed };
    case Verification::differs:
        return { std::nullopt, kWrongCredentials };
    case Verification::matches:
        break;
    }
    if (!attempt.entry->sedes.contains(attempt.sede))
        return { std::nullopt, kNoAccessPrefix + label(attempt.sede) };
    return { attempt.entry->role, QString() };
}

// One password check on a pool thread; it works on its own copies and reports to the promise.
class CheckTask : public QRunnable {
public:
    CheckTask(QPromise<Verification> promise, Credential entry, QString password)
        : m_promise(std::move(promise))
        , m_entry(std::move(entry))
        , m_password(std::move(password))
    {
    }

    void run() override
    {
        m_promise.start();
        m_promise.addResult(Argon2id::check(m_entry.hash, m_password));
        m_promise.finish();
    }

private:
    QPromise<Verification> m_promise;
    Credential m_entry;
    QString m_password;
};

// Whether the wrong passwords typed for one name (newest first) lock it at `now`: enough of them
// within the window, the newest less than the lock's length ago.
bool lockedOut(const QList<QDateTime> &newestFirst, const QDateTime &now)
{
    const QDateTime windowStart = now.addSecs(-60 * AuthState::kFailureWindowMinutes);
    const auto recent = std::count_if(newestFirst.begin(), newestFirst.end(),
        [&](const QDateTime &at) { return at > windowStart; });
    return recent >= AuthState::kMaxFailures && !newestFirst.isEmpty()
        && now < newestFirst.first().addSecs(60 * AuthState::kLockMinutes);
}

// A sign-in against a store's accounts, as it leaves the window's thread: everything it needs
// is a copy.
struct StoreAttempt {
    QString location;
    QString name;
    InventorySede sede;
    QString password;
    QDateTime now;
    // What this terminal read last, for when the store cannot be reached.
    std::optional<StaffAccount> known;
    QList<QDateTime> localFailures;
    // Whether the store answered just before: when it did not, the attempt checks what was read
    // at once instead of waiting for a connection that will not come.
    bool reachable = true;
};

struct StoreOutcome {
    std::optional<UserRole> granted;
    QString error;
    // The account as the store has it now, to be kept.
    std::optional<StaffAccount> fresh;
    // A wrong password typed while the store could not be reached, counted here.
    bool failedOffline = false;
};

// What a matching password grants, or why not.
StoreOutcome grant(const StaffAccount &account, InventorySede sede)
{
    if (!account.active)
        return { std::nullopt, kDeactivated, std::nullopt, false };
    if (!account.sedes.contains(sede))
        return { std::nullopt, kNoAccessPrefix + label(sede), std::nullopt, false };
    return { account.role, QString(), std::nullopt, false };
}

// From the accounts read, while the store cannot be reached: nothing is recorded there.
StoreOutcome attemptOffline(const StoreAttempt &attempt)
{
    if (lockedOut(attempt.localFailures, attempt.now))
        return { std::nullopt, kLocked, std::nullopt, false };
    if (!attempt.known)
        return { std::nullopt, kWrongCredentials, std::nullopt, true };
    switch (Argon2id::check(attempt.known->hash, attempt.password)) {
    case Verification::failed:
        return { std::nullopt, kCheckFailed, std::nullopt, false };
    case Verification::differs:
        return { std::nullopt, kWrongCredentials, std::nullopt, true };
    case Verification::matches:
        break;
    }
    return grant(*attempt.known, attempt.sede);
}

// The whole attempt on a connection of its own (it runs on a worker thread): the lock, the
// account as it is now, its password, and the record of the outcome.
StoreOutcome attemptInStore(const StoreAttempt &attempt)
{
    if (!attempt.reachable)
        return attemptOffline(attempt);
    StoreError why;
    std::unique_ptr<AccountStore> store
        = AccountStore::open(attempt.location, AccountStore::Holding::beside, &why);
    if (!store)
        return attemptOffline(attempt);
    QList<QDateTime> failures;
    const QDateTime windowStart = attempt.now.addSecs(-60 * AuthState::kFailureWindowMinutes);
    if (store->readFailures(attempt.name, windowStart, &failures))
        return attemptOffline(attempt);
    if (lockedOut(failures, attempt.now))
        return { std::nullopt, kLocked, std::nullopt, false };
    std::optional<StaffAccount> account;
    if (store->readAccount(attempt.name, &account))
        return attemptOffline(attempt);
    // A name nobody has is counted like one with a wrong password: the lock says nothing of
    // which names exist.
    const Verification checked
        = account ? Argon2id::check(account->hash, attempt.password) : Verification::differs;
    if (checked == Verification::failed)
        return { std::nullopt, kCheckFailed, account, false };
    if (checked == Verification::differs) {
        (void)store->recordFailure(attempt.name, attempt.now, windowStart);
        return { std::nullopt, kWrongCredentials, account, false };
    }
    StoreOutcome outcome = grant(*account, attempt.sede);
    if (outcome.granted && !store->recordSignIn(account->name, attempt.now))
        account->lastSignIn = attempt.now;
    outcome.fresh = account;
    return outcome;
}

class StoreAttemptTask : public QRunnable {
public:
    StoreAttemptTask(QPromise<StoreOutcome> promise, StoreAttempt attempt)
        : m_promise(std::move(promise))
        , m_attempt(std::move(attempt))
    {
    }

    void run() override
    {
        m_promise.start();
        m_promise.addResult(attemptInStore(m_attempt));
        m_promise.finish();
    }

private:
    QPromise<StoreOutcome> m_promise;
    StoreAttempt m_attempt;
};

std::vector<StaffAccount> accountsOf(const CredentialTable &table)
{
    std::vector<StaffAccount> accounts;
    const auto users = table.users();
    for (auto it = users.cbegin(); it != users.cend(); ++it) {
        StaffAccount account;
        account.name = it.key();
        account.hash = it->hash;
        account.role = it->role;
        account.sedes = it->sedes;
        accounts.push_back(std::move(account));
    }
    std::sort(accounts.begin(), accounts.end(),
        [](const StaffAccount &a, const StaffAccount &b) { return a.name < b.name; });
    return accounts;
}

} // namespace

AuthState::AuthState(QObject *parent)
    : AuthState(std::make_unique<CredentialTable>(CredentialTable::loadDefault()),
        StoreSetting::current().location, parent)
{
}

AuthState::AuthState(
    std::unique_ptr<CredentialTable> table, const QString &storeLocation, QObject *parent)
    : AuthState(std::move(table), parent)
{
    m_storeLocation = storeLocation;
}

AuthState::AuthState(std::unique_ptr<CredentialTable> table, QObject *parent)
    : QObject(parent)
    , m_table(table ? std::move(table)
                    : std::make_unique<CredentialTable>(CredentialTable::loadDefault()))
{
}

bool AuthState::usesTestAccounts() const
{
    return m_table->isBuiltIn();
}

AuthState::~AuthState()
{
    // A running check reads only its own copies, but it is waited for all the same: no worker
    // outlives the sign-in state, and the process never ends in the middle of a hash.
    const auto checks = findChildren<QFutureWatcherBase *>(Qt::FindDirectChildrenOnly);
    for (QFutureWatcherBase *check : checks)
        check->waitForFinished();
}

bool AuthState::login(const QString &user, const QString &password, InventorySede sede)
{
    if (accountsInStore()) {
        const QString name = user.trimmed();
        if (!isKnownSede(sede))
            return applyOutcome(name, sede, std::nullopt, kUnknownSede);
        if (const QString problem = ensureBook(); !problem.isEmpty())
            return applyOutcome(name, sede, std::nullopt, problem);
        const StoreAttempt attempt { m_storeLocation, name, sede, password, Clock::now(),
            m_book->account(name), m_localFailures.value(name), m_book->answers() };
        StoreOutcome outcome = attemptInStore(attempt);
        if (outcome.fresh)
            m_book->take(*outcome.fresh);
        if (outcome.failedOffline)
            m_localFailures[name].prepend(attempt.now);
        return applyOutcome(name, sede, outcome.granted, outcome.error);
    }
    const Attempt attempt = prepare(*m_table, user, sede);
    const Verification checked
        = attempt.entry ? Argon2id::check(attempt.entry->hash, password) : Verification::differs;
    const auto [granted, error] = decide(attempt, checked);
    return applyOutcome(attempt.name, sede, granted, error);
}

bool AuthState::login(const QString &user, const QString &password, int sede)
{
    if (sede < 0 || sede >= int(kAllSedes.size())) {
        m_error = kUnknownSede;
        Q_EMIT changed();
        return false;
    }
    return login(user, password, kAllSedes[std::size_t(sede)]);
}

void AuthState::loginAsync(const QString &user, const QString &password, InventorySede sede,
    QObject *context, std::function<void(bool)> done)
{
    if (accountsInStore()) {
        const QString name = user.trimmed();
        const QPointer<QObject> receiver(context);
        auto finish = [this, name, sede, receiver, done = std::move(done)](
                          StoreOutcome outcome, QDateTime at) {
            if (outcome.fresh && m_book)
                m_book->take(*outcome.fresh);
            if (outcome.failedOffline)
                m_localFailures[name].prepend(at);
            const bool signedIn = applyOutcome(name, sede, outcome.granted, outcome.error);
            if (receiver && done)
                done(signedIn);
        };
        QString problem = isKnownSede(sede) ? ensureBook() : kUnknownSede;
        if (!problem.isEmpty()) {
            QTimer::singleShot(0, this, [finish = std::move(finish), problem] {
                finish(StoreOutcome { std::nullopt, problem, std::nullopt, false }, QDateTime());
            });
            return;
        }
        StoreAttempt attempt { m_storeLocation, name, sede, password, Clock::now(),
            m_book->account(name), m_localFailures.value(name), m_book->answers() };
        const QDateTime at = attempt.now;
        auto *watcher = new QFutureWatcher<StoreOutcome>(this);
        connect(watcher, &QFutureWatcherBase::finished, this,
            [watcher, at, finish = std::move(finish)] {
                watcher->deleteLater();
                const QFuture<StoreOutcome> future = watcher->future();
                finish(future.resultCount() > 0
                        ? future.result()
                        : StoreOutcome { std::nullopt, kCheckFailed, std::nullopt, false },
                    at);
            });
        QPromise<StoreOutcome> promise;
        watcher->setFuture(promise.future());
        QThreadPool::globalInstance()->start(
            new StoreAttemptTask(std::move(promise), std::move(attempt)));
        return;
    }
    const Attempt attempt = prepare(*m_table, user, sede);
    const QPointer<QObject> receiver(context);
    auto finish = [this, attempt, receiver, done = std::move(done)](Verification checked) {
        const auto [granted, error] = decide(attempt, checked);
        const bool signedIn = applyOutcome(attempt.name, attempt.sede, granted, error);
        // Signing in may have taken the caller away (the gate replaces the login screen).
        if (receiver && done)
            done(signedIn);
    };
    if (!attempt.entry) {
        QTimer::singleShot(
            0, this, [finish = std::move(finish)] { finish(Verification::differs); });
        return;
    }

    // The watcher is a child of this object: when this object goes first, nothing is delivered.
    auto *watcher = new QFutureWatcher<Verification>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, finish = std::move(finish)] {
        watcher->deleteLater();
        const QFuture<Verification> future = watcher->future();
        finish(future.resultCount() > 0 ? future.result() : Verification::failed);
    });
    QPromise<Verification> promise;
    watcher->setFuture(promise.future());
    QThreadPool::globalInstance()->start(
        new CheckTask(std::move(promise), *attempt.entry, password));
}

void AuthState::loginAsync(const QString &user, const QString &password, int sede, QObject *context,
    std::function<void(bool)> done)
{
    // A position outside the list of branches reaches the attempt as an unknown branch.
    const bool known = sede >= 0 && sede < int(kAllSedes.size());
    const auto unknown = static_cast<InventorySede>(int(kAllSedes.size()));
    loginAsync(
        user, password, known ? kAllSedes[std::size_t(sede)] : unknown, context, std::move(done));
}

bool AuthState::applyOutcome(
    const QString &name, InventorySede sede, std::optional<UserRole> granted, const QString &error)
{
    if (granted) {
        m_isLoggedIn = true;
        m_userName = name;
        m_sede = sede;
        m_role = *granted;
        m_error.reset();
    } else {
        // A failed attempt changes the error text only.
        m_error = error;
    }
    Q_EMIT changed();
    return granted.has_value();
}

QString AuthState::ensureBook()
{
    if (m_book)
        return {};
    // An unusable credential setting gives a new store no accounts: it keeps none until it can.
    std::optional<std::vector<StaffAccount>> first;
    if (!m_table->problem())
        first = accountsOf(*m_table);
    QString problem;
    m_book = AccountBook::open(
        m_storeLocation, first, m_table->problem().value_or(QString()), &problem);
    if (!m_book)
        return problem;
    connect(m_book.get(), &AccountBook::changed, this, &AuthState::checkStillAllowed);
    return {};
}

void AuthState::checkStillAllowed()
{
    if (!m_isLoggedIn || !m_book || !m_userName || !m_sede)
        return;
    const std::optional<StaffAccount> account = m_book->account(*m_userName);
    const bool allowed = account && account->active && account->sedes.contains(*m_sede)
        && (m_role != UserRole::admin || account->role == UserRole::admin);
    if (allowed)
        return;
    m_signOutNote = kAccountChanged;
    logout();
}

QString AuthState::takeSignOutNote()
{
    return std::exchange(m_signOutNote, QString());
}

void AuthState::logout()
{
    m_isLoggedIn = false;
    m_userName.reset();
    m_sede.reset();
    m_role.reset();
    Q_EMIT changed();
}

QStringList AuthState::sedeLabels()
{
    QStringList labels;
    for (const InventorySede sede : kAllSedes)
        labels.append(label(sede));
    return labels;
}
