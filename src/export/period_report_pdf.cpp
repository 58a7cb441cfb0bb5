/*
 * Lays out a stock period's variance as an A4 report and writes it to a device or a path. The
 * notes are gathered and the product rows shared out over pages before painting starts, because
 * each header prints the total number of pages. Drawing then repeats the arithmetic of the
 * measuring step, so the heights reserved in paginate() and summaryHeight() must match what
 * drawSummary() and drawProduct() use. The painter's pen carries over from one helper to the next,
 * which is why text is preceded by setting it back to black.
 */
#include "export/period_report_pdf.h"

#include "base/text_format.h"
#include "export/export_file.h"
#include "export/pdf_page.h"
#include "models/stock_period.h"
#include "state/period_variance.h"

#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <array>
#include <vector>

using PdfPage::mm;

namespace PeriodReportPdf {

namespace {

// Layout of the page, in millimetres.
constexpr qreal kPageWidth = 210;
constexpr qreal kPageHeight = 297;
constexpr qreal kMargin = 15;
// A fixed allowance: the header's rule is drawn 2.5 mm above its end and the body starts at 15 +
// 27 = 42 mm, however much room the title and branch take.
constexpr qreal kHeaderHeight = 27;  // title, branch, dates, rule
constexpr qreal kColumnsHeight = 7;  // a table's column names
constexpr qreal kRowMin = 6;
constexpr qreal kCellPad = 1.2;
constexpr qreal kSectionHeight = 8;  // a section's heading
constexpr qreal kNoteHeight = 5.5;   // a line of notes under the totals
constexpr qreal kGap = 4;

constexpr qreal contentWidth() { return kPageWidth - 2 * kMargin; }


// The products' table: name (what the others leave), area and unit from the left, the figures
// from the right.
const PdfPage::Table &productTable()
{
    // The eight fixed columns add up to 134 mm, which leaves 46 of the 180 mm to the name, or 43.6
    // mm of text once padded on both sides.
    static const PdfPage::Table products(
        kMargin, contentWidth(), {0, 17, 13, 17, 16, 17, 17, 22, 15},
        {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight,
         Qt::AlignRight, Qt::AlignRight},
        kCellPad);
    return products;
}

// The totals' table: the group, then theoretical, waste, actual, gap in money and share.
const PdfPage::Table &totalTable()
{
    // 40 + 3 × 28 + 32 + 24 = 180 mm, the full content width, so no column needs the width 0 that
    // takes the rest.
    static const PdfPage::Table totals(kMargin, contentWidth(), {40, 28, 28, 28, 32, 24},
                                       {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight,
                                        Qt::AlignRight},
                                       kCellPad);
    return totals;
}

// One set serves both measuring and drawing. A row measured in one font and drawn in another could
// wrap differently and no longer fit its height.
struct Fonts
{
    QFont title = PdfPage::font(15, true);
    QFont info = PdfPage::font(10);
    QFont section = PdfPage::font(11, true);
    QFont columns = PdfPage::font(8, true);
    QFont cell = PdfPage::font(8.5);
    QFont cellBold = PdfPage::font(8.5, true);
    QFont note = PdfPage::font(9, false, true);
};

QString when(const QDateTime &at)
{
    // The case matters: MM is the month, mm the minutes.
    return at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString shareText(std::optional<double> share)
{
    // The share is a fraction, so 0.125 is formatted as 12.5. A dash stands for no value, which
    // keeps it apart from a real zero.
    return share ? TextFormat::grouped(*share * 100) + QStringLiteral(" %") : QStringLiteral("—");
}

QString moneyText(std::optional<double> value)
{
    return value ? TextFormat::currency(*value) : QStringLiteral("—");
}

// A row of the products' table and its height (device units).
struct Line
{
    // Points into the variance's rows, which must stay alive and unchanged until the report is
    // drawn. paginate() fills it for each line it makes, and drawProduct() dereferences it without
    // a check.
    const PeriodVariance::Row *row = nullptr;
    qreal height = 0;
};

// Used for measuring as well as drawing, so the width of the "* " prefix counts when a name wraps.
QString nameOf(const PeriodVariance::Row &row)
{
    return row.marked ? QStringLiteral("* ") + row.line.nombre : row.line.nombre;
}

// The notes under the totals: the products without a price, what the mark means.
QStringList notesOf(const PeriodVariance &variance)
{
    QStringList notes;
    if (const QString unpriced = unpricedNote(variance.sinPrecio); !unpriced.isEmpty())
        notes.append(unpriced);
    // One marked row is enough to call for the explanation, so the loop stops at the first. With
    // the unpriced note that makes two notes at most.
    for (const PeriodVariance::Row &row : variance.rows) {
        if (row.marked) {
            notes.append(QStringLiteral("* Entre las %1 mayores brechas en dinero").arg(PeriodVariance::kMarked));
            break;
        }
    }
    return notes;
}

// The height the totals take on the first page, up to the products' section heading included.
constexpr qreal summaryHeight(qsizetype notes)
{
    // Must equal the distance drawSummary() moves y. The one row beyond the areas is the branch's
    // total, and kGap is spent there in two parts, 1 mm before the notes and the rest after them.
    return kSectionHeight + kColumnsHeight + (kAllAreas.size() + 1) * kRowMin + qreal(notes) * kNoteHeight + kGap
        + kSectionHeight;
}

// The products' rows of each page.
std::vector<std::vector<Line>> paginate(const PeriodVariance &variance, qsizetype notes, QPaintDevice *device,
                                        const Fonts &fonts)
{
    // What is left for rows under the header and column names: 297 - 30 - 27 - 7 = 233 mm. The
    // first page also gives up the height of the summary.
    const qreal page = mm(kPageHeight - 2 * kMargin - kHeaderHeight - kColumnsHeight);
    qreal available = page - mm(summaryHeight(notes));
    std::vector<std::vector<Line>> pages(1);
    qreal used = 0;
    // The same text width drawRow() gives the first column. Only the name is measured, so it alone
    // can make a row higher than kRowMin.
    const qreal nameWidth = productTable().columnWidth(0) - mm(2 * kCellPad);
    for (const PeriodVariance::Row &row : variance.rows) {
        const qreal height = std::max(mm(kRowMin),
            PdfPage::textHeight(nameOf(row), row.marked ? fonts.cellBold : fonts.cell, device, nameWidth)
                + mm(2 * kCellPad));
        // At 6 mm a row, 38 rows take 228 of a later page's 233 mm and a 39th would reach 234, so
        // it moves on. The used > 0 test lets a row too high for its page stay there instead of
        // leaving an empty page behind.
        if (used + height > available && used > 0) {
            pages.emplace_back();
            used = 0;
            available = page;
        }
        pages.back().push_back({&row, height});
        used += height;
    }
    // Holds at least one page even without rows, so the header and totals are still printed.
    return pages;
}

// Relies on drawTitle() to set the pen to black, since the rows of the page before leave it grey.
// The dates and the name of who closed the period share a line, one at the left and the other at
// the right.
void drawHeader(QPainter &p, const Fonts &fonts, const StockPeriod &period, int page, int pages)
{
    const qreal left = mm(kMargin);
    const qreal width = mm(contentWidth());
    qreal y = mm(kMargin);
    y += PdfPage::drawTitle(p, {left, y}, width, title(period), fonts.title, fonts.info, page, pages) + mm(1.5);
    y += PdfPage::drawText(p, {left, y}, QStringLiteral("Sede: ") + label(period.sede), fonts.info, width * 0.6);
    if (!period.cerradoPor.isEmpty()) {
        PdfPage::drawText(p, {left, y}, QStringLiteral("Cerrado por ") + period.cerradoPor, fonts.info, width,
                          Qt::AlignRight);
    }
    PdfPage::drawText(p, {left, y + mm(0.5)}, dates(period), fonts.info, width * 0.75);
    y = mm(kMargin + kHeaderHeight - 2.5);
    p.setPen(QPen(Qt::black, mm(0.4)));
    p.drawLine(QPointF(left, y), QPointF(left + width, y));
}

// A table's column names at `y` with a rule under them.
void drawColumns(QPainter &p, const Fonts &fonts, const PdfPage::Table &table, const QStringList &names, qreal y)
{
    table.drawRow(p, fonts.columns, names, y);
    table.drawRule(p, y + mm(kColumnsHeight - 0.5), QPen(Qt::black, mm(0.3)));
}

// A row of cells at `y`, `height` high, with a light rule under it.
void drawCells(QPainter &p, const QFont &font, const PdfPage::Table &table, const QStringList &cells, qreal y,
               qreal height)
{
    table.drawRow(p, font, cells, y);
    // Leaves the pen grey. drawRow() sets its own black, but text drawn directly after a row has
    // to set it again.
    table.drawRule(p, y + height, QPen(QColor(0x99, 0x99, 0x99), mm(0.2)));
}

// Matched by position with the widths and alignments in productTable() and the cells in
// drawProduct(), so a column is added or moved in all of them.
const QStringList &productColumns()
{
    static const QStringList names{
        QStringLiteral("Producto"), QStringLiteral("Área"),  QStringLiteral("Unidad"),
        QStringLiteral("Teórico"),  QStringLiteral("Merma"), QStringLiteral("Real"),
        QStringLiteral("Brecha"),   QStringLiteral("Brecha $"), QStringLiteral("Brecha %")};
    return names;
}

// The totals per area and for the branch, the notes, and the products' heading; returns the y
// the products' columns go at.
qreal drawSummary(QPainter &p, const Fonts &fonts, const StockPeriod &period, const PeriodVariance &variance,
                  const QStringList &notes, qreal y)
{
    const qreal left = mm(kMargin);
    const qreal width = mm(contentWidth());
    p.setPen(Qt::black);
    PdfPage::drawText(p, {left, y + mm(1.5)}, QStringLiteral("Totales en dinero"), fonts.section, width);
    y += mm(kSectionHeight);
    drawColumns(p, fonts, totalTable(),
                {QString(), QStringLiteral("Teórico"), QStringLiteral("Merma"), QStringLiteral("Real"),
                 QStringLiteral("Brecha $"), QStringLiteral("Brecha %")},
                y);
    y += mm(kColumnsHeight);
    // Holds y by reference: each call draws one row and moves y down past it.
    const auto totalsRow = [&](const QString &name, const PeriodVariance::Totals &t, const QFont &font) {
        drawCells(p, font, totalTable(),
                  {name, TextFormat::currency(t.teoricoValor), TextFormat::currency(t.mermaValor),
                   TextFormat::currency(t.realValor), TextFormat::currency(t.brechaValor), shareText(t.share())},
                  y, mm(kRowMin));
        y += mm(kRowMin);
    };
    // The area's enum value is its index in porArea, so the two must keep the same order.
    for (const InventoryArea area : kAllAreas)
        totalsRow(label(area), variance.porArea.at(std::size_t(area)), fonts.cell);
    totalsRow(QStringLiteral("Total sede ") + label(period.sede), variance.sede, fonts.cellBold);
    y += mm(1);
    for (const QString &note : notes) {
        p.setPen(Qt::black);
        PdfPage::drawText(p, {left, y}, note, fonts.note, width);
        y += mm(kNoteHeight);
    }
    y += mm(kGap - 1);
    p.setPen(Qt::black);
    PdfPage::drawText(p, {left, y + mm(1.5)}, QStringLiteral("Productos por brecha"), fonts.section, width);
    return y + mm(kSectionHeight);
}

void drawProduct(QPainter &p, const Fonts &fonts, const Line &line, qreal y)
{
    const PeriodVariance::Row &row = *line.row;
    // The band is painted before the cells because it would cover any text already there.
    if (row.marked) {
        // Grey prints as grey: the mark reads on a black-and-white printer too.
        p.fillRect(QRectF(mm(kMargin), y, mm(contentWidth()), line.height), QColor(0xE6, 0xE6, 0xE6));
    }
    drawCells(p, row.marked ? fonts.cellBold : fonts.cell, productTable(),
              {nameOf(row), label(row.line.area), row.line.unidad, TextFormat::grouped(row.teorico),
               TextFormat::grouped(row.merma), TextFormat::grouped(row.real), TextFormat::grouped(row.brecha),
               moneyText(row.brechaValor), shareText(row.share)},
              y, line.height);
}

} // namespace

QString title(const StockPeriod &period)
{
    return QStringLiteral("Informe del periodo %1").arg(period.numero);
}

QString dates(const StockPeriod &period)
{
    const QString range = period.desde
        ? QStringLiteral("Del %1 al %2").arg(when(*period.desde), when(period.hasta))
        : QStringLiteral("Desde el inicio al %1").arg(when(period.hasta));
    // An empty cerradoPor is what makes a period open, the same test drawHeader() uses. The header
    // therefore shows either this prefix or the name of who closed it, never both.
    return period.cerradoPor.isEmpty() ? QStringLiteral("Periodo en curso · ") + range : range;
}

QString unpricedNote(int sinPrecio)
{
    // notesOf() takes the empty string to mean that there is no note to print.
    if (sinPrecio <= 0)
        return {};
    if (sinPrecio == 1)
        return QStringLiteral("1 producto sin precio no cuenta en dinero");
    return QStringLiteral("%1 productos sin precio no cuentan en dinero").arg(TextFormat::count(sinPrecio));
}

bool write(const StockPeriod &period, const PeriodVariance &variance, QIODevice &device)
{
    QPdfWriter writer(&device);
    PdfPage::prepare(writer, title(period) + QStringLiteral(" · ") + label(period.sede));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Portrait);
    const Fonts fonts;
    const QStringList notes = notesOf(variance);
    // Needs the writer already prepared: heights are measured in its device units, at the
    // resolution prepare() sets.
    const std::vector<std::vector<Line>> pages = paginate(variance, notes.size(), &writer, fonts);

    QPainter p;
    if (!p.begin(&writer))
        return false;
    const int total = int(pages.size());
    for (int i = 0; i < total; ++i) {
        if (i > 0 && !writer.newPage())
            return false;
        drawHeader(p, fonts, period, i + 1, total);
        qreal y = mm(kMargin + kHeaderHeight);
        // The summary belongs to the first page alone and returns where the product columns start;
        // on later pages they follow the header directly.
        if (i == 0)
            y = drawSummary(p, fonts, period, variance, notes, y);
        drawColumns(p, fonts, productTable(), productColumns(), y);
        y += mm(kColumnsHeight);
        for (const Line &line : pages[std::size_t(i)]) {
            drawProduct(p, fonts, line, y);
            y += line.height;
        }
        // Without rows there is a single page, so the message appears once, under the column
        // names.
        if (variance.rows.isEmpty()) {
            p.setPen(Qt::black);
            PdfPage::drawText(p, {mm(kMargin), y + mm(3)},
                              QStringLiteral("Ningún producto tuvo existencias ni movimientos en el periodo"),
                              fonts.cell, mm(contentWidth()));
        }
    }
    return p.end();
}

std::optional<QString> write(const StockPeriod &period, const PeriodVariance &variance, const QString &path)
{
    // The third argument picks the overload: the lambda passes a device, so this calls the
    // function above and not itself.
    return ExportFile::write(path, [&](QIODevice &device) { return write(period, variance, device); });
}

} // namespace PeriodReportPdf
