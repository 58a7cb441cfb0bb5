#pragma once

#include <QString>

#include <array>

// The three stock areas of a branch, in the order every list of areas follows.
enum class InventoryArea { cocina, barra, servicio };

inline constexpr std::array<InventoryArea, 3> kAllAreas{InventoryArea::cocina, InventoryArea::barra,
                                                        InventoryArea::servicio};

[[nodiscard]] inline QString label(InventoryArea area)
{
    switch (area) {
    case InventoryArea::cocina:
        return QStringLiteral("Cocina");
    case InventoryArea::barra:
        return QStringLiteral("Barra");
    case InventoryArea::servicio:
        return QStringLiteral("Servicio");
    }
    return {};
}
