// The menu side of StoreReader: what the deliveries of the orders read took.

#include "store/store_reader.h"

#include "store/store_connection.h"

#include <QSqlQuery>
#include <QVariant>

// Needs the orders already in `read`: the ids of the delivered ones go into one query, whose rows
// are appended per order in `pos` order. A delivered order without rows gets no entry here.
std::optional<StoreError> StoreReader::readDeductions(StoreContents &read)
{
    QString ids;
    QVariantList values;
    for (const auto &order : read.orders) {
        if (order->status() != OrderStatus::entregado)
            continue;
        // Grows in step with `values`: three delivered orders give "?, ?, ?" and three bound ids.
        ids += ids.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        values << order->id();
    }
    // Without ids the query would hold IN (), which not every SQL engine accepts.
    if (values.isEmpty())
        return std::nullopt;
    QSqlQuery q;
    if (auto failed = m_db.run(QStringLiteral("SELECT order_id, nombre, cantidad, unidad, item_id, item_unidad,"
                                              " descuento FROM order_deductions WHERE order_id IN (%1)"
                                              " ORDER BY order_id, pos")
                                   .arg(ids),
                               values, &q))
        return failed;
    while (q.next()) {
        const QVariant item = q.value(4);
        const QVariant descuento = q.value(6);
        read.deductions[q.value(0).toInt()].push_back(
            {DishIngredient(q.value(1).toString(), q.value(2).toDouble(), q.value(3).toString()),
             item.isNull() ? std::nullopt : std::optional<int>(item.toInt()), q.value(5).toString(),
             descuento.isNull() ? std::nullopt : std::optional<double>(descuento.toDouble())});
    }
    q.finish();
    return std::nullopt;
}
