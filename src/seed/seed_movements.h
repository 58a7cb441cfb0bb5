#pragma once

#include "models/inventory_item.h"
#include "models/inventory_movement.h"

#include <QDateTime>
#include <QList>

#include <memory>
#include <vector>

class RandomGenerator;

// The generated recent history: reproducible for the same items and generator, counted back
// from `base`, newest first. Reads only the items' identity fields.
[[nodiscard]] std::vector<std::unique_ptr<InventoryMovement>>
buildSeedMovements(const QList<InventoryItem *> &items, RandomGenerator &random, const QDateTime &base);

// The same with the program's own generator (seed 7) and the clock's current time.
[[nodiscard]] std::vector<std::unique_ptr<InventoryMovement>>
buildSeedMovements(const QList<InventoryItem *> &items);
