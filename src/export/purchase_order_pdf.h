#pragma once

#include <QString>

#include <optional>

class QIODevice;
struct PurchaseOrder;
struct Supplier;

// The printed purchase order, to send to the supplier or keep: an A4 PDF with the order's number,
// the branch, the supplier with its phone and e-mail, the day it was made and who made it, its
// state, then one row per line (product, quantity, unit, last price paid, amount) and the total
// at those prices; a line without a price says "Sin precio" and a note under the total counts
// them. The lines go on over as many pages as they take, the columns' names repeated; every page
// carries the title, the branch and "Página n de N". Figures in the Spanish forms of TextFormat.
namespace PurchaseOrderPdf {

// Writes the order onto `device` (`supplier` the one it was ordered from, when still kept);
// false when it could not be written.
bool write(const PurchaseOrder &order, const Supplier *supplier, QIODevice &device);
// Writes it to `path` whole or not at all (see ExportFile::write): nothing on success, else the
// reason in Spanish, the file that was there left as it was.
[[nodiscard]] std::optional<QString> write(const PurchaseOrder &order, const Supplier *supplier,
                                           const QString &path);

} // namespace PurchaseOrderPdf
