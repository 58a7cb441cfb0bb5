#include "item_tile.h"

#include "inventory_item.h"
#include "text_format.h"

QString ItemTileText::formatQty(double value, const QString &unit)
{
    return TextFormat::fmt(value) + QLatin1Char(' ') + unit;
}

QString ItemTileText::stockLine(const InventoryItem &item)
{
    return QStringLiteral("Stock: ") + formatQty(item.stockActual(), item.unidad())
        + QStringLiteral("   •   Mín ") + formatQty(item.minimo(), item.unidad());
}
