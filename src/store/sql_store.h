#pragma once

#include "dish.h"
#include "inventory_item.h"
#include "inventory_movement.h"
#include "order.h"

#include <QDateTime>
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

    ~SqlStore();
    SqlStore(const SqlStore &) = delete;
    SqlStore &operator=(const SqlStore &) = delete;

    // The schema this program writes.
    static constexpr int kSchemaVersion = 2;
    // How many of the newest delivered (and cancelled) orders of each branch are read.
    static constexpr int kClosedOrdersRead = 200;

    // The store as people name it: the file's name.
    [[nodiscard]] QString displayName() const;
    // Whether the store holds no data yet (it was created now, or an empty file was opened).
    [[nodiscard]] bool isEmpty() const { return m_empty; }

    // Fills an empty store with `contents`, in one transaction.
    [[nodiscard]] std::optional<QString> seed(const StoreContents &contents);
    // Reads everything back. On failure *out is left empty.
    [[nodiscard]] std::optional<QString> load(StoreContents *out);
    // What load() does, for another thread: the reader opens the file read-only on a connection
    // of its own (a connection stays on the thread that made it) while this store keeps its own.
    // Nothing may be written while it runs.
    [[nodiscard]] std::function<std::optional<QString>(StoreContents *)> backgroundReader() const;

    // A count: the item's new running figures and note, and its movement.
    [[nodiscard]] std::optional<QString> saveCount(const InventoryItem &item, double entradas,
                                                   double salidas, const QString &observaciones,
                                                   const InventoryMovement &movement);
    // A new product and its entry movement.
    [[nodiscard]] std::optional<QString> addItem(const InventoryItem &item,
                                                 const InventoryMovement &entry);
    // A new order with its lines.
    [[nodiscard]] std::optional<QString> addOrder(const RestaurantOrder &order);
    // An order in preparation cancelled at `when`.
    [[nodiscard]] std::optional<QString> cancelOrder(int orderId, const QDateTime &when);
    // An order in preparation delivered at `when`: each deduction added to its item's outputs,
    // with its movement (movements oldest first, in the order they are shown newest last).
    [[nodiscard]] std::optional<QString> deliverOrder(int orderId, const QDateTime &when,
                                                      const std::vector<Deduction> &deductions,
                                                      const std::vector<const InventoryMovement *> &movements);

private:
    class Connection;
    explicit SqlStore(std::unique_ptr<Connection> connection);

    static std::optional<QString> readAll(Connection &db, StoreContents *out);

    // Runs an order's closing `update`, conditional on the order being in preparation; the
    // reason when it was not.
    std::optional<QString> closeOrder(const QString &update, const QVariantList &values, int orderId);

    std::unique_ptr<Connection> m_db;
    bool m_empty = false;
};
