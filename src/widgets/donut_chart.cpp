#include "widgets/donut_chart.h"

#include "base/text_format.h"
#include "widgets/chart_painting.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

DonutChart::DonutChart(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    ChartPainting::setUp(*this);
    connect(this, &DonutChart::changed, this, [this] { update(); });
}

void DonutChart::setValues(const QVariantList &values)
{
    if (m_values == values)
        return;
    m_values = values;
    Q_EMIT changed();
}

void DonutChart::setColors(const QVariantList &colors)
{
    if (m_colors == colors)
        return;
    m_colors = colors;
    Q_EMIT changed();
}

void DonutChart::setRingWidth(qreal width)
{
    if (m_ringWidth == width)
        return;
    m_ringWidth = width;
    Q_EMIT changed();
}

void DonutChart::setHoleRadius(qreal radius)
{
    if (m_holeRadius == radius)
        return;
    m_holeRadius = radius;
    Q_EMIT changed();
}

void DonutChart::setGap(qreal gap)
{
    if (m_gap == gap)
        return;
    m_gap = gap;
    Q_EMIT changed();
}

void DonutChart::setLabels(const QStringList &labels)
{
    if (m_labels == labels)
        return;
    m_labels = labels;
    Q_EMIT changed();
}

QString DonutChart::figuresText() const
{
    QStringList figures;
    for (const QVariant &v : m_values)
        figures.append(TextFormat::fmt(v.toDouble()));
    return ChartPainting::figuresText(m_labels, figures);
}

QVariantList DonutChart::sweepAngles() const
{
    double total = 0;
    for (const QVariant &v : m_values)
        total += std::max(0.0, v.toDouble());
    QVariantList out;
    for (const QVariant &v : m_values)
        out.append(total > 0 ? 360.0 * std::max(0.0, v.toDouble()) / total : 0.0);
    return out;
}

void DonutChart::paint(QPainter *painter)
{
    const QVariantList sweeps = sweepAngles();
    const QPointF centre(width() / 2, height() / 2);
    const qreal outer = m_holeRadius + m_ringWidth;
    const QRectF outerBox(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
    const QRectF innerBox(centre.x() - m_holeRadius, centre.y() - m_holeRadius, 2 * m_holeRadius,
                          2 * m_holeRadius);
    ChartPainting::beginShapes(*painter);

    // Qt's angles run counter-clockwise from three o'clock; the sections run clockwise from
    // twelve.
    qreal start = 90;
    QList<qreal> boundaries;
    int drawn = 0;
    for (qsizetype i = 0; i < sweeps.size(); ++i) {
        const qreal sweep = sweeps.at(i).toDouble();
        if (sweep <= 0)
            continue;
        ++drawn;
        QPainterPath section;
        section.arcMoveTo(outerBox, start);
        section.arcTo(outerBox, start, -sweep);
        section.arcTo(innerBox, start - sweep, sweep);
        section.closeSubpath();
        const QVariant colour = i < m_colors.size() ? m_colors.at(i) : QVariant();
        painter->setBrush(ChartPainting::shapeColour(colour));
        painter->drawPath(section);
        boundaries.append(start);
        start -= sweep;
    }

    // The gaps: straight cuts of the gap's width along each border between two sections.
    if (drawn < 2 || m_gap <= 0)
        return;
    painter->setCompositionMode(QPainter::CompositionMode_Clear);
    painter->setPen(QPen(Qt::black, m_gap, Qt::SolidLine, Qt::FlatCap));
    for (const qreal angle : std::as_const(boundaries)) {
        const qreal radians = qDegreesToRadians(angle);
        const QPointF direction(std::cos(radians), -std::sin(radians));
        painter->drawLine(centre + direction * (m_holeRadius - 1), centre + direction * (outer + 1));
    }
}
