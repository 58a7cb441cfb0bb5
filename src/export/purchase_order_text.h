#pragma once

#include "models/purchase_order.h"

#include <QString>

#include <optional>

// The words and sums a purchase order is shown with, the same on its screens and in its files:
// its state, its title, what each line is worth at its last price and the order's total.
namespace PurchaseOrderText {

// "Abierta", "Recibida en parte", "Recibida", "Cancelada".
[[nodiscard]] QString stateText(PurchaseOrderState state);
// "Orden de compra n.º 4".
[[nodiscard]] QString title(const PurchaseOrder &order);
// The day and time it was made, local: "09/03/2026 10:30".
[[nodiscard]] QString madeText(const PurchaseOrder &order);
// What the line's quantity ordered comes to at its last price; nothing without a price.
[[nodiscard]] std::optional<double> amount(const PurchaseOrderLine &line);

// The order's total at the last prices, and how many of its lines have no price (not in it).
struct Total
{
    double valor = 0;
    int sinPrecio = 0;
};
[[nodiscard]] Total total(const PurchaseOrder &order);
// "$48.000", with " · 2 productos sin precio" when some have none; "Sin precios" when none has.
[[nodiscard]] QString totalText(const PurchaseOrder &order);
// "1 producto sin precio" / "3 productos sin precio"; empty for none.
[[nodiscard]] QString unpricedText(int sinPrecio);
// How many lines still wait for goods.
[[nodiscard]] int pendingLines(const PurchaseOrder &order);

} // namespace PurchaseOrderText
