#pragma once

#include "models/dish.h"

#include <QString>

#include <optional>

// What a delivery took for one ingredient of its order, kept as it was then so that the order
// shows it after its recipes or links change: the ingredient's name and unit with the order's
// total in that unit (`ingrediente`), the branch's product it was linked to (none: no product)
// with that product's unit then, and the amount deducted in that unit (absent: nothing was
// deducted, for want of a product or of a way from the recipe's unit to the product's).
struct OrderDeduction
{
    DishIngredient ingrediente;
    std::optional<int> itemId;
    QString itemUnidad;
    std::optional<double> descuento;
};
