#include "state/account_book.h"

#include "base/clock.h"
#include "credentials/argon2id_hash.h"
#include "store/account_store.h"

#include <QTimer>

#include <sodium.h>

#include <algorithm>

namespace {

bool &quickHashing()
{
    static bool quick = false;
    return quick;
}

const QString kSeedAuthor = QStringLiteral("configuración inicial");

} // namespace

void AccountBook::setQuickHashingForTesting(bool quick)
{
    quickHashing() = quick;
}

AccountBook::AccountBook(QString location, std::unique_ptr<AccountStore> store)
    : m_location(std::move(location))
    , m_store(std::move(store))
{
}

AccountBook::~AccountBook() = default;

std::unique_ptr<AccountBook> AccountBook::open(const QString &location,
    const std::optional<std::vector<StaffAccount>> &firstAccounts, const QString &whyNone,
    QString *problem)
{
    const QString prefix = QStringLiteral("No se pudo leer las cuentas: ");
    StoreError why;
    std::unique_ptr<AccountStore> store
        = AccountStore::open(location, AccountStore::Holding::beside, &why);
    if (!store) {
        *problem = prefix + why.message();
        return nullptr;
    }
    bool seeded = false;
    if (auto failed = firstAccounts
            ? store->seed(*firstAccounts, kSeedAuthor, Clock::now(), &seeded)
            : store->isSeeded(&seeded)) {
        *problem = prefix + failed->message();
        return nullptr;
    }
    if (!firstAccounts && !seeded) {
        *problem = whyNone;
        return nullptr;
    }
    std::unique_ptr<AccountBook> book(new AccountBook(location, std::move(store)));
    if (auto failed = book->m_store->readAccounts(&book->m_accounts, &book->m_lastChange)) {
        *problem = prefix + failed->message();
        return nullptr;
    }
    if (book->m_store->isShared()) {
        AccountBook *self = book.get();
        self->m_store->whenOthersChange(self, [self] { self->follow(); });
        // Notices stop with a lost connection: it is looked at every two seconds, and what was
        // missed meanwhile is read once it is back.
        self->m_heartbeat = new QTimer(self);
        self->m_heartbeat->setInterval(2000);
        connect(self->m_heartbeat, &QTimer::timeout, self, [self] {
            if (self->m_connected && self->m_store->ping())
                return;
            self->m_connected = !self->m_store->reconnect();
            if (self->m_connected)
                self->follow();
        });
        self->m_heartbeat->start();
    }
    return book;
}

std::optional<StaffAccount> AccountBook::account(const QString &name) const
{
    const auto it = std::find_if(m_accounts.begin(), m_accounts.end(),
        [&](const StaffAccount &a) { return a.name == name; });
    if (it == m_accounts.end())
        return std::nullopt;
    return *it;
}

std::vector<AccountChange> AccountBook::history(const QString &name, int limit)
{
    std::vector<AccountChange> changes;
    if (m_store->readHistory(name, limit, &changes))
        changes.clear();
    return changes;
}

void AccountBook::take(const StaffAccount &fresh)
{
    const auto it = std::find_if(m_accounts.begin(), m_accounts.end(),
        [&](const StaffAccount &a) { return a.name == fresh.name; });
    if (it == m_accounts.end())
        m_accounts.insert(
            std::lower_bound(m_accounts.begin(), m_accounts.end(), fresh,
                [](const StaffAccount &a, const StaffAccount &b) { return a.name < b.name; }),
            fresh);
    else
        *it = fresh;
    Q_EMIT changed();
}

bool AccountBook::refresh()
{
    std::vector<StaffAccount> read;
    qint64 last = 0;
    if (m_store->readAccounts(&read, &last))
        return false;
    m_accounts = std::move(read);
    m_lastChange = last;
    Q_EMIT changed();
    return true;
}

bool AccountBook::answers()
{
    if (!m_store->isShared())
        return true;
    if (m_connected && m_store->ping())
        return true;
    m_connected = false;
    return false;
}

void AccountBook::follow()
{
    // Every commit on the server is heard; only one that changed an account is read whole.
    std::vector<AccountChange> changes;
    if (m_store->readChanges(m_lastChange, &changes) || changes.empty())
        return;
    refresh();
}

std::optional<QString> AccountBook::nameProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Escribe el nombre de usuario");
    if (name.size() > kMaxNameLength)
        return QStringLiteral("El nombre puede tener hasta %1 caracteres").arg(kMaxNameLength);
    if (name.trimmed() != name)
        return QStringLiteral("El nombre no puede empezar ni terminar con espacios");
    const bool control = std::any_of(name.begin(), name.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
    if (control)
        return QStringLiteral("El nombre no puede tener caracteres de control");
    return std::nullopt;
}

std::optional<QString> AccountBook::passwordProblem(
    const QString &name, const QString &password, const QString &again)
{
    if (password.size() < kMinPasswordLength)
        return QStringLiteral("La contraseña debe tener al menos %1 caracteres")
            .arg(kMinPasswordLength);
    if (password == name)
        return QStringLiteral("La contraseña no puede ser el nombre de usuario");
    if (password != again)
        return QStringLiteral("Las contraseñas no coinciden");
    return std::nullopt;
}

std::optional<QString> AccountBook::hash(const QString &password, QString *out)
{
    const auto made = quickHashing()
        ? Argon2id::hashPassword(password, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN)
        : Argon2id::hashPassword(password);
    if (!made)
        return QStringLiteral("No se pudo guardar la contraseña; vuelve a intentarlo");
    *out = *made;
    return std::nullopt;
}

std::optional<QString> AccountBook::afterWrite(const std::optional<StoreError> &failed)
{
    if (!failed) {
        refresh();
        return std::nullopt;
    }
    switch (failed->kind) {
    case StoreError::Kind::accountExists:
    case StoreError::Kind::accountMissing:
    case StoreError::Kind::ownAccount:
    case StoreError::Kind::lastAdmin:
        // What another terminal changed meanwhile may be why.
        refresh();
        return failed->message();
    default:
        return QStringLiteral("No se pudo guardar: ") + failed->message();
    }
}

std::optional<QString> AccountBook::add(const QString &name, UserRole role,
    const QList<InventorySede> &sedes, const QString &password, const QString &again,
    const QString &author)
{
    if (auto problem = nameProblem(name))
        return problem;
    if (sedes.isEmpty())
        return QStringLiteral("Elige al menos una sede");
    if (auto problem = passwordProblem(name, password, again))
        return problem;
    if (account(name))
        return StoreError { StoreError::Kind::accountExists, {}, {} }.message();
    StaffAccount fresh;
    fresh.name = name;
    if (auto problem = hash(password, &fresh.hash))
        return problem;
    fresh.role = role;
    fresh.sedes = sedes;
    fresh.createdBy = fresh.changedBy = author;
    fresh.createdAt = fresh.changedAt = Clock::now();
    return afterWrite(m_store->add(fresh));
}

std::optional<QString> AccountBook::setAccess(
    const QString &name, UserRole role, const QList<InventorySede> &sedes, const QString &author)
{
    if (sedes.isEmpty())
        return QStringLiteral("Elige al menos una sede");
    return afterWrite(m_store->setAccess(name, role, sedes, author, Clock::now()));
}

std::optional<QString> AccountBook::setActive(
    const QString &name, bool active, const QString &author)
{
    return afterWrite(m_store->setActive(name, active, author, Clock::now()));
}

std::optional<QString> AccountBook::resetPassword(
    const QString &name, const QString &password, const QString &again, const QString &author)
{
    if (auto problem = passwordProblem(name, password, again))
        return problem;
    QString made;
    if (auto problem = hash(password, &made))
        return problem;
    return afterWrite(
        m_store->setPassword(name, made, AccountChange::Kind::passwordReset, author, Clock::now()));
}

std::optional<QString> AccountBook::changeOwnPassword(
    const QString &name, const QString &current, const QString &password, const QString &again)
{
    std::optional<StaffAccount> fresh;
    if (auto failed = m_store->readAccount(name, &fresh))
        return QStringLiteral("No se pudo guardar: ") + failed->message();
    if (!fresh)
        return StoreError { StoreError::Kind::accountMissing, {}, {} }.message();
    if (Argon2id::check(fresh->hash, current) != Argon2id::Verification::matches)
        return QStringLiteral("La contraseña actual no es correcta");
    if (current == password)
        return QStringLiteral("La contraseña nueva debe ser distinta de la actual");
    if (auto problem = passwordProblem(name, password, again))
        return problem;
    QString made;
    if (auto problem = hash(password, &made))
        return problem;
    return afterWrite(
        m_store->setPassword(name, made, AccountChange::Kind::passwordOwn, name, Clock::now()));
}
