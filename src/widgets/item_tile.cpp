#include "widgets/item_tile.h"

#include "models/inventory_item.h"
#include "models/inventory_movement.h"
#include "base/text_format.h"

QString ItemTileText::formatQty(double value, const QString &unit)
{
    return TextFormat::fmt(value) + QLatin1Char(' ') + unit;
}

QString ItemTileText::stockLine(const InventoryItem &item)
{
    return QStringLiteral("Stock: ") + formatQty(item.stockActual(), item.unidad())
        + QStringLiteral("   •   Mín ") + formatQty(item.minimo(), item.unidad());
}

QString ItemTileText::directionIcon(const InventoryMovement &movement)
{
    const bool in = movement.entradas() > 0;
    const bool out = movement.salidas() > 0;
    if (in && !out)
        return QStringLiteral("arrow_downward");
    if (out && !in)
        return QStringLiteral("arrow_upward");
    return QStringLiteral("swap_vert");
}

QString ItemTileText::entradasText(const InventoryMovement &movement)
{
    return movement.entradas() > 0
        ? QLatin1Char('+') + formatQty(movement.entradas(), movement.unidad())
        : QString();
}

QString ItemTileText::salidasText(const InventoryMovement &movement)
{
    return movement.salidas() > 0
        ? QLatin1Char('-') + formatQty(movement.salidas(), movement.unidad())
        : QString();
}
