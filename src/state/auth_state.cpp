#include "state/auth_state.h"

#include "credentials/argon2id_hash.h"
#include "credentials/credential_table.h"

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

} // namespace

AuthState::AuthState(QObject *parent)
    : AuthState(std::make_unique<CredentialTable>(CredentialTable::loadDefault()), parent)
{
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
