#pragma once

#include "state/auth_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AccountBook;

// One person's account on the team screen, or a new one ("Agregar persona" when `name` is
// empty): the role and branches chosen, the changes recorded, and the actions, each refused
// with the words to show (errorText) or confirmed (done).
class TeamAccountScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AuthState *auth READ auth WRITE setAuth NOTIFY authChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY accountChanged)
    // 0 "Usuario", 1 "Administrador".
    Q_PROPERTY(int role READ role WRITE setRole NOTIFY choiceChanged)
    // Whether each branch, in the list's order, is chosen.
    Q_PROPERTY(QVariantList sedesChosen READ sedesChosen NOTIFY choiceChanged)
    Q_PROPERTY(QStringList sedeLabels READ sedeLabels CONSTANT)
    Q_PROPERTY(bool active READ active NOTIFY accountChanged)
    Q_PROPERTY(bool isSelf READ isSelf NOTIFY accountChanged)
    Q_PROPERTY(QString stateLine READ stateLine NOTIFY accountChanged)
    Q_PROPERTY(QStringList history READ history NOTIFY accountChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    using QObject::QObject;

    [[nodiscard]] AuthState *auth() const { return m_auth; }
    void setAuth(AuthState *auth);
    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] bool exists() const { return m_exists; }
    [[nodiscard]] int role() const { return m_role; }
    void setRole(int role);
    [[nodiscard]] QVariantList sedesChosen() const;
    [[nodiscard]] static QStringList sedeLabels();
    [[nodiscard]] bool active() const { return m_active; }
    [[nodiscard]] bool isSelf() const;
    [[nodiscard]] QString stateLine() const { return m_stateLine; }
    [[nodiscard]] QStringList history() const { return m_history; }
    [[nodiscard]] QString errorText() const { return m_errorText; }

    Q_INVOKABLE void toggleSede(int index);
    // "Agregar persona": the name typed, the password twice.
    Q_INVOKABLE bool add(const QString &name, const QString &password, const QString &again);
    // "Guardar cambios": the role and branches chosen.
    Q_INVOKABLE bool saveAccess();
    Q_INVOKABLE bool resetPassword(const QString &password, const QString &again);
    // "Desactivar" / "Reactivar".
    Q_INVOKABLE bool toggleActive();

Q_SIGNALS:
    void authChanged();
    void nameChanged();
    void accountChanged();
    void choiceChanged();
    void errorTextChanged();
    // An action went through, with the words for the message bar.
    void done(const QString &message);
    // An action was refused, with the words (also in errorText).
    void refused(const QString &message);

private:
    [[nodiscard]] AccountBook *book() const;
    // Reads the account again (and its chosen role and branches when `resetChoice`).
    void reload(bool resetChoice);
    bool finish(const std::optional<QString> &refusal, const QString &message);
    void setErrorText(const QString &text);
    [[nodiscard]] QList<InventorySede> chosen() const;

    QPointer<AuthState> m_auth;
    QString m_name;
    bool m_exists = false;
    int m_role = 0;
    QList<bool> m_sedes = QList<bool>(2, false);
    bool m_active = true;
    QString m_stateLine;
    QStringList m_history;
    QString m_errorText;
};
