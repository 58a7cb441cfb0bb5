#pragma once

#include "models/inventory_area.h"
#include "models/inventory_item.h"
#include "models/order.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The records' enumerations (StockStatus, InventoryArea, OrderStatus) as QML names them. QML
// reads an enumeration's values only when their names begin with a capital letter, so each one
// has a twin here, value for value; the view models hand their numbers out as these values and
// QML compares with the names (Stock.Pedir, Area.Barra, OrderState.Entregado), never with bare
// numbers. Each also has the value a filter uses for "any".

namespace Stock {
Q_NAMESPACE
QML_ELEMENT
enum Status {
    Todos = -1, // no status filter
    Pedir = int(StockStatus::pedir),
    Revisar = int(StockStatus::revisar),
    Ok = int(StockStatus::ok),
};
Q_ENUM_NS(Status)
[[nodiscard]] constexpr Status of(StockStatus status)
{
    return Status(int(status));
}
} // namespace Stock

namespace Area {
Q_NAMESPACE
QML_ELEMENT
enum Value {
    Todas = -1, // no area filter
    Cocina = int(InventoryArea::cocina),
    Barra = int(InventoryArea::barra),
    Servicio = int(InventoryArea::servicio),
};
Q_ENUM_NS(Value)
[[nodiscard]] constexpr Value of(InventoryArea area)
{
    return Value(int(area));
}
} // namespace Area

namespace OrderState {
Q_NAMESPACE
QML_ELEMENT
enum Value {
    EnPreparacion = int(OrderStatus::enPreparacion),
    Entregado = int(OrderStatus::entregado),
    Cancelado = int(OrderStatus::cancelado),
};
Q_ENUM_NS(Value)
[[nodiscard]] constexpr Value of(OrderStatus status)
{
    return Value(int(status));
}
} // namespace OrderState
