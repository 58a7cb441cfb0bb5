/*
 * Turns the lines of a stock period into rows of use and gap figures, adding those with a price
 * into money totals for their area and for the whole branch. Rows are then sorted by the size of
 * the gap and the leading ones marked, so the marking depends on the sort having run.
 */
#include "state/period_variance.h"

#include <algorithm>
#include <cmath>

PeriodVariance PeriodVariance::of(const StockPeriod &period)
{
    PeriodVariance out;
    for (const PeriodLine &line : period.lineas) {
        // A product that neither held stock nor moved says nothing about the period.
        if (line.inicial == 0 && line.entradas == 0 && line.salidas == 0 && line.final == 0)
            continue;
        Row row;
        row.line = line;
        row.teorico = line.teorico();
        row.merma = line.merma();
        row.uso = line.uso();
        row.real = line.real();
        row.brecha = line.brecha();
        if (row.teorico > 0)
            row.share = row.brecha / row.teorico;
        // A price that is not finite counts as no price, which keeps it from spoiling the totals.
        if (line.precio && std::isfinite(*line.precio)) {
            const double precio = *line.precio;
            row.brechaValor = row.brecha * precio;
            for (Totals *totals : {&out.porArea.at(std::size_t(line.area)), &out.sede}) {
                totals->teoricoValor += row.teorico * precio;
                totals->mermaValor += row.merma * precio;
                totals->realValor += row.real * precio;
                totals->brechaValor += *row.brechaValor;
            }
        } else {
            ++out.sinPrecio;
        }
        out.rows.append(std::move(row));
    }
    // Sizes are compared without sign: a gap of −80 goes before one of 50.
    std::stable_sort(out.rows.begin(), out.rows.end(), [](const Row &a, const Row &b) {
        if (a.brechaValor.has_value() != b.brechaValor.has_value())
            return a.brechaValor.has_value();
        if (a.brechaValor)
            return std::abs(*a.brechaValor) > std::abs(*b.brechaValor);
        return std::abs(a.brecha) > std::abs(b.brecha);
    });
    for (qsizetype i = 0; i < out.rows.size() && i < kMarked; ++i) {
        Row &row = out.rows[i];
        // A leading row stays unmarked if it has no price or its gap is worth zero.
        row.marked = row.brechaValor && *row.brechaValor != 0;
    }
    return out;
}
