#pragma once

#include "state/auth_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// "Cambiar mi contraseña": the signed-in person's current password and the new one twice,
// checked against the store's accounts.
class OwnPasswordScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AuthState *auth READ auth WRITE setAuth NOTIFY authChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    using QObject::QObject;

    [[nodiscard]] AuthState *auth() const { return m_auth; }
    void setAuth(AuthState *auth);
    [[nodiscard]] QString errorText() const { return m_errorText; }

    // True when the new password is saved (done() then says so).
    Q_INVOKABLE bool submit(const QString &current, const QString &password, const QString &again);

Q_SIGNALS:
    void authChanged();
    void errorTextChanged();
    void done(const QString &message);

private:
    QPointer<AuthState> m_auth;
    QString m_errorText;
};
