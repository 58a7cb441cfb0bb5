#include "screens/team_account_screen.h"

#include "services/sound_service.h"
#include "screens/team_screen.h"
#include "state/account_book.h"

void TeamAccountScreenModel::setAuth(AuthState *auth)
{
    if (m_auth == auth)
        return;
    if (m_auth)
        disconnect(m_auth, nullptr, this, nullptr);
    m_auth = auth;
    if (AccountBook *accounts = book())
        connect(accounts, &AccountBook::changed, this, [this] { reload(false); });
    reload(true);
    Q_EMIT authChanged();
}

void TeamAccountScreenModel::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    reload(true);
    Q_EMIT nameChanged();
}

AccountBook *TeamAccountScreenModel::book() const
{
    return m_auth ? m_auth->accountBook() : nullptr;
}

void TeamAccountScreenModel::setRole(int role)
{
    if (m_role == role || role < 0 || role > 1)
        return;
    m_role = role;
    Q_EMIT choiceChanged();
}

QVariantList TeamAccountScreenModel::sedesChosen() const
{
    QVariantList list;
    for (const bool chosen : m_sedes)
        list.append(chosen);
    return list;
}

QStringList TeamAccountScreenModel::sedeLabels()
{
    return AuthState::sedeLabels();
}

bool TeamAccountScreenModel::isSelf() const
{
    return m_auth && m_exists && m_auth->userNameText() == m_name;
}

QList<InventorySede> TeamAccountScreenModel::chosen() const
{
    QList<InventorySede> sedes;
    for (std::size_t i = 0; i < kAllSedes.size(); ++i) {
        if (m_sedes[qsizetype(i)])
            sedes.append(kAllSedes[i]);
    }
    return sedes;
}

void TeamAccountScreenModel::toggleSede(int index)
{
    if (index < 0 || index >= m_sedes.size())
        return;
    m_sedes[index] = !m_sedes[index];
    Q_EMIT choiceChanged();
}

void TeamAccountScreenModel::reload(bool resetChoice)
{
    AccountBook *accounts = book();
    const std::optional<StaffAccount> account
        = accounts && !m_name.isEmpty() ? accounts->account(m_name) : std::nullopt;
    m_exists = account.has_value();
    m_active = account ? account->active : true;
    m_history.clear();
    m_stateLine.clear();
    if (account) {
        m_stateLine
            = QStringLiteral("%1 · %2 · %3")
                  .arg(TeamScreenModel::roleLabel(account->role),
                      TeamScreenModel::sedesLabel(account->sedes),
                      account->active ? QStringLiteral("Activa") : QStringLiteral("Desactivada"));
        for (const AccountChange &change : accounts->history(m_name))
            m_history.append(TeamScreenModel::changeText(change));
    }
    if (resetChoice) {
        m_role = account && account->role == UserRole::admin ? 1 : 0;
        for (std::size_t i = 0; i < kAllSedes.size(); ++i)
            m_sedes[qsizetype(i)] = account ? account->sedes.contains(kAllSedes[i]) : i == 0;
        Q_EMIT choiceChanged();
    }
    Q_EMIT accountChanged();
}

void TeamAccountScreenModel::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

bool TeamAccountScreenModel::finish(const std::optional<QString> &refusal, const QString &message)
{
    setErrorText(refusal.value_or(QString()));
    if (refusal) {
        Q_EMIT refused(*refusal);
        return false;
    }
    SoundService::playClick();
    Q_EMIT done(message);
    return true;
}

bool TeamAccountScreenModel::add(const QString &name, const QString &password, const QString &again)
{
    AccountBook *accounts = book();
    if (!accounts)
        return false;
    const QString trimmed = name.trimmed();
    const bool ok = finish(accounts->add(trimmed, m_role == 1 ? UserRole::admin : UserRole::user,
                               chosen(), password, again, m_auth->userNameText()),
        QStringLiteral("Cuenta de %1 creada").arg(trimmed));
    if (ok)
        setName(trimmed);
    return ok;
}

bool TeamAccountScreenModel::saveAccess()
{
    AccountBook *accounts = book();
    if (!accounts || !m_exists)
        return false;
    const QString name = m_name;
    return finish(accounts->setAccess(name, m_role == 1 ? UserRole::admin : UserRole::user,
                      chosen(), m_auth->userNameText()),
        QStringLiteral("Cambios de %1 guardados").arg(name));
}

bool TeamAccountScreenModel::resetPassword(const QString &password, const QString &again)
{
    AccountBook *accounts = book();
    if (!accounts || !m_exists)
        return false;
    return finish(accounts->resetPassword(m_name, password, again, m_auth->userNameText()),
        QStringLiteral("Contraseña de %1 restablecida").arg(m_name));
}

bool TeamAccountScreenModel::toggleActive()
{
    AccountBook *accounts = book();
    if (!accounts || !m_exists)
        return false;
    const bool activate = !m_active;
    const QString name = m_name;
    return finish(accounts->setActive(name, activate, m_auth->userNameText()),
        activate ? QStringLiteral("Cuenta de %1 reactivada").arg(name)
                 : QStringLiteral("Cuenta de %1 desactivada").arg(name));
}
