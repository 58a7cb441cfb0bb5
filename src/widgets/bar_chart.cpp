#include "widgets/bar_chart.h"

#include "base/text_format.h"
#include "widgets/chart_painting.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// A bar with only its top corners rounded.
QPainterPath topRoundedBar(const QRectF &rect, qreal radius)
{
    const qreal r = std::min({radius, rect.width() / 2, rect.height()});
    QPainterPath path;
    path.moveTo(rect.left(), rect.bottom());
    path.lineTo(rect.left(), rect.top() + r);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(rect.right() - r, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(rect.right(), rect.bottom());
    path.closeSubpath();
    return path;
}

} // namespace

BarChart::BarChart(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    ChartPainting::setUp(*this);
    setAcceptedMouseButtons(Qt::LeftButton);
    connect(this, &BarChart::groupsChanged, this, [this] { update(); });
    connect(this, &BarChart::appearanceChanged, this, [this] { update(); });
    connect(this, &BarChart::touchedChanged, this, [this] { update(); });
    connect(this, &BarChart::groupsChanged, this, &BarChart::figuresTextChanged);
    connect(this, &BarChart::appearanceChanged, this, &BarChart::figuresTextChanged);
}

void BarChart::setGroups(const QVariantList &groups)
{
    if (m_groups == groups)
        return;
    m_groups = groups;
    if (m_touchedGroup >= groupCount() || m_touchedBar >= barCount(m_touchedGroup))
        setTouched(-1, -1);
    Q_EMIT groupsChanged();
}

void BarChart::setBarColors(const QVariantList &colors)
{
    if (m_barColors == colors)
        return;
    m_barColors = colors;
    Q_EMIT appearanceChanged();
}

void BarChart::setMaximum(double maximum)
{
    if (m_maximum == maximum)
        return;
    m_maximum = maximum;
    Q_EMIT appearanceChanged();
}

void BarChart::setLabels(const QStringList &labels)
{
    if (m_labels == labels)
        return;
    m_labels = labels;
    Q_EMIT appearanceChanged();
}

void BarChart::setSeriesNames(const QStringList &names)
{
    if (m_seriesNames == names)
        return;
    m_seriesNames = names;
    Q_EMIT appearanceChanged();
}

QString BarChart::figuresText() const
{
    QStringList groups;
    for (int group = 0; group < groupCount(); ++group) {
        QStringList bars;
        for (int bar = 0; bar < barCount(group); ++bar) {
            const QString name = m_seriesNames.value(bar);
            const QString figure = TextFormat::fmt(value(group, bar));
            bars.append(name.isEmpty() ? figure : name + QLatin1Char(' ') + figure);
        }
        groups.append(bars.join(QStringLiteral(", ")));
    }
    return ChartPainting::figuresText(m_labels, groups);
}

void BarChart::setBarWidth(qreal width)
{
    if (m_barWidth == width)
        return;
    m_barWidth = width;
    Q_EMIT appearanceChanged();
}

void BarChart::setBarSpacing(qreal spacing)
{
    if (m_barSpacing == spacing)
        return;
    m_barSpacing = spacing;
    Q_EMIT appearanceChanged();
}

void BarChart::setCornerRadius(qreal radius)
{
    if (m_cornerRadius == radius)
        return;
    m_cornerRadius = radius;
    Q_EMIT appearanceChanged();
}

void BarChart::setLabelColor(const QColor &color)
{
    if (m_labelColor == color)
        return;
    m_labelColor = color;
    Q_EMIT appearanceChanged();
}

void BarChart::setLabelPixelSize(int size)
{
    if (m_labelPixelSize == size)
        return;
    m_labelPixelSize = size;
    Q_EMIT appearanceChanged();
}

void BarChart::setFontFamily(const QString &family)
{
    if (m_fontFamily == family)
        return;
    m_fontFamily = family;
    Q_EMIT appearanceChanged();
}

void BarChart::setLabelHeight(qreal height)
{
    if (m_labelHeight == height)
        return;
    m_labelHeight = height;
    Q_EMIT appearanceChanged();
}

int BarChart::barCount(int group) const
{
    if (group < 0 || group >= groupCount())
        return 0;
    const QVariant entry = m_groups.at(group);
    return entry.typeId() == QMetaType::QVariantList ? int(entry.toList().size()) : 1;
}

double BarChart::value(int group, int bar) const
{
    if (bar < 0 || bar >= barCount(group))
        return 0;
    const QVariant entry = m_groups.at(group);
    return entry.typeId() == QMetaType::QVariantList ? entry.toList().at(bar).toDouble()
                                                       : entry.toDouble();
}

qreal BarChart::plotHeight() const
{
    return std::max<qreal>(0, height() - m_labelHeight);
}

qreal BarChart::groupWidth(int group) const
{
    const int bars = barCount(group);
    return bars > 0 ? bars * m_barWidth + (bars - 1) * m_barSpacing : 0;
}

qreal BarChart::groupLeft(int group) const
{
    // Even spacing: the same free space before, between and after the groups.
    qreal used = 0;
    for (int g = 0; g < groupCount(); ++g)
        used += groupWidth(g);
    const qreal gap = (width() - used) / (groupCount() + 1);
    qreal left = gap;
    for (int g = 0; g < group; ++g)
        left += groupWidth(g) + gap;
    return left;
}

QRectF BarChart::barRect(int group, int bar) const
{
    if (bar < 0 || bar >= barCount(group))
        return {};
    const double v = value(group, bar);
    const double fraction = m_maximum > 0 && v > 0 ? std::min(1.0, v / m_maximum) : 0.0;
    const qreal h = plotHeight() * fraction;
    const qreal left = groupLeft(group) + bar * (m_barWidth + m_barSpacing);
    return QRectF(left, plotHeight() - h, m_barWidth, h);
}

QPointF BarChart::labelCentre(int group) const
{
    return QPointF(groupLeft(group) + groupWidth(group) / 2, plotHeight() + m_labelHeight / 2);
}

void BarChart::paint(QPainter *painter)
{
    ChartPainting::beginShapes(*painter);
    for (int g = 0; g < groupCount(); ++g) {
        for (int b = 0; b < barCount(g); ++b) {
            const QRectF rect = barRect(g, b);
            if (rect.height() <= 0)
                continue;
            const QVariant colour = m_barColors.isEmpty()
                ? QVariant()
                : m_barColors.at(std::min<qsizetype>(b, m_barColors.size() - 1));
            painter->setBrush(ChartPainting::shapeColour(colour));
            painter->drawPath(topRoundedBar(rect, m_cornerRadius));
        }
    }

    QFont font(m_fontFamily);
    font.setPixelSize(m_labelPixelSize);
    painter->setFont(font);
    painter->setPen(m_labelColor);
    for (int g = 0; g < groupCount() && g < m_labels.size(); ++g) {
        const QPointF centre = labelCentre(g);
        const qreal w = std::max<qreal>(groupWidth(g), 60);
        painter->drawText(QRectF(centre.x() - w / 2, plotHeight(), w, m_labelHeight),
                          Qt::AlignCenter, m_labels.at(g));
    }

    if (m_touchedGroup < 0)
        return;
    // The value tip above the touched bar.
    const QRectF bar = barRect(m_touchedGroup, m_touchedBar);
    const QString text = TextFormat::fmt(value(m_touchedGroup, m_touchedBar));
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text) + 16, metrics.height() + 8);
    QRectF tip(bar.center().x() - size.width() / 2, bar.top() - size.height() - 6, size.width(),
               size.height());
    tip.moveLeft(std::clamp(tip.left(), 0.0, std::max<qreal>(0, width() - tip.width())));
    tip.moveTop(std::max<qreal>(0, tip.top()));
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0xE6323232));
    painter->drawRoundedRect(tip, 6, 6);
    painter->setPen(Qt::white);
    painter->drawText(tip, Qt::AlignCenter, text);
}

void BarChart::touchAt(const QPointF &position)
{
    // A bar answers over its whole column, so that short bars are easy to touch.
    for (int g = 0; g < groupCount(); ++g) {
        for (int b = 0; b < barCount(g); ++b) {
            const QRectF bar = barRect(g, b);
            if (position.x() >= bar.left() && position.x() <= bar.right()
                && position.y() <= plotHeight()) {
                setTouched(g, b);
                return;
            }
        }
    }
    setTouched(-1, -1);
}

void BarChart::setTouched(int group, int bar)
{
    if (m_touchedGroup == group && m_touchedBar == bar)
        return;
    m_touchedGroup = group;
    m_touchedBar = bar;
    Q_EMIT touchedChanged();
}

void BarChart::mousePressEvent(QMouseEvent *event)
{
    touchAt(event->position());
    event->accept();
}

void BarChart::mouseReleaseEvent(QMouseEvent *event)
{
    setTouched(-1, -1);
    event->accept();
}

void BarChart::mouseUngrabEvent()
{
    setTouched(-1, -1);
}
