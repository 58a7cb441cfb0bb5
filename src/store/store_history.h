#pragma once

#include "models/inventory_area.h"
#include "models/inventory_movement.h"
#include "models/inventory_sede.h"
#include "models/movement_kind.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

// Which movements of a branch's history to read from the store: each field narrows, an absent
// one takes every movement. The search keeps the movements screen's meaning: trimmed,
// lower-cased (full Unicode lower-casing, accents as they are), a part of the product's name.
struct HistoryQuery
{
    InventorySede sede = InventorySede::quintalva;
    std::optional<int> itemId;
    std::optional<InventoryArea> area;
    std::optional<QString> employee;
    std::vector<MovementKind> kinds; // empty: every kind
    std::optional<QDateTime> from;   // from this instant on
    std::optional<QDateTime> until;  // before this instant
    QString search;

    friend bool operator==(const HistoryQuery &, const HistoryQuery &) = default;

    // Whether the movement is one the query names, by the store's rule; `lowered` is the search as
    // it is compared (loweredSearch(), worked out once for a whole list).
    [[nodiscard]] QString loweredSearch() const { return search.trimmed().toLower(); }
    [[nodiscard]] bool matches(const InventoryMovement &m, const QString &lowered) const
    {
        if (m.sede() != sede || (itemId && m.itemId() != *itemId) || (area && m.area() != *area))
            return false;
        // A null name equals an empty one, as the store keeps it.
        if (employee && m.empleado() != *employee)
            return false;
        if (!kinds.empty() && std::find(kinds.begin(), kinds.end(), m.kind()) == kinds.end())
            return false;
        if ((from && m.fecha() < *from) || (until && m.fecha() >= *until))
            return false;
        return lowered.isEmpty() || m.nombre().toLower().contains(lowered);
    }
};

// One page of the history, newest first, with each movement's number in the history (the
// next page starts before the last one's).
struct HistoryPage
{
    std::vector<std::unique_ptr<InventoryMovement>> movements;
    std::vector<qint64> seqs;
};
