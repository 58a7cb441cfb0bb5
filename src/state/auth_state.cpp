#include "auth_state.h"

#include "credential_store.h"

#include <algorithm>

namespace {

const QString kWrongCredentials = QStringLiteral("Usuario o contraseña incorrectos");
const QString kNoAccessPrefix = QStringLiteral("Este usuario no tiene acceso a ");
const QString kUnknownSede = QStringLiteral("Sede no válida");

bool isKnownSede(InventorySede sede)
{
    return std::find(kAllSedes.begin(), kAllSedes.end(), sede) != kAllSedes.end();
}

} // namespace

AuthState::AuthState(QObject *parent)
    : AuthState(std::make_unique<CredentialStore>(CredentialStore::loadDefault()), parent)
{
}

AuthState::AuthState(std::unique_ptr<CredentialStore> store, QObject *parent)
    : QObject(parent)
    , m_store(store ? std::move(store)
                    : std::make_unique<CredentialStore>(CredentialStore::loadDefault()))
{
}

AuthState::~AuthState() = default;

bool AuthState::login(const QString &user, const QString &password, InventorySede sede)
{
    // Decides the outcome; on failure only the error text changes.
    const auto attempt = [&]() -> bool {
        if (!isKnownSede(sede)) {
            m_error = kUnknownSede;
            return false;
        }
        if (const auto &problem = m_store->problem()) {
            m_error = *problem;
            return false;
        }
        const QString name = user.trimmed();
        const auto entry = m_store->find(name);
        if (!entry || !CredentialStore::verify(*entry, password)) {
            m_error = kWrongCredentials;
            return false;
        }
        if (!entry->sedes.contains(sede)) {
            m_error = kNoAccessPrefix + label(sede);
            return false;
        }
        m_isLoggedIn = true;
        m_userName = name;
        m_sede = sede;
        m_role = entry->role;
        m_error.reset();
        return true;
    };

    const bool signedIn = attempt();
    Q_EMIT changed();
    return signedIn;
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
