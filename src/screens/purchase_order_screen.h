#pragma once

#include "screens/clicking_screen_model.h"
#include "screens/keyed_rows_model.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

struct PurchaseOrder;

// Logic of one purchase order's page, for an administrator of its branch: the supplier and how
// to reach it, the state, the day it is expected, each line with what was ordered, received and
// is still missing, the total at the last prices; cancelling it; and its files (PDF to send or
// print, Excel, CSV).
class PurchaseOrderScreenModel : public ClickingScreenModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int orderId READ orderId WRITE setOrderId NOTIFY orderIdChanged)
    Q_PROPERTY(bool found READ found NOTIFY recomputed)
    // "Orden de compra n.º 4".
    Q_PROPERTY(QString titulo READ titulo NOTIFY recomputed)
    Q_PROPERTY(QString proveedor READ proveedor NOTIFY recomputed)
    // The supplier's phone and e-mail ("600 123 456 · pedidos@carnes.es"), empty when unknown.
    Q_PROPERTY(QString contacto READ contacto NOTIFY recomputed)
    Q_PROPERTY(QString estado READ estado NOTIFY recomputed)
    // "Hecha el 09/03/2026 10:30 por velmiro".
    Q_PROPERTY(QString detalle READ detalle NOTIFY recomputed)
    // "Se espera el mar 10/03/2026", "Atrasada: se esperaba el …", or for a closed order who
    // closed it and when.
    Q_PROPERTY(QString esperadoText READ esperadoText NOTIFY recomputed)
    Q_PROPERTY(bool atrasada READ atrasada NOTIFY recomputed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY recomputed)
    // Whether goods may still be received against it and it may be cancelled (open, and the
    // person an administrator of its branch).
    Q_PROPERTY(bool canAct READ canAct NOTIFY recomputed)
    // Rows: itemId, nombre, pedidoText ("Pedido 12 KG"), recibidoText ("Recibido 4 KG"),
    // faltaText ("Faltan 8 KG", empty when nothing is missing), precioText ("$5.000 / KG",
    // "Sin precio"), importeText.
    Q_PROPERTY(KeyedRowsModel *lines READ lines CONSTANT)

public:
    explicit PurchaseOrderScreenModel(QObject *parent = nullptr);

    [[nodiscard]] int orderId() const { return m_orderId; }
    void setOrderId(int id);
    [[nodiscard]] bool found() const { return order() != nullptr; }
    [[nodiscard]] QString titulo() const;
    [[nodiscard]] QString proveedor() const;
    [[nodiscard]] QString contacto() const;
    [[nodiscard]] QString estado() const;
    [[nodiscard]] QString detalle() const;
    [[nodiscard]] QString esperadoText() const;
    [[nodiscard]] bool atrasada() const;
    [[nodiscard]] QString totalText() const;
    [[nodiscard]] bool canAct() const;
    [[nodiscard]] KeyedRowsModel *lines() const { return m_lines; }

    // Clicks and cancels the order at the version shown; the text of the message bar.
    Q_INVOKABLE QString cancel();

    // Writes the order to the local file the save dialog gave, replacing it whole or leaving it
    // untouched; the outcome comes as messageRequested().
    Q_INVOKABLE bool exportCsv(const QUrl &file);
    Q_INVOKABLE bool exportXlsx(const QUrl &file);
    Q_INVOKABLE bool exportPdf(const QUrl &file);
    // The name the save dialog suggests: "orden-compra-4-quintalva.pdf".
    Q_INVOKABLE [[nodiscard]] QString exportFileName(const QString &suffix) const;

Q_SIGNALS:
    void orderIdChanged();
    void recomputed();
    void messageRequested(const QString &text);

private:
    void recompute() override;
    // The order when it is the signed-in branch's and the person an administrator, else nullptr.
    [[nodiscard]] const PurchaseOrder *order() const;
    bool exportWith(const QUrl &file, bool (*write)(const PurchaseOrder &, QIODevice &));

    int m_orderId = -1;
    qint64 m_shownVersion = 0;
    KeyedRowsModel *m_lines;
};
