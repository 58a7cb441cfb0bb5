// The purchases side of StoreWriter: suppliers kept, purchase orders made, goods received
// against them and orders cancelled.

#include "store/store_writer.h"

#include "store/store_connection.h"
#include "store/store_dialect.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace {

QVariant text(const QString &value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

QVariant optionalReal(std::optional<double> value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
}

QVariant optionalTime(const std::optional<QDateTime> &value)
{
    return value ? QVariant(value->toMSecsSinceEpoch()) : QVariant(QMetaType::fromType<qlonglong>());
}

// The days a supplier delivers as a row keeps them: "1,3,5".
QString daysText(const QList<int> &dias)
{
    QStringList out;
    for (const int dia : dias)
        out.append(QString::number(dia));
    return out.isEmpty() ? QStringLiteral("") : out.join(QLatin1Char(','));
}

} // namespace

std::optional<StoreError> StoreWriter::insertSupplier(const Supplier &supplier)
{
    return m_db.run(QStringLiteral("INSERT INTO suppliers (id, nombre, clave, telefono, email, notas, dias, version)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {supplier.id, text(supplier.nombre), supplierKey(supplier.nombre), text(supplier.telefono),
                     text(supplier.email), text(supplier.notas), daysText(supplier.dias), supplier.version});
}

std::optional<StoreError> StoreWriter::saveSupplier(const Supplier &supplier, bool isNew, qint64 expectedVersion,
                                                    StoreWritten *written)
{
    return m_db.write([&]() -> std::optional<StoreError> {
        if (!isNew) {
            int affected = 0;
            if (auto failed = m_db.run(QStringLiteral("UPDATE suppliers SET telefono = ?, email = ?, notas = ?,"
                                                      " dias = ?, version = version + 1 WHERE id = ? AND version = ?"),
                                       {text(supplier.telefono), text(supplier.email), text(supplier.notas),
                                        daysText(supplier.dias), supplier.id, expectedVersion},
                                       nullptr, &affected))
                return failed;
            if (affected != 1)
                return StoreError{StoreError::Kind::changedByOther, QStringLiteral("suppliers"), {}};
            written->id = supplier.id;
            return std::nullopt;
        }
        if (auto failed = m_db.dialect().lockForNextId(m_db, QStringLiteral("suppliers")))
            return failed;
        QSqlQuery q;
        if (auto failed = m_db.run(QStringLiteral("SELECT COUNT(*) FROM suppliers WHERE clave = ?"),
                                   {supplierKey(supplier.nombre)}, &q))
            return failed;
        const bool taken = q.next() && q.value(0).toLongLong() > 0;
        q.finish();
        if (taken)
            return StoreError{StoreError::Kind::supplierExists, {}, {}};
        if (auto failed = m_db.run(QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM suppliers"), {}, &q))
            return failed;
        Supplier kept = supplier;
        kept.id = std::max(supplier.id, q.next() ? q.value(0).toInt() : 0);
        q.finish();
        if (auto failed = insertSupplier(kept))
            return failed;
        written->id = kept.id;
        return std::nullopt;
    });
}

std::optional<StoreError> StoreWriter::createPurchaseOrders(std::vector<PurchaseOrder> *orders,
                                                            std::vector<Supplier> *newSuppliers)
{
    // What is set in place is set only once the write commits: a failed one leaves them as given.
    std::vector<PurchaseOrder> madeOrders = *orders;
    std::vector<Supplier> madeSuppliers = *newSuppliers;
    auto failed = m_db.write([&]() -> std::optional<StoreError> {
        QSqlQuery q;
        // Each new supplier: the one kept of its key meanwhile, or the next free id.
        QHash<int, int> supplierIds; // the id given to the id it takes
        if (!madeSuppliers.empty()) {
            if (auto failed = m_db.dialect().lockForNextId(m_db, QStringLiteral("suppliers")))
                return failed;
            if (auto failed = m_db.run(QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM suppliers"), {}, &q))
                return failed;
            int next = q.next() ? q.value(0).toInt() : 1;
            q.finish();
            std::vector<Supplier> inserted;
            for (Supplier &supplier : madeSuppliers) {
                if (auto failed = m_db.run(QStringLiteral("SELECT id, nombre FROM suppliers WHERE clave = ?"),
                                           {supplierKey(supplier.nombre)}, &q))
                    return failed;
                if (q.next()) {
                    supplierIds.insert(supplier.id, q.value(0).toInt());
                    const QString nombre = q.value(1).toString();
                    q.finish();
                    for (PurchaseOrder &order : madeOrders) {
                        if (order.proveedorId == supplier.id)
                            order.proveedor = nombre;
                    }
                    continue;
                }
                q.finish();
                const int id = std::max(supplier.id, next);
                next = id + 1;
                supplierIds.insert(supplier.id, id);
                supplier.id = id;
                if (auto failed = insertSupplier(supplier))
                    return failed;
                inserted.push_back(supplier);
            }
            madeSuppliers = std::move(inserted);
        }

        if (auto failed = m_db.dialect().lockForNextId(m_db, QStringLiteral("purchase_orders")))
            return failed;
        if (auto failed = m_db.run(QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM purchase_orders"), {}, &q))
            return failed;
        int nextId = q.next() ? q.value(0).toInt() : 1;
        q.finish();
        QHash<int, int> nextNumber; // by branch
        for (PurchaseOrder &order : madeOrders) {
            const int sede = int(order.sede);
            if (!nextNumber.contains(sede)) {
                if (auto failed = m_db.run(
                        QStringLiteral("SELECT COALESCE(MAX(numero), 0) + 1 FROM purchase_orders WHERE sede = ?"),
                        {sede}, &q))
                    return failed;
                nextNumber.insert(sede, q.next() ? q.value(0).toInt() : 1);
                q.finish();
            }
            order.id = std::max(order.id, nextId);
            nextId = order.id + 1;
            order.numero = std::max(order.numero, nextNumber.value(sede));
            nextNumber.insert(sede, order.numero + 1);
            order.proveedorId = supplierIds.value(order.proveedorId, order.proveedorId);
            if (auto failed = m_db.run(
                    QStringLiteral("INSERT INTO purchase_orders (id, sede, numero, proveedor_id, proveedor, estado,"
                                   " creado_por, creado_en, cerrado_por, cerrado_en, version)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {order.id, sede, order.numero, order.proveedorId, text(order.proveedor), int(order.estado),
                     text(order.creadoPor), order.creadoEn.toMSecsSinceEpoch(), text(order.cerradoPor),
                     optionalTime(order.cerradoEn), order.version}))
                return failed;
            int pos = 0;
            for (const PurchaseOrderLine &line : order.lineas) {
                if (auto failed = m_db.run(
                        QStringLiteral("INSERT INTO purchase_order_lines (order_id, pos, item_id, nombre, unidad,"
                                       " cantidad, recibido, precio) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        {order.id, pos++, line.itemId, text(line.nombre), text(line.unidad), line.cantidad,
                         line.recibido, optionalReal(line.precio)}))
                    return failed;
            }
        }
        return std::nullopt;
    });
    if (!failed) {
        *orders = std::move(madeOrders);
        *newSuppliers = std::move(madeSuppliers);
    }
    return failed;
}

std::optional<StoreError> StoreWriter::updatePurchaseOrder(const PurchaseOrder &order, qint64 expectedVersion)
{
    int affected = 0;
    if (auto failed = m_db.run(QStringLiteral("UPDATE purchase_orders SET estado = ?, cerrado_por = ?, cerrado_en = ?,"
                                              " version = ? WHERE id = ? AND version = ? AND estado IN (0, 1)"),
                               {int(order.estado), text(order.cerradoPor), optionalTime(order.cerradoEn),
                                expectedVersion + 1, order.id, expectedVersion},
                               nullptr, &affected))
        return failed;
    if (affected == 1)
        return std::nullopt;
    QSqlQuery q;
    if (auto failed = m_db.run(QStringLiteral("SELECT estado FROM purchase_orders WHERE id = ?"), {order.id}, &q))
        return failed;
    const bool open = q.next() && q.value(0).toInt() < 2;
    q.finish();
    return StoreError{open ? StoreError::Kind::purchaseOrderChanged : StoreError::Kind::purchaseOrderClosed, {}, {}};
}

std::optional<StoreError> StoreWriter::receiveGoods(const std::vector<StoreReceiptLine> &lines,
                                                    const std::vector<const InventoryMovement *> &movements,
                                                    StoreWritten *written, const PurchaseOrder &received,
                                                    qint64 expectedOrderVersion)
{
    return m_db.write([&]() -> std::optional<StoreError> {
        if (auto failed = updatePurchaseOrder(received, expectedOrderVersion))
            return failed;
        int pos = 0;
        for (const PurchaseOrderLine &line : received.lineas) {
            if (auto failed = m_db.run(QStringLiteral("UPDATE purchase_order_lines SET recibido = ?"
                                                      " WHERE order_id = ? AND pos = ?"),
                                       {line.recibido, received.id, pos++}))
                return failed;
        }
        return writeReceipt(lines, movements, written);
    });
}

std::optional<StoreError> StoreWriter::cancelPurchaseOrder(const PurchaseOrder &cancelled, qint64 expectedVersion)
{
    return m_db.write([&]() -> std::optional<StoreError> { return updatePurchaseOrder(cancelled, expectedVersion); });
}
