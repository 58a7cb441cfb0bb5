/*
 * Draws a printable A4 count sheet as a PDF: products under category headings, each with its unit,
 * limits and an empty box for a handwritten figure. write() first has paginate() measure the lines
 * and split them into pages, because the header shows the page total before the first page is
 * finished. It then draws each page from top to bottom, moving down by the height stored with each
 * line. Constants are in millimetres, while measured heights and drawing positions are in device
 * units, with mm() converting between them.
 */
#include "export/count_sheet.h"

#include "export/pdf_page.h"
#include "base/text_format.h"

#include <array>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <vector>

using PdfPage::mm;

namespace CountSheet {

namespace {

// Layout of the page, in millimetres.
constexpr qreal kPageWidth = 210;
constexpr qreal kPageHeight = 297;
constexpr qreal kMargin = 15;
constexpr qreal kHeaderHeight = 24;   // title, branch and date, rule
constexpr qreal kColumnsHeight = 8;   // the columns' names
constexpr qreal kRowMin = 9;          // room to write a figure by hand
constexpr qreal kCellPad = 1.5;
constexpr qreal kCategoryHeight = 8;
// Column widths; the product takes what is left.
constexpr qreal kUnitWidth = 22;
constexpr qreal kFigureWidth = 18;
constexpr qreal kCountWidth = 32;

constexpr qreal contentWidth() { return kPageWidth - 2 * kMargin; }
// The content is 210 - 2 * 15 = 180 mm wide, which leaves 180 - 22 - 36 - 32 = 90 mm for the
// product. Widening another column narrows this one and can make names wrap into taller rows.
constexpr qreal productWidth() { return contentWidth() - kUnitWidth - 2 * kFigureWidth - kCountWidth; }

// One line of the sheet: a category's heading (item null) or a product's row.
struct Line
{
    QString categoria;
    // Points into the caller's groups and is not owned, so the items must outlive the pages built
    // from them.
    const InventoryItem *item = nullptr;
    bool continued = false; // a heading repeated at the top of a page
    qreal height = 0;       // device units
};

// One set is made in write() and used for both measuring and drawing; a font changed for only one
// of them would make the stored heights wrong.
struct Fonts
{
    QFont title = PdfPage::font(15, true);
    QFont info = PdfPage::font(10);
    QFont columns = PdfPage::font(9, true);
    QFont category = PdfPage::font(10, true);
    QFont cell = PdfPage::font(10);
};

// The lines of each page, headings repeated where a category goes on over a page break.
std::vector<std::vector<Line>> paginate(const QList<QList<InventoryItem *>> &groups,
                                        QPaintDevice *device, const Fonts &fonts)
{
    // 297 - 30 - 24 - 8 = 235 mm remain for lines. With headings and rows at their minimum
    // heights, one category fits 25 rows on a page: 8 + 25 * 9 = 233.
    const qreal available = mm(kPageHeight - 2 * kMargin - kHeaderHeight - kColumnsHeight);
    const qreal categoryHeight = mm(kCategoryHeight);
    // Starting with one page means that a sheet without products still has a page to print.
    std::vector<std::vector<Line>> pages(1);
    qreal used = 0;
    const auto newPage = [&] {
        pages.emplace_back();
        used = 0;
    };
    for (const QList<InventoryItem *> &group : groups) {
        if (group.isEmpty())
            continue;
        // The first item names the whole group, so the caller must pass items already grouped by
        // category.
        const QString &categoria = group.first()->categoria();
        const qreal headingHeight = std::max(categoryHeight,
            PdfPage::textHeight(categoria, fonts.category, device, mm(contentWidth())) + mm(2 * kCellPad));
        bool headed = false;
        for (const InventoryItem *item : group) {
            // A row grows with its wrapped product name: text 12 mm high gives 12 + 3 = 15 mm,
            // while a short name keeps the 9 mm minimum.
            const qreal rowHeight = std::max(mm(kRowMin),
                PdfPage::textHeight(item->nombre(), fonts.cell, device, mm(productWidth() - 2 * kCellPad))
                    + mm(2 * kCellPad));
            // A heading never stays alone at the foot of a page.
            const qreal needed = rowHeight + (headed ? 0 : headingHeight);
            // With 222 mm used, an 8 mm heading would still fit, but with its 9 mm first row it
            // comes to 239, so both move to the next page. The test on used keeps a row taller
            // than a page from leaving an empty page before it.
            if (used + needed > available && used > 0) {
                newPage();
                // Only a category that already has its heading gets the repeated one; a category
                // just starting gets its normal heading in the next step.
                if (headed) {
                    pages.back().push_back({categoria, nullptr, true, headingHeight});
                    used += headingHeight;
                }
            }
            if (!headed) {
                pages.back().push_back({categoria, nullptr, false, headingHeight});
                used += headingHeight;
                headed = true;
            }
            pages.back().push_back({categoria, item, false, rowHeight});
            used += rowHeight;
        }
    }
    return pages;
}

void drawHeader(QPainter &p, const Fonts &fonts, InventorySede sede, InventoryArea area,
                const QDateTime &when, int page, int pages)
{
    const qreal left = mm(kMargin);
    const qreal width = mm(contentWidth());
    qreal y = mm(kMargin);
    // Black whatever the last page drew with (its rules are grey).
    p.setPen(Qt::black);
    // The title wraps within 70% of the width, leaving the right end of the same line for the page
    // number.
    const qreal titleHeight = PdfPage::drawText(p, {left, y},
        QStringLiteral("Hoja de conteo · ") + label(area), fonts.title, width * 0.7);
    PdfPage::drawText(p, {left, y + mm(1.5)},
        QStringLiteral("Página %1 de %2").arg(page).arg(pages), fonts.info, width, Qt::AlignRight);
    y += titleHeight + mm(1.5);
    // The printed day is the local one: 02:00 UTC on the 5th prints as the 4th where local time is
    // UTC-5.
    const QDate day = when.toLocalTime().date();
    PdfPage::drawText(p, {left, y}, QStringLiteral("Sede: ") + label(sede), fonts.info, width * 0.6);
    PdfPage::drawText(p, {left, y},
        QStringLiteral("Fecha: ") + day.toString(QStringLiteral("dd/MM/yyyy")), fonts.info, width,
        Qt::AlignRight);
    // The rule has a fixed place, 36 mm from the top, whatever the title's height, because the
    // columns start at 39 mm on each page.
    y = mm(kMargin + kHeaderHeight - 3);
    p.setPen(QPen(Qt::black, mm(0.4)));
    p.drawLine(QPointF(left, y), QPointF(left + width, y));
}

// x of each column's left edge, device units: product, unit, min, max, count.
std::array<qreal, 5> columnEdges()
{
    const qreal left = mm(kMargin);
    // In millimetres the edges are 15, 105, 127, 145 and 163, and the last column ends at the
    // right margin, 195. The order matters, since headings and cells pick their column by index.
    return {left, left + mm(productWidth()), left + mm(productWidth() + kUnitWidth),
            left + mm(productWidth() + kUnitWidth + kFigureWidth),
            left + mm(productWidth() + kUnitWidth + 2 * kFigureWidth)};
}

void drawColumns(QPainter &p, const Fonts &fonts)
{
    const auto x = columnEdges();
    const qreal y = mm(kMargin + kHeaderHeight);
    const qreal pad = mm(kCellPad);
    p.setPen(Qt::black);
    PdfPage::drawText(p, {x[0] + pad, y}, QStringLiteral("Producto"), fonts.columns, mm(productWidth()) - 2 * pad);
    PdfPage::drawText(p, {x[1] + pad, y}, QStringLiteral("Unidad"), fonts.columns, mm(kUnitWidth) - 2 * pad);
    PdfPage::drawText(p, {x[2] + pad, y}, QStringLiteral("Mín"), fonts.columns, mm(kFigureWidth) - 2 * pad, Qt::AlignRight);
    PdfPage::drawText(p, {x[3] + pad, y}, QStringLiteral("Máx"), fonts.columns, mm(kFigureWidth) - 2 * pad, Qt::AlignRight);
    PdfPage::drawText(p, {x[4] + pad, y}, QStringLiteral("Conteo"), fonts.columns, mm(kCountWidth) - 2 * pad, Qt::AlignHCenter);
    // At 46 mm, this rule lies 1 mm above the first line of the page, which starts at 47.
    const qreal bottom = mm(kMargin + kHeaderHeight + kColumnsHeight - 1);
    p.setPen(QPen(Qt::black, mm(0.3)));
    p.drawLine(QPointF(x[0], bottom), QPointF(mm(kMargin + contentWidth()), bottom));
}

// Draws one line with its top edge at y. It relies on the height set by paginate() and leaves
// moving down to the caller.
void drawLine(QPainter &p, const Fonts &fonts, const Line &line, qreal y)
{
    const auto x = columnEdges();
    const qreal pad = mm(kCellPad);
    const qreal right = mm(kMargin + contentWidth());
    if (!line.item) {
        // A light grey band behind the category: grey prints as grey, and the bold name reads
        // on its own.
        p.fillRect(QRectF(x[0], y + mm(0.5), right - x[0], line.height - mm(1)), QColor(0xE6, 0xE6, 0xE6));
        p.setPen(Qt::black);
        PdfPage::drawText(p, {x[0] + pad, y + pad},
            line.continued ? line.categoria + QStringLiteral(" (continúa)") : line.categoria,
            fonts.category, right - x[0] - 2 * pad);
        return;
    }
    const InventoryItem &item = *line.item;
    p.setPen(Qt::black);
    PdfPage::drawText(p, {x[0] + pad, y + pad}, item.nombre(), fonts.cell, mm(productWidth()) - 2 * pad);
    PdfPage::drawText(p, {x[1] + pad, y + pad}, item.unidad(), fonts.cell, mm(kUnitWidth) - 2 * pad);
    PdfPage::drawText(p, {x[2] + pad, y + pad}, TextFormat::fmt(item.minimo()), fonts.cell,
                      mm(kFigureWidth) - 2 * pad, Qt::AlignRight);
    PdfPage::drawText(p, {x[3] + pad, y + pad}, TextFormat::fmt(item.maximo()), fonts.cell,
                      mm(kFigureWidth) - 2 * pad, Qt::AlignRight);
    // The box to write the count in.
    p.setPen(QPen(Qt::black, mm(0.3)));
    p.setBrush(Qt::NoBrush);
    // The box is inset 2 mm at the sides and 1 mm above and below, so a minimum row gives 28 by 7
    // mm to write in, and boxes of neighbouring rows don't touch.
    p.drawRect(QRectF(x[4] + mm(2), y + mm(1), mm(kCountWidth - 4), line.height - mm(2)));
    // A grey rule under the row.
    p.setPen(QPen(QColor(0x99, 0x99, 0x99), mm(0.2)));
    // The rule stops at the count column, so it doesn't run between the boxes.
    p.drawLine(QPointF(x[0], y + line.height), QPointF(x[4], y + line.height));
}

} // namespace

bool write(QIODevice &device, InventorySede sede, InventoryArea area,
           const QList<QList<InventoryItem *>> &groups, const QDateTime &when)
{
    QPdfWriter writer(&device);
    PdfPage::prepare(writer, QStringLiteral("Hoja de conteo · ") + label(area) + QStringLiteral(" · ")
                                 + label(sede));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Portrait);
    const Fonts fonts;
    // Text is measured against the PDF writer itself, so that line breaks and heights match the
    // device the pages are drawn on.
    const std::vector<std::vector<Line>> pages = paginate(groups, &writer, fonts);

    // Declared after writer, so on an early return the painter is destroyed first, while its
    // device still exists.
    QPainter p;
    if (!p.begin(&writer))
        return false;
    const int total = int(pages.size());
    for (int i = 0; i < total; ++i) {
        // begin() already opens the first page, so a new one is asked for only from the second on.
        if (i > 0 && !writer.newPage())
            return false;
        drawHeader(p, fonts, sede, area, when, i + 1, total);
        drawColumns(p, fonts);
        qreal y = mm(kMargin + kHeaderHeight + kColumnsHeight);
        for (const Line &line : pages[std::size_t(i)]) {
            drawLine(p, fonts, line, y);
            y += line.height;
        }
        // This happens when there are no groups or all are empty: the page keeps its header and
        // column names and says that the area has no products.
        if (pages[std::size_t(i)].empty() && i == 0) {
            PdfPage::drawText(p, {mm(kMargin), y + mm(4)}, QStringLiteral("Sin productos en esta área"),
                              fonts.cell, mm(contentWidth()));
        }
    }
    // end() finishes the painting, so its result is part of whether the sheet was written.
    return p.end();
}

} // namespace CountSheet
