#pragma once

#include "models/order.h"

#include <QDateTime>

class QIODevice;

// The kitchen's ticket of a table order: a PDF as wide as an 80 mm receipt roll and as long as
// its content, with the branch, the table, the order's number, who took it and when, then each
// dish with its portions and its notes as typed. A very long order goes on over several pieces
// of roll (pages) of at most kMaxPageLength.
namespace KitchenTicket {

inline constexpr qreal kRollWidthMm = 80;
inline constexpr qreal kMaxPageLengthMm = 1000;

// Writes the ticket onto `device`; `printedAt` is the time printed at its foot. False when it
// could not be written.
bool write(QIODevice &device, const RestaurantOrder &order, const QDateTime &printedAt);

} // namespace KitchenTicket
