#pragma once

#include "store/store_contents.h"
#include "store/store_error.h"
#include "store/store_history.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

class StoreConnection;

// The distinct product names of each branch's history, kept between readings: the history only
// grows, so what is new is read from the newest number known on (see StoreReader::readHistoryNames).
struct HistoryNames
{
    std::array<QStringList, 2> names;
    std::array<qint64, 2> upToSeq{};
    std::array<bool, 2> read{};
};

// Reads a store's records back: all of it when it is opened, or what changed after a point of
// its history. Every record comes back as it was written, figures bit for bit; a value the
// records cannot hold (an unknown area, branch or state) makes the reading fail whole.
class StoreReader
{
public:
    // How many of the newest delivered (and cancelled) orders of each branch are read.
    static constexpr int kClosedOrdersRead = 200;
    // How many of the newest closed (received or cancelled) purchase orders of each branch are
    // read, beside every open one.
    static constexpr int kClosedPurchaseOrdersRead = 200;

    // With `names`, the history's names are kept there from one reading to the next.
    explicit StoreReader(StoreConnection &db, HistoryNames *names = nullptr);

    // Everything: every item (with its version), the whole history, the menu, every order in
    // preparation and the newest closed ones. With `heldSince`, of the history only what
    // StoreContents::heldFrom says: the movements from the first one of the branches at or after
    // that instant on, the older wastes and the numbers undone. On failure *out is left as it was.
    [[nodiscard]] std::optional<StoreError> readAll(StoreContents *out,
                                                    const std::optional<QDateTime> &heldSince = std::nullopt);
    // The movement with this number, or none (*out left empty).
    [[nodiscard]] std::optional<StoreError> readMovement(qint64 seq, std::unique_ptr<InventoryMovement> *out);
    // The items changed after `afterSeq` with their versions, the history after it, the orders
    // after `afterOrderId` and those of `openOrders` no longer in preparation, and the counts of
    // orders. Meant to run in one snapshot (see StoreDialect::readInOneSnapshot).
    // With `probe` (read before, see readProbe), the history after `afterSeq` (and the numbers
    // `seen` misses) and the orders are read only when it shows them moved from `seen`, and of
    // the groups of small tables only those whose mark moved (all of them for a mark not seen).
    [[nodiscard]] std::optional<StoreError> readChanges(qint64 afterSeq, int afterOrderId,
                                                        const QList<int> &openOrders, const StoreSeen &seen,
                                                        const StoreProbe &probe, StoreContents *out);
    // What moved, in one statement (see StoreProbe).
    [[nodiscard]] std::optional<StoreError> readProbe(StoreProbe *out);
    // Whether `probe` shows nothing moved from what a reading after `afterSeq` and
    // `afterOrderId` left in `seen`.
    [[nodiscard]] static bool nothingMoved(const StoreProbe &probe, qint64 afterSeq, int afterOrderId,
                                           const StoreSeen &seen);
    // The name a group's mark has in the store.
    [[nodiscard]] static QString markName(StoreGroup group);

    // The history the query names, newest first: at most `limit` movements, those before
    // `beforeSeq` when it is given. Each filter is answered by an index, so that a page costs
    // the same on a young store and on one of ten years.
    [[nodiscard]] std::optional<StoreError> readHistory(const HistoryQuery &query, std::optional<qint64> beforeSeq,
                                                        int limit, HistoryPage *out);
    // How many movements the query names (up to number `upToSeq` when it is given).
    [[nodiscard]] std::optional<StoreError> countHistory(const HistoryQuery &query, qint64 *out,
                                                         std::optional<qint64> upToSeq = std::nullopt);
    // The distinct product names (in no particular order), and the distinct employees (in
    // UTF-16 order), of a branch's history: one index step each, not a walk through it.
    [[nodiscard]] std::optional<StoreError> readHistoryNames(InventorySede sede, QStringList *out);
    [[nodiscard]] std::optional<StoreError> readHistoryEmployees(InventorySede sede, QStringList *out);

    // A closed period's lines (*out's lineas), in catalogue order.
    [[nodiscard]] std::optional<StoreError> readPeriodLines(StockPeriod *out);
    // What each kind of movement of a branch added to each product's totals after `afterSeq`
    // (and up to `upToSeq` when given), by product id; an undo counts against the kind it undid.
    [[nodiscard]] std::optional<StoreError> readKindSums(InventorySede sede, qint64 afterSeq,
                                                         std::optional<qint64> upToSeq, QHash<int, KindSums> *out);

private:
    // Every closed period, without lines.
    std::optional<StoreError> readPeriods(StoreContents &read);
    // Every item, or only those changed after a point of the history.
    // Every item, or those whose movements are numbered after `changedAfterSeq` or among `also`.
    std::optional<StoreError> readItems(StoreContents &read, std::optional<qint64> changedAfterSeq,
                                        const std::vector<qint64> &also = {});
    // The movements numbered after `afterSeq` and those among `also` (a few numbers), newest
    // first; lastSeq the newest read after `afterSeq` (or `afterSeq`).
    std::optional<StoreError> readMovements(qint64 afterSeq, StoreContents &read, const std::vector<qint64> &also = {});
    // The held part of the history and what is kept of the older one (see readAll).
    std::optional<StoreError> readHeldMovements(const QDateTime &since, StoreContents &read);
    // The distinct values of a column of a branch's history (nombre or empleado), walked
    // through its index.
    std::optional<StoreError> readDistinct(const QString &column, InventorySede sede, QStringList *out);
    std::optional<StoreError> readMenu(StoreContents &read);
    std::optional<StoreError> readEquivalences(StoreContents &read);
    std::optional<StoreError> readLinks(StoreContents &read);
    // What the deliveries of the delivered orders read took (see OrderDeduction).
    std::optional<StoreError> readDeductions(StoreContents &read);
    // Every transfer of stock and its lines (they are few, and carry no place in the history).
    // Every group's mark (a group without one stays absent).
    std::optional<StoreError> readMarks(StoreContents &read);
    std::optional<StoreError> readTransfers(StoreContents &read);
    // The newest physical count of each branch and area and its lines (six at most).
    std::optional<StoreError> readCounts(StoreContents &read);
    // Every supplier; every open purchase order and the newest closed ones of each branch, with
    // their lines.
    // The suppliers and the purchase orders held (see readPurchaseOrders), one group of marks.
    std::optional<StoreError> readPurchases(StoreContents &read);
    std::optional<StoreError> readSuppliers(StoreContents &read);
    std::optional<StoreError> readPurchaseOrders(StoreContents &read);
    // The orders each selection (a WHERE … and its values) names, newest first, and how many of
    // each branch and state the store holds.
    std::optional<StoreError> readOrders(const std::vector<std::pair<QString, QVariantList>> &selections,
                                         StoreContents &read);

    StoreConnection &m_db;
    HistoryNames *m_names = nullptr;
};
