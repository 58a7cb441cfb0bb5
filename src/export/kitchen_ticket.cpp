#include "export/kitchen_ticket.h"

#include "export/pdf_page.h"
#include "base/text_format.h"

#include <QIODevice>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <functional>
#include <vector>

using PdfPage::mm;

namespace KitchenTicket {

namespace {

constexpr qreal kMargin = 4;      // mm; a roll printer's own margin comes on top
constexpr qreal kQtyWidth = 11;   // mm, the "2x" column
constexpr qreal kGap = 1.5;       // mm between blocks

constexpr qreal contentWidth() { return kRollWidthMm - 2 * kMargin; }

// "05/03 · 09:07", as the order detail writes its times.
QString stamp(const QDateTime &when)
{
    const QDateTime local = when.toLocalTime();
    return TextFormat::two(local.date().day()) + QLatin1Char('/') + TextFormat::two(local.date().month())
        + QStringLiteral(" · ") + TextFormat::two(local.time().hour()) + QLatin1Char(':')
        + TextFormat::two(local.time().minute());
}

// One piece of the ticket: its height, and how to draw it at a y (device units).
struct Block
{
    qreal height = 0;
    std::function<void(QPainter &, qreal)> draw;
};

Block textBlock(QPaintDevice *device, const QString &text, const QFont &font,
                Qt::Alignment alignment = Qt::AlignLeft)
{
    const qreal width = mm(contentWidth());
    const qreal height = PdfPage::textHeight(text, font, device, width) + mm(kGap);
    return {height, [=](QPainter &p, qreal y) {
                p.setPen(Qt::black);
                PdfPage::drawText(p, {mm(kMargin), y}, text, font, width, alignment);
            }};
}

Block rule()
{
    return {mm(2 * kGap), [](QPainter &p, qreal y) {
                QPen pen(Qt::black, mm(0.3), Qt::DashLine);
                p.setPen(pen);
                p.drawLine(QPointF(mm(kMargin), y + mm(kGap)), QPointF(mm(kMargin + contentWidth()), y + mm(kGap)));
            }};
}

Block lineBlock(QPaintDevice *device, const OrderLine &line)
{
    const QFont qtyFont = PdfPage::font(12, true);
    const QFont dishFont = PdfPage::font(12, true);
    const QFont notesFont = PdfPage::font(10, false, true);
    const qreal nameWidth = mm(contentWidth() - kQtyWidth);
    const QString qty = QString::number(line.cantidad) + QLatin1Char('x');
    const qreal nameHeight = PdfPage::textHeight(line.nombre, dishFont, device, nameWidth);
    const qreal notesHeight = line.notas.isEmpty()
        ? 0
        : PdfPage::textHeight(line.notas, notesFont, device, nameWidth) + mm(0.5);
    return {nameHeight + notesHeight + mm(2 * kGap),
            [=](QPainter &p, qreal y) {
                p.setPen(Qt::black);
                PdfPage::drawText(p, {mm(kMargin), y}, qty, qtyFont, mm(kQtyWidth - 1));
                PdfPage::drawText(p, {mm(kMargin + kQtyWidth), y}, line.nombre, dishFont, nameWidth);
                if (!line.notas.isEmpty())
                    PdfPage::drawText(p, {mm(kMargin + kQtyWidth), y + nameHeight + mm(0.5)},
                                      line.notas, notesFont, nameWidth);
            }};
}

} // namespace

bool write(QIODevice &device, const RestaurantOrder &order, const QDateTime &printedAt)
{
    QPdfWriter writer(&device);
    PdfPage::prepare(writer, QStringLiteral("Comanda · Mesa ") + order.mesa());
    QPaintDevice *measure = &writer;

    std::vector<Block> blocks;
    blocks.push_back(textBlock(measure, QStringLiteral("COMANDA · ") + label(order.sede()),
                               PdfPage::font(10, true), Qt::AlignHCenter));
    blocks.push_back(textBlock(measure, QStringLiteral("Mesa ") + order.mesa(), PdfPage::font(18, true),
                               Qt::AlignHCenter));
    blocks.push_back(textBlock(measure, QStringLiteral("Pedido n.º %1").arg(order.id()),
                               PdfPage::font(10), Qt::AlignHCenter));
    blocks.push_back(rule());
    blocks.push_back(textBlock(measure, QStringLiteral("Tomado por: ") + order.tomadoPor(), PdfPage::font(10)));
    blocks.push_back(textBlock(measure, QStringLiteral("Hora: ") + stamp(order.creadoEn()), PdfPage::font(10)));
    if (order.status() != OrderStatus::enPreparacion)
        blocks.push_back(textBlock(measure, QStringLiteral("Estado: ") + label(order.status()),
                                   PdfPage::font(10, true)));
    blocks.push_back(rule());
    for (const OrderLine &line : order.lineas())
        blocks.push_back(lineBlock(measure, line));
    blocks.push_back(rule());
    blocks.push_back(textBlock(measure, QStringLiteral("Impreso ") + stamp(printedAt), PdfPage::font(8),
                               Qt::AlignHCenter));

    // Pieces of roll: as long as their blocks, none longer than kMaxPageLengthMm.
    std::vector<std::pair<std::size_t, std::size_t>> pages; // [first, last) block of each
    std::vector<qreal> lengths;
    const qreal maxContent = mm(kMaxPageLengthMm - 2 * kMargin);
    qreal used = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (used + blocks[i].height > maxContent && i > first) {
            pages.emplace_back(first, i);
            lengths.push_back(used);
            first = i;
            used = 0;
        }
        used += blocks[i].height;
    }
    pages.emplace_back(first, blocks.size());
    lengths.push_back(used);

    const auto pageSize = [&](qreal content) {
        const qreal lengthMm = std::min(kMaxPageLengthMm, content * 25.4 / PdfPage::kDpi + 2 * kMargin);
        return QPageSize(QSizeF(kRollWidthMm, lengthMm), QPageSize::Millimeter,
                         QStringLiteral("Rollo 80 mm"), QPageSize::ExactMatch);
    };
    writer.setPageSize(pageSize(lengths.front()));
    QPainter p;
    if (!p.begin(&writer))
        return false;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        if (page > 0) {
            writer.setPageSize(pageSize(lengths[page]));
            if (!writer.newPage())
                return false;
        }
        qreal y = mm(kMargin);
        for (std::size_t i = pages[page].first; i < pages[page].second; ++i) {
            blocks[i].draw(p, y);
            y += blocks[i].height;
        }
    }
    return p.end();
}

} // namespace KitchenTicket
