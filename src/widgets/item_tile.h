#pragma once

#include <QString>

class InventoryItem;

// Texts of the item tile, shared with the screens that show an item's quantities.
namespace ItemTileText {

// The quantity as the formatter writes it, a space and the unit as stored: "40 UND", "12.3 KG".
[[nodiscard]] QString formatQty(double value, const QString &unit);
// "Stock: " + stock + "   •   Mín " + minimum, both with the item's unit.
[[nodiscard]] QString stockLine(const InventoryItem &item);

} // namespace ItemTileText
