#pragma once

class DishIngredient;
class InventoryItem;

// One line of an order's ingredient breakdown: the representative recipe line, the total for
// the whole order in the recipe's unit, and the linked stock item of the order's branch (or
// none). Built for one call; refers to the repository's own objects.
struct IngredientMatch
{
    const DishIngredient *ingrediente = nullptr;
    double cantidad = 0;
    InventoryItem *item = nullptr;
};
