#pragma once

#include <QString>

class InventoryItem;
class InventoryMovement;

// Texts of the item tile, shared with the screens that show an item's quantities.
namespace ItemTileText {

// The quantity as the formatter writes it, a space and the unit as stored: "40 UND", "12.3 KG".
[[nodiscard]] QString formatQty(double value, const QString &unit);
// "Stock: " + stock + "   •   Mín " + minimum, both with the item's unit.
[[nodiscard]] QString stockLine(const InventoryItem &item);

// A movement's direction: "arrow_downward" for entries only, "arrow_upward" for outputs only,
// "swap_vert" otherwise.
[[nodiscard]] QString directionIcon(const InventoryMovement &movement);
// "+q unit" for a movement's entries and "-q unit" for its outputs; "" where there are none.
[[nodiscard]] QString entradasText(const InventoryMovement &movement);
[[nodiscard]] QString salidasText(const InventoryMovement &movement);

} // namespace ItemTileText
