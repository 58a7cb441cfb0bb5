#include "screens/login_screen.h"

#include "services/app_setup.h"
#include "state/auth_state.h"
#include "state/inventory_repository.h"
#include "services/sound_service.h"
#include "state/store_setting.h"

#include <QQmlEngine>

#include <QTimer>

#include <utility>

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

    // Nobody signs in to data that could not be opened.
    QQmlEngine *engine = StoreSetting::current().inMemory() ? nullptr : qmlEngine(this);
    if (engine) {
        InventoryRepository *repository = AppSetup::repositoryOf(*engine);
        if (repository && repository->isOpening()) {
            // The store is still being read: this sign-in goes on once it is (the latest one,
            // when the button is pressed again meanwhile).
            m_waiting = {user, password, sede};
            if (!m_waitingForStore) {
                m_waitingForStore = true;
                ++m_pending;
                setBusy(true);
                connect(repository, &InventoryRepository::opened, this, [this] {
                    m_waitingForStore = false;
                    attemptEnded();
                    const Attempt attempt = std::exchange(m_waiting, {});
                    (void)submit(attempt.user, attempt.password, attempt.sede);
                }, Qt::SingleShotConnection);
            }
            return true;
        }
        if (repository && !repository->openProblem().isEmpty()) {
            Q_EMIT failed(repository->openProblem());
            return true;
        }
    }

    SoundService::playClick();
    ++m_pending;
    setBusy(true);
    // The timer belongs to this model: if the screen goes away meanwhile, nothing happens.
    QTimer::singleShot(busyDelayMs(), this, [this, user, password, sede] {
        if (!m_auth) {
            attemptEnded();
            return;
        }
        // The password check runs off this thread, so the window keeps drawing while a costly
        // hash is computed; the answer comes back here, unless the model is gone by then (a
        // successful sign-in replaces the screen).
        m_auth->loginAsync(user, password, sede, this, [this](bool ok) {
            attemptEnded();
            if (!ok) {
                const QString error = m_auth ? m_auth->errorText() : QString();
                Q_EMIT failed(error.isEmpty() ? QStringLiteral("Error de acceso") : error);
            }
        });
    });
    return true;
}

void LoginScreenModel::attemptEnded()
{
    --m_pending;
    setBusy(m_pending > 0);
}

void LoginScreenModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}
