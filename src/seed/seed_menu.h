#pragma once

#include "models/dish.h"

// The fixed menu: 29 new dishes, ids 1 to 29, each with its own new recipe lines.
[[nodiscard]] DishList buildSeedMenu();
