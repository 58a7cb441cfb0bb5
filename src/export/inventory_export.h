#pragma once

#include "models/inventory_item.h"
#include "models/inventory_sede.h"
#include "state/movement_filter.h"

#include <QList>
#include <QString>
#include <QStringList>

class InventoryRepository;
class QIODevice;

// The files an administrator hands on: the movement history and an area's stock, with the same
// records and figures as the screens, as CSV (see CsvWriter for the format) or as an .xlsx
// workbook (see XlsxSheet) with the same columns, its figures as numbers and its times as dates.
namespace InventoryExport {

[[nodiscard]] QStringList movementHeader();
[[nodiscard]] QStringList stockHeader();

// "Entrada", "Salida", "Entrada y salida" or "Sin cantidades": what the movement's arrow on the
// movements screen tells.
[[nodiscard]] QString kindOf(const InventoryMovement &m);

// Every movement of the branch that passes `filter`, newest first as the movements screen
// lists them: all of them, also those past what the screen shows of a long stored history.
// Written one row at a time. *rows (when given) is how many movements were written; false when
// the device refused a write.
//
// "Stock después": the stock each movement left, as it recorded it. A movement written before
// movements recorded it says only the figures it changed: the item's newest movement gets the
// item's current stock (nothing has changed it since), earlier ones leave the cell empty
// (unknown, not 0). The last column is the movement's kind.
bool writeMovements(InventoryRepository &repository, InventorySede sede,
                    const MovementFilter &filter, QIODevice &device, qsizetype *rows = nullptr);
// The same rows as an .xlsx workbook: "Fecha y hora" a date cell of the local time, the
// figures number cells (an unknown stock after an empty cell).
bool writeMovementsXlsx(InventoryRepository &repository, InventorySede sede,
                        const MovementFilter &filter, QIODevice &device, qsizetype *rows = nullptr);

// The items as an area list shows them (already filtered and in the list's order), one row
// each: product, category, unit, minimum, maximum, stock, status, unit price and value (the
// last two empty for an item without a price).
bool writeStock(const QList<InventoryItem *> &items, QIODevice &device);
// The same rows as an .xlsx workbook, the figures number cells.
bool writeStockXlsx(const QList<InventoryItem *> &items, QIODevice &device);

// Local date and time as the export writes it: "2026-03-09 07:05:00".
[[nodiscard]] QString dateTimeText(const QDateTime &when);

} // namespace InventoryExport
