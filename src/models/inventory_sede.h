#pragma once

#include <QString>

#include <array>

// The restaurant's two branches, in the order every list of branches follows.
enum class InventorySede { quintalva, mallTorrenzaPlaza };

inline constexpr std::array<InventorySede, 2> kAllSedes{InventorySede::quintalva,
                                                        InventorySede::mallTorrenzaPlaza};

[[nodiscard]] inline QString label(InventorySede sede)
{
    switch (sede) {
    case InventorySede::quintalva:
        return QStringLiteral("Quintalva");
    case InventorySede::mallTorrenzaPlaza:
        return QStringLiteral("Mall Torrenza Plaza");
    }
    return {};
}
