#pragma once

#include <QFont>
#include <QPdfWriter>
#include <QPointF>
#include <QString>

#include <vector>

class QPainter;
class QPaintDevice;

// What the printed documents share: millimetres in device units, fonts at printed sizes and
// plain text wrapped to a width. Text is laid out as it is stored: never read as markup, line
// breaks kept, a word too long for its column broken where it must.
namespace PdfPage {

// The resolution the documents are drawn at.
inline constexpr int kDpi = 300;

[[nodiscard]] inline qreal mm(qreal millimetres)
{
    return millimetres * kDpi / 25.4;
}

// The documents' type face at `points`.
[[nodiscard]] QFont font(qreal points, bool bold = false, bool italic = false);

// The height `text` takes on `device` wrapped to `width`.
[[nodiscard]] qreal textHeight(const QString &text, const QFont &font, QPaintDevice *device,
                               qreal width);
// Draws `text` wrapped to `width` with its first line's top at `topLeft`; returns its height.
qreal drawText(QPainter &painter, const QPointF &topLeft, const QString &text, const QFont &font,
               qreal width, Qt::Alignment alignment = Qt::AlignLeft);

// A writer at kDpi with no margins of its own (each document keeps its own) and the program as
// creator.
void prepare(QPdfWriter &writer, const QString &title);

// A document's title at `topLeft` over 70 % of `width` with "Página 2 de 3" at the right;
// returns the title's height.
qreal drawTitle(QPainter &painter, const QPointF &topLeft, qreal width, const QString &title, const QFont &titleFont,
                const QFont &pageFont, int page, int pages);

// The columns of a table: from `left` mm, each as wide as its width in mm (the one of width 0
// takes what the others leave of `width` mm), each cell's text padded by `pad` mm and aligned
// as `alignments` says.
class Table
{
public:
    Table(qreal left, qreal width, std::vector<qreal> widths, std::vector<Qt::Alignment> alignments, qreal pad);

    // A column's width (device units).
    [[nodiscard]] qreal columnWidth(std::size_t column) const { return m_edges[column + 1] - m_edges[column]; }
    // The table's left and right edges (device units).
    [[nodiscard]] qreal left() const { return m_edges.front(); }
    [[nodiscard]] qreal right() const { return m_edges.back(); }
    // One row's texts at `y` (device units), a cell a column, in black.
    void drawRow(QPainter &painter, const QFont &font, const QStringList &cells, qreal y) const;
    // A rule across the table at `y`.
    void drawRule(QPainter &painter, qreal y, const QPen &pen) const;

private:
    std::vector<qreal> m_edges; // each column's left edge, then the right edge
    std::vector<Qt::Alignment> m_alignments;
    qreal m_pad;
};

} // namespace PdfPage
