#include "models/movement_kind.h"

MovementKind legacyMovementKind(double entradas, double salidas, const QString &motivo)
{
    if (motivo == QLatin1String("Alta de producto") && salidas == 0)
        return MovementKind::altaProducto;
    if (motivo.startsWith(QLatin1String("Pedido mesa ")) && entradas == 0 && salidas > 0)
        return MovementKind::pedidoEntregado;
    // A correction moves no figure and says what it changed ("Precio: $18.500 → $18,5"), or
    // that the product was retired or brought back.
    if (entradas == 0 && salidas == 0
        && (motivo == QLatin1String("Producto retirado") || motivo == QLatin1String("Producto reactivado")
            || motivo.contains(QStringLiteral(" → "))))
        return MovementKind::correccion;
    return MovementKind::conteo;
}
