#pragma once

#include <QFont>
#include <QPdfWriter>
#include <QPointF>
#include <QString>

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

} // namespace PdfPage
