#pragma once

#include "screens/screen_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Logic of the dashboard's purchasing, for an administrator of the signed-in branch: how many of
// its purchase orders are open and how many of those are overdue today (by their supplier's
// delivery days).
class PurchasingSectionModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT

    // Whether the section is shown at all (an administrator signed in at a branch).
    Q_PROPERTY(bool shown READ shown NOTIFY recomputed)
    Q_PROPERTY(int abiertas READ abiertas NOTIFY recomputed)
    Q_PROPERTY(int atrasadas READ atrasadas NOTIFY recomputed)
    // "Órdenes de compra abiertas: 3".
    Q_PROPERTY(QString abiertasText READ abiertasText NOTIFY recomputed)
    // "1 atrasada", "2 atrasadas"; empty for none.
    Q_PROPERTY(QString atrasadasText READ atrasadasText NOTIFY recomputed)

public:
    using ScreenModel::ScreenModel;

    [[nodiscard]] bool shown() const;
    [[nodiscard]] int abiertas() const { return m_abiertas; }
    [[nodiscard]] int atrasadas() const { return m_atrasadas; }
    [[nodiscard]] QString abiertasText() const;
    [[nodiscard]] QString atrasadasText() const;

Q_SIGNALS:
    void recomputed();

private:
    void recompute() override;

    int m_abiertas = 0;
    int m_atrasadas = 0;
};
