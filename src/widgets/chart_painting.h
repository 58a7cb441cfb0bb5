#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

class QPainter;
class QQuickPaintedItem;

// What the charts (BarChart, DonutChart) share in how they are drawn and read: the item's
// set-up, the painter's for their filled shapes, a shape's colour, and the figures as text.
namespace ChartPainting {

// Antialiased, and painted again whenever its size changes.
void setUp(QQuickPaintedItem &item);
// Antialiased shapes, filled without an outline.
void beginShapes(QPainter &painter);
// The colour given for a shape (a colour or a colour's name), or ink when none is given.
[[nodiscard]] QColor shapeColour(const QVariant &colour);
// The figures as screen readers read them: each entry of `figures` after its label ("Cocina:
// Pedir 59, Revisar 48"), or alone where `labels` has none, the entries apart by "; ".
[[nodiscard]] QString figuresText(const QStringList &labels, const QStringList &figures);

} // namespace ChartPainting
