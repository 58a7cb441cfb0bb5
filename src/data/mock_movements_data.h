#pragma once

#include "inventory_item.h"
#include "inventory_movement.h"

#include <QDateTime>
#include <QList>

#include <memory>
#include <vector>

class RandomGenerator;

// The generated recent history: reproducible for the same items and generator, counted back
// from `base`, newest first. Reads only the items' identity fields.
[[nodiscard]] std::vector<std::unique_ptr<InventoryMovement>>
buildMockMovements(const QList<InventoryItem *> &items, RandomGenerator &random, const QDateTime &base);

// The same with the program's own generator (seed 7) and the clock's current time.
[[nodiscard]] std::vector<std::unique_ptr<InventoryMovement>>
buildMockMovements(const QList<InventoryItem *> &items);
