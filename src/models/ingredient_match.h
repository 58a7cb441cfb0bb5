#pragma once

#include <optional>

class DishIngredient;
class InventoryItem;

// One line of an order's ingredient breakdown: the representative recipe line, the total for
// the whole order in the recipe's unit, the linked stock item of the order's branch (or none)
// and that total in the item's unit, which is what a delivery deducts. Built for one call;
// refers to the repository's own objects.
struct IngredientMatch
{
    const DishIngredient *ingrediente = nullptr;
    double cantidad = 0;
    InventoryItem *item = nullptr;
    // The total in the item's unit; absent without an item, or when the item has no way from the
    // recipe's unit to its own (then nothing is deducted).
    std::optional<double> descuento;

    // Linked, but in a unit its item cannot take.
    [[nodiscard]] bool sinEquivalencia() const { return item && !descuento; }
};
