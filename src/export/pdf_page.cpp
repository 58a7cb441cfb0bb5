#include "export/pdf_page.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace PdfPage {

namespace {

// Line breaks as stored become the layout's own line separators; tabs read as a space.
QString plain(QString text)
{
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

// Lays `text` out in lines of at most `width`; returns the height.
qreal layOut(QTextLayout &layout, qreal width, Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

} // namespace

QFont font(qreal points, bool bold, bool italic)
{
    QFont f(QStringLiteral("Roboto"));
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    // Outlines as they are: hinting for a screen's pixels would shift printed widths.
    f.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures: "fl" drawn as one glyph reads back from the PDF as "ﬂ", so a search for
    // "Coliflor" in the file (or a copy of it) would miss. Qt shapes without them whenever
    // the letter spacing is not zero; a twentieth of a device pixel (Qt keeps 1/64) changes
    // nothing visible.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
    return f;
}

qreal textHeight(const QString &text, const QFont &font, QPaintDevice *device, qreal width)
{
    QTextLayout layout(plain(text), font, device);
    return layOut(layout, width, Qt::AlignLeft);
}

qreal drawText(QPainter &painter, const QPointF &topLeft, const QString &text, const QFont &font,
               qreal width, Qt::Alignment alignment)
{
    QTextLayout layout(plain(text), font, painter.device());
    const qreal height = layOut(layout, width, alignment);
    layout.draw(&painter, topLeft);
    return height;
}

qreal drawTitle(QPainter &painter, const QPointF &topLeft, qreal width, const QString &title, const QFont &titleFont,
                const QFont &pageFont, int page, int pages)
{
    painter.setPen(Qt::black);
    const qreal height = drawText(painter, topLeft, title, titleFont, width * 0.7);
    drawText(painter, topLeft + QPointF(0, mm(1.5)), QStringLiteral("Página %1 de %2").arg(page).arg(pages), pageFont,
             width, Qt::AlignRight);
    return height;
}

Table::Table(qreal left, qreal width, std::vector<qreal> widths, std::vector<Qt::Alignment> alignments, qreal pad)
    : m_alignments(std::move(alignments))
    , m_pad(pad)
{
    qreal fixed = 0;
    for (const qreal w : widths)
        fixed += w;
    qreal at = left;
    for (const qreal w : widths) {
        m_edges.push_back(mm(at));
        at += w == 0 ? width - fixed : w;
    }
    m_edges.push_back(mm(at));
}

void Table::drawRow(QPainter &painter, const QFont &font, const QStringList &cells, qreal y) const
{
    const qreal pad = mm(m_pad);
    painter.setPen(Qt::black);
    for (qsizetype i = 0; i < cells.size() && std::size_t(i) + 1 < m_edges.size(); ++i) {
        const std::size_t column = std::size_t(i);
        drawText(painter, {m_edges[column] + pad, y + pad}, cells.at(i), font, columnWidth(column) - 2 * pad,
                 column < m_alignments.size() ? m_alignments[column] : Qt::AlignLeft);
    }
}

void Table::drawRule(QPainter &painter, qreal y, const QPen &pen) const
{
    painter.setPen(pen);
    painter.drawLine(QPointF(left(), y), QPointF(right(), y));
}

void prepare(QPdfWriter &writer, const QString &title)
{
    writer.setResolution(kDpi);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Fogarel · Inventario"));
}

} // namespace PdfPage
