#pragma once

#include "models/dish.h"
#include "models/inventory_item.h"
#include "models/inventory_movement.h"
#include "models/order.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Everything the repository holds, as read from a store or as given to a new one.
struct StoreContents
{
    std::vector<std::unique_ptr<InventoryItem>> items;         // catalogue order
    std::vector<std::unique_ptr<InventoryMovement>> movements; // newest first
    DishList menu;
    std::vector<std::unique_ptr<RestaurantOrder>> orders; // newest first
    // Read from a store: how many orders of each branch and state stay in the file unread, and
    // the highest order id it holds.
    std::array<std::array<qint64, 3>, 2> ordersInFile{};
    int lastOrderId = 0;
    // Each item's version (its row changes with every write), as `items`.
    std::vector<qint64> itemVersions;
    // The history's numbers, as `movements`, and the highest.
    std::vector<qint64> movementSeqs;
    qint64 lastSeq = 0;
};

// The durable store behind the repository: an SQLite file of this program's schema. Every
// write is one transaction that either commits whole or leaves the file as it was; a failed
// write answers with the reason, in words for the person at the screen. All SQL binds its
// values. The file is held (an exclusive lock on it) from open to destruction, so a second
// program on the same file is refused instead of writing beside this one.
class SqlStore
{
public:
    // Ingredient deducted by a delivery.
    struct Deduction
    {
        int itemId = 0;
        double cantidad = 0;
    };

    // Opens the SQLite file at `path`, creating it when it does not exist, and brings a store
    // of an older schema up to date. A file that is not this program's store (a folder, a pipe,
    // other data, a newer schema) or that another program holds is refused: nullptr, with the
    // reason in *problem, and the file is left exactly as it was.
    [[nodiscard]] static std::unique_ptr<SqlStore> openSqlite(const QString &path, QString *problem);
    // Opens the base a libpq URI names ("postgresql://usuario@servidor/base") on a PostgreSQL
    // server, creating the schema in an empty base; the password comes from libpq's own files.
    // Terminals that start together on an empty base create and fill it once.
    [[nodiscard]] static std::unique_ptr<SqlStore> openPostgres(const QString &uri, QString *problem);
    // The one or the other, as the location reads.
    [[nodiscard]] static std::unique_ptr<SqlStore> open(const QString &location, QString *problem);

    enum class Engine { sqlite, postgres };

    ~SqlStore();
    SqlStore(const SqlStore &) = delete;
    SqlStore &operator=(const SqlStore &) = delete;

    // The schema this program writes.
    static constexpr int kSchemaVersion = 2;
    // How many of the newest delivered (and cancelled) orders of each branch are read.
    static constexpr int kClosedOrdersRead = 200;

    // The store as people name it: the file's name.
    [[nodiscard]] QString displayName() const;
    // Whether other terminals share the store (a server's base).
    [[nodiscard]] bool isShared() const;
    // On a server: whether the connection still answers.
    [[nodiscard]] bool ping();
    // On a server: connects again and listens again; the reason when it cannot.
    [[nodiscard]] std::optional<QString> reconnect();
    // Whether the store holds no data yet (it was created now, or an empty file was opened).
    [[nodiscard]] bool isEmpty() const { return m_empty; }

    // Fills an empty store with `contents`, in one transaction, and sets its lastSeq and
    // lastOrderId to where the store then stands.
    [[nodiscard]] std::optional<QString> seed(StoreContents &contents);
    // Reads everything back. On failure *out is left empty.
    [[nodiscard]] std::optional<QString> load(StoreContents *out);
    // What another terminal may have changed, as one snapshot of the base: the items changed
    // after `afterSeq` with their versions, the history after it, the orders after `afterOrderId` and those of `openOrders` no longer in
    // preparation, and the counts of orders.
    [[nodiscard]] std::optional<QString> readChanges(qint64 afterSeq, int afterOrderId,
                                                     const QList<int> &openOrders, StoreContents *out);
    // On a server: `onChange` runs (on this thread) whenever another terminal has committed a
    // change. Nothing happens with a file.
    void whenOthersChange(QObject *context, std::function<void()> onChange);
    // What load() does, for another thread: the reader opens the file read-only on a connection
    // of its own (a connection stays on the thread that made it) while this store keeps its own.
    // Nothing may be written while it runs.
    [[nodiscard]] std::function<std::optional<QString>(StoreContents *)> backgroundReader() const;

    // What a write was given by the store: the id of what it added and, on a server, the
    // history's numbers of its movements.
    struct Written
    {
        int id = 0;
        std::vector<qint64> seqs;
    };
    // The answer to a count over figures that another terminal changed after they were read.
    static constexpr const char *kChangedByOther = "Otro usuario cambió este producto; revisa las cifras";

    // A count: the item's new running figures and note, and its movement; refused with
    // kChangedByOther unless the item is still at `expectedVersion`.
    [[nodiscard]] std::optional<QString> saveCount(const InventoryItem &item, double entradas,
                                                   double salidas, const QString &observaciones,
                                                   const InventoryMovement &movement,
                                                   qint64 expectedVersion, Written *written);
    // A new product and its entry movement, under the next free id from the item's (written->id).
    [[nodiscard]] std::optional<QString> addItem(const InventoryItem &item,
                                                 const InventoryMovement &entry, Written *written);
    // A new order with its lines, under the next free id from the order's (written->id).
    [[nodiscard]] std::optional<QString> addOrder(const RestaurantOrder &order, Written *written);
    // An order in preparation cancelled at `when`.
    [[nodiscard]] std::optional<QString> cancelOrder(int orderId, const QDateTime &when);
    // An order in preparation delivered at `when`: each deduction added to its item's outputs,
    // with its movement (movements oldest first, in the order they are shown newest last).
    [[nodiscard]] std::optional<QString> deliverOrder(int orderId, const QDateTime &when,
                                                      const std::vector<Deduction> &deductions,
                                                      const std::vector<const InventoryMovement *> &movements,
                                                      Written *written);

private:
    class Connection;
    explicit SqlStore(std::unique_ptr<Connection> connection);

    static std::optional<QString> readAll(Connection &db, StoreContents *out);
    // Every item, or only those changed after a point of the history.
    static std::optional<QString> readItems(Connection &db, StoreContents &read,
                                            std::optional<qint64> changedAfterSeq = std::nullopt);
    std::optional<QString> readChangesInSnapshot(qint64 afterSeq, int afterOrderId,
                                                 const QList<int> &openOrders, StoreContents *out);
    static std::optional<QString> readMovements(Connection &db, qint64 afterSeq, StoreContents &read);
    static std::optional<QString> readOrders(Connection &db,
                                             const std::vector<std::pair<QString, QVariantList>> &selections,
                                             StoreContents &read);
    // Whose data, which schema, and the missing schema steps; *empty when nothing was stored yet.
    static std::optional<QString> prepare(Connection &connection, const QString &name, bool *empty);
    // Writes the movements `source` gives ("VALUES (…)" or a SELECT of the same eleven columns,
    // after `with`, its common tables).
    std::optional<QString> insertMovements(const QString &with, const QString &source,
                                           const QVariantList &values, Written *written);
    // Lets other terminals go on opening the base (it is created and filled by now).
    void endSetup();

    // Runs an order's closing `update`, conditional on the order being in preparation; the
    // reason when it was not.
    std::optional<QString> closeOrder(const QString &update, const QVariantList &values, int orderId);

    std::unique_ptr<Connection> m_db;
    QString m_address; // the server's base, as shown
    bool m_empty = false;
};
