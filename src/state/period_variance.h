#pragma once

#include "models/inventory_area.h"
#include "models/stock_period.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

// Theoretical against actual use over a period, per product and in totals: what the recipes
// of the delivered orders say was used, the waste and uses recorded, what was really used
// (opening + entries − closing − stock sent away) and the gap (actual − theoretical − waste),
// in the product's unit, in money at its price, and as a share of the theoretical use. Only
// products with a price count in money; those without are counted apart.
struct PeriodVariance
{
    struct Row
    {
        PeriodLine line;
        double teorico = 0;
        double merma = 0;
        double uso = 0;
        double real = 0;
        double brecha = 0;
        std::optional<double> brechaValor; // the gap at the product's price
        std::optional<double> share;       // the gap's share of the theoretical use (0.031 for 3.1 %)
        bool marked = false;               // among the largest gaps in money
    };
    // Money figures added over a group of rows (those with a price).
    struct Totals
    {
        double teoricoValor = 0;
        double mermaValor = 0;
        double realValor = 0;
        double brechaValor = 0;
        // The gap's share of the theoretical use, in money; nothing without theoretical use.
        [[nodiscard]] std::optional<double> share() const
        {
            return teoricoValor > 0 ? std::optional<double>(brechaValor / teoricoValor) : std::nullopt;
        }
    };

    // Products that moved or hold stock, the largest gap in money first (then those without a
    // price, the largest gap in units first).
    QList<Row> rows;
    std::array<Totals, kAllAreas.size()> porArea{};
    Totals sede;
    int sinPrecio = 0; // products in the rows without a price

    // How many of the largest gaps in money are marked.
    static constexpr int kMarked = 5;

    [[nodiscard]] static PeriodVariance of(const StockPeriod &period);
};
