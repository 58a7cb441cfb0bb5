#pragma once

#include "models/inventory_area.h"
#include "models/inventory_movement.h"
#include "store/store_history.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

// The kinds of movement the movements screen gathers under one chip. A received transfer is
// stock that came in and a transfer too, so it is under both; a correction of a product, a
// physical count's adjustment and a period's close are revisions of its figures, with the
// counts; an undo is under none of them (the
// movement it takes back shows that it was undone).
enum class MovementGroup { conteos, entradas, usosYMermas, pedidos, traslados };

inline constexpr std::array<MovementGroup, 5> kAllMovementGroups{
    MovementGroup::conteos, MovementGroup::entradas, MovementGroup::usosYMermas,
    MovementGroup::pedidos, MovementGroup::traslados};

[[nodiscard]] inline QString label(MovementGroup group)
{
    switch (group) {
    case MovementGroup::conteos:
        return QStringLiteral("Conteos");
    case MovementGroup::entradas:
        return QStringLiteral("Entradas");
    case MovementGroup::usosYMermas:
        return QStringLiteral("Usos y mermas");
    case MovementGroup::pedidos:
        return QStringLiteral("Pedidos");
    case MovementGroup::traslados:
        return QStringLiteral("Traslados");
    }
    return {};
}

[[nodiscard]] inline bool inGroup(MovementKind kind, MovementGroup group)
{
    switch (group) {
    case MovementGroup::conteos:
        return kind == MovementKind::conteo || kind == MovementKind::correccion
            || kind == MovementKind::ajusteConteo || kind == MovementKind::cierrePeriodo;
    case MovementGroup::entradas:
        return kind == MovementKind::altaProducto || kind == MovementKind::entradaProveedor
            || kind == MovementKind::trasladoRecibido;
    case MovementGroup::usosYMermas:
        return kind == MovementKind::uso || kind == MovementKind::merma;
    case MovementGroup::pedidos:
        return kind == MovementKind::pedidoEntregado;
    case MovementGroup::traslados:
        return kind == MovementKind::trasladoEnviado || kind == MovementKind::trasladoRecibido;
    }
    return false;
}

// What narrows the movement history on the movements screen, and in its export: one area, one
// employee (the name exactly), one group of kinds, a range of time and a product-name search. The search is
// trimmed and lower-cased (full Unicode lower-casing, accents kept) and must occur in the
// lower-cased product name.
struct MovementFilter
{
    std::optional<InventoryArea> area;
    std::optional<QString> employee;
    QString search;
    std::optional<MovementGroup> group;
    // A range of time: from `from` on, before `until`.
    std::optional<QDateTime> from;
    std::optional<QDateTime> until;

    // The search as it is compared: set once, not on every movement.
    [[nodiscard]] QString query() const { return search.trimmed().toLower(); }

    // The same narrowing as a query of the branch's history.
    [[nodiscard]] HistoryQuery historyQuery(InventorySede sede) const
    {
        HistoryQuery out;
        out.sede = sede;
        out.area = area;
        out.employee = employee;
        out.search = search;
        out.from = from;
        out.until = until;
        if (group) {
            for (const MovementKind kind : kAllMovementKinds) {
                if (inGroup(kind, *group))
                    out.kinds.push_back(kind);
            }
        }
        return out;
    }

    [[nodiscard]] bool matches(const InventoryMovement &m, const QString &query) const
    {
        if (area && m.area() != *area)
            return false;
        if (employee && m.empleado() != *employee)
            return false;
        if (group && !inGroup(m.kind(), *group))
            return false;
        if ((from && m.fecha() < *from) || (until && m.fecha() >= *until))
            return false;
        return query.isEmpty() || m.nombre().toLower().contains(query);
    }
};
