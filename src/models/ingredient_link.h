#pragma once

#include "models/inventory_sede.h"

#include <QString>

#include <optional>

// A branch's own link of a recipe ingredient to a product, chosen by an administrator in place of
// the name match: a product of the branch, or none on purpose ("sin producto": a preparation
// made in the kitchen). `clave` is the ingredient's matching key (IngredientMatcher::normalize),
// so every recipe line of that name shares the link.
struct IngredientLink
{
    InventorySede sede = InventorySede::quintalva;
    QString clave;
    std::optional<int> itemId; // absent: no product on purpose

    friend bool operator==(const IngredientLink &, const IngredientLink &) = default;
};
