#pragma once

#include "models/inventory_item.h"

#include <memory>
#include <vector>

// The fixed product catalogue of both branches: 674 new items, ids 1 to 674, in catalogue order.
[[nodiscard]] std::vector<std::unique_ptr<InventoryItem>> buildSeedInventory();
