/*
 * Carries out the store's writes: first filling, product changes, orders, goods received,
 * transfers between branches and physical counts. Multi-step writes run as one body inside
 * m_db.write and leave it at the first error, so the helpers they share (closeOrder,
 * closeTransfer, setFigures, insertMovementRows, writeReceipt) open nothing themselves and count
 * on the caller for it. Stock figures change together with rows in the movements log. Product rows
 * carry a version that each update raises; writes of absolute figures also demand the version the
 * caller last saw. What differs between engines, such as typed placeholders, locks and returned
 * sequence numbers, goes through the dialect. Ids and sequence numbers given by the store come
 * back in StoreWritten.
 */
#include "store/store_writer.h"

#include "store/store_connection.h"
#include "store/store_dialect.h"

#include "models/inventory_item.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

using Bound = StoreDialect::Bound;

// A text as stored: Qt binds a null QString as SQL NULL, and an absent text is an empty one.
QVariant text(const QString &value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

// An absent figure is bound as a null that still has the type double, so it stays distinct from
// zero: nullopt is stored as NULL, while 0.0 is stored as 0. The test is for presence, not for the
// number.
QVariant optionalReal(std::optional<double> value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
}

// Times are stored as milliseconds since the Unix epoch, so a moment 1.5 s after it is 1500. The
// null has the same qint64 type as a present value.
QVariant optionalTime(const std::optional<QDateTime> &value)
{
    return value ? QVariant(value->toMSecsSinceEpoch()) : QVariant(QMetaType::fromType<qint64>());
}

// The values for kInsertItem, in exactly its column order; a column added there needs its value at
// the same place here. The id must stay first, because addItem and receiveTransfer overwrite
// values[0] with the id the store gives. The position comes from the caller, as it belongs to the
// table and not to the product.
QVariantList itemValues(const InventoryItem &item, int pos)
{
    return {item.id(),
            pos,
            text(item.nombre()),
            text(item.categoria()),
            int(item.area()),
            int(item.sede()),
            text(item.unidad()),
            item.minimo(),
            item.maximo(),
            optionalReal(item.precioUnitario()),
            item.inventarioInicial(),
            item.entradas(),
            item.salidas(),
            text(item.observaciones())};
}

// Leaves out version, proveedor and retirado, which updateItem writes, so a new row starts with
// the table's defaults for them. The fourteen placeholders follow itemValues.
const QString kInsertItem = QStringLiteral(
    "INSERT INTO items (id, pos, nombre, categoria, area, sede, unidad, minimo, maximo, precio,"
    " inicial, entradas, salidas, observaciones) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?)");

// As optionalReal, for whole numbers: an absent one becomes a NULL of type int, and 0 remains a
// real value.
QVariant optionalInteger(std::optional<int> value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<int>());
}

// The 64-bit form, for references to a movement's sequence number, which would not be certain to
// fit an int.
QVariant optionalBig(std::optional<qint64> value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<qint64>());
}

// A movement's fifteen columns, their values and their types.
const QString kMovementColumns = QStringLiteral(
    "INSERT INTO movements (item_id, nombre, categoria, area, sede, unidad, entradas, salidas,"
    " motivo, empleado, fecha, tipo, stock_despues, pedido_id, anula)");

// One movement's values in the order of kMovementColumns and kMovementTypes; the three must change
// together. The product's id stays at index 0, where addItem and insertMovementRows replace it
// when the store gave the product another id. The last three may be absent and are then stored as
// NULL.
QVariantList movementValues(const InventoryMovement &m)
{
    return {m.itemId(),
            text(m.nombre()),
            text(m.categoria()),
            int(m.area()),
            int(m.sede()),
            text(m.unidad()),
            m.entradas(),
            m.salidas(),
            text(m.motivo()),
            text(m.empleado()),
            m.fecha().toMSecsSinceEpoch(),
            int(m.kind()),
            optionalReal(m.stockDespues()),
            optionalInteger(m.pedidoId()),
            optionalBig(m.anula())};
}

// One type per column of kMovementColumns, in its order. The dialect turns each into the
// placeholder text for a value of that type, so an entry out of place would bind a column as the
// wrong type without any error here.
const std::vector<Bound> kMovementTypes{
    Bound::integer, Bound::text,       Bound::text,    Bound::integer, Bound::integer,
    Bound::text,    Bound::figure,     Bound::figure,  Bound::text,    Bound::text,
    Bound::bigInteger, Bound::integer, Bound::figure,  Bound::integer, Bound::bigInteger};

// A single row with plain placeholders, for inserts straight from VALUES. Statements that need
// typed placeholders build their rows from kMovementTypes instead.
const QString kOneMovement = QStringLiteral("VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// The answer when an order is no longer in preparation (`status` is on its row, if any).
StoreError orderClosedReason(QSqlQuery &status)
{
    // The caller has already moved the query to its first row; an invalid position therefore means
    // that no order has this id.
    if (!status.isValid())
        return {StoreError::Kind::orderMissing, {}, {}};
    // Only the two closed states have an answer of their own; another status gets the same answer
    // as a missing order.
    switch (status.value(0).toInt()) {
    case int(OrderStatus::entregado):
        return {StoreError::Kind::orderDelivered, {}, {}};
    case int(OrderStatus::cancelado):
        return {StoreError::Kind::orderCancelled, {}, {}};
    default:
        return {StoreError::Kind::orderMissing, {}, {}};
    }
}

} // namespace

StoreWriter::StoreWriter(StoreConnection &db)
    : m_db(db)
{
}

// Fills an empty store from the contents given and sets their lastSeq and lastOrderId to what was
// stored. Those two are assigned after the inserts have succeeded, so a failed insert leaves them
// as they were.
std::optional<StoreError> StoreWriter::seed(StoreContents &contents)
{
    return m_db.write([&]() -> std::optional<StoreError> {
        // Positions are counted from 0 in the order of the list, which is how that order survives
        // in the table.
        int pos = 0;
        for (const auto &item : contents.items) {
            if (auto failed = m_db.run(kInsertItem, itemValues(*item, pos++)))
                return failed;
        }
        // Oldest first, so that the log's order is the history's order.
        const QString insertMovement = kMovementColumns + QLatin1Char(' ') + kOneMovement;
        // The list is walked from its end because sequence numbers grow with each insert: for a
        // list holding C, B, A (newest first) the rows go in as A, B, C, and C gets the highest
        // seq.
        for (auto it = contents.movements.rbegin(); it != contents.movements.rend(); ++it) {
            if (auto failed = m_db.run(insertMovement, movementValues(**it)))
                return failed;
        }
        // Dishes have positions of their own, so the counter starts again; the ingredients below
        // count from 0 within each dish.
        pos = 0;
        for (const auto &dish : contents.menu) {
            if (auto failed
                = m_db.run(QStringLiteral("INSERT INTO dishes (id, pos, nombre) VALUES (?, ?, ?)"),
                           {dish->id(), pos++, text(dish->nombre())}))
                return failed;
            int line = 0;
            for (const DishIngredient &ingredient : dish->ingredientes()) {
                if (auto failed
                    = m_db.run(QStringLiteral("INSERT INTO dish_ingredients (dish_id, pos, nombre,"
                                              " cantidad, unidad) VALUES (?, ?, ?, ?, ?)"),
                               {dish->id(), line++, text(ingredient.nombre()), ingredient.cantidad(),
                                text(ingredient.unidad())}))
                    return failed;
            }
        }
        // Also from the end of the list. Each order is written with status 0 and no closing times,
        // the state that closeOrder's updates require; its lines are not written here.
        for (auto it = contents.orders.rbegin(); it != contents.orders.rend(); ++it) {
            if (auto failed = m_db.run(
                    QStringLiteral("INSERT INTO orders (id, mesa, sede, tomado_por, creado_en, status,"
                                   " entregado_en, cancelado_en) VALUES (?, ?, ?, ?, ?, 0, NULL, NULL)"),
                    {(*it)->id(), text((*it)->mesa()), int((*it)->sede()), text((*it)->tomadoPor()),
                     (*it)->creadoEn().toMSecsSinceEpoch()}))
                return failed;
        }
        // insertSupplier runs inside this same write, so the suppliers belong to the one filling.
        for (const Supplier &supplier : contents.suppliers) {
            if (auto failed = insertSupplier(supplier))
                return failed;
        }
        // The mark comes after the data: a run that stops at an earlier error never reaches it.
        if (auto failed
            = m_db.run(QStringLiteral("INSERT INTO fogarel_meta (key, value) VALUES ('seeded', '1')")))
            return failed;
        // Where the history and the orders stand now, for reading what others add later.
        QSqlQuery q;
        if (auto failed = m_db.run(QStringLiteral("SELECT COALESCE(MAX(seq), 0) FROM movements"), {}, &q))
            return failed;
        // COALESCE makes an empty table answer 0 rather than NULL, so later reads can ask for what
        // lies above this number in either case.
        contents.lastSeq = q.next() ? q.value(0).toLongLong() : 0;
        // Ends the read before the same query object is used again, so no open result is left
        // behind on the connection.
        q.finish();
        if (auto failed = m_db.run(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM orders"), {}, &q))
            return failed;
        contents.lastOrderId = q.next() ? q.value(0).toInt() : 0;
        q.finish();
        return std::nullopt;
    });
}

// Builds the one INSERT for movements: an optional WITH clause, the fixed columns, then the source
// of the rows (VALUES or a SELECT). The values must be in the order their placeholders appear in
// that text, so those of the WITH clause come first. The dialect puts the sequence numbers of the
// new rows into written->seqs.
std::optional<StoreError> StoreWriter::insertMovements(const QString &with, const QString &source,
                                                       const QVariantList &values, StoreWritten *written)
{
    return m_db.dialect().insertMovements(
        m_db, with + QLatin1Char(' ') + kMovementColumns + QLatin1Char(' ') + source, values, &written->seqs);
}

// Stores a product's new totals and remarks with the movement that explains them, provided nobody
// changed the product since the caller read it. The totals are absolute, not amounts to add, which
// is why the version check matters: without it, a change made by another terminal would be
// overwritten.
std::optional<StoreError> StoreWriter::saveCount(const InventoryItem &item, double entradas, double salidas,
                                                 const QString &observaciones,
                                                 const InventoryMovement &movement, qint64 expectedVersion,
                                                 StoreWritten *written)
{
    // The id and expected version end the values because the WHERE clause ends the statement. With
    // an expected version of 7, a row at 7 is updated and becomes 8; if another write already made
    // it 8, the WHERE matches nothing.
    const VersionedWrite count{
        QStringLiteral("UPDATE items SET entradas = ?, salidas = ?, observaciones = ?,"
                       " version = version + 1 WHERE id = ? AND version = ?"),
        {entradas, salidas, text(observaciones), item.id(), expectedVersion},
        kMovementColumns,
        kMovementTypes,
        movementValues(movement),
    };
    return m_db.dialect().writeIfAtVersion(m_db, count, &written->seqs);
}

// The same conditional write as saveCount, but the remarks are not in the SET list and keep their
// stored text. Here too entradas and salidas are the new totals, worked out from the state at
// expectedVersion.
std::optional<StoreError> StoreWriter::saveStockChange(int itemId, double entradas, double salidas,
                                                       const InventoryMovement &movement,
                                                       qint64 expectedVersion, StoreWritten *written)
{
    const VersionedWrite change{
        QStringLiteral("UPDATE items SET entradas = ?, salidas = ?, version = version + 1"
                       " WHERE id = ? AND version = ?"),
        {entradas, salidas, itemId, expectedVersion},
        kMovementColumns,
        kMovementTypes,
        movementValues(movement),
    };
    return m_db.dialect().writeIfAtVersion(m_db, change, &written->seqs);
}

// Writes the product's editable fields as a whole, so the object passed must hold the current
// value even of fields that did not change. Area, branch and position are not in the SET list: a
// difference in those on the object is not stored. The movement goes along under the same version
// condition.
std::optional<StoreError> StoreWriter::updateItem(const InventoryItem &changed,
                                                  const InventoryMovement &movement,
                                                  qint64 expectedVersion, StoreWritten *written)
{
    // Thirteen placeholders in the SET list... the order of the values follows them one by one,
    // with the id and the expected version last for the WHERE clause. An absent price clears the
    // stored one, unlike in writeReceipt, where it keeps it.
    const VersionedWrite update{
        QStringLiteral("UPDATE items SET nombre = ?, categoria = ?, unidad = ?, minimo = ?, maximo = ?,"
                       " precio = ?, inicial = ?, entradas = ?, salidas = ?, observaciones = ?,"
                       " proveedor = ?, retirado = ?, version = version + 1"
                       " WHERE id = ? AND version = ?"),
        {text(changed.nombre()), text(changed.categoria()), text(changed.unidad()), changed.minimo(),
         changed.maximo(), optionalReal(changed.precioUnitario()), changed.inventarioInicial(),
         changed.entradas(), changed.salidas(), text(changed.observaciones()),
         text(changed.proveedor()), changed.retirado() ? 1 : 0, changed.id(), expectedVersion},
        kMovementColumns,
        kMovementTypes,
        movementValues(movement),
    };
    return m_db.dialect().writeIfAtVersion(m_db, update, &written->seqs);
}

// Adds a product and its first movement in one write. The id on the object is a proposal: the
// store may give a higher one, which is returned in written->id, and the caller must use that from
// then on.
std::optional<StoreError> StoreWriter::addItem(const InventoryItem &item, const InventoryMovement &entry,
                                               StoreWritten *written)
{
    return m_db.write([&]() -> std::optional<StoreError> {
        // Taken before the highest id is read. Otherwise two terminals could read the same maximum
        // and both try to insert the id after it.
        if (auto failed = m_db.dialect().lockForNextId(m_db, QStringLiteral("items")))
            return failed;
        QSqlQuery q;
        if (auto failed = m_db.run(QStringLiteral("SELECT COALESCE(MAX(pos), -1) + 1,"
                                                  " COALESCE(MAX(id), 0) + 1 FROM items"),
                                   {}, &q))
            return failed;
        // An aggregate answers with a row even for an empty table, here position 0 and id 1. This
        // line must stay ahead of the next, since q.next() is what makes value(1) readable.
        const int pos = q.next() ? q.value(0).toInt() : 0;
        // The larger of the proposed id and the next free one: a proposal of 12 with 15 as the
        // highest stored id becomes 16, while a proposal of 20 stays 20.
        const int id = std::max(item.id(), q.value(1).toInt());
        q.finish();
        QVariantList values = itemValues(item, pos);
        values[0] = id;
        if (auto failed = m_db.run(kInsertItem, values))
            return failed;
        written->id = id;
        values = movementValues(entry);
        // The movement was made with the proposed id, so it has to be pointed at the row just
        // inserted.
        values[0] = id;
        return insertMovements({}, kOneMovement, values, written);
    });
}

// Stores an order and its lines in one write, with the id chosen as in addItem. No stock moves
// here; that happens when deliverOrder closes the order.
std::optional<StoreError> StoreWriter::addOrder(const RestaurantOrder &order, StoreWritten *written)
{
    return m_db.write([&]() -> std::optional<StoreError> {
        // Holds other terminals off from choosing an order id until this one has been inserted.
        if (auto failed = m_db.dialect().lockForNextId(m_db, QStringLiteral("orders")))
            return failed;
        QSqlQuery q;
        if (auto failed = m_db.run(QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM orders"), {}, &q))
            return failed;
        // Never below the proposed id and above the highest stored one: a proposal of 31 with 33
        // in the table gives 34.
        const int id = std::max(order.id(), q.next() ? q.value(0).toInt() : 0);
        q.finish();
        if (auto failed = m_db.run(QStringLiteral("INSERT INTO orders (id, mesa, sede, tomado_por, creado_en,"
                                                  " status, entregado_en, cancelado_en)"
                                                  " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                   {id, text(order.mesa()), int(order.sede()), text(order.tomadoPor()),
                                    order.creadoEn().toMSecsSinceEpoch(), int(order.status()),
                                    optionalTime(order.entregadoEn()), optionalTime(order.canceladoEn())}))
            return failed;
        // The position records the order of the lines within this order. They take the id chosen
        // above, not order.id().
        int pos = 0;
        for (const OrderLine &line : order.lineas()) {
            if (auto failed
                = m_db.run(QStringLiteral("INSERT INTO order_lines (order_id, pos, dish_id, nombre,"
                                          " cantidad, notas) VALUES (?, ?, ?, ?, ?, ?)"),
                           {id, pos++, line.dishId, text(line.nombre), line.cantidad, text(line.notas)}))
                return failed;
        }
        written->id = id;
        return std::nullopt;
    });
}

// Runs an update that closes an order and explains a refusal. The statement passed must itself
// demand status = 0 in its WHERE clause, since the number of changed rows is the whole test. If an
// order was delivered first and is then cancelled, the update changes 0 rows, the status is read
// and the answer is orderDelivered.
std::optional<StoreError> StoreWriter::closeOrder(const QString &update, const QVariantList &values,
                                                  int orderId)
{
    // The update only applies to an order still in preparation: whoever closed it first wins,
    // and a second close is told what happened to it.
    int changed = 0;
    if (auto failed = m_db.run(update, values, nullptr, &changed))
        return failed;
    if (changed == 1)
        return std::nullopt;
    QSqlQuery q;
    if (auto failed = m_db.run(QStringLiteral("SELECT status FROM orders WHERE id = ?"), {orderId}, &q))
        return failed;
    // The result needs no test here: with no row the query stays at an invalid position, which
    // orderClosedReason checks for.
    q.next();
    return orderClosedReason(q);
}

// Replaces the product's whole list: the old rows go, then the given ones are inserted with
// positions from 0. An empty list therefore leaves the product with no equivalences. Delete and
// inserts share one write, so the list is not meant to be seen half replaced.
std::optional<StoreError> StoreWriter::saveEquivalences(int itemId,
                                                        const QList<UnitEquivalence> &equivalences)
{
    const StoreDialect &dialect = m_db.dialect();
    return m_db.write([&]() -> std::optional<StoreError> {
        if (auto failed = m_db.run(QStringLiteral("DELETE FROM product_equivalences WHERE item_id = ?"),
                                   {itemId}))
            return failed;
        // %1 stands twice, and one arg() call fills both places: cantidad and equivale both take a
        // figure's placeholder. The others are plain.
        const QString insert = QStringLiteral("INSERT INTO product_equivalences"
                                              " (item_id, pos, cantidad, unidad, equivale, en)"
                                              " VALUES (?, ?, %1, ?, %1, ?)")
                                   .arg(dialect.bound(Bound::figure));
        for (qsizetype pos = 0; pos < equivalences.size(); ++pos) {
            const UnitEquivalence &e = equivalences.at(pos);
            if (auto failed = m_db.run(insert, {itemId, int(pos), e.cantidad, text(e.unidad), e.equivale, text(e.en)}))
                return failed;
        }
        return std::nullopt;
    });
}

// Sets what an ingredient's key stands for in a branch. Deleting before inserting leaves one row
// for the pair whether or not there was one, without needing an upsert that engines spell
// differently. A link without a product is stored with a NULL item_id, which differs from
// removeIngredientLink: there the row itself goes.
std::optional<StoreError> StoreWriter::saveIngredientLink(const IngredientLink &link)
{
    return m_db.write([&]() -> std::optional<StoreError> {
        if (auto failed = m_db.run(QStringLiteral("DELETE FROM ingredient_links WHERE sede = ? AND clave = ?"),
                                   {int(link.sede), text(link.clave)}))
            return failed;
        return m_db.run(QStringLiteral("INSERT INTO ingredient_links (sede, clave, item_id) VALUES (?, ?, ?)"),
                        {int(link.sede), text(link.clave),
                         link.itemId ? QVariant(*link.itemId) : QVariant(QMetaType::fromType<int>())});
    });
}

// Takes the row away altogether, so the key has no stored decision in that branch. If there was no
// such row, the DELETE matches nothing.
std::optional<StoreError> StoreWriter::removeIngredientLink(InventorySede sede, const QString &clave)
{
    return m_db.write([&]() -> std::optional<StoreError> {
        return m_db.run(QStringLiteral("DELETE FROM ingredient_links WHERE sede = ? AND clave = ?"),
                        {int(sede), text(clave)});
    });
}

// Closes the order's row and nothing else: stock is first taken by deliverOrder, so there is none
// to give back. An order already closed is refused by closeOrder with the reason.
std::optional<StoreError> StoreWriter::cancelOrder(int orderId, const QDateTime &when)
{
    return m_db.write([&]() -> std::optional<StoreError> {
        return closeOrder(QStringLiteral("UPDATE orders SET status = ?, cancelado_en = ? WHERE id = ?"
                                         " AND status = 0"),
                          {int(OrderStatus::cancelado), when.toMSecsSinceEpoch(), orderId}, orderId);
    });
}

// Closes the order, stores its record, takes the deductions from stock and logs a movement for
// each. Closing comes first, so an order already delivered or cancelled is refused before any
// stock is touched. Deductions and movements must match one to one in order. Products have no
// version condition here, because the amounts are added to the stored salidas and not written over
// them: a change made meanwhile by another terminal stays in the total.
std::optional<StoreError> StoreWriter::deliverOrder(int orderId, const QDateTime &when,
                                                    const std::vector<StoreDeduction> &deductions,
                                                    const std::vector<const InventoryMovement *> &movements,
                                                    StoreWritten *written,
                                                    const std::vector<OrderDeduction> &record)
{
    const StoreDialect &dialect = m_db.dialect();
    return m_db.write([&]() -> std::optional<StoreError> {
        if (auto failed
            = closeOrder(QStringLiteral("UPDATE orders SET status = ?, entregado_en = ? WHERE id = ?"
                                        " AND status = 0"),
                         {int(OrderStatus::entregado), when.toMSecsSinceEpoch(), orderId}, orderId))
            return failed;
        // Ahead of the return for empty deductions, so the record is written even for a delivery
        // that takes no stock.
        if (auto failed = writeDeductions(orderId, record))
            return failed;
        // Needed as well as quick: without deductions the lists below would be empty SQL, and
        // movements.front() would have no element.
        if (deductions.empty())
            return std::nullopt;
        // One statement for every deduction and one for every movement: a delivery's cost is
        // its commit, not a statement per ingredient. Two lines may take the same product (two
        // ingredients linked to it): the product's row takes their sum.
        std::vector<StoreDeduction> perItem;
        // The sum is required for the statement below: CASE takes the first WHEN that matches, so
        // a second entry for the same product would be ignored. Deductions of 2 and 3 from product
        // 5 become one entry of 5.
        for (const StoreDeduction &d : deductions) {
            auto same = std::find_if(perItem.begin(), perItem.end(),
                                     [&](const StoreDeduction &e) { return e.itemId == d.itemId; });
            if (same == perItem.end())
                perItem.push_back(d);
            else
                same->cantidad += d.cantidad;
        }
        QString cases;
        QString ids;
        QVariantList values;
        // The binding order follows the text: first the id and amount pairs of the CASE, then, in
        // a second loop, the ids of the IN list. Joining the two loops would mix them up.
        for (const StoreDeduction &d : perItem) {
            cases += QStringLiteral(" WHEN ? THEN ") + dialect.bound(Bound::figure);
            values << d.itemId << d.cantidad;
        }
        for (const StoreDeduction &d : perItem) {
            ids += ids.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
            values << d.itemId;
        }
        // Must run before the movements are inserted, as their SELECT reads the lowered stock from
        // these rows.
        if (auto failed = m_db.run(QStringLiteral("UPDATE items SET salidas = salidas + CASE id%1"
                                                  " END, version = version + 1 WHERE id IN (%2)")
                                       .arg(cases, ids),
                                   values))
            return failed;
        // The movements take the product's names, area, branch and unit from its row (they are
        // made from the same product), so only what differs is bound: each product and amount,
        // the reason, who and when (one instant for the delivery) — binding values one by one was
        // most of a delivery's time. They are written in the deductions' order, as shown. Each
        // records the stock it left: the product's stock now plus what this delivery's later
        // lines took from it, never below 0 (as a product's stock is read).
        Q_ASSERT(movements.size() == deductions.size());
        // The typed placeholders of one row of the table d after its position: product, amount and
        // what later lines take. The position is written as a number and needs no binding.
        const QString deduction = dialect.bound(Bound::integer) + QStringLiteral(", ")
            + dialect.bound(Bound::figure) + QStringLiteral(", ") + dialect.bound(Bound::figure);
        QString deducted;
        values.clear();
        for (std::size_t i = 0; i < deductions.size(); ++i) {
            // Gives each movement the stock at its own moment. If product 5 has 15 in stock and
            // two lines take 2 and 3, its row already shows 10 here; the first line has later = 3
            // and records 13, the second has later = 0 and records 10.
            double later = 0;
            for (std::size_t j = i + 1; j < deductions.size(); ++j) {
                if (deductions[j].itemId == deductions[i].itemId)
                    later += deductions[j].cantidad;
            }
            deducted += QStringLiteral("%1(%2, %3)")
                            .arg(i == 0 ? QString() : QStringLiteral(", "))
                            .arg(i)
                            .arg(deduction);
            values << deductions[i].itemId << deductions[i].cantidad << later;
        }
        // The first movement speaks for the whole delivery: its reason, employee and time are used
        // for each row, so the movements passed must agree on them.
        const InventoryMovement &first = *movements.front();
        values << text(first.motivo()) << text(first.empleado()) << first.fecha().toMSecsSinceEpoch()
               << int(MovementKind::pedidoEntregado) << orderId;
        // The columns follow kMovementColumns: 0.0 is entradas, d.amount is salidas, and the final
        // NULL is anula. %1 to %5 are reason, employee, time, kind and order, bound in that order
        // after the values of d. Sorting by d.pos keeps the sequence numbers in the order of the
        // deductions.
        const QString select
            = QStringLiteral("SELECT i.id, i.nombre, i.categoria, i.area, i.sede, i.unidad, 0.0,"
                             " d.amount, %1, %2, %3, %4, CASE WHEN i.inicial + i.entradas - i.salidas + d.later < 0"
                             " THEN 0.0 ELSE i.inicial + i.entradas - i.salidas + d.later END,"
                             " %5, NULL FROM d JOIN items i ON i.id = d.id ORDER BY d.pos")
                  .arg(dialect.bound(Bound::text), dialect.bound(Bound::text),
                       dialect.bound(Bound::bigInteger), dialect.bound(Bound::integer),
                       dialect.bound(Bound::integer));
        return insertMovements(QStringLiteral("WITH d (pos, id, amount, later) AS (VALUES %1)").arg(deducted),
                               select, values, written);
    });
}

// Opens the write around writeReceipt, which has the actual steps and relies on being called
// inside one.
std::optional<StoreError> StoreWriter::receiveGoods(const std::vector<StoreReceiptLine> &lines,
                                                    const std::vector<const InventoryMovement *> &movements,
                                                    StoreWritten *written)
{
    return m_db.write([&]() -> std::optional<StoreError> { return writeReceipt(lines, movements, written); });
}

// Stores received goods: new totals and prices on the products and one movement per line, from a
// single table of bound rows that the dialect applies. Each line carries the version its product
// must still have, since its total is absolute.
std::optional<StoreError> StoreWriter::writeReceipt(const std::vector<StoreReceiptLine> &lines,
                                                    const std::vector<const InventoryMovement *> &movements,
                                                    StoreWritten *written)
{
    // The lists are parallel, and the first movement is read further down, so neither may be
    // empty. The assertion disappears from release builds; callers have to keep the rule
    // themselves.
    Q_ASSERT(!lines.empty() && movements.size() == lines.size());
    const StoreDialect &dialect = m_db.dialect();
    // Every line's figures once, in one table for both the products' rows (each at its version)
    // and the movements, which take the product's names, area, branch and unit from its row:
    // binding values one by one is most of a delivery's cost.
    VersionedRows rows;
    // Names, types and the values added per line below must keep the same order and number, eight
    // of each.
    rows.columns = QStringLiteral("pos, id, version, entradas, precio, amount, stock, motivo");
    rows.types = {Bound::integer, Bound::integer, Bound::bigInteger, Bound::figure,
                  Bound::figure,  Bound::figure,  Bound::figure,     Bound::text};
    rows.rows = int(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const StoreReceiptLine &line = lines[i];
        const InventoryMovement &m = *movements[i];
        // Two different figures: line.entradas is the product's new total, m.entradas() the amount
        // of this receipt. With a total of 20 and 5 received, the row has entradas 25 and amount
        // 5.
        rows.values << int(i) << line.itemId << line.expectedVersion << line.entradas << optionalReal(line.precio)
                    << m.entradas() << optionalReal(m.stockDespues()) << text(m.motivo());
    }
    // A line without a price binds NULL, and COALESCE then keeps the price already stored.
    rows.set = QStringLiteral("entradas = d.entradas, precio = COALESCE(d.precio, items.precio)");
    rows.insert = kMovementColumns;
    // Here the amount goes in as entradas and salidas is 0.0, the reverse of a delivery. The
    // reason comes from each line; the two closing NULLs are pedido_id and anula.
    rows.select = QStringLiteral("SELECT i.id, i.nombre, i.categoria, i.area, i.sede, i.unidad, d.amount, 0.0,"
                                 " d.motivo, %1, %2, %3, d.stock, NULL, NULL FROM d JOIN items i ON i.id = d.id"
                                 " ORDER BY d.pos")
                      .arg(dialect.bound(Bound::text), dialect.bound(Bound::bigInteger), dialect.bound(Bound::integer));
    // Employee and time are shared by the receipt and taken from its first movement, in the order
    // of %1 to %3 above.
    const InventoryMovement &first = *movements.front();
    rows.selectValues << text(first.empleado()) << first.fecha().toMSecsSinceEpoch() << int(MovementKind::entradaProveedor);
    return dialect.writeRowsAtVersions(m_db, rows, &written->seqs);
}

// Writes one absolute figure per product in a single UPDATE, each under its own expected version.
// Rows that match are changed even if others do not, so the error has to end the caller's
// m_db.write. A product may appear once in the list: a repeated id changes one row but counts as
// two, and is answered as changedByOther. The column name goes into the SQL as text, so it must be
// a fixed name such as the callers pass.
std::optional<StoreError> StoreWriter::setFigures(const QString &column, const std::vector<StoreFigureChange> &changes)
{
    // Nothing to change is a success; an empty list would also make a CASE and an IN without
    // entries.
    if (changes.empty())
        return std::nullopt;
    const StoreDialect &dialect = m_db.dialect();
    QString values;
    QString versions;
    QString ids;
    QVariantList bound;
    // Three loops, because the values must be bound in the order of the statement: figures, ids,
    // versions. Setting product 4 to 10 at version 3 and product 9 to 2.5 at version 6 binds 4,
    // 10, 9, 2.5, then 4, 9, then 4, 3, 9, 6.
    for (const StoreFigureChange &change : changes) {
        values += QStringLiteral(" WHEN ? THEN ") + dialect.bound(Bound::figure);
        bound << change.itemId << change.value;
    }
    for (const StoreFigureChange &change : changes) {
        ids += ids.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        bound << change.itemId;
    }
    for (const StoreFigureChange &change : changes) {
        versions += QStringLiteral(" WHEN ? THEN ") + dialect.bound(Bound::bigInteger);
        bound << change.itemId << change.expectedVersion;
    }
    int changed = 0;
    if (auto failed = m_db.run(QStringLiteral("UPDATE items SET %1 = CASE id%2 END, version = version + 1"
                                              " WHERE id IN (%3) AND version = CASE id%4 END")
                                   .arg(column, values, ids, versions),
                               bound, nullptr, &changed))
        return failed;
    // Fewer rows than changes means that some product was missing or at another version. With
    // three changes and one product altered meanwhile, changed is 2 and the whole write is
    // refused.
    if (changed != int(changes.size()))
        return StoreError{StoreError::Kind::changedByOther, {}, {}};
    return std::nullopt;
}

// Inserts the movements as one statement with a row for each, in the order given. Products
// numbered from shiftFrom upwards have their id raised by shift, for the new products that
// receiveTransfer had to renumber; a shift of 0 leaves the ids alone.
std::optional<StoreError> StoreWriter::insertMovementRows(const std::vector<const InventoryMovement *> &movements,
                                                          int shiftFrom, int shift, StoreWritten *written)
{
    // VALUES needs at least one row, so an empty list ends here as a success.
    if (movements.empty())
        return std::nullopt;
    const StoreDialect &dialect = m_db.dialect();
    QString row;
    // The placeholders are the same for each row, so they are built once and repeated.
    for (const Bound type : kMovementTypes)
        row += (row.isEmpty() ? QString() : QStringLiteral(", ")) + dialect.bound(type);
    QString rows;
    QVariantList values;
    for (const InventoryMovement *movement : movements) {
        rows += (rows.isEmpty() ? QStringLiteral("VALUES (") : QStringLiteral(", (")) + row + QLatin1Char(')');
        QVariantList one = movementValues(*movement);
        // With shiftFrom 41 and shift 3, a movement of product 42 is stored for 45, while one of
        // product 17 stays as it is.
        if (shift != 0 && movement->itemId() >= shiftFrom)
            one[0] = movement->itemId() + shift;
        values << one;
    }
    return insertMovements({}, rows, values, written);
}

// Stores a transfer with its lines, the new salidas of the products sent and their movements, in
// one write. The salidas are totals at expected versions, so a product changed meanwhile by
// another terminal stops the sending with changedByOther.
std::optional<StoreError> StoreWriter::sendTransfer(const StockTransfer &transfer,
                                                    const std::vector<StoreFigureChange> &salidas,
                                                    const std::vector<const InventoryMovement *> &movements,
                                                    StoreWritten *written)
{
    return m_db.write([&]() -> std::optional<StoreError> {
        if (auto failed = m_db.dialect().lockForNextId(m_db, QStringLiteral("transfers")))
            return failed;
        QSqlQuery q;
        if (auto failed = m_db.run(QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM transfers"), {}, &q))
            return failed;
        // The proposed id if it is still beyond the stored ones, otherwise the next free id; the
        // lines below use this value and not transfer.id.
        const int id = std::max(transfer.id, q.next() ? q.value(0).toInt() : 0);
        q.finish();
        if (auto failed = m_db.run(QStringLiteral("INSERT INTO transfers (id, desde, hacia, estado, enviado_por,"
                                                  " enviado_en, cerrado_por, cerrado_en) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                   {id, int(transfer.desde), int(transfer.hacia), int(transfer.estado),
                                    text(transfer.enviadoPor), transfer.enviadoEn.toMSecsSinceEpoch(),
                                    text(transfer.cerradoPor), optionalTime(transfer.cerradoEn)}))
            return failed;
        int pos = 0;
        // A line keeps its own copy of the product's name, category, area, unit, limits and price
        // beside its id. pos starts at 0, and receiveTransfer later finds the lines by it.
        for (const TransferLine &line : transfer.lineas) {
            if (auto failed = m_db.run(
                    QStringLiteral("INSERT INTO transfer_lines (transfer_id, pos, item_id, nombre, categoria, area,"
                                   " unidad, minimo, maximo, precio, cantidad, recibido, recibido_item)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {id, pos++, line.itemId, text(line.nombre), text(line.categoria), int(line.area),
                     text(line.unidad), line.minimo, line.maximo, optionalReal(line.precio), line.cantidad,
                     optionalReal(line.recibido), optionalInteger(line.recibidoItem)}))
                return failed;
        }
        // Tells the caller the stored id, which may be higher than the proposed one.
        written->id = id;
        if (auto failed = setFigures(QStringLiteral("salidas"), salidas))
            return failed;
        return insertMovementRows(movements, 0, 0, written);
    });
}

// Ends a transfer that is still at estado 0, for both receiving and cancelling. The condition is
// in the UPDATE itself, so of two terminals closing the same transfer one changes the row and the
// other changes none.
std::optional<StoreError> StoreWriter::closeTransfer(const StockTransfer &closed)
{
    int changed = 0;
    if (auto failed = m_db.run(QStringLiteral("UPDATE transfers SET estado = ?, cerrado_por = ?, cerrado_en = ?"
                                              " WHERE id = ? AND estado = 0"),
                               {int(closed.estado), text(closed.cerradoPor), optionalTime(closed.cerradoEn), closed.id},
                               nullptr, &changed))
        return failed;
    // No row changed: the transfer was closed before, or there is none with this id. Both get the
    // same answer.
    if (changed != 1)
        return StoreError{StoreError::Kind::transferClosed, {}, {}};
    return std::nullopt;
}

// Closes the transfer as received, inserts products the receiving branch did not have, notes on
// each line what arrived and where it went, and then writes figures and movements. New products
// may get other ids than the caller gave them, and the lines and movements that name them are
// moved by the same amount.
std::optional<StoreError> StoreWriter::receiveTransfer(const StockTransfer &received,
                                                       const std::vector<const InventoryItem *> &newItems,
                                                       const std::vector<StoreFigureChange> &entradas,
                                                       const std::vector<const InventoryMovement *> &movements,
                                                       StoreWritten *written)
{
    return m_db.write([&]() -> std::optional<StoreError> {
        // First, so that a transfer closed by someone else is refused before products or stock are
        // written.
        if (auto failed = closeTransfer(received))
            return failed;
        int shiftFrom = 0;
        int shift = 0;
        if (!newItems.empty()) {
            // Another terminal may have taken the ids meanwhile: the new products take the next
            // free ones, and what names them moves along.
            if (auto failed = m_db.dialect().lockForNextId(m_db, QStringLiteral("items")))
                return failed;
            QSqlQuery q;
            if (auto failed = m_db.run(QStringLiteral("SELECT COALESCE(MAX(pos), -1) + 1,"
                                                      " COALESCE(MAX(id), 0) + 1 FROM items"),
                                       {}, &q))
                return failed;
            int pos = q.next() ? q.value(0).toInt() : 0;
            // Ids from the first new product upwards count as new, so that product must have the
            // lowest id in the list.
            shiftFrom = newItems.front()->id();
            // How far the new ids must move. If the caller chose 41 and 42 but 43 is already
            // stored, the next free id is 44 and shift is 3: they become 44 and 45. If 41 is still
            // free at the end, shift is 0.
            shift = std::max(shiftFrom, q.value(1).toInt()) - shiftFrom;
            q.finish();
            for (const InventoryItem *item : newItems) {
                QVariantList values = itemValues(*item, pos++);
                values[0] = item->id() + shift;
                if (auto failed = m_db.run(kInsertItem, values))
                    return failed;
            }
            // The id of the first new product; the others lie above it at the distances they had.
            // Without new products written->id is not set here.
            written->id = shiftFrom + shift;
        }
        int pos = 0;
        for (const TransferLine &line : received.lineas) {
            // The line may name a new product by the caller's id, which needs the same shift as
            // the product itself. An absent one stays absent and is stored as NULL.
            std::optional<int> into = line.recibidoItem;
            if (into && shift != 0 && *into >= shiftFrom)
                into = *into + shift;
            // Lines are found by position, so received.lineas must be complete from the start and
            // in the order in which sendTransfer stored them.
            if (auto failed = m_db.run(QStringLiteral("UPDATE transfer_lines SET recibido = ?, recibido_item = ?"
                                                      " WHERE transfer_id = ? AND pos = ?"),
                                       {optionalReal(line.recibido), optionalInteger(into), received.id, pos++}))
                return failed;
        }
        // These ids are not shifted: the list is for products already in the table. A new product
        // brings its entradas in its own inserted row.
        if (auto failed = setFigures(QStringLiteral("entradas"), entradas))
            return failed;
        return insertMovementRows(movements, shiftFrom, shift, written);
    });
}

// Closes the transfer, then writes the salidas and movements that the caller worked out for the
// sending branch. The order matters: a transfer already received is refused by closeTransfer
// before any figure changes.
std::optional<StoreError> StoreWriter::cancelTransfer(const StockTransfer &cancelled,
                                                      const std::vector<StoreFigureChange> &salidas,
                                                      const std::vector<const InventoryMovement *> &movements,
                                                      StoreWritten *written)
{
    return m_db.write([&]() -> std::optional<StoreError> {
        if (auto failed = closeTransfer(cancelled))
            return failed;
        if (auto failed = setFigures(QStringLiteral("salidas"), salidas))
            return failed;
        return insertMovementRows(movements, 0, 0, written);
    });
}

// Explains why a count cannot be written to any more. It returns an error in each case, so callers
// pass its result straight on.
std::optional<StoreError> StoreWriter::countClosedReason(int countId)
{
    QSqlQuery q;
    if (auto failed = m_db.run(QStringLiteral("SELECT estado FROM counts WHERE id = ?"), {countId}, &q))
        return failed;
    const bool discarded = q.next() && q.value(0).toInt() == int(CountState::descartado);
    // Ends the read before the caller leaves its write with this error.
    q.finish();
    return StoreError{discarded ? StoreError::Kind::countDiscarded : StoreError::Kind::countApplied, {}, {}};
}

// Saves one counted product, starting the area's count if none is open. The stock the system held
// is read here, in the same write, and returned through *sistema, so the line compares the count
// with the store's figure and not with the terminal's. start supplies the branch and area in each
// case, and the rest of its fields when a count is made.
std::optional<StoreError> StoreWriter::saveCountLine(const PhysicalCount &start, std::optional<int> countId,
                                                     const CountLine &line, StoreWritten *written, double *sistema)
{
    return m_db.write([&]() -> std::optional<StoreError> {
        // Every write of a count takes its turn: two terminals starting the area's count at once
        // make one count, and a line never lands in a count applied meanwhile.
        if (auto failed = m_db.dialect().lockForNextId(m_db, QStringLiteral("counts")))
            return failed;
        QSqlQuery q;
        if (auto failed = m_db.run(QStringLiteral("SELECT id FROM counts WHERE sede = ? AND area = ? AND estado = 0"),
                                   {int(start.sede), int(start.area)}, &q))
            return failed;
        // The open count of this branch and area, if there is one; estado 0 is the open state.
        const std::optional<int> open = q.next() ? std::optional(q.value(0).toInt()) : std::nullopt;
        q.finish();
        int id = 0;
        if (countId) {
            // Compares two optionals: with no open count, or with another one open, the count the
            // caller was working in has ended. For countId 5, both "none" and 6 lead to the reason
            // for count 5.
            if (open != countId)
                return countClosedReason(*countId);
            id = *countId;
        } else if (open) {
            // The caller knew of no count, but another terminal has started one: the line joins
            // it, and written->id tells the caller which.
            id = *open;
        } else {
            if (auto failed = m_db.run(QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM counts"), {}, &q))
                return failed;
            // The same choice as for orders: the proposed id unless the table has already reached
            // it.
            id = std::max(start.id, q.next() ? q.value(0).toInt() : 0);
            q.finish();
            if (auto failed = m_db.run(QStringLiteral("INSERT INTO counts (id, sede, area, estado, iniciado_por,"
                                                      " iniciado_en, cerrado_por, cerrado_en)"
                                                      " VALUES (?, ?, ?, 0, ?, ?, '', NULL)"),
                                       {id, int(start.sede), int(start.area), text(start.iniciadoPor),
                                        start.iniciadoEn.toMSecsSinceEpoch()}))
                return failed;
        }
        if (auto failed = m_db.run(QStringLiteral("SELECT inicial, entradas, salidas FROM items WHERE id = ?"),
                                   {line.itemId}, &q))
            return failed;
        // No product has this id, so there is no stock to compare with and no line is written. A
        // count inserted just above is part of the same write that this error ends.
        if (!q.next()) {
            q.finish();
            return StoreError{StoreError::Kind::invalidChange, {}, {}};
        }
        *sistema = InventoryItem::stockOf(q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble());
        q.finish();
        int changed = 0;
        // Tried before inserting, so that counting a product again replaces its figures in place:
        // a product at position 3 counted as 12 and then as 10 keeps position 3.
        if (auto failed = m_db.run(QStringLiteral("UPDATE count_lines SET contado = ?, sistema = ?, contado_por = ?,"
                                                  " contado_en = ? WHERE count_id = ? AND item_id = ?"),
                                   {line.contado, *sistema, text(line.contadoPor), line.contadoEn.toMSecsSinceEpoch(),
                                    id, line.itemId},
                                   nullptr, &changed))
            return failed;
        // The product had no line in this count yet; it goes after the existing ones, at position
        // 0 in an empty count.
        if (changed == 0) {
            if (auto failed = m_db.run(QStringLiteral("SELECT COALESCE(MAX(pos), -1) + 1 FROM count_lines"
                                                      " WHERE count_id = ?"),
                                       {id}, &q))
                return failed;
            const int pos = q.next() ? q.value(0).toInt() : 0;
            q.finish();
            if (auto failed = m_db.run(
                    QStringLiteral("INSERT INTO count_lines (count_id, item_id, pos, contado, sistema, contado_por,"
                                   " contado_en) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {id, line.itemId, pos, line.contado, *sistema, text(line.contadoPor),
                     line.contadoEn.toMSecsSinceEpoch()}))
                return failed;
        }
        written->id = id;
        return std::nullopt;
    });
}

// Ends a count in the state given by closed.estado and writes the figures and movements that come
// with it. With empty lists only the count's own row changes, as the helpers return at once.
std::optional<StoreError> StoreWriter::closeCount(const PhysicalCount &closed,
                                                  const std::vector<StoreFigureChange> &entradas,
                                                  const std::vector<StoreFigureChange> &salidas,
                                                  const std::vector<const InventoryMovement *> &movements,
                                                  StoreWritten *written)
{
    return m_db.write([&]() -> std::optional<StoreError> {
        // The same lock as in saveCountLine, so a line cannot be added between the closing and the
        // figures.
        if (auto failed = m_db.dialect().lockForNextId(m_db, QStringLiteral("counts")))
            return failed;
        int changed = 0;
        if (auto failed = m_db.run(QStringLiteral("UPDATE counts SET estado = ?, cerrado_por = ?, cerrado_en = ?"
                                                  " WHERE id = ? AND estado = 0"),
                                   {int(closed.estado), text(closed.cerradoPor), optionalTime(closed.cerradoEn),
                                    closed.id},
                                   nullptr, &changed))
            return failed;
        // The count was no longer open, so another terminal's closing stands and no stock is
        // touched.
        if (changed != 1)
            return countClosedReason(closed.id);
        written->id = closed.id;
        if (auto failed = setFigures(QStringLiteral("entradas"), entradas))
            return failed;
        // The first call has already raised the version of the products it changed. A product in
        // both lists would need an expected version one higher here: 7 in entradas, 8 in salidas.
        if (auto failed = setFigures(QStringLiteral("salidas"), salidas))
            return failed;
        return insertMovementRows(movements, 0, 0, written);
    });
}
