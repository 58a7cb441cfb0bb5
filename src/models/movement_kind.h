#pragma once

#include <QString>

#include <array>

// What a movement of stock was. A count replaces the running totals; the others say what
// happened (received, used, thrown away, sent, ...) and add to them.
enum class MovementKind {
    conteo,
    altaProducto,
    pedidoEntregado,
    correccion,
    entradaProveedor,
    uso,
    merma,
    trasladoEnviado,
    trasladoRecibido,
    anulacion,
    ajusteConteo,  // a physical count's difference, applied
    cierrePeriodo, // a period closed: the product starts the next one at its stock
};

inline constexpr std::array<MovementKind, 12> kAllMovementKinds{
    MovementKind::conteo,          MovementKind::altaProducto,     MovementKind::pedidoEntregado,
    MovementKind::correccion,      MovementKind::entradaProveedor, MovementKind::uso,
    MovementKind::merma,           MovementKind::trasladoEnviado,  MovementKind::trasladoRecibido,
    MovementKind::anulacion,       MovementKind::ajusteConteo,     MovementKind::cierrePeriodo,
};

[[nodiscard]] inline QString label(MovementKind kind)
{
    switch (kind) {
    case MovementKind::conteo:
        return QStringLiteral("Conteo");
    case MovementKind::altaProducto:
        return QStringLiteral("Alta de producto");
    case MovementKind::pedidoEntregado:
        return QStringLiteral("Pedido entregado");
    case MovementKind::correccion:
        return QStringLiteral("Corrección");
    case MovementKind::entradaProveedor:
        return QStringLiteral("Entrada de proveedor");
    case MovementKind::uso:
        return QStringLiteral("Uso");
    case MovementKind::merma:
        return QStringLiteral("Merma");
    case MovementKind::trasladoEnviado:
        return QStringLiteral("Traslado enviado");
    case MovementKind::trasladoRecibido:
        return QStringLiteral("Traslado recibido");
    case MovementKind::anulacion:
        return QStringLiteral("Anulación");
    case MovementKind::ajusteConteo:
        return QStringLiteral("Ajuste de conteo");
    case MovementKind::cierrePeriodo:
        return QStringLiteral("Cierre de periodo");
    }
    return {};
}

// The kind of a movement written before movements recorded theirs, from what it holds: a new
// product's entry, an order's deduction, a product's correction (no figures, its words), or
// else a count.
[[nodiscard]] MovementKind legacyMovementKind(double entradas, double salidas, const QString &motivo);
