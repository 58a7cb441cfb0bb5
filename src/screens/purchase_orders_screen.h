#pragma once

#include "screens/screen_model.h"
#include "screens/keyed_rows_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Logic of "Órdenes de compra", an administrator's list of the signed-in branch's purchase
// orders, newest first: all of them, or only those still waiting for goods.
class PurchaseOrdersScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool canView READ canView NOTIFY recomputed)
    // Whether only the open orders (open or received in part) are listed.
    Q_PROPERTY(bool soloAbiertas READ soloAbiertas WRITE setSoloAbiertas NOTIFY soloAbiertasChanged)
    // Rows: orderId, titulo ("n.º 4 · Carnes del Sur"), estado ("Abierta", …), abierta,
    // atrasada, detalle ("09/03/2026 10:30 · velmiro"), totalText ("$48.000"), pendientesText
    // ("3 pendientes", empty when nothing is pending or the order is closed).
    Q_PROPERTY(KeyedRowsModel *rows READ rows CONSTANT)
    // What the list says when it has no rows.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY recomputed)

public:
    explicit PurchaseOrdersScreenModel(QObject *parent = nullptr);

    [[nodiscard]] bool canView() const;
    [[nodiscard]] bool soloAbiertas() const { return m_soloAbiertas; }
    void setSoloAbiertas(bool solo);
    [[nodiscard]] KeyedRowsModel *rows() const { return m_rows; }
    [[nodiscard]] QString emptyText() const;

Q_SIGNALS:
    void recomputed();
    void soloAbiertasChanged();

private:
    void recompute() override;

    bool m_soloAbiertas = true;
    KeyedRowsModel *m_rows;
};
