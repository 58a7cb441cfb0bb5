/*
 * Lays out a purchase order as an A4 document and writes it to a device or a path. The facts about
 * the order are measured first, because their height decides how many lines fit on the first page;
 * paginate() then fixes the pages, and painting follows that plan. The title, state, amounts and
 * total come from PurchaseOrderText, so what remains here is placing them. Measured and drawn
 * heights must agree: the facts use the same spacing in factsHeight() and in write(), and each row
 * carries its height along.
 */
#include "export/purchase_order_pdf.h"

#include "base/text_format.h"
#include "export/export_file.h"
#include "export/pdf_page.h"
#include "export/purchase_order_text.h"
#include "models/purchase_order.h"
#include "state/inventory_repository.h"

#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <array>
#include <vector>

using PdfPage::mm;

namespace PurchaseOrderPdf {

namespace {

// Layout of the page, in millimetres.
constexpr qreal kPageWidth = 210;
constexpr qreal kPageHeight = 297;
constexpr qreal kMargin = 15;
// The rule falls at 15 + 22 - 2.5 = 34.5 mm and the body starts at 37 mm, whatever height the
// title takes.
constexpr qreal kHeaderHeight = 22;   // title, branch, rule
constexpr qreal kColumnsHeight = 7;
constexpr qreal kRowMin = 6.5;
constexpr qreal kCellPad = 1.2;
constexpr qreal kTotalHeight = 16;    // the total and its note

constexpr qreal contentWidth() { return kPageWidth - 2 * kMargin; }

// The columns: product (what the others leave), quantity, unit, last price, amount; the product
// and its unit read from the left, the figures from the right.
const PdfPage::Table &table()
{
    // The fixed columns take 110 of the 180 mm, which leaves 70 to the product. The order here is
    // also that of the names in drawColumns() and the cells in drawLine().
    static const PdfPage::Table lines(kMargin, contentWidth(), {0, 26, 20, 32, 32},
                                      {Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight},
                                      kCellPad);
    return lines;
}

struct Fonts
{
    QFont title = PdfPage::font(15, true);
    QFont info = PdfPage::font(10);
    QFont infoBold = PdfPage::font(10, true);
    QFont columns = PdfPage::font(8.5, true);
    QFont cell = PdfPage::font(9);
    QFont total = PdfPage::font(10, true);
    QFont note = PdfPage::font(9, false, true);
};

struct Row
{
    // Points into the order's own lines, so the order must outlive the pages built from it.
    const PurchaseOrderLine *line = nullptr;
    qreal height = 0;
};

// What is said about the order under the header on its first page, a line each.
QStringList facts(const PurchaseOrder &order, const Supplier *supplier)
{
    // The supplier's name comes from the order itself, so it is printed even when supplier is
    // null. Phone and e-mail need the supplier, and each is left out when empty.
    QStringList out{QStringLiteral("Proveedor: ") + order.proveedor};
    if (supplier && !supplier->telefono.isEmpty())
        out.append(QStringLiteral("Teléfono: ") + supplier->telefono);
    if (supplier && !supplier->email.isEmpty())
        out.append(QStringLiteral("Correo: ") + supplier->email);
    out.append(QStringLiteral("Fecha: ") + PurchaseOrderText::madeText(order));
    out.append(QStringLiteral("Hecha por: ") + order.creadoPor);
    out.append(QStringLiteral("Estado: ") + PurchaseOrderText::stateText(order.estado));
    return out;
}

// Adds what write() will move y by when it draws the facts: each text as wrapped, 0.8 mm after it,
// and 4 mm at the end. A change to either spacing has to be made there too, or the first page's
// rows would be placed against the wrong height.
qreal factsHeight(const QStringList &lines, const Fonts &fonts, QPaintDevice *device)
{
    qreal h = 0;
    for (const QString &line : lines)
        h += PdfPage::textHeight(line, fonts.info, device, mm(contentWidth())) + mm(0.8);
    return h + mm(4);
}

// Shares the lines out over pages and keeps room for the total after the last one. A later page
// has 238 mm: 34 rows of 6.5 mm take 221, and with the total's 16 that is 237, so all fit. With 35
// rows it would be 243.5, so a page without rows is added for the total. An order without lines
// keeps its single page.
std::vector<std::vector<Row>> paginate(const PurchaseOrder &order, qreal firstPageUsed, QPaintDevice *device,
                                       const Fonts &fonts)
{
    const qreal page = mm(kPageHeight - 2 * kMargin - kHeaderHeight - kColumnsHeight);
    qreal available = page - firstPageUsed;
    std::vector<std::vector<Row>> pages(1);
    qreal used = 0;
    const qreal nameWidth = table().columnWidth(0) - mm(2 * kCellPad);
    for (const PurchaseOrderLine &line : order.lineas) {
        const qreal height
            = std::max(mm(kRowMin), PdfPage::textHeight(line.nombre, fonts.cell, device, nameWidth) + mm(2 * kCellPad));
        // A row that comes first on its page stays there whatever its height, so no page is closed
        // empty. From the second page on there are no facts, hence the full height.
        if (used + height > available && used > 0) {
            pages.emplace_back();
            used = 0;
            available = page;
        }
        pages.back().push_back({&line, height});
        used += height;
    }
    // The total goes under the last line, on a page of its own when it does not fit.
    if (used + mm(kTotalHeight) > available && used > 0)
        pages.emplace_back();
    return pages;
}

void drawHeader(QPainter &p, const Fonts &fonts, const PurchaseOrder &order, int page, int pages)
{
    const qreal left = mm(kMargin);
    const qreal width = mm(contentWidth());
    qreal y = mm(kMargin);
    // Sets the pen to black as well, which the branch below depends on: after a page of rows the
    // pen is still grey.
    y += PdfPage::drawTitle(p, {left, y}, width, PurchaseOrderText::title(order), fonts.title, fonts.info, page, pages)
        + mm(1.5);
    PdfPage::drawText(p, {left, y}, QStringLiteral("Sede: ") + label(order.sede), fonts.info, width);
    y = mm(kMargin + kHeaderHeight - 2.5);
    p.setPen(QPen(Qt::black, mm(0.4)));
    p.drawLine(QPointF(left, y), QPointF(left + width, y));
}

void drawColumns(QPainter &p, const Fonts &fonts, qreal y)
{
    table().drawRow(p, fonts.columns,
                    {QStringLiteral("Producto"), QStringLiteral("Cantidad"), QStringLiteral("Unidad"),
                     QStringLiteral("Último precio"), QStringLiteral("Importe")},
                    y);
    table().drawRule(p, y + mm(kColumnsHeight - 0.5), QPen(Qt::black, mm(0.3)));
}

void drawLine(QPainter &p, const Fonts &fonts, const Row &row, qreal y)
{
    const PurchaseOrderLine &line = *row.line;
    // Price and amount are separate optionals, each with its own text when absent: "Sin precio"
    // for the price, a dash for the amount.
    const std::optional<double> importe = PurchaseOrderText::amount(line);
    table().drawRow(p, fonts.cell,
                    {line.nombre, InventoryRepository::figureText(line.cantidad), line.unidad,
                     line.precio ? TextFormat::currency(*line.precio) : QStringLiteral("Sin precio"),
                     importe ? TextFormat::currency(*importe) : QStringLiteral("—")},
                    y);
    table().drawRule(p, y + row.height, QPen(QColor(0x99, 0x99, 0x99), mm(0.2)));
}

// Has to stay within the kTotalHeight that paginate() reserves. The total starts 2 mm down and the
// note at 8 mm, which leaves 8 of the 16 mm for the note.
void drawTotal(QPainter &p, const Fonts &fonts, const PurchaseOrder &order, qreal y)
{
    const PurchaseOrderText::Total total = PurchaseOrderText::total(order);
    const qreal left = mm(kMargin);
    const qreal width = mm(contentWidth());
    p.setPen(Qt::black);
    y += mm(2);
    PdfPage::drawText(p, {left, y}, QStringLiteral("Total con los últimos precios: ") + TextFormat::currency(total.valor),
                      fonts.total, width, Qt::AlignRight);
    y += mm(6);
    if (total.sinPrecio > 0) {
        PdfPage::drawText(p, {left, y},
                          PurchaseOrderText::unpricedText(total.sinPrecio) + QStringLiteral(": no cuentan en el total"),
                          fonts.note, width, Qt::AlignRight);
    }
}

} // namespace

bool write(const PurchaseOrder &order, const Supplier *supplier, QIODevice &device)
{
    QPdfWriter writer(&device);
    PdfPage::prepare(writer, PurchaseOrderText::title(order) + QStringLiteral(" · ") + label(order.sede));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Portrait);
    const Fonts fonts;
    const QStringList lines = facts(order, supplier);
    const qreal factsUsed = factsHeight(lines, fonts, &writer);
    // The writer's resolution must be set by now, since the facts and rows are measured on it. The
    // page count is needed before the first header is drawn.
    const std::vector<std::vector<Row>> pages = paginate(order, factsUsed, &writer, fonts);

    QPainter p;
    if (!p.begin(&writer))
        return false;
    const int total = int(pages.size());
    for (int i = 0; i < total; ++i) {
        if (i > 0 && !writer.newPage())
            return false;
        drawHeader(p, fonts, order, i + 1, total);
        qreal y = mm(kMargin + kHeaderHeight);
        if (i == 0) {
            p.setPen(Qt::black);
            for (const QString &line : lines)
                y += PdfPage::drawText(p, {mm(kMargin), y}, line, fonts.info, mm(contentWidth())) + mm(0.8);
            y += mm(4);
        }
        // Drawn on every page, including one that holds only the total.
        drawColumns(p, fonts, y);
        y += mm(kColumnsHeight);
        for (const Row &row : pages[std::size_t(i)]) {
            drawLine(p, fonts, row, y);
            y += row.height;
        }
        // y is now just under the last row, or under the column names when the page has none.
        if (i + 1 == total)
            drawTotal(p, fonts, order, y);
    }
    return p.end();
}

std::optional<QString> write(const PurchaseOrder &order, const Supplier *supplier, const QString &path)
{
    // Passing a device instead of a path selects the overload above, whose result goes back to
    // ExportFile::write.
    return ExportFile::write(path, [&](QIODevice &device) { return write(order, supplier, device); });
}

} // namespace PurchaseOrderPdf
