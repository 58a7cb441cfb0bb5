#pragma once

#include "store/store_contents.h"
#include "store/store_error.h"
#include "store/store_reader.h"
#include "store/store_schema.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class StoreConnection;
class HistoryCounter;
class StoreExecutor;
class StoreFollower;
class StoreWriter;

// The durable store behind the repository: an SQLite file of this machine, or a base on a
// PostgreSQL server that several terminals share, both of this program's schema. Every write is
// one transaction that either commits whole or leaves the store as it was; a failed write
// answers with a StoreError. All SQL binds its values. A file is held (an exclusive lock on it)
// from open to destruction, so a second program on the same file is refused instead of writing
// beside this one.
class SqlStore
{
public:
    using Written = StoreWritten;
    using Deduction = StoreDeduction;
    // What an empty store is filled with; built only when the store turns out empty.
    using SeedBuilder = std::function<StoreContents()>;
    // What a reading answers.
    using Failure = std::optional<StoreError>;

    // The schema this program writes.
    static constexpr int kSchemaVersion = StoreSchema::kVersion;
    // How many of the newest delivered (and cancelled) orders of each branch are read.
    static constexpr int kClosedOrdersRead = StoreReader::kClosedOrdersRead;

    // What open() gives: the store, or why there is none; and when it was empty, what it was
    // filled with.
    struct Opened
    {
        std::unique_ptr<SqlStore> store;
        std::optional<StoreContents> seeded;
        StoreError problem;
        // What the person is told once although the store opened (a log SQLite had to cut).
        std::optional<StoreError> notice;
    };

    // Opens the store at `location`: an SQLite file (created when it does not exist), or the
    // base a libpq URI names ("postgresql://usuario@servidor/base"; the password comes from
    // libpq's own files). A store of an older schema is brought up to date; an empty one is
    // filled with what `buildSeed` makes, once, also when terminals start together on an empty
    // base. What is not this program's store (a folder, a pipe, other data, a newer schema) or
    // is held by another program is refused, and left exactly as it was.
    [[nodiscard]] static Opened open(const QString &location, const SeedBuilder &buildSeed);

    ~SqlStore();
    SqlStore(const SqlStore &) = delete;
    SqlStore &operator=(const SqlStore &) = delete;

    // The store as people name it: the file's name, or "base en servidor".
    [[nodiscard]] QString displayName() const;
    // Whether other terminals share the store (a server's base).
    [[nodiscard]] bool isShared() const;
    // Whether the connection still answers (on a server: within a short bound, after which the
    // connection is cut).
    [[nodiscard]] bool ping();
    // On a server: connects again and listens again, off this thread: the first call starts
    // it and answers notConnected; a later one, once it has ended, answers how it went.
    [[nodiscard]] Failure reconnect();

    // Reads everything back; with `heldSince`, of the history what StoreReader::readAll says.
    // On failure *out is left empty.
    [[nodiscard]] Failure load(StoreContents *out, const std::optional<QDateTime> &heldSince = std::nullopt);
    // What another terminal may have changed, as one snapshot of the base: the items changed
    // after `afterSeq` with their versions, the history after it, the orders after
    // `afterOrderId` and those of `openOrders` no longer in preparation, the counts of orders, and
    // the groups of small tables whose marks moved from `seen`.
    [[nodiscard]] Failure readChanges(qint64 afterSeq, int afterOrderId, const QList<int> &openOrders,
                                      const StoreSeen &seen, StoreContents *out);
    // A page of the history the query names, newest first (see StoreReader::readHistory);
    // how many movements it names; the branch's distinct employees in its history.
    [[nodiscard]] Failure readHistory(const HistoryQuery &query, std::optional<qint64> beforeSeq, int limit,
                                      HistoryPage *out);
    [[nodiscard]] Failure countHistory(const HistoryQuery &query, qint64 *out,
                                       std::optional<qint64> upToSeq = std::nullopt);
    // The same count given to `done`: at once on a file of a short history; otherwise later, on
    // a connection and a thread of its own (a count over years would hold the window, and on a
    // server the store's connection). `done` is dropped when `context` is gone by then.
    void countHistoryLater(const HistoryQuery &query, qint64 upToSeq, QObject *context,
                           std::function<void(std::optional<qint64>)> done);
    [[nodiscard]] Failure historyEmployees(InventorySede sede, QStringList *out);
    // How many times the history was asked for (pages, counts, employees, single movements)
    // since the store was opened: what showing it costs, for the tests and the benchmarks.
    [[nodiscard]] int historyReadings() const { return m_historyReadings; }
    // The movement with this number (*out empty when there is none).
    [[nodiscard]] Failure readMovement(qint64 seq, std::unique_ptr<InventoryMovement> *out);
    // Every movement the query names before `beforeSeq`, newest first, however long that takes
    // (for tools and exports, never for what a screen shows as it is drawn).
    [[nodiscard]] Failure readWholeHistory(const HistoryQuery &query, std::optional<qint64> beforeSeq,
                                           HistoryPage *out);
    // On a server: `onChange` runs (on this thread) whenever another terminal has committed a
    // change. Nothing happens with a file.
    void whenOthersChange(QObject *context, std::function<void()> onChange);
    // What load() does, for another thread: the reader opens the store read-only on a
    // connection of its own (a connection stays on the thread that made it) while this store
    // keeps its own. Nothing may be written while it runs.
    [[nodiscard]] std::function<Failure(StoreContents *)>
    backgroundReader(const std::optional<QDateTime> &heldSince = std::nullopt) const;

    // A count: the item's new running figures and note, and its movement; refused
    // (changedByOther) unless the item is still at `expectedVersion`.
    [[nodiscard]] Failure saveCount(const InventoryItem &item, double entradas, double salidas,
                                    const QString &observaciones, const InventoryMovement &movement,
                                    qint64 expectedVersion, Written *written);
    // A correction of a product: its row as `changed` holds it, and the movement that says
    // what changed; refused (changedByOther) unless the item is still at `expectedVersion`.
    [[nodiscard]] Failure updateItem(const InventoryItem &changed, const InventoryMovement &movement,
                                     qint64 expectedVersion, Written *written);
    // What happened to a product's stock (a use, a waste, an undo): its running totals as they
    // now are and the movement that says what happened; refused (changedByOther) unless the item
    // is still at `expectedVersion`.
    [[nodiscard]] Failure saveStockChange(int itemId, double entradas, double salidas,
                                          const InventoryMovement &movement, qint64 expectedVersion,
                                          Written *written);
    // A new product and its entry movement, under the next free id from the item's (written->id).
    [[nodiscard]] Failure addItem(const InventoryItem &item, const InventoryMovement &entry,
                                  Written *written);
    // A new order with its lines, under the next free id from the order's (written->id).
    [[nodiscard]] Failure addOrder(const RestaurantOrder &order, Written *written);
    // An order in preparation cancelled at `when` (orderDelivered, orderCancelled or
    // orderMissing when it is not in preparation in the store).
    [[nodiscard]] Failure cancelOrder(int orderId, const QDateTime &when);
    // An order in preparation delivered at `when`: each deduction added to its item's outputs,
    // with its movement (movements in the deductions' order, the order they are shown), and
    // `record`, what the delivery took of each ingredient, kept with the order.
    [[nodiscard]] Failure deliverOrder(int orderId, const QDateTime &when,
                                       const std::vector<Deduction> &deductions,
                                       const std::vector<const InventoryMovement *> &movements,
                                       Written *written, const std::vector<OrderDeduction> &record = {});

    // A delivery of goods: each line's product takes its new entries (and price) only while it
    // is still at the version read (changedByOther otherwise, and nothing is written), with one
    // movement per line.
    [[nodiscard]] Failure receiveGoods(const std::vector<StoreReceiptLine> &lines,
                                       const std::vector<const InventoryMovement *> &movements,
                                       Written *written);

    // The same against a purchase order: `received` is the order as the delivery leaves it
    // (its lines' quantities received, its state), written only while its row is still at
    // `expectedOrderVersion` (purchaseOrderChanged otherwise) and open (purchaseOrderClosed).
    [[nodiscard]] Failure receiveGoods(const std::vector<StoreReceiptLine> &lines,
                                       const std::vector<const InventoryMovement *> &movements,
                                       Written *written, const PurchaseOrder &received,
                                       qint64 expectedOrderVersion);

    // Suppliers and purchase orders (see StoreWriter): a supplier kept anew (`isNew`: under the
    // next free id from its own, written->id; supplierExists when its name is taken) or changed
    // at `expectedVersion` (changedByOther otherwise); purchase orders made, with the suppliers
    // they name for the first time (each order's id, number in its branch and new supplier's
    // id are the next free ones, set in place); an open order cancelled at `expectedVersion`.
    [[nodiscard]] Failure saveSupplier(const Supplier &supplier, bool isNew, qint64 expectedVersion,
                                       Written *written);
    [[nodiscard]] Failure createPurchaseOrders(std::vector<PurchaseOrder> *orders,
                                               std::vector<Supplier> *newSuppliers);
    [[nodiscard]] Failure cancelPurchaseOrder(const PurchaseOrder &cancelled, qint64 expectedVersion);

    // A period closed (see StoreWriter::closePeriod). It writes a row per product and takes
    // longer than a save is waited for: it is waited for whole.
    [[nodiscard]] Failure closePeriod(const StockPeriod &period, const std::vector<StoreFigureChange> &versions,
                                      const std::vector<const InventoryMovement *> &movements, Written *written);
    // A closed period's lines (see StoreReader::readPeriodLines).
    [[nodiscard]] Failure readPeriodLines(StockPeriod *period);
    // What each kind of movement added to each product of a branch (see StoreReader::readKindSums);
    // over a long period this reads many rows: it is waited for whole.
    [[nodiscard]] Failure readKindSums(InventorySede sede, qint64 afterSeq, std::optional<qint64> upToSeq,
                                       QHash<int, KindSums> *out);
    // The same sums given to `done` later, read on the connection and thread of the history's
    // counts (over years they take longer than the window may wait); nothing when the store
    // could not be read. `done` is dropped when `context` is gone by then.
    void readKindSumsLater(InventorySede sede, qint64 afterSeq, qint64 upToSeq, QObject *context,
                           std::function<void(std::optional<QHash<int, KindSums>>)> done);

    // Transfers of stock between the branches (see StoreWriter): sent, received, undone.
    [[nodiscard]] Failure sendTransfer(const StockTransfer &transfer, const std::vector<StoreFigureChange> &salidas,
                                       const std::vector<const InventoryMovement *> &movements, Written *written);
    [[nodiscard]] Failure receiveTransfer(const StockTransfer &received, const std::vector<const InventoryItem *> &newItems,
                                          const std::vector<StoreFigureChange> &entradas,
                                          const std::vector<const InventoryMovement *> &movements, Written *written);
    [[nodiscard]] Failure cancelTransfer(const StockTransfer &cancelled, const std::vector<StoreFigureChange> &salidas,
                                         const std::vector<const InventoryMovement *> &movements, Written *written);

    // Physical counts of an area (see StoreWriter): a line typed, a count applied or discarded.
    [[nodiscard]] Failure saveCountLine(const PhysicalCount &start, std::optional<int> countId, const CountLine &line,
                                        Written *written, double *sistema);
    [[nodiscard]] Failure closeCount(const PhysicalCount &closed, const std::vector<StoreFigureChange> &entradas,
                                     const std::vector<StoreFigureChange> &salidas,
                                     const std::vector<const InventoryMovement *> &movements, Written *written);

    // A product's equivalences between units, replacing those it had.
    [[nodiscard]] Failure saveEquivalences(int itemId, const QList<UnitEquivalence> &equivalences);

    // A branch's chosen link of an ingredient, replacing the one it had; or taken away.
    [[nodiscard]] Failure saveIngredientLink(const IngredientLink &link);
    [[nodiscard]] Failure removeIngredientLink(InventorySede sede, const QString &clave);

    // A new dish with its recipe, after the last one, under the next free id from the dish's
    // (written->id).
    [[nodiscard]] Failure addDish(const Dish &dish, Written *written);
    // A dish saved whole; refused (changedByOther) unless its row is still at `expectedVersion`.
    [[nodiscard]] Failure saveDish(const Dish &dish, qint64 expectedVersion);

private:
    SqlStore(std::unique_ptr<StoreExecutor> executor, std::unique_ptr<StoreConnection> connection);

    // Runs `body` where the connection lives, waiting at most the executor's bound: a server
    // that gave no answer in time is notAnswering (the connection is cut then, and what the
    // write did is read back once the server answers again).
    [[nodiscard]] Failure answered(const std::function<Failure()> &body);
    // After each statement run for the window: the socket to cut, and a lost connection's
    // watch stopped.
    void afterRun();
    // Gives `failed` back; when the write had no answer in time, remembers what it would have
    // added (its movements, its order), to know them if a reading finds them committed.
    [[nodiscard]] Failure rememberUnanswered(Failure failed, const std::vector<const InventoryMovement *> &movements,
                                             const RestaurantOrder *order = nullptr);
    // The same for purchase orders made.
    void rememberUnanswered(const Failure &failed, const std::vector<PurchaseOrder> &orders);
    // Counts, and forgets, the writes remembered above that `read` holds.
    void findUnanswered(StoreContents *read);

    // First: it outlives the connection, which is closed on its thread.
    std::unique_ptr<StoreExecutor> m_executor;
    std::optional<Failure> m_reconnected; // how the last reconnection went, once it ended
    std::unique_ptr<StoreConnection> m_db;
    std::unique_ptr<StoreWriter> m_writer;
    std::unique_ptr<StoreFollower> m_follower;
    QSet<QString> m_unanswered; // what the writes with no answer would have added, by key
    int m_historyReadings = 0;
    HistoryNames m_names; // the history's product names, for the searches
    std::unique_ptr<HistoryCounter> m_counter; // made with the first count on a server
};
