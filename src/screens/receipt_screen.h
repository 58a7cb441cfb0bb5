#pragma once

#include "screens/clicking_screen_model.h"
#include "screens/keyed_rows_model.h"
#include "state/inventory_repository.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Logic of "Entrada de proveedor", an administrator's record of one delivery of goods at the
// signed-in branch: the suppliers offered, the branch's products found by a search (any area),
// the delivery's lines with their typed texts (quantity, unit, price) and what each converts to,
// the checks of every field, and the save of the whole delivery as one write. Nothing reaches the
// repository before a save whose fields all pass; a refused save keeps every text. A delivery
// may be received against one of the branch's open purchase orders (loadOrder): its lines then
// start with what is still to arrive, and a line over that is asked about before it is saved.
class ReceiptScreenModel : public ClickingScreenModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool canReceive READ canReceive NOTIFY recomputed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The branch's products matching the search (none while it is empty). Rows: itemId, nombre,
    // detalle ("Cocina · CARNES · GR").
    Q_PROPERTY(KeyedRowsModel *results READ results CONSTANT)
    // The delivery's lines in the order added. Rows: lineKey, itemId, nombre, unidadProducto,
    // unidades (those offered), cantidad, unidad, precio (as typed), conversion ("2,5 KG =
    // 2.500 GR" once the quantity reads, in another unit), lineError, cantidadError, unidadError,
    // precioError.
    Q_PROPERTY(KeyedRowsModel *lines READ lines CONSTANT)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY linesChanged)
    Q_PROPERTY(QString proveedorError READ proveedorError NOTIFY errorsChanged)
    Q_PROPERTY(QString linesError READ linesError NOTIFY errorsChanged)
    // The purchase order the delivery is received against, or 0; and what the page says of it
    // ("Contra la orden de compra n.º 4 · Carnes del Sur"; empty without one).
    Q_PROPERTY(int orderId READ orderId NOTIFY orderChanged)
    Q_PROPERTY(QString orderText READ orderText NOTIFY orderChanged)

public:
    explicit ReceiptScreenModel(QObject *parent = nullptr);

    [[nodiscard]] bool canReceive() const;
    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString &query);
    [[nodiscard]] KeyedRowsModel *results() const { return m_results; }
    [[nodiscard]] KeyedRowsModel *lines() const { return m_linesModel; }
    [[nodiscard]] int lineCount() const { return int(m_lines.size()); }
    [[nodiscard]] QString proveedorError() const { return m_proveedorError; }
    [[nodiscard]] QString linesError() const { return m_linesError; }
    [[nodiscard]] int orderId() const { return m_orderId; }
    [[nodiscard]] QString orderText() const;

    // The suppliers known at the branch whose names hold `typed` (any case), all when empty.
    Q_INVOKABLE [[nodiscard]] QStringList supplierSuggestions(const QString &typed);
    // The first product the search found, or -1.
    Q_INVOKABLE [[nodiscard]] int firstResultId() const;
    // Adds a line for the product (in its unit, no quantity yet); its key, or -1 for a product
    // that is not the branch's. A product may be added twice: the save refuses the second.
    Q_INVOKABLE int addLine(int itemId);
    Q_INVOKABLE void removeLine(int lineKey);
    // The line's texts as typed.
    Q_INVOKABLE void setCantidad(int lineKey, const QString &text);
    Q_INVOKABLE void setUnidad(int lineKey, const QString &text);
    Q_INVOKABLE void setPrecio(int lineKey, const QString &text);

    // Checks every field; when all pass, clicks and records the delivery. The text of the
    // message bar ("Entrada registrada: 3 productos de Carnes del Sur", or why it was not
    // saved); empty when a field was refused (its message is under it). A recorded delivery
    // empties the lines (saved()).
    //
    // Against a purchase order, a line over what is still to arrive of its product is not saved
    // unless `aceptarExceso`: excessAsked() names the products and nothing is returned, so that
    // the page asks and saves again with `aceptarExceso` on a yes.
    Q_INVOKABLE QString save(const QString &proveedor, const QString &documento, bool actualizarPrecio,
                             bool aceptarExceso = false);

    // Starts the delivery against the branch's open purchase order `id`: its open lines, each
    // with what is still to arrive (in the product's unit) and the order's price, replace the
    // lines. The supplier's name, for the page's field; empty (and nothing changed) for an order
    // that is not the branch's open one or a person who may not receive.
    Q_INVOKABLE QString loadOrder(int id);

Q_SIGNALS:
    void recomputed();
    void queryChanged();
    void linesChanged();
    void errorsChanged();
    void saved();
    void orderChanged();
    // A save against an order found lines over what is still to arrive: their products' names,
    // and the question's words ("Llega más de lo que faltaba de: Papa.").
    void excessAsked(const QString &products, const QString &question);

private:
    struct Line
    {
        int key = 0;
        int itemId = 0;
        qint64 readAtVersion = 0;
        QString cantidad;
        QString unidad;
        QString precio;
        QString lineError;
        QString cantidadError;
        QString unidadError;
        QString precioError;
    };

    void recompute() override;
    void syncResults();
    void syncLines();
    [[nodiscard]] std::optional<InventorySede> sede() const;
    [[nodiscard]] Line *lineOf(int lineKey);
    [[nodiscard]] QStringList unitsOffered(const InventoryItem &item) const;
    // What the line's texts read as, for the repository (unread figures left at 0).
    [[nodiscard]] InventoryRepository::ReceiptLine readLine(const Line &line) const;

    QString m_query;
    QList<Line> m_lines;
    int m_nextKey = 1;
    QString m_proveedorError;
    QString m_linesError;
    int m_orderId = 0;
    qint64 m_orderVersion = 0;
    KeyedRowsModel *m_results;
    KeyedRowsModel *m_linesModel;
};
