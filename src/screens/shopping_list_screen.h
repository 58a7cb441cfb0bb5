#pragma once

#include "screens/clicking_screen_model.h"
#include "screens/keyed_rows_model.h"
#include "state/inventory_repository.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Logic of "Lista de compra", an administrator's list of what the signed-in branch (or one of
// its areas) has to order, net of what is on its way on open purchase orders, grouped by
// supplier: the quantities as typed (kept by product while the repository changes), the lines
// left out, the supplier chosen for the products that have none, and the purchase orders made
// from it, one per supplier, in one write. Nothing is made while any quantity cannot be read.
class ShoppingListScreenModel : public ClickingScreenModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool canOrder READ canOrder NOTIFY recomputed)
    // The area listed (InventoryArea's value), or -1 for the whole branch.
    Q_PROPERTY(int area READ area WRITE setArea NOTIFY areaChanged)
    // Whether the products to check are listed too.
    Q_PROPERTY(bool conRevisar READ conRevisar WRITE setConRevisar NOTIFY conRevisarChanged)
    // The groups and their lines, each group's heading row first. Heading rows: groupKey,
    // proveedor ("Carnes del Sur", "Sin proveedor"), nota ("Se guardará como proveedor nuevo",
    // "Elige o escribe un proveedor, o estos productos quedan fuera", "Se pedirán a Carnes del
    // Sur"), sinProveedor,
    // elegidoId (the supplier chosen for a group without one, 0 for none), ninguno (whether that
    // group is left out: nothing chosen nor named). Line rows: groupKey,
    // itemId, nombre, unidad, sugeridoText ("Sugerido 12 KG"), enCaminoText ("en camino 3 KG",
    // empty for nothing), cantidad (as typed), cantidadError.
    Q_PROPERTY(KeyedRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY recomputed)
    // "2 productos ya pedidos no se repiten"; empty when nothing is on its way.
    Q_PROPERTY(QString yaPedidosText READ yaPedidosText NOTIFY recomputed)
    // The supplier named for the products without one (see nameSupplier), as typed.
    Q_PROPERTY(QString namedSupplier READ namedSupplier NOTIFY recomputed)
    // The kept suppliers, for the chooser of a group without one: rows {supplierId, nombre}.
    Q_PROPERTY(QVariantList suppliers READ suppliers NOTIFY recomputed)

public:
    explicit ShoppingListScreenModel(QObject *parent = nullptr);

    [[nodiscard]] bool canOrder() const;
    [[nodiscard]] int area() const { return m_area; }
    void setArea(int area);
    [[nodiscard]] bool conRevisar() const { return m_conRevisar; }
    void setConRevisar(bool conRevisar);
    [[nodiscard]] KeyedRowsModel *rows() const { return m_rows; }
    [[nodiscard]] int lineCount() const { return m_lineCount; }
    [[nodiscard]] QString yaPedidosText() const { return m_yaPedidosText; }
    [[nodiscard]] QVariantList suppliers() const;
    [[nodiscard]] QString namedSupplier() const { return m_namedSupplier; }

    // The quantity typed for a product's line.
    Q_INVOKABLE void setCantidad(int itemId, const QString &text);
    // Leaves a product out of the list (until the list is made or started again).
    Q_INVOKABLE void removeLine(int itemId);
    // Orders the products without a supplier from a kept one (0: they are left out); forgets a
    // supplier named for them.
    Q_INVOKABLE void chooseSupplier(int supplierId);
    // Orders them from a supplier named here instead (kept anew with the orders, unless one of
    // that name is kept already); empty: none. Naming one forgets the kept one chosen.
    Q_INVOKABLE void nameSupplier(const QString &nombre);
    // Forgets what was typed and left out.
    Q_INVOKABLE void restart();

    // Checks every quantity; when all read, clicks and makes one purchase order per group, in
    // one write. The text of the message bar ("Órdenes creadas: n.º 4, n.º 5", or why not);
    // empty when a quantity was refused (its message is under it). created() follows a success.
    Q_INVOKABLE QString create();

Q_SIGNALS:
    void recomputed();
    void areaChanged();
    void conRevisarChanged();
    void created(const QList<int> &ids);

private:
    void recompute() override;
    [[nodiscard]] static QString groupKey(const InventoryRepository::ShoppingGroup &group);
    // The quantity text of a line: as typed, or what the list proposes.
    [[nodiscard]] QString cantidadText(const InventoryRepository::ShoppingLine &line) const;

    int m_area = -1;
    bool m_conRevisar = false;
    QHash<int, QString> m_typed;
    QHash<int, QString> m_errors;
    QSet<int> m_removed;
    int m_chosenSupplier = 0;
    QString m_namedSupplier;
    int m_lineCount = 0;
    QString m_yaPedidosText;
    KeyedRowsModel *m_rows;
};
