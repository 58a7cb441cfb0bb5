#pragma once

#include "models/dish.h"
#include "models/ingredient_link.h"
#include "models/inventory_item.h"
#include "models/inventory_movement.h"
#include "models/order.h"
#include "models/unit_conversion.h"

#include <QHash>
#include <QList>

#include <QtGlobal>

#include <array>
#include <memory>
#include <vector>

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
    // Read from a store: how many orders of each branch and state stay in the file unread, and
    // the highest order id it holds.
    std::array<std::array<qint64, 3>, 2> ordersInFile{};
    int lastOrderId = 0;
    // The history's numbers, as `movements`, and the highest.
    std::vector<qint64> movementSeqs;
    qint64 lastSeq = 0;
    // Read by readChanges: how many movements and orders of this terminal's writes that had no
    // answer in time (reported not saved) are among what was read, committed after all.
    int storedAfterAll = 0;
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
