#pragma once

#include "models/inventory_area.h"
#include "models/inventory_item.h"
#include "models/inventory_sede.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class QIODevice;

// The printed count sheet of one area: an A4 PDF listing the area's products by category, in
// the order of the area list, each with its unit, minimum and maximum and an empty box to write
// the counted quantity in. Every page carries the branch, the date and "Página n de N". Black
// on white with grey rules only, so it reads the same on a black-and-white printer.
namespace CountSheet {

// Writes the sheet for `groups` (the area's items by category, as AreaScreenModel::group
// gives them) onto `device`; false when it could not be written.
bool write(QIODevice &device, InventorySede sede, InventoryArea area,
           const QList<QList<InventoryItem *>> &groups, const QDateTime &when);

} // namespace CountSheet
