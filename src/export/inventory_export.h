#pragma once

#include "models/inventory_item.h"
#include "models/inventory_sede.h"
#include "state/inventory_repository.h"
#include "state/movement_filter.h"

#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;
struct PeriodVariance;
struct StockPeriod;
struct PurchaseOrder;

// The files an administrator hands on: the movement history, an area's stock, a period's
// theoretical against actual use and a physical count's differences, with the same records and
// figures as the screens, as CSV (see CsvWriter for the format) or as an .xlsx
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

// A period's theoretical against actual use, one row per product of `variance` (in its order,
// the largest gap in money first): product, area, category, unit, opening, entries, outputs,
// closing, theoretical use, waste, recorded use, actual use and gap in the product's unit, its
// price, the gap in money, the gap's share of the theoretical use as a fraction (0.031 for
// 3.1 %) and "sí" under "Marcado" for a product among the largest gaps in money. Price and gap
// in money are empty for a product without a price, the share where nothing was used in theory.
// Then a row of totals per area and one for the branch ("Total Cocina", …, "Total sede
// Quintalva"), in money: their unit is "$", their theoretical use, waste, actual use and gap
// (and the gap in money again) the sums at each product's price, their share the gap's share of
// the theoretical use in money; the figures money cannot add (stock, recorded use, price) empty.
// Products without a price do not count in them.
[[nodiscard]] QStringList periodHeader();
bool writePeriodCsv(const StockPeriod &period, const PeriodVariance &variance, QIODevice &device);
// The same rows as an .xlsx workbook, the figures number cells.
bool writePeriodXlsx(const StockPeriod &period, const PeriodVariance &variance, QIODevice &device);

// A physical count's differences as the review lists them (the largest in money first): product,
// unit, counted, system's stock, difference (counted less system) and its value at the
// product's price (empty without a price).
[[nodiscard]] QStringList countHeader();
bool writeCountCsv(const InventoryRepository::CountReview &review, QIODevice &device);
// The same rows as an .xlsx workbook, the figures number cells.
bool writeCountXlsx(const InventoryRepository::CountReview &review, QIODevice &device);

// A purchase order's lines in its order: product, unit, quantity ordered, received and still to
// arrive (in the line's unit), the last price paid for one unit and what the quantity ordered
// comes to at it (both empty for a line without a price); then a row "Total" (unit "$") with the
// sum of the amounts under "Importe".
[[nodiscard]] QStringList purchaseOrderHeader();
bool writePurchaseOrderCsv(const PurchaseOrder &order, QIODevice &device);
// The same rows as an .xlsx workbook, the figures number cells.
bool writePurchaseOrderXlsx(const PurchaseOrder &order, QIODevice &device);

// Local date and time as the export writes it: "2026-03-09 07:05:00".
[[nodiscard]] QString dateTimeText(const QDateTime &when);

} // namespace InventoryExport
