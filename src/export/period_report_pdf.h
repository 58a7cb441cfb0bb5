#pragma once

#include <QString>

#include <optional>

class QIODevice;
struct PeriodVariance;
struct StockPeriod;

// The printed report of a branch's period: an A4 PDF with the branch and the dates the period
// ran between, the totals first (theoretical use, waste, actual use, the gap in money and its
// share of the theoretical use, per area and for the branch), how many products without a price
// do not count in money, then every product by its gap (the largest in money first), those
// among the largest gaps marked with "*" on a grey band. The products' table goes on over as
// many pages as it takes, its columns' names repeated on each; every page carries the title,
// the branch, the dates and "Página n de N". Figures in the Spanish forms of TextFormat.
namespace PeriodReportPdf {

// "Informe del periodo 3".
[[nodiscard]] QString title(const StockPeriod &period);
// The dates in local time: "Del 01/02/2026 00:00 al 28/02/2026 23:59", or "Desde el inicio al …"
// for the first period; an open period (not closed by anyone) starts with "Periodo en curso · "
// and ends now.
[[nodiscard]] QString dates(const StockPeriod &period);
// "3 productos sin precio no cuentan en dinero" ("1 producto … no cuenta …"); empty for none.
[[nodiscard]] QString unpricedNote(int sinPrecio);

// Writes the report onto `device`; false when it could not be written.
bool write(const StockPeriod &period, const PeriodVariance &variance, QIODevice &device);
// Writes the report to `path` whole or not at all (see ExportFile::write): nothing on success,
// else the reason in Spanish, the file that was there left as it was.
[[nodiscard]] std::optional<QString> write(const StockPeriod &period, const PeriodVariance &variance,
                                           const QString &path);

} // namespace PeriodReportPdf
