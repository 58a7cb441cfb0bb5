/*
 * Shared helpers that configure a chart item, prepare a painter for filled shapes, choose a
 * shape's colour and join labelled figures into one string.
 */
#include "widgets/chart_painting.h"

#include <QPainter>
#include <QQuickPaintedItem>

namespace ChartPainting {

void setUp(QQuickPaintedItem &item)
{
    item.setAntialiasing(true);
    // The item is also the context object, so both connections end with it and the captured
    // reference is not used after it is gone.
    QObject::connect(&item, &QQuickItem::widthChanged, &item, [&item] { item.update(); });
    QObject::connect(&item, &QQuickItem::heightChanged, &item, [&item] { item.update(); });
}

void beginShapes(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
}

QColor shapeColour(const QVariant &colour)
{
    return colour.isValid() ? colour.value<QColor>() : QColor(0xFF121212);
}

QString figuresText(const QStringList &labels, const QStringList &figures)
{
    QStringList entries;
    for (qsizetype i = 0; i < figures.size(); ++i) {
        const QString label = labels.value(i);
        entries.append(
            label.isEmpty() ? figures.at(i) : label + QStringLiteral(": ") + figures.at(i));
    }
    return entries.join(QStringLiteral("; "));
}

} // namespace ChartPainting
