#pragma once

#include "models/dish.h"
#include "models/ingredient_link.h"
#include "models/inventory_item.h"
#include "models/inventory_movement.h"
#include "models/order.h"
#include "models/order_deduction.h"
#include "models/stock_period.h"
#include "models/physical_count.h"
#include "models/purchase_order.h"
#include "models/stock_transfer.h"
#include "models/unit_conversion.h"

#include <QHash>
#include <QList>

#include <QtGlobal>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// The groups of small tables a reading of changes reads whole. The store keeps a mark per group
// that moves with every write to its tables (the engine moves it), so a reading reads again only
// the groups whose mark moved since the last.
enum class StoreGroup { menu, equivalences, links, transfers, periods, counts, purchases };
inline constexpr std::array kStoreGroups{StoreGroup::menu,      StoreGroup::equivalences, StoreGroup::links,
                                         StoreGroup::transfers, StoreGroup::periods,      StoreGroup::counts,
                                         StoreGroup::purchases};
// Each group's mark as last read (absent: not read, or the store keeps none for it).
using StoreMarks = std::array<std::optional<qint64>, kStoreGroups.size()>;

// What a reading of changes starts from besides the newest number read: the groups' marks as
// last read, and the numbers below it that the history did not hold when it was read (a write
// that took its number before another's and committed after it; or one rolled back), asked for
// again until they come or are given up.
struct StoreSeen
{
    StoreMarks marks{};
    std::vector<qint64> missing;
    // The orders' states as last read (see StoreContents::orderStates); -1 for not read.
    qint64 orderStates = -1;
};

// What a reading of changes looks at first, in one statement: the newest number of the history,
// the newest order, the orders' states and the groups' marks. When none moved from what was
// seen, there is nothing to read.
struct StoreProbe
{
    qint64 lastSeq = 0;
    qint64 lastOrderId = 0;
    qint64 orderStates = 0;
    StoreMarks marks{};
};

// Everything the repository holds, as read from a store or as given to a new one. Each item
// carries the version its row was read at.
struct StoreContents
{
    std::vector<std::unique_ptr<InventoryItem>> items;         // catalogue order
    std::vector<std::unique_ptr<InventoryMovement>> movements; // newest first
    DishList menu;
    // Each product's own equivalences between units, in the order they were set; a product
    // without any is absent.
    QHash<int, QList<UnitEquivalence>> equivalences;
    // The branches' chosen links of ingredients to products, by branch and key.
    std::vector<IngredientLink> links;
    std::vector<std::unique_ptr<RestaurantOrder>> orders; // newest first
    // What the delivery of each delivered order read took, by order id, in the order shown
    // (orders delivered before this was kept have none).
    QHash<int, std::vector<OrderDeduction>> deductions;
    // Every transfer of stock between the branches, by id.
    std::vector<StockTransfer> transfers;
    // Every closed period, by branch and number, without its lines (read when asked for).
    std::vector<StockPeriod> periods;
    // The newest physical count of each branch and area (the one in progress, when there is
    // one), by id.
    std::vector<PhysicalCount> counts;
    // Every supplier, by id; every open purchase order and the newest closed ones of each
    // branch (see StoreReader::kClosedPurchaseOrdersRead), by id, with their lines.
    std::vector<Supplier> suppliers;
    std::vector<PurchaseOrder> purchaseOrders;
    // Read from a store: how many orders of each branch and state stay in the file unread, and
    // the highest order id it holds.
    std::array<std::array<qint64, 3>, 2> ordersInFile{};
    int lastOrderId = 0;
    // The history's numbers, as `movements`, and the highest.
    std::vector<qint64> movementSeqs;
    qint64 lastSeq = 0;
    // Read when opened for a window of days: `movements` is the history from number `heldFrom`
    // on (every movement of the window, and every later one); of what is older, only its wastes
    // (newest first) and the numbers of the movements that were undone (all of them). Read
    // whole, `heldFrom` is 0.
    qint64 heldFrom = 0;
    std::vector<std::unique_ptr<InventoryMovement>> olderWastes;
    std::vector<qint64> undone;
    // Read by readChanges: how many movements and orders of this terminal's writes that had no
    // answer in time (reported not saved) are among what was read, committed after all.
    int storedAfterAll = 0;
    // The groups' marks when this was read, and which groups it holds: all of them, unless
    // readChanges found a group's mark where it was and left it unread.
    StoreMarks marks{};
    // The orders of each branch and state, as one figure that grows with every order taken,
    // delivered or cancelled (each count weighted by its branch and state); -1 when not read.
    qint64 orderStates = -1;
    // Whether readChanges read the history after its number and the orders (it leaves out what
    // did not move).
    bool historyRead = true;
    bool ordersRead = true;
    std::array<bool, kStoreGroups.size()> groupsRead = [] {
        std::array<bool, kStoreGroups.size()> all{};
        all.fill(true);
        return all;
    }();
    [[nodiscard]] bool holds(StoreGroup group) const { return groupsRead[std::size_t(group)]; }
};

// What a write was given by the store: the id of what it added and, on a server, the
// history's numbers of its movements.
struct StoreWritten
{
    int id = 0;
    std::vector<qint64> seqs;
};

// An ingredient deducted by a delivery.
struct StoreDeduction
{
    int itemId = 0;
    double cantidad = 0;
};

// A product's line of a delivery of goods: its running entries as they become, its price when
// the delivery sets it, and the version its row must still be at.
struct StoreReceiptLine
{
    int itemId = 0;
    double entradas = 0;
    std::optional<double> precio;
    qint64 expectedVersion = 0;
};

// A product's running figure as a write makes it (its entries or its outputs), and the version
// its row must still be at.
struct StoreFigureChange
{
    int itemId = 0;
    double value = 0;
    qint64 expectedVersion = 0;
};
