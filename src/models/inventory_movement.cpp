#include "models/inventory_movement.h"

#include "models/inventory_item.h"

InventoryMovement::InventoryMovement(int itemId, QString nombre, QString categoria,
                                     InventoryArea area, InventorySede sede, QString unidad,
                                     double entradas, double salidas, QString motivo,
                                     QString empleado, QDateTime fecha, MovementDetail detail)
    : m_itemId(itemId)
    , m_nombre(std::move(nombre))
    , m_categoria(std::move(categoria))
    , m_area(area)
    , m_sede(sede)
    , m_unidad(std::move(unidad))
    , m_entradas(entradas)
    , m_salidas(salidas)
    , m_motivo(std::move(motivo))
    , m_empleado(std::move(empleado))
    , m_fecha(std::move(fecha))
    , m_detail(detail)
{
}

InventoryMovement::InventoryMovement(const InventoryItem &item, double entradas, double salidas,
                                     QString motivo, QString empleado, QDateTime fecha,
                                     MovementDetail detail)
    : InventoryMovement(item.id(), item.nombre(), item.categoria(), item.area(), item.sede(),
                        item.unidad(), entradas, salidas, std::move(motivo), std::move(empleado),
                        std::move(fecha), detail)
{
}
