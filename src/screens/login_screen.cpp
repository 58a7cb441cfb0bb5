#include "login_screen.h"

#include "auth_state.h"
#include "sound_service.h"

#include <QTimer>

void LoginScreenModel::setAuth(AuthState *auth)
{
    if (m_auth == auth)
        return;
    m_auth = auth;
    Q_EMIT authChanged();
}

bool LoginScreenModel::submit(const QString &user, const QString &password, int sede)
{
    const QString userError = user.trimmed().isEmpty() ? QStringLiteral("Ingresa tu usuario") : QString();
    // White space counts as content in a password.
    const QString passwordError = password.isEmpty() ? QStringLiteral("Ingresa tu contraseña") : QString();
    if (userError != m_userError || passwordError != m_passwordError) {
        m_userError = userError;
        m_passwordError = passwordError;
        Q_EMIT errorsChanged();
    }
    if (!userError.isEmpty() || !passwordError.isEmpty())
        return false;

    SoundService::playClick();
    setBusy(true);
    // The timer belongs to this model: if the screen goes away meanwhile, nothing happens.
    QTimer::singleShot(busyDelayMs(), this, [this, user, password, sede] {
        if (!m_auth) {
            setBusy(false);
            return;
        }
        // A successful sign-in replaces the screen, and may take this model with it.
        const QPointer<LoginScreenModel> self(this);
        const bool ok = m_auth->login(user, password, sede);
        if (!self)
            return;
        setBusy(false);
        if (!ok) {
            const QString error = m_auth->errorText();
            Q_EMIT failed(error.isEmpty() ? QStringLiteral("Error de acceso") : error);
        }
    });
    return true;
}

void LoginScreenModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}
