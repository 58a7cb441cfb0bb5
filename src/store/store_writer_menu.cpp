// The menu side of StoreWriter: dishes added and saved whole, and what a delivery took of each
// recipe line.

#include "store/store_writer.h"

#include "store/store_connection.h"
#include "store/store_dialect.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

QVariant text(const QString &value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

// An optional figure: NULL when absent.
QVariant price(std::optional<double> value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
}

QVariant optionalInteger(std::optional<int> value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<int>());
}

} // namespace

std::optional<StoreError> StoreWriter::writeDeductions(int orderId, const std::vector<OrderDeduction> &record)
{
    const QString figure = m_db.dialect().bound(StoreDialect::Bound::figure);
    const QString insert = QStringLiteral("INSERT INTO order_deductions (order_id, pos, nombre, cantidad, unidad,"
                                          " item_id, item_unidad, descuento) VALUES (?, ?, ?, %1, ?, ?, ?, %1)")
                               .arg(figure);
    int pos = 0;
    for (const OrderDeduction &line : record) {
        if (auto failed = m_db.run(insert, {orderId, pos++, text(line.ingrediente.nombre()),
                                            line.ingrediente.cantidad(), text(line.ingrediente.unidad()),
                                            optionalInteger(line.itemId),
                                            line.itemId ? text(line.itemUnidad) : QVariant(QMetaType::fromType<QString>()),
                                            price(line.descuento)}))
            return failed;
    }
    return std::nullopt;
}

std::optional<StoreError> StoreWriter::writeRecipe(const Dish &dish)
{
    if (auto failed = m_db.run(QStringLiteral("DELETE FROM dish_ingredients WHERE dish_id = ?"), {dish.id()}))
        return failed;
    const QString insert = QStringLiteral("INSERT INTO dish_ingredients (dish_id, pos, nombre, cantidad, unidad)"
                                          " VALUES (?, ?, ?, %1, ?)")
                               .arg(m_db.dialect().bound(StoreDialect::Bound::figure));
    int pos = 0;
    for (const DishIngredient &line : dish.ingredientes()) {
        if (auto failed = m_db.run(insert, {dish.id(), pos++, text(line.nombre()), line.cantidad(),
                                            text(line.unidad())}))
            return failed;
    }
    return std::nullopt;
}

std::optional<StoreError> StoreWriter::addDish(const Dish &dish, StoreWritten *written)
{
    const QString figure = m_db.dialect().bound(StoreDialect::Bound::figure);
    return m_db.write([&]() -> std::optional<StoreError> {
        if (auto failed = m_db.dialect().lockForNextId(m_db, QStringLiteral("dishes")))
            return failed;
        QSqlQuery q;
        if (auto failed = m_db.run(QStringLiteral("SELECT COALESCE(MAX(pos), -1) + 1,"
                                                  " COALESCE(MAX(id), 0) + 1 FROM dishes"),
                                   {}, &q))
            return failed;
        const int pos = q.next() ? q.value(0).toInt() : 0;
        const int id = std::max(dish.id(), q.value(1).toInt());
        q.finish();
        if (auto failed = m_db.run(QStringLiteral("INSERT INTO dishes (id, pos, nombre, precio, ofrecido, version)"
                                                  " VALUES (?, ?, ?, %1, ?, 0)")
                                       .arg(figure),
                                   {id, pos, text(dish.nombre()), price(dish.precio()), dish.ofrecido() ? 1 : 0}))
            return failed;
        const Dish stored(id, dish.nombre(), dish.ingredientes());
        if (auto failed = writeRecipe(stored))
            return failed;
        written->id = id;
        return std::nullopt;
    });
}

std::optional<StoreError> StoreWriter::saveDish(const Dish &dish, qint64 expectedVersion)
{
    const QString figure = m_db.dialect().bound(StoreDialect::Bound::figure);
    return m_db.write([&]() -> std::optional<StoreError> {
        // Only the row as it was read is saved over: whoever saved first wins, and the other is
        // told to look again.
        int changed = 0;
        if (auto failed = m_db.run(QStringLiteral("UPDATE dishes SET nombre = ?, precio = %1, ofrecido = ?,"
                                                  " version = version + 1 WHERE id = ? AND version = ?")
                                       .arg(figure),
                                   {text(dish.nombre()), price(dish.precio()), dish.ofrecido() ? 1 : 0, dish.id(),
                                    expectedVersion},
                                   nullptr, &changed))
            return failed;
        if (changed != 1)
            return StoreError{StoreError::Kind::changedByOther, QStringLiteral("dishes"), {}};
        return writeRecipe(dish);
    });
}
