/*
 * Turns the rows of the store into the records the program holds: everything at once, only what
 * moved since an earlier reading, or a page or total of the history. A probe of the highest
 * numbers, a weighted sum of order states and one mark for each group tells which parts moved, and
 * the reading of changes fetches just those. Both large readings gather their rows in a local
 * value and hand it over at the end, so a failure leaves the caller's contents as they were.
 * Stored enum numbers are checked against the lists of known values, and one outside them refuses
 * the reading with its table's name.
 */
#include "store/store_reader.h"

#include "store/store_connection.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <array>

namespace {

// Gives the instant in local time. A null value would read as 0, the first instant of 1970, so the
// callers test a column that stands for something not yet happened (a delivery, a closing) with
// isNull() first and leave the field absent.
QDateTime timeOf(const QVariant &value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong());
}

// A movement's time: the same instant, kept in UTC so that reading a long history does not
// work out the local time of every entry (whoever shows it converts it to local time).
QDateTime movementTimeOf(const QVariant &value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
}

// One copy of each text a long history repeats (names, units, reasons, employees): the records
// share it instead of holding a copy each.
class TextPool
{
public:
    // Copies of a QString share one buffer, so returning the pooled text drops the one just read
    // from the row. The pool itself lasts for one reading only; the records keep the shared
    // buffers alive after it.
    QString operator()(const QVariant &value)
    {
        QString text = value.toString();
        const auto found = m_texts.constFind(text);
        if (found != m_texts.cend())
            return *found;
        m_texts.insert(text);
        return text;
    }

private:
    QSet<QString> m_texts;
};

// The stored number is a position in `all`, not a cast to the enum, so the order of each list is
// part of the file's format. With a list of three values, 2 gives the third, while 3 and -1 are
// refused. On refusal *out keeps what it had, and the callers give up the reading.
template<typename Enum, std::size_t N>
bool enumOf(const QVariant &value, const std::array<Enum, N> &all, Enum *out)
{
    bool ok = false;
    const int index = value.toInt(&ok);
    if (!ok || index < 0 || std::size_t(index) >= N)
        return false;
    *out = all[std::size_t(index)];
    return true;
}

StoreError badRow(const char *table)
{
    return {StoreError::Kind::badRow, QLatin1String(table), {}};
}


} // namespace

// `names` may be null, in which case the names of the history are read afresh at each search. When
// given, it is kept as a plain pointer and filled by readHistoryNames(), so it has to outlive the
// reader.
StoreReader::StoreReader(StoreConnection &db, HistoryNames *names)
    : m_db(db)
    , m_names(names)
{
}

// With `heldSince` only the recent window of the history is loaded, together with what is needed
// of the older part (see readHeldMovements()); without it the whole history is read, from number
// 0.
std::optional<StoreError> StoreReader::readAll(StoreContents *out, const std::optional<QDateTime> &heldSince)
{
    StoreContents read;
    // The marks first: a write after them moves them again, so the next reading of changes
    // reads its group, whatever this reading saw of it.
    if (auto failed = readMarks(read))
        return failed;
    if (auto failed = readItems(read, std::nullopt))
        return failed;
    if (auto failed = heldSince ? readHeldMovements(*heldSince, read) : readMovements(0, read))
        return failed;
    if (auto failed = readMenu(read))
        return failed;
    if (auto failed = readEquivalences(read))
        return failed;
    if (auto failed = readLinks(read))
        return failed;
    if (auto failed = readTransfers(read))
        return failed;
    if (auto failed = readPeriods(read))
        return failed;
    if (auto failed = readCounts(read))
        return failed;
    if (auto failed = readSuppliers(read))
        return failed;
    if (auto failed = readPurchaseOrders(read))
        return failed;
    // Orders: every one in preparation, and of the closed ones the newest of each branch and
    // state (a year holds tens of thousands).
    std::vector<std::pair<QString, QVariantList>> selections{{QStringLiteral("WHERE status = 0"), {}}};
    // One selection for each branch and closed state, so that a busy branch cannot use up the
    // limit of a quiet one. They cannot overlap with each other or with the orders in preparation,
    // which matters because readOrders() does not remove duplicates.
    for (InventorySede sede : kAllSedes) {
        for (OrderStatus status : {OrderStatus::entregado, OrderStatus::cancelado})
            selections.push_back({QStringLiteral("WHERE sede = ? AND status = ? ORDER BY id DESC LIMIT ?"),
                                  {int(sede), int(status), kClosedOrdersRead}});
    }
    if (auto failed = readOrders(selections, read))
        return failed;
    if (auto failed = readDeductions(read))
        return failed;
    // What remains in the counts is the orders the store holds beyond those loaded: with 1200
    // delivered in a branch and 300 of them read, 900 is left. readChanges() does not subtract, so
    // after it the counts are the store's full ones.
    for (const auto &order : read.orders)
        --read.ordersInFile[std::size_t(order->sede())][std::size_t(order->status())];
    *out = std::move(read);
    return std::nullopt;
}

// Reads every sign of change in a single statement, which on a server is a single round trip. The
// order sum weighs each count by state and branch, so that an order changing state moves it
// although the number of orders is the same: in the first branch an order going from state 0 to
// state 1 counts 2 instead of 1, in the second 4 instead of 2.
std::optional<StoreError> StoreReader::readProbe(StoreProbe *out)
{
    QString marks;
    QVariantList names;
    // The names are bound in the order of this loop, while the results are taken from column 3 +
    // the group's number. The two agree only as long as kStoreGroups lists the groups in the order
    // of their numbers, starting at 0.
    for (const StoreGroup group : kStoreGroups) {
        marks += QStringLiteral(", (SELECT mark FROM change_marks WHERE name = ?)");
        names << markName(group);
    }
    QSqlQuery q;
    if (auto failed = m_db.run(QStringLiteral("SELECT (SELECT COALESCE(MAX(seq), 0) FROM movements),"
                                              " (SELECT COALESCE(MAX(id), 0) FROM orders),"
                                              " (SELECT COALESCE(SUM(n * (status + 1) * (sede + 1)), 0)"
                                              " FROM order_counts)%1")
                                   .arg(marks),
                               names, &q))
        return failed;
    if (!q.next())
        return badRow("change_marks");
    StoreProbe probe;
    probe.lastSeq = q.value(0).toLongLong();
    probe.lastOrderId = q.value(1).toLongLong();
    probe.orderStates = q.value(2).toLongLong();
    for (const StoreGroup group : kStoreGroups) {
        // A group without a row in change_marks comes back null and its mark stays absent, which
        // nothingMoved() and readChanges() take as moved: the group is then read rather than
        // missed.
        const QVariant mark = q.value(3 + int(group));
        if (!mark.isNull())
            probe.marks[std::size_t(group)] = mark.toLongLong();
    }
    q.finish();
    *out = probe;
    return std::nullopt;
}

// Compares a probe with what the caller has already seen. Movements and new orders are told by a
// higher number, order states and groups by any difference. Movement numbers still listed in
// `seen.missing`, or a negative `seen.orderStates`, make the answer false whatever the probe
// holds, so the full reading of changes goes ahead.
bool StoreReader::nothingMoved(const StoreProbe &probe, qint64 afterSeq, int afterOrderId, const StoreSeen &seen)
{
    if (probe.lastSeq > afterSeq || !seen.missing.empty())
        return false;
    if (probe.lastOrderId > afterOrderId || seen.orderStates < 0 || probe.orderStates != seen.orderStates)
        return false;
    // The first test is needed beside the comparison: two absent marks are equal to each other,
    // yet say nothing about whether the group moved.
    for (std::size_t at = 0; at < kStoreGroups.size(); ++at) {
        if (!probe.marks[at] || probe.marks[at] != seen.marks[at])
            return false;
    }
    return true;
}

// Reads only the parts the probe shows as moved, and records in historyRead, groupsRead and
// ordersRead which ones those are, so that an empty list that was not read can be told from one
// that was read and is empty. The probe must be one taken before this call: with a later one, a
// write between the two would be marked as seen without having been read.
std::optional<StoreError> StoreReader::readChanges(qint64 afterSeq, int afterOrderId, const QList<int> &openOrders,
                                                   const StoreSeen &seen, const StoreProbe &probe,
                                                   StoreContents *out)
{
    StoreContents read;
    // The marks as the probe read them: a group written after it moves its mark again, and is
    // read at the next reading.
    read.marks = probe.marks;
    read.lastSeq = afterSeq;
    // A number in `seen.missing` reopens the history even when nothing newer was written. The
    // items are then chosen by the same numbers as the movements, so an item always comes with the
    // movement that changed it.
    read.historyRead = probe.lastSeq > afterSeq || !seen.missing.empty();
    if (read.historyRead) {
        if (auto failed = readItems(read, afterSeq, seen.missing))
            return failed;
        if (auto failed = readMovements(afterSeq, read, seen.missing))
            return failed;
    }
    // The dishes, equivalences, links, transfers, periods, counts and purchases are few and carry no place
    // in the history: a group is read whole when its mark moved, else not at all.
    using GroupReader = std::optional<StoreError> (StoreReader::*)(StoreContents &);
    // Indexed by the group's number, so the order has to be that of StoreGroup. The array's size
    // follows kStoreGroups: a group added there without a reader here would still compile, and
    // leave a null pointer to be called.
    static constexpr std::array<GroupReader, kStoreGroups.size()> kGroupReaders{
        &StoreReader::readMenu,      &StoreReader::readEquivalences, &StoreReader::readLinks,
        &StoreReader::readTransfers, &StoreReader::readPeriods,      &StoreReader::readCounts,
        &StoreReader::readPurchases};
    for (const StoreGroup group : kStoreGroups) {
        const std::size_t at = std::size_t(group);
        read.groupsRead[at] = !read.marks[at] || read.marks[at] != seen.marks[at];
        if (!read.groupsRead[at])
            continue;
        if (auto failed = (this->*kGroupReaders[at])(read))
            return failed;
    }
    // Orders others took, and what became of those in preparation here: none when no order was
    // taken and none changed state.
    read.ordersRead = probe.lastOrderId > afterOrderId || seen.orderStates < 0 || probe.orderStates != seen.orderStates;
    // The caller's own figures are handed back, so that they can serve as the starting point of
    // the next reading just as if the orders had been read.
    if (!read.ordersRead) {
        read.orderStates = seen.orderStates;
        read.lastOrderId = afterOrderId;
        *out = std::move(read);
        return std::nullopt;
    }
    std::vector<std::pair<QString, QVariantList>> selections{
        {QStringLiteral("WHERE id > ?"), {afterOrderId}}};
    // Of the orders the caller holds as open, only those that have left state 0 are fetched. The
    // bound on the id keeps this selection apart from the first: with afterOrderId 40 and open
    // orders 38 and 41, a delivered 38 comes from here, and 41 comes from the first selection
    // alone.
    if (!openOrders.isEmpty()) {
        QString ids;
        QVariantList values;
        for (int id : openOrders) {
            ids += ids.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
            values << id;
        }
        values << afterOrderId;
        selections.push_back(
            {QStringLiteral("WHERE id IN (%1) AND status <> 0 AND id <= ?").arg(ids), values});
    }
    if (auto failed = readOrders(selections, read))
        return failed;
    if (auto failed = readDeductions(read))
        return failed;
    *out = std::move(read);
    return std::nullopt;
}

namespace {

// " OR seq IN (?, ?)" for the numbers `also`, bound after `values`; empty for none.
QString alsoNumbers(const std::vector<qint64> &also, QVariantList *values)
{
    if (also.empty())
        return {};
    QString marks;
    for (const qint64 seq : also) {
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        *values << seq;
    }
    return QStringLiteral(" OR seq IN (%1)").arg(marks);
}

} // namespace

// Reads all items, or with `changedAfterSeq` those named by movements after that number or by the
// numbers in `also`; without it, `also` has no effect. An item with several such movements comes
// back once, since they only feed the IN list, and it is read as it stands now, not as it stood at
// each movement.
std::optional<StoreError> StoreReader::readItems(StoreContents &read, std::optional<qint64> changedAfterSeq,
                                                 const std::vector<qint64> &also)
{
    const QString columns = QStringLiteral("SELECT id, nombre, categoria, area, sede, unidad, minimo,"
                                            " maximo, precio, inicial, entradas, salidas, observaciones,"
                                           " version, proveedor, retirado FROM items ");
    QSqlQuery q;
    // Every change to an item writes its movement: the items changed since a point of the
    // history are those its later movements name.
    QVariantList values;
    if (changedAfterSeq)
        values << *changedAfterSeq;
    const QString orAlso = changedAfterSeq ? alsoNumbers(also, &values) : QString();
    if (auto failed = changedAfterSeq
            ? m_db.run(columns
                           + QStringLiteral("WHERE id IN (SELECT item_id FROM movements"
                                            " WHERE seq > ?%1) ORDER BY pos").arg(orAlso),
                       values, &q)
            : m_db.run(columns + QStringLiteral("ORDER BY pos"), {}, &q))
        return failed;
    while (q.next()) {
        InventoryArea area{};
        InventorySede sede{};
        if (!enumOf(q.value(3), kAllAreas, &area) || !enumOf(q.value(4), kAllSedes, &sede))
            return badRow("items");
        // A null price is kept as no price, which is not the same as a price of 0.
        const QVariant precio = q.value(8);
        read.items.push_back(std::make_unique<InventoryItem>(
            q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), area, sede,
            q.value(5).toString(), q.value(6).toDouble(), q.value(7).toDouble(),
            precio.isNull() ? std::nullopt : std::optional<double>(precio.toDouble()), q.value(9).toDouble(),
            q.value(10).toDouble(), q.value(11).toDouble(), q.value(12).toString(),
            q.value(13).toLongLong(), q.value(14).toString(), q.value(15).toInt() != 0));
    }
    q.finish();
    return std::nullopt;
}

namespace {

// takeMovements() reads these columns by position, so a column added or moved here has to be
// followed there. readHistory() also nests this text in subselects and sorts them by `seq`, which
// therefore has to stay among the columns.
const QString kMovementSelect
    = QStringLiteral("SELECT item_id, nombre, categoria, area, sede, unidad, entradas, salidas,"
                     " motivo, empleado, fecha, seq, tipo, stock_despues, pedido_id, anula FROM movements ");

// Reads the rows of a statement that selects kMovementSelect's columns, in their order.
std::optional<StoreError> takeMovements(QSqlQuery &q, std::vector<std::unique_ptr<InventoryMovement>> &movements,
                                        std::vector<qint64> &seqs)
{
    // The two lists grow in step: seqs[i] is the number of movements[i]. Rows are appended in the
    // order the statement gives them, and callers that need the newest first have to ask for it in
    // their ORDER BY.
    TextPool pool;
    while (q.next()) {
        InventoryArea area{};
        InventorySede sede{};
        if (!enumOf(q.value(3), kAllAreas, &area) || !enumOf(q.value(4), kAllSedes, &sede))
            return badRow("movements");
        const double entradas = q.value(6).toDouble();
        const double salidas = q.value(7).toDouble();
        QString motivo = pool(q.value(8));
        MovementDetail detail;
        // Written before movements recorded their kind: read from what they hold.
        if (q.value(12).isNull())
            detail.kind = legacyMovementKind(entradas, salidas, motivo);
        else if (!enumOf(q.value(12), kAllMovementKinds, &detail.kind))
            return badRow("movements");
        // The stock afterwards, the order and the movement taken back stay absent when their
        // column is null, so that a recorded stock of 0 can be told from none recorded.
        if (const QVariant after = q.value(13); !after.isNull())
            detail.stockDespues = after.toDouble();
        if (const QVariant order = q.value(14); !order.isNull())
            detail.pedidoId = order.toInt();
        if (const QVariant reversed = q.value(15); !reversed.isNull())
            detail.anula = reversed.toLongLong();
        movements.push_back(std::make_unique<InventoryMovement>(
            q.value(0).toInt(), pool(q.value(1)), pool(q.value(2)), area, sede, pool(q.value(5)),
            entradas, salidas, std::move(motivo), pool(q.value(9)), movementTimeOf(q.value(10)), detail));
        seqs.push_back(q.value(11).toLongLong());
        movements.back()->setNumero(seqs.back());
    }
    q.finish();
    return std::nullopt;
}

// The WHERE of a history query and its values; `names` are the product names the search
// matches (absent without a search).
// With `walkByNumber`, the names are matched on the rows as the branch's history is walked
// newest first, rather than through the index of names: when a search matches many names their
// movements are dense, and a page is found in the first few hundred rows, where gathering every
// movement of every name to sort them would read most of the history.
std::pair<QString, QVariantList> historyWhere(const HistoryQuery &query, const std::optional<QStringList> &names,
                                              bool walkByNumber = false)
{
    // Each condition adds its placeholders and its values in the same step, which keeps the two in
    // the same order. Callers rely on that when they add further conditions at the end, with their
    // values after the ones returned here. What the user typed is only ever bound, never put into
    // the statement's text.
    QString where = QStringLiteral("WHERE sede = ?");
    QVariantList values{int(query.sede)};
    if (query.itemId) {
        where += QStringLiteral(" AND item_id = ?");
        values << *query.itemId;
    }
    if (query.area) {
        where += QStringLiteral(" AND area = ?");
        values << int(*query.area);
    }
    if (query.employee) {
        where += QStringLiteral(" AND empleado = ?");
        // A null QString would be bound as SQL NULL, and a comparison with NULL matches no row, so
        // it is bound as an empty text instead.
        values << (query.employee->isNull() ? QStringLiteral("") : *query.employee);
    }
    if (!query.kinds.empty()) {
        QString marks;
        for (const MovementKind kind : query.kinds) {
            marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
            values << int(kind);
        }
        where += QStringLiteral(" AND tipo IN (%1)").arg(marks);
    }
    // The start is included and the end is not, as in HistoryQuery::matches(). Two ranges that
    // meet at one instant therefore count a movement of that instant once, in the later range.
    if (query.from) {
        where += QStringLiteral(" AND fecha >= ?");
        values << query.from->toMSecsSinceEpoch();
    }
    if (query.until) {
        where += QStringLiteral(" AND fecha < ?");
        values << query.until->toMSecsSinceEpoch();
    }
    if (names) {
        // The list is expected to hold at least one name; both callers of a search return early
        // when nothing matched. Adding an empty text to the column makes it an expression, which
        // an index on the plain column does not serve, and so steers the engine to the walk by
        // number.
        QString marks;
        for (const QString &name : *names) {
            marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
            values << name;
        }
        where += (walkByNumber ? QStringLiteral(" AND nombre || '' IN (%1)") : QStringLiteral(" AND nombre IN (%1)"))
                     .arg(marks);
    }
    return {where, values};
}

} // namespace

// Reads the movements after `afterSeq`, newest first, together with the older ones named in
// `also`. With 0 and no further numbers, that is the whole history.
std::optional<StoreError> StoreReader::readMovements(qint64 afterSeq, StoreContents &read,
                                                     const std::vector<qint64> &also)
{
    QSqlQuery q;
    QVariantList values{afterSeq};
    const QString orAlso = alsoNumbers(also, &values);
    if (auto failed = m_db.run(kMovementSelect + QStringLiteral("WHERE seq > ?%1 ORDER BY seq DESC").arg(orAlso),
                               values, &q))
        return failed;
    if (auto failed = takeMovements(q, read.movements, read.movementSeqs))
        return failed;
    // The rows come newest first, so the front holds the highest number. It may still be below
    // `afterSeq` when only numbers from `also` were found: after 50, with just 47 read, the point
    // reached stays 50 and does not slip back.
    read.lastSeq = read.movementSeqs.empty() ? afterSeq : std::max(afterSeq, read.movementSeqs.front());
    return std::nullopt;
}

// Loads the history from an instant on, plus two things from before it: the wastes, as full
// movements, and the numbers of all movements that were undone. The window is cut by number and
// not by time, so that a single figure, heldFrom, tells what is loaded.
std::optional<StoreError> StoreReader::readHeldMovements(const QDateTime &since, StoreContents &read)
{
    static_assert(int(MovementKind::merma) == 6, "the index of wastes names the kind by its number");
    // The first number of the window: each branch's movements since then, through its index by time.
    QSqlQuery q;
    if (auto failed = m_db.run(QStringLiteral("SELECT MAX(seq) FROM movements"), {}, &q))
        return failed;
    const qint64 last = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    // Starts just past the last movement: when no branch has anything in the window, nothing is
    // loaded and all wastes count as older. Otherwise it is the lowest first number of any branch.
    // With the last movement at 900 and the branches' windows starting at 700 and 650, everything
    // from 650 on is read, including movements of the first branch that are older than `since`.
    qint64 from = last + 1;
    for (const InventorySede sede : kAllSedes) {
        // "seq + 0": the smallest number is looked for among the window's rows (by the index on
        // time), not by walking the branch's numbers from the oldest until one is recent enough.
        if (auto failed = m_db.run(QStringLiteral("SELECT MIN(seq + 0) FROM movements WHERE sede = ? AND fecha >= ?"),
                                   {int(sede), since.toMSecsSinceEpoch()}, &q))
            return failed;
        if (q.next() && !q.value(0).isNull())
            from = std::min(from, q.value(0).toLongLong());
        q.finish();
    }
    if (auto failed = readMovements(from - 1, read))
        return failed;
    // The point reached is at least the highest number found at the start, so the next reading of
    // changes does not go back before it.
    read.lastSeq = std::max(read.lastSeq, last);
    read.heldFrom = from;

    // The numbers gathered here are thrown away, since each movement carries its own. The bound on
    // `seq` leaves out the wastes already loaded with the window. The kind is written as a number
    // in the text, and the assertion above stops the build if the enum no longer agrees with it.
    std::vector<qint64> seqs;
    if (auto failed = m_db.run(kMovementSelect + QStringLiteral("WHERE tipo = 6 AND seq < ? ORDER BY seq DESC"),
                               {from}, &q))
        return failed;
    if (auto failed = takeMovements(q, read.olderWastes, seqs))
        return failed;
    // Taken from the whole history, so that a waste from before the window can be recognised as
    // undone wherever its undo lies.
    if (auto failed = m_db.run(QStringLiteral("SELECT anula FROM movements WHERE anula IS NOT NULL"), {}, &q))
        return failed;
    while (q.next())
        read.undone.push_back(q.value(0).toLongLong());
    q.finish();
    return std::nullopt;
}

// Reads one movement by its number. A number that is not there is no error: *out is then null and
// nothing is reported.
std::optional<StoreError> StoreReader::readMovement(qint64 seq, std::unique_ptr<InventoryMovement> *out)
{
    QSqlQuery q;
    if (auto failed = m_db.run(kMovementSelect + QStringLiteral("WHERE seq = ?"), {seq}, &q))
        return failed;
    std::vector<std::unique_ptr<InventoryMovement>> found;
    std::vector<qint64> seqs;
    if (auto failed = takeMovements(q, found, seqs))
        return failed;
    out->reset(found.empty() ? nullptr : found.front().release());
    return std::nullopt;
}

// Collects the different values of a column for one branch. From the values A, B and C the
// recursion produces A, B, C and then null, when nothing greater is left; the null row ends it and
// is filtered out at the end. `column` goes into the statement as text, since a name cannot be
// bound, so it must be a column name fixed in the code and never something typed. The branch is
// bound twice, for the first step and for the following ones.
std::optional<StoreError> StoreReader::readDistinct(const QString &column, InventorySede sede, QStringList *out)
{
    // Each step asks the index for the next value after the one before: as many steps as there
    // are values (a few hundred names), whatever the history's length.
    QSqlQuery q;
    if (auto failed = m_db.run(QStringLiteral("WITH RECURSIVE v (x) AS ("
                                              "SELECT MIN(%1) FROM movements WHERE sede = ? UNION ALL"
                                              " SELECT (SELECT MIN(m.%1) FROM movements m WHERE m.sede = ?"
                                              " AND m.%1 > v.x) FROM v WHERE v.x IS NOT NULL)"
                                              " SELECT x FROM v WHERE x IS NOT NULL")
                                   .arg(column),
                               {int(sede), int(sede)}, &q))
        return failed;
    QStringList values;
    while (q.next())
        values.append(q.value(0).toString());
    q.finish();
    *out = std::move(values);
    return std::nullopt;
}

// Gives the different product names in a branch's history, kept between calls when the reader was
// given a place for them. The first call for a branch collects them all, and later ones add only
// names from newer movements. Added names go to the end, so the order of the list means nothing;
// the search uses it as a set.
std::optional<StoreError> StoreReader::readHistoryNames(InventorySede sede, QStringList *out)
{
    if (!m_names)
        return readDistinct(QStringLiteral("nombre"), sede, out);
    const std::size_t at = std::size_t(sede);
    QSqlQuery q;
    // The highest number is read before the names. A movement written in between is then above the
    // point recorded, and is looked at again by the next call.
    if (auto failed = m_db.run(QStringLiteral("SELECT MAX(seq) FROM movements"), {}, &q))
        return failed;
    const qint64 last = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    if (!m_names->read[at]) {
        QStringList names;
        if (auto failed = readDistinct(QStringLiteral("nombre"), sede, &names))
            return failed;
        m_names->names[at] = std::move(names);
        m_names->read[at] = true;
    } else if (last > m_names->upToSeq[at]) {
        // Only the movements written since, by their numbers (and the thousand before: on a
        // server a transaction may commit a number lower than one already seen).
        if (auto failed = m_db.run(QStringLiteral("SELECT DISTINCT nombre FROM movements WHERE seq > ? AND sede = ?"),
                                   {std::max<qint64>(0, m_names->upToSeq[at] - 1000), int(sede)}, &q))
            return failed;
        // Going back a thousand numbers meets names already kept, hence the test before adding.
        // After 5400 the search starts above 4400; after 300 it starts at 0, because the lower
        // bound does not go below it.
        QStringList &names = m_names->names[at];
        while (q.next()) {
            const QString name = q.value(0).toString();
            if (!names.contains(name))
                names.append(name);
        }
        q.finish();
    }
    // Only moves forward. It is reached after the names were read without failure, so a failed
    // reading leaves the old point and its movements are tried again.
    m_names->upToSeq[at] = std::max(m_names->upToSeq[at], last);
    *out = m_names->names[at];
    return std::nullopt;
}

std::optional<StoreError> StoreReader::readHistoryEmployees(InventorySede sede, QStringList *out)
{
    if (auto failed = readDistinct(QStringLiteral("empleado"), sede, out))
        return failed;
    // By UTF-16 code units, as the repository lists them: the engines' own orders differ.
    std::sort(out->begin(), out->end());
    return std::nullopt;
}

namespace {

// The names of the branch's history the search matches, or nothing without a search.
std::optional<StoreError> searchedNames(StoreReader &reader, const HistoryQuery &query,
                                        std::optional<QStringList> *names)
{
    // Leaves *names absent when there is no search, and sets it to an empty list when there is one
    // that matches nothing; the callers treat the two in opposite ways. The matching is done here
    // and not in SQL because SQLite's own lower() folds only ASCII letters, while this has to
    // agree with HistoryQuery::matches() on names such as "Ñora".
    const QString wanted = query.search.trimmed().toLower();
    if (wanted.isEmpty())
        return std::nullopt;
    QStringList all;
    if (auto failed = reader.readHistoryNames(query.sede, &all))
        return failed;
    QStringList matching;
    for (const QString &name : all) {
        if (name.toLower().contains(wanted))
            matching.append(name);
    }
    *names = std::move(matching);
    return std::nullopt;
}

} // namespace

// Reads up to `limit` movements, newest first, that come before `beforeSeq`, or the newest of all
// without it. Pages are continued from a number and not from a row count, so movements written
// while someone is paging do not shift the pages that follow. The number to continue from is the
// last of the page's `seqs`.
std::optional<StoreError> StoreReader::readHistory(const HistoryQuery &query, std::optional<qint64> beforeSeq,
                                                   int limit, HistoryPage *out)
{
    std::optional<QStringList> names;
    if (auto failed = searchedNames(*this, query, &names))
        return failed;
    HistoryPage page;
    // A search that matches no name ends here with an empty page: handed on, it would produce an
    // IN list without values.
    if (names && names->isEmpty()) {
        *out = std::move(page);
        return std::nullopt;
    }
    // A search that matches many names (a letter or two typed) walks the history by number.
    constexpr qsizetype kFewNames = 12;
    QString statement;
    QVariantList values;
    // Three ways, by the number of names: 2 to 12 take one subselect each; a single name, or no
    // search, takes one plain statement; 13 or more take the plain statement that walks by number.
    if (names && names->size() > 1 && names->size() <= kFewNames) {
        // A few names: each name's newest movements through the index of names, then the newest
        // of them all. Asked for together, the engine would gather every movement of every name
        // (years of the most used products) to sort them.
        QStringList parts;
        for (const QString &name : std::as_const(*names)) {
            auto [where, bound] = historyWhere(query, QStringList{name});
            if (beforeSeq) {
                where += QStringLiteral(" AND seq < ?");
                bound << *beforeSeq;
            }
            // Each name gets the full limit, since the whole page may belong to one of them. With
            // a limit of 50 and 3 names at most 150 rows are sorted, and the 50 newest of all are
            // sure to be among them.
            bound << std::max(0, limit);
            parts << QStringLiteral("SELECT * FROM (%1%2 ORDER BY seq DESC LIMIT ?) AS n%3")
                         .arg(kMovementSelect, where)
                         .arg(parts.size());
            // The values follow the order of the subselects in the text: conditions, position and
            // limit of the first, then those of the second, and the limit of the whole page last,
            // added below for both ways.
            values << bound;
        }
        statement = QStringLiteral("SELECT * FROM (%1) AS names ORDER BY seq DESC LIMIT ?")
                        .arg(parts.join(QStringLiteral(" UNION ALL ")));
    } else {
        auto [where, bound] = historyWhere(query, names, names && names->size() > kFewNames);
        if (beforeSeq) {
            where += QStringLiteral(" AND seq < ?");
            bound << *beforeSeq;
        }
        statement = kMovementSelect + where + QStringLiteral(" ORDER BY seq DESC LIMIT ?");
        values = bound;
    }
    // A negative limit is taken as 0 and gives no rows; passed on as it is, SQLite would read it
    // as no limit at all.
    values << std::max(0, limit);
    QSqlQuery q;
    if (auto failed = m_db.run(statement, values, &q))
        return failed;
    if (auto failed = takeMovements(q, page.movements, page.seqs))
        return failed;
    *out = std::move(page);
    return std::nullopt;
}

// Counts what the query names, by the same conditions as the pages. `upToSeq` is included in the
// count, unlike `beforeSeq` in readHistory(), so a total can be held to a fixed point while newer
// movements are written.
std::optional<StoreError> StoreReader::countHistory(const HistoryQuery &query, qint64 *out,
                                                    std::optional<qint64> upToSeq)
{
    std::optional<QStringList> names;
    if (auto failed = searchedNames(*this, query, &names))
        return failed;
    if (names && names->isEmpty()) {
        *out = 0;
        return std::nullopt;
    }
    // The walk by number is not asked for here, however many names match: a count has to visit
    // every matching row, so stopping early at the newest gains nothing.
    auto [where, values] = historyWhere(query, names);
    if (upToSeq) {
        where += QStringLiteral(" AND seq <= ?");
        values << *upToSeq;
    }
    QSqlQuery q;
    if (auto failed = m_db.run(QStringLiteral("SELECT COUNT(*) FROM movements ") + where, values, &q))
        return failed;
    *out = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    return std::nullopt;
}

// The ingredients are read first and gathered by dish, so that each dish can be built complete
// with a second statement instead of one for every dish. take() moves a recipe out of the
// gathering, and gives an empty one for a dish without ingredients.
std::optional<StoreError> StoreReader::readMenu(StoreContents &read)
{
    QSqlQuery q;
    QHash<int, std::vector<DishIngredient>> recipes;
    if (auto failed = m_db.run(QStringLiteral("SELECT dish_id, nombre, cantidad, unidad FROM"
                                              " dish_ingredients ORDER BY dish_id, pos"),
                               {}, &q))
        return failed;
    while (q.next())
        recipes[q.value(0).toInt()].emplace_back(q.value(1).toString(), q.value(2).toDouble(),
                                                 q.value(3).toString());
    q.finish();
    if (auto failed = m_db.run(
            QStringLiteral("SELECT id, nombre, precio, ofrecido, version FROM dishes ORDER BY pos"), {}, &q))
        return failed;
    while (q.next()) {
        const int id = q.value(0).toInt();
        const QVariant precio = q.value(2);
        read.menu.push_back(std::make_unique<Dish>(
            id, q.value(1).toString(), recipes.take(id),
            precio.isNull() ? std::nullopt : std::optional<double>(precio.toDouble()), q.value(3).toInt() != 0,
            q.value(4).toLongLong()));
    }
    q.finish();
    return std::nullopt;
}

// Sorted by item and then by position, so each item's list keeps the order it was saved in. An
// item without equivalences gets no entry.
std::optional<StoreError> StoreReader::readEquivalences(StoreContents &read)
{
    QSqlQuery q;
    if (auto failed = m_db.run(QStringLiteral("SELECT item_id, cantidad, unidad, equivale, en FROM"
                                              " product_equivalences ORDER BY item_id, pos"),
                               {}, &q))
        return failed;
    while (q.next())
        read.equivalences[q.value(0).toInt()].append(
            {q.value(1).toDouble(), q.value(2).toString(), q.value(3).toDouble(), q.value(4).toString()});
    q.finish();
    return std::nullopt;
}

// A row with a null item_id is kept as a link that names no item. That is not the same as having
// no row for the ingredient, so it must not be dropped here.
std::optional<StoreError> StoreReader::readLinks(StoreContents &read)
{
    QSqlQuery q;
    if (auto failed = m_db.run(QStringLiteral("SELECT sede, clave, item_id FROM ingredient_links"
                                              " ORDER BY sede, clave"),
                               {}, &q))
        return failed;
    while (q.next()) {
        InventorySede sede{};
        if (!enumOf(q.value(0), kAllSedes, &sede))
            return badRow("ingredient_links");
        read.links.push_back({sede, q.value(1).toString(),
                              q.value(2).isNull() ? std::nullopt : std::optional(q.value(2).toInt())});
    }
    q.finish();
    return std::nullopt;
}

// The names are the keys of the rows in change_marks, shared by readProbe() and readMarks(). A
// name that differs from its row's would leave the mark absent, and the group would then be read
// at every reading of changes. The switch has no default, so that a compiler can warn about a
// group left out.
QString StoreReader::markName(StoreGroup group)
{
    switch (group) {
    case StoreGroup::menu:
        return QStringLiteral("menu");
    case StoreGroup::equivalences:
        return QStringLiteral("equivalences");
    case StoreGroup::links:
        return QStringLiteral("links");
    case StoreGroup::transfers:
        return QStringLiteral("transfers");
    case StoreGroup::periods:
        return QStringLiteral("periods");
    case StoreGroup::counts:
        return QStringLiteral("counts");
    case StoreGroup::purchases:
        return QStringLiteral("purchases");
    }
    Q_UNREACHABLE();
    return {};
}

// A row whose name belongs to no group is passed over. A group without a row keeps an absent mark,
// which makes the next reading of changes read it.
std::optional<StoreError> StoreReader::readMarks(StoreContents &read)
{
    QSqlQuery q;
    if (auto failed = m_db.run(QStringLiteral("SELECT name, mark FROM change_marks"), {}, &q))
        return failed;
    while (q.next()) {
        const QString name = q.value(0).toString();
        for (const StoreGroup group : kStoreGroups) {
            if (markName(group) == name)
                read.marks[std::size_t(group)] = q.value(1).toLongLong();
        }
    }
    q.finish();
    return std::nullopt;
}

// Reads the transfers and then all their lines in a second statement, and puts each line with its
// transfer through the id. A line of a transfer that was not read refuses the whole reading. The
// stored state is a position in the list below: 0 in transit, 1 received, 2 undone.
std::optional<StoreError> StoreReader::readTransfers(StoreContents &read)
{
    static constexpr std::array<TransferState, 3> kStates{TransferState::enTransito, TransferState::recibido,
                                                          TransferState::anulado};
    QSqlQuery q;
    if (auto failed = m_db.run(QStringLiteral("SELECT id, desde, hacia, estado, enviado_por, enviado_en,"
                                              " cerrado_por, cerrado_en FROM transfers ORDER BY id"),
                               {}, &q))
        return failed;
    // Positions and not pointers, because the vector may move its elements while it grows.
    QHash<int, std::size_t> byId;
    while (q.next()) {
        StockTransfer transfer;
        transfer.id = q.value(0).toInt();
        if (!enumOf(q.value(1), kAllSedes, &transfer.desde) || !enumOf(q.value(2), kAllSedes, &transfer.hacia)
            || !enumOf(q.value(3), kStates, &transfer.estado))
            return badRow("transfers");
        transfer.enviadoPor = q.value(4).toString();
        transfer.enviadoEn = timeOf(q.value(5));
        transfer.cerradoPor = q.value(6).toString();
        if (!q.value(7).isNull())
            transfer.cerradoEn = timeOf(q.value(7));
        byId.insert(transfer.id, read.transfers.size());
        read.transfers.push_back(std::move(transfer));
    }
    q.finish();
    if (auto failed = m_db.run(QStringLiteral("SELECT transfer_id, item_id, nombre, categoria, area, unidad,"
                                              " minimo, maximo, precio, cantidad, recibido, recibido_item"
                                              " FROM transfer_lines ORDER BY transfer_id, pos"),
                               {}, &q))
        return failed;
    while (q.next()) {
        const auto found = byId.constFind(q.value(0).toInt());
        TransferLine line;
        if (found == byId.cend() || !enumOf(q.value(4), kAllAreas, &line.area))
            return badRow("transfer_lines");
        line.itemId = q.value(1).toInt();
        line.nombre = q.value(2).toString();
        line.categoria = q.value(3).toString();
        line.unidad = q.value(5).toString();
        line.minimo = q.value(6).toDouble();
        line.maximo = q.value(7).toDouble();
        if (!q.value(8).isNull())
            line.precio = q.value(8).toDouble();
        line.cantidad = q.value(9).toDouble();
        // Absent until something was recorded as received, which keeps it apart from a line
        // received with a quantity of 0.
        if (!q.value(10).isNull())
            line.recibido = q.value(10).toDouble();
        if (!q.value(11).isNull())
            line.recibidoItem = q.value(11).toInt();
        read.transfers[*found].lineas.append(line);
    }
    q.finish();
    return std::nullopt;
}

// Reads the orders of several selections, each the end of a statement with its values, and joins
// them into one list, newest first. The selections must not overlap: an order found by two of them
// would be listed twice, and its lines would go to the first of the two.
std::optional<StoreError> StoreReader::readOrders(
    const std::vector<std::pair<QString, QVariantList>> &selections, StoreContents &read)
{
    QSqlQuery q;
    // How many of each branch and state the store holds (kept by the engine); those read are
    // taken off.
    if (auto failed = m_db.run(QStringLiteral("SELECT sede, status, n FROM order_counts"), {}, &q))
        return failed;
    read.ordersInFile = {};
    while (q.next()) {
        InventorySede sede{};
        OrderStatus status{};
        if (!enumOf(q.value(0), kAllSedes, &sede) || !enumOf(q.value(1), kAllOrderStatuses, &status))
            return badRow("orders");
        read.ordersInFile[std::size_t(sede)][std::size_t(status)] = q.value(2).toLongLong();
    }
    q.finish();
    // Has to be the same sum as the one readProbe() works out in SQL, since the two are compared
    // to tell whether any order changed state. Three orders of the first branch in state 0 and two
    // of the second in state 1 give 3 * 1 * 1 + 2 * 2 * 2 = 11.
    read.orderStates = 0;
    for (std::size_t sede = 0; sede < read.ordersInFile.size(); ++sede) {
        for (std::size_t status = 0; status < read.ordersInFile[sede].size(); ++status)
            read.orderStates += read.ordersInFile[sede][status] * qint64(status + 1) * qint64(sede + 1);
    }
    struct OrderRow
    {
        int id;
        QString mesa;
        InventorySede sede;
        QString tomadoPor;
        QVariant creado, entregado, cancelado;
        OrderStatus status;
    };
    TextPool pool;
    std::vector<OrderRow> orderRows;
    for (const auto &[statement, values] : selections) {
        if (auto failed = m_db.run(QStringLiteral("SELECT id, mesa, sede, tomado_por, creado_en, status,"
                                                  " entregado_en, cancelado_en FROM orders ")
                                       + statement,
                                   values, &q))
            return failed;
        while (q.next()) {
            // The branch and the state start out empty and are filled by the checks just below,
            // before the row is kept.
            OrderRow row{q.value(0).toInt(), pool(q.value(1)), {},         pool(q.value(3)),
                         q.value(4),         q.value(6),       q.value(7), {}};
            if (!enumOf(q.value(2), kAllSedes, &row.sede)
                || !enumOf(q.value(5), kAllOrderStatuses, &row.status))
                return badRow("orders");
            orderRows.push_back(std::move(row));
        }
        q.finish();
    }
    // Each selection comes in an order of its own, or in none, so the joined list is sorted here
    // once.
    std::sort(orderRows.begin(), orderRows.end(),
              [](const OrderRow &a, const OrderRow &b) { return a.id > b.id; });
    // The lines of many orders at a time: one statement for each few hundred orders, not one
    // for each (a server is a round trip away).
    QHash<int, QList<OrderLine>> linesOf;
    constexpr std::size_t kOrdersAtATime = 500;
    // 1200 orders make three statements, for 500, 500 and 200 of them; no orders make none. The
    // batches also keep the number of bound values in one statement within a fixed size.
    for (std::size_t from = 0; from < orderRows.size(); from += kOrdersAtATime) {
        QString marks;
        QVariantList ids;
        for (std::size_t i = from; i < std::min(orderRows.size(), from + kOrdersAtATime); ++i) {
            marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
            ids << orderRows[i].id;
        }
        if (auto failed = m_db.run(QStringLiteral("SELECT order_id, dish_id, nombre, cantidad, notas FROM order_lines"
                                                  " WHERE order_id IN (%1) ORDER BY order_id, pos")
                                       .arg(marks),
                                   ids, &q))
            return failed;
        while (q.next())
            linesOf[q.value(0).toInt()].append(
                {q.value(1).toInt(), pool(q.value(2)), q.value(3).toInt(), pool(q.value(4))});
        q.finish();
    }
    for (const OrderRow &row : orderRows) {
        // Taking the lines out hands them over without leaving a second copy behind; an order
        // without lines gets an empty list.
        QList<OrderLine> lines = linesOf.take(row.id);
        auto order = std::make_unique<RestaurantOrder>(row.id, row.mesa, row.sede, std::move(lines),
                                                       row.tomadoPor, timeOf(row.creado));
        // The constructor takes only what is known when an order is placed, so the state and its
        // times are set afterwards, from what was stored.
        order->restoreState(row.status,
                            row.entregado.isNull() ? std::nullopt : std::optional(timeOf(row.entregado)),
                            row.cancelado.isNull() ? std::nullopt : std::optional(timeOf(row.cancelado)));
        read.orders.push_back(std::move(order));
    }
    // The highest id of the whole store, not of the orders selected: the next reading of changes
    // asks for what comes after it.
    if (auto failed = m_db.run(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM orders"), {}, &q))
        return failed;
    read.lastOrderId = q.next() ? q.value(0).toInt() : 0;
    q.finish();
    return std::nullopt;
}

// Reads only the head of each period, with its instants and the movement numbers that bound it.
// The lines, one for each product, are left to readPeriodLines(), which is called for one period
// at a time. `desde` stays absent when the period has no recorded start.
std::optional<StoreError> StoreReader::readPeriods(StoreContents &read)
{
    QSqlQuery q;
    if (auto failed = m_db.run(QStringLiteral("SELECT sede, numero, desde, hasta, desde_seq, hasta_seq, cerrado_por"
                                              " FROM periods ORDER BY sede, numero"),
                               {}, &q))
        return failed;
    while (q.next()) {
        StockPeriod period;
        if (!enumOf(q.value(0), kAllSedes, &period.sede))
            return badRow("periods");
        period.numero = q.value(1).toInt();
        if (!q.value(2).isNull())
            period.desde = timeOf(q.value(2));
        period.hasta = timeOf(q.value(3));
        period.desdeSeq = q.value(4).toLongLong();
        period.hastaSeq = q.value(5).toLongLong();
        period.cerradoPor = q.value(6).toString();
        read.periods.push_back(std::move(period));
    }
    q.finish();
    return std::nullopt;
}

// Reads the latest count of each branch and area, whatever its state; older ones stay in the
// store. The same subselect picks the counts and then their lines, so both statements speak of the
// same counts, and a line without its count refuses the reading.
std::optional<StoreError> StoreReader::readCounts(StoreContents &read)
{
    static constexpr std::array<CountState, 3> kStates{CountState::enCurso, CountState::aplicado,
                                                       CountState::descartado};
    // The highest id stands for the newest. If an area of a branch has the counts 4 and 9, only 9
    // and its lines are read.
    const QString newest = QStringLiteral("SELECT MAX(id) FROM counts GROUP BY sede, area");
    QSqlQuery q;
    if (auto failed = m_db.run(QStringLiteral("SELECT id, sede, area, estado, iniciado_por, iniciado_en, cerrado_por,"
                                              " cerrado_en FROM counts WHERE id IN (%1) ORDER BY id")
                                   .arg(newest),
                               {}, &q))
        return failed;
    QHash<int, std::size_t> byId;
    while (q.next()) {
        PhysicalCount count;
        count.id = q.value(0).toInt();
        if (!enumOf(q.value(1), kAllSedes, &count.sede) || !enumOf(q.value(2), kAllAreas, &count.area)
            || !enumOf(q.value(3), kStates, &count.estado))
            return badRow("counts");
        count.iniciadoPor = q.value(4).toString();
        count.iniciadoEn = timeOf(q.value(5));
        count.cerradoPor = q.value(6).toString();
        if (!q.value(7).isNull())
            count.cerradoEn = timeOf(q.value(7));
        byId.insert(count.id, read.counts.size());
        read.counts.push_back(std::move(count));
    }
    q.finish();
    if (auto failed = m_db.run(QStringLiteral("SELECT count_id, item_id, contado, sistema, contado_por, contado_en"
                                              " FROM count_lines WHERE count_id IN (%1) ORDER BY count_id, pos")
                                   .arg(newest),
                               {}, &q))
        return failed;
    while (q.next()) {
        const auto found = byId.constFind(q.value(0).toInt());
        if (found == byId.cend())
            return badRow("count_lines");
        CountLine line;
        line.itemId = q.value(1).toInt();
        line.contado = q.value(2).toDouble();
        line.sistema = q.value(3).toDouble();
        line.contadoPor = q.value(4).toString();
        line.contadoEn = timeOf(q.value(5));
        read.counts[*found].lineas.append(line);
    }
    q.finish();
    return std::nullopt;
}

// Fills in the lines of the period that `out` names, so its branch and number have to be set
// before the call. The lines are built apart and moved in at the end: on a failure, the period
// keeps the ones it had.
std::optional<StoreError> StoreReader::readPeriodLines(StockPeriod *out)
{
    QSqlQuery q;
    if (auto failed = m_db.run(QStringLiteral("SELECT item_id, nombre, categoria, area, unidad, inicial, entradas,"
                                              " salidas, final, precio FROM period_lines WHERE sede = ? AND numero = ?"
                                              " ORDER BY pos"),
                               {int(out->sede), out->numero}, &q))
        return failed;
    std::vector<PeriodLine> lines;
    QHash<int, std::size_t> byItem;
    while (q.next()) {
        PeriodLine line;
        line.itemId = q.value(0).toInt();
        line.nombre = q.value(1).toString();
        line.categoria = q.value(2).toString();
        if (!enumOf(q.value(3), kAllAreas, &line.area))
            return badRow("period_lines");
        line.unidad = q.value(4).toString();
        line.inicial = q.value(5).toDouble();
        line.entradas = q.value(6).toDouble();
        line.salidas = q.value(7).toDouble();
        line.final = q.value(8).toDouble();
        if (!q.value(9).isNull())
            line.precio = q.value(9).toDouble();
        byItem.insert(line.itemId, lines.size());
        lines.push_back(std::move(line));
    }
    q.finish();
    if (auto failed = m_db.run(QStringLiteral("SELECT item_id, tipo, entradas, salidas FROM period_kinds"
                                              " WHERE sede = ? AND numero = ?"),
                               {int(out->sede), out->numero}, &q))
        return failed;
    // These rows spread a line's totals over the kinds of movement. The kind's number is used
    // directly as the position in the sums, and a row for a product that has no line in the period
    // is refused.
    while (q.next()) {
        MovementKind kind{};
        const auto at = byItem.constFind(q.value(0).toInt());
        if (!enumOf(q.value(1), kAllMovementKinds, &kind) || at == byItem.cend())
            return badRow("period_kinds");
        lines[*at].porTipo.entradas.at(std::size_t(kind)) = q.value(2).toDouble();
        lines[*at].porTipo.salidas.at(std::size_t(kind)) = q.value(3).toDouble();
    }
    q.finish();
    out->lineas = std::move(lines);
    return std::nullopt;
}

// Adds up a branch's entries and exits for each item and kind, over the movements after `afterSeq`
// and up to `upToSeq`, which is included. The sums are made by the engine, so the cost in rows
// read is one for each combination of item and kind, not one for each movement.
std::optional<StoreError> StoreReader::readKindSums(InventorySede sede, qint64 afterSeq, std::optional<qint64> upToSeq,
                                                   QHash<int, KindSums> *out)
{
    // An undo is summed under the kind of the movement it takes back.
    QString statement = QStringLiteral("SELECT m.item_id, m.tipo, o.tipo, SUM(m.entradas), SUM(m.salidas)"
                                       " FROM movements m LEFT JOIN movements o ON o.seq = m.anula"
                                       " WHERE m.sede = ? AND m.seq > ?");
    // Only `m` is held to the branch and the range. The movement an undo takes back may lie before
    // the range, and is still found to give its kind.
    QVariantList values{int(sede), afterSeq};
    if (upToSeq) {
        statement += QStringLiteral(" AND m.seq <= ?");
        values << *upToSeq;
    }
    statement += QStringLiteral(" GROUP BY m.item_id, m.tipo, o.tipo");
    QSqlQuery q;
    if (auto failed = m_db.run(statement, values, &q))
        return failed;
    QHash<int, KindSums> sums;
    while (q.next()) {
        MovementKind kind{};
        if (!enumOf(q.value(1), kAllMovementKinds, &kind))
            return badRow("movements");
        // An undo that names no movement takes a transfer in transit back.
        if (kind == MovementKind::anulacion && q.value(2).isNull())
            kind = MovementKind::trasladoEnviado;
        else if (kind == MovementKind::anulacion && !enumOf(q.value(2), kAllMovementKinds, &kind))
            return badRow("movements");
        // Kinds that have no place in the sums are left out without being treated as an error.
        const std::optional<std::size_t> at = summedKind(kind);
        if (!at)
            continue;
        KindSums &of = sums[q.value(0).toInt()];
        // Added and not assigned, because several rows can end in the same place: a waste of 3 and
        // its undo come as two rows, and leave 3 in the exits and 3 in the entries of that kind.
        of.entradas.at(*at) += q.value(3).toDouble();
        of.salidas.at(*at) += q.value(4).toDouble();
    }
    q.finish();
    *out = std::move(sums);
    return std::nullopt;
}

// Suppliers and purchase orders share one mark, and readChanges() calls one reader for each group,
// so the two are joined here.
std::optional<StoreError> StoreReader::readPurchases(StoreContents &read)
{
    if (auto failed = readSuppliers(read))
        return failed;
    return readPurchaseOrders(read);
}

std::optional<StoreError> StoreReader::readSuppliers(StoreContents &read)
{
    QSqlQuery q;
    if (auto failed = m_db.run(QStringLiteral("SELECT id, nombre, telefono, email, notas, dias, version"
                                              " FROM suppliers ORDER BY id"),
                               {}, &q))
        return failed;
    while (q.next()) {
        Supplier supplier;
        supplier.id = q.value(0).toInt();
        supplier.nombre = q.value(1).toString();
        supplier.telefono = q.value(2).toString();
        supplier.email = q.value(3).toString();
        supplier.notas = q.value(4).toString();
        // The days are kept as one text: "1,3,5" gives three days and an empty text none. Empty
        // parts are skipped, while a part that is not a number from 1 to 7 refuses the reading.
        for (const QString &day : q.value(5).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int dia = day.toInt(&ok);
            if (!ok || dia < 1 || dia > 7)
                return badRow("suppliers");
            supplier.dias.append(dia);
        }
        supplier.version = q.value(6).toLongLong();
        read.suppliers.push_back(std::move(supplier));
    }
    q.finish();
    return std::nullopt;
}

// Reads all purchase orders still open and the newest closed ones of each branch, sorted from the
// oldest to the newest id. The 2 in the conditions follows from the list of states below:
// positions 0 and 1 are still to be received in whole or in part, 2 and 3 are closed. Changing the
// order of that list would change what these statements select.
std::optional<StoreError> StoreReader::readPurchaseOrders(StoreContents &read)
{
    static constexpr std::array<PurchaseOrderState, 4> kStates{
        PurchaseOrderState::abierta, PurchaseOrderState::recibidaEnParte, PurchaseOrderState::recibida,
        PurchaseOrderState::cancelada};
    const QString columns = QStringLiteral("SELECT id, sede, numero, proveedor_id, proveedor, estado, creado_por,"
                                           " creado_en, cerrado_por, cerrado_en, version FROM purchase_orders ");
    std::vector<std::pair<QString, QVariantList>> selections{{QStringLiteral("WHERE estado < 2"), {}}};
    for (InventorySede sede : kAllSedes)
        selections.push_back({QStringLiteral("WHERE sede = ? AND estado >= 2 ORDER BY id DESC LIMIT ?"),
                              {int(sede), kClosedPurchaseOrdersRead}});
    std::vector<PurchaseOrder> orders;
    QSqlQuery q;
    for (const auto &[where, values] : selections) {
        if (auto failed = m_db.run(columns + where, values, &q))
            return failed;
        while (q.next()) {
            PurchaseOrder order;
            order.id = q.value(0).toInt();
            if (!enumOf(q.value(1), kAllSedes, &order.sede) || !enumOf(q.value(5), kStates, &order.estado))
                return badRow("purchase_orders");
            order.numero = q.value(2).toInt();
            order.proveedorId = q.value(3).toInt();
            order.proveedor = q.value(4).toString();
            order.creadoPor = q.value(6).toString();
            order.creadoEn = timeOf(q.value(7));
            order.cerradoPor = q.value(8).toString();
            if (!q.value(9).isNull())
                order.cerradoEn = timeOf(q.value(9));
            order.version = q.value(10).toLongLong();
            orders.push_back(std::move(order));
        }
        q.finish();
    }
    std::sort(orders.begin(), orders.end(), [](const PurchaseOrder &a, const PurchaseOrder &b) { return a.id < b.id; });
    // The statement for the lines starts at the first order's id, so there has to be one.
    if (orders.empty())
        return std::nullopt;
    // Built after the sort, since it holds positions in the sorted list.
    QHash<int, std::size_t> byId;
    for (std::size_t i = 0; i < orders.size(); ++i)
        byId.insert(orders[i].id, i);
    // The lines from the oldest order read on (by their key), those of orders not read left out.
    if (auto failed = m_db.run(QStringLiteral("SELECT order_id, item_id, nombre, unidad, cantidad, recibido, precio"
                                              " FROM purchase_order_lines WHERE order_id >= ? ORDER BY order_id, pos"),
                               {orders.front().id}, &q))
        return failed;
    while (q.next()) {
        // A line without its order is passed over here and not refused: the statement takes every
        // line from the oldest order on. With the orders 12 and 40 read, the lines of a closed
        // order 30 that fell outside the limit come back too.
        const auto found = byId.constFind(q.value(0).toInt());
        if (found == byId.cend())
            continue;
        PurchaseOrderLine line;
        line.itemId = q.value(1).toInt();
        line.nombre = q.value(2).toString();
        line.unidad = q.value(3).toString();
        line.cantidad = q.value(4).toDouble();
        line.recibido = q.value(5).toDouble();
        if (!q.value(6).isNull())
            line.precio = q.value(6).toDouble();
        orders[*found].lineas.append(line);
    }
    q.finish();
    read.purchaseOrders = std::move(orders);
    return std::nullopt;
}
