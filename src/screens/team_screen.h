#pragma once

#include "models/staff_account.h"
#include "screens/keyed_rows_model.h"
#include "state/auth_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AccountBook;

// "Equipo": the accounts of the store, each with its role, branches, state, last sign-in and
// newest change ("Rol cambiado a admin por velmiro · 31/12 · 10:05"), recomputed whenever the
// accounts change here or on another terminal. Hashes never reach it.
class TeamScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AuthState *auth READ auth WRITE setAuth NOTIFY authChanged)
    Q_PROPERTY(KeyedRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString summary READ summary NOTIFY summaryChanged)

public:
    explicit TeamScreenModel(QObject *parent = nullptr);

    [[nodiscard]] AuthState *auth() const { return m_auth; }
    void setAuth(AuthState *auth);
    [[nodiscard]] KeyedRowsModel *rows() const { return m_rows; }
    [[nodiscard]] QString summary() const { return m_summary; }

    // The words of one recorded change.
    [[nodiscard]] static QString changeText(const AccountChange &change);
    [[nodiscard]] static QString roleLabel(UserRole role);
    [[nodiscard]] static QString sedesLabel(const QList<InventorySede> &sedes);
    [[nodiscard]] static QString when(const QDateTime &at);

Q_SIGNALS:
    void authChanged();
    void summaryChanged();

private:
    void watchBook();
    void recompute();

    QPointer<AuthState> m_auth;
    QPointer<AccountBook> m_book;
    KeyedRowsModel *m_rows;
    QString m_summary;
};
