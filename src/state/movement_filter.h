#pragma once

#include "models/inventory_area.h"
#include "models/inventory_movement.h"

#include <QString>

#include <optional>

// What narrows the movement history on the movements screen, and in its export: one area, one
// employee (the name exactly) and a product-name search. The search is trimmed and lower-cased
// (full Unicode lower-casing, accents kept) and must occur in the lower-cased product name.
struct MovementFilter
{
    std::optional<InventoryArea> area;
    std::optional<QString> employee;
    QString search;

    // The search as it is compared: set once, not on every movement.
    [[nodiscard]] QString query() const { return search.trimmed().toLower(); }

    [[nodiscard]] bool matches(const InventoryMovement &m, const QString &query) const
    {
        if (area && m.area() != *area)
            return false;
        if (employee && m.empleado() != *employee)
            return false;
        return query.isEmpty() || m.nombre().toLower().contains(query);
    }
};
