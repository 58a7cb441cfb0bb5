/*
 * Passes a password change to the account book of the bound auth state and turns the outcome into
 * an error text for the page, or into a click and a done() message.
 */
#include "screens/own_password_screen.h"

#include "services/sound_service.h"
#include "state/account_book.h"

void OwnPasswordScreenModel::setAuth(AuthState *auth)
{
    if (m_auth == auth)
        return;
    m_auth = auth;
    Q_EMIT authChanged();
}

bool OwnPasswordScreenModel::submit(
    const QString &current, const QString &password, const QString &again)
{
    AccountBook *book = m_auth ? m_auth->accountBook() : nullptr;
    std::optional<QString> refused;
    // Refused before the book is called, so m_auth is known to be set in the last branch.
    if (!book || !m_auth->isLoggedIn())
        refused = QStringLiteral("Las contraseñas solo se cambian con los datos compartidos");
    else if (current.isEmpty())
        refused = QStringLiteral("Ingresa tu contraseña actual");
    else
        refused = book->changeOwnPassword(m_auth->userNameText(), current, password, again);
    const QString text = refused.value_or(QString());
    // A success clears an earlier error here too, and the same refusal twice in a row emits
    // nothing.
    if (text != m_errorText) {
        m_errorText = text;
        Q_EMIT errorTextChanged();
    }
    if (refused)
        return false;
    SoundService::playClick();
    Q_EMIT done(QStringLiteral("Tu contraseña cambió"));
    return true;
}
