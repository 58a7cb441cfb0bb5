#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "state/auth_state.h"

#include <QQuickWindow>

class InventoryRepository;

// Logic of the sign-in form: validation on submit, the click, the short busy pause and the
// attempt against the sign-in state. The screen shows the texts and calls submit().
class LoginScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AuthState *auth READ auth WRITE setAuth NOTIFY authChanged)
    Q_PROPERTY(QString userError READ userError NOTIFY errorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(int busyDelayMs READ busyDelayMs CONSTANT)
    // The window the page is in: once it has drawn its first frame, the chosen store is opened
    // and watched, so that a problem with it shows before anyone presses "Ingresar".
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    // Why the chosen store cannot be used, in Spanish ("No se pudo abrir los datos: el servidor
    // de datos no acepta conexiones…"), and under it the server's own words; empty while there
    // is no problem (or it is not known yet).
    Q_PROPERTY(QString storeProblem READ storeProblem NOTIFY storeProblemChanged)
    Q_PROPERTY(QString storeProblemDetail READ storeProblemDetail NOTIFY storeProblemChanged)

public:
    using QObject::QObject;

    [[nodiscard]] AuthState *auth() const { return m_auth; }
    void setAuth(AuthState *auth);
    [[nodiscard]] QString userError() const { return m_userError; }
    [[nodiscard]] QString passwordError() const { return m_passwordError; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] static int busyDelayMs() { return 300; }
    [[nodiscard]] QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    [[nodiscard]] QString storeProblem() const { return m_storeProblem; }
    [[nodiscard]] QString storeProblemDetail() const { return m_storeProblemDetail; }

    // Validates; when valid, clicks, turns busy, and after the pause asks the sign-in state,
    // whose password check runs off the UI thread. Busy lasts until every attempt has its answer.
    // Returns whether the form was valid (an attempt was started).
    Q_INVOKABLE bool submit(const QString &user, const QString &password, int sede);

Q_SIGNALS:
    void authChanged();
    void errorsChanged();
    void busyChanged();
    void windowChanged();
    void storeProblemChanged();
    // A failed attempt, with the text for the message bar.
    void failed(const QString &message);

private:
    void setBusy(bool busy);
    void attemptEnded();
    // Opens the chosen store (as the window does after its first frame) and follows it.
    void watchStore();
    void showStoreProblem(const InventoryRepository &repository);

    QPointer<AuthState> m_auth;
    QPointer<QQuickWindow> m_window;
    QString m_storeProblem;
    QString m_storeProblemDetail;
    QString m_userError;
    QString m_passwordError;
    bool m_busy = false;
    int m_pending = 0; // attempts started and not yet answered
    // The sign-in that waits for the store to be read.
    struct Attempt
    {
        QString user;
        QString password;
        int sede = 0;
    };
    Attempt m_waiting;
    bool m_waitingForStore = false;
};
