#pragma once

#include <QQuickPaintedItem>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// A donut of coloured sections, one per value, clockwise from the top: a ring of a fixed
// thickness around a free centre, with a small gap between neighbouring sections. A section of
// value 0 is kept in the list and simply takes no room. No titles, numbers, border or touch.
class DonutChart : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY changed)
    Q_PROPERTY(QVariantList colors READ colors WRITE setColors NOTIFY changed)
    Q_PROPERTY(qreal ringWidth READ ringWidth WRITE setRingWidth NOTIFY changed)
    Q_PROPERTY(qreal holeRadius READ holeRadius WRITE setHoleRadius NOTIFY changed)
    Q_PROPERTY(qreal gap READ gap WRITE setGap NOTIFY changed)
    // What each section stands for, and the sections as text for screen readers:
    // "Pedir: 59; Revisar: 48; OK: 230".
    Q_PROPERTY(QStringList labels READ labels WRITE setLabels NOTIFY changed)
    Q_PROPERTY(QString figuresText READ figuresText NOTIFY changed)

public:
    explicit DonutChart(QQuickItem *parent = nullptr);

    [[nodiscard]] QVariantList values() const { return m_values; }
    void setValues(const QVariantList &values);
    [[nodiscard]] QVariantList colors() const { return m_colors; }
    void setColors(const QVariantList &colors);
    [[nodiscard]] qreal ringWidth() const { return m_ringWidth; }
    void setRingWidth(qreal width);
    [[nodiscard]] qreal holeRadius() const { return m_holeRadius; }
    void setHoleRadius(qreal radius);
    [[nodiscard]] qreal gap() const { return m_gap; }
    void setGap(qreal gap);
    [[nodiscard]] QStringList labels() const { return m_labels; }
    void setLabels(const QStringList &labels);
    [[nodiscard]] QString figuresText() const;

    // The angle each section covers, in degrees, in the order of the values (0 for an empty
    // section; all 0 when the values add up to nothing).
    [[nodiscard]] Q_INVOKABLE QVariantList sweepAngles() const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void changed();

private:
    QVariantList m_values;
    QVariantList m_colors;
    qreal m_ringWidth = 26;
    qreal m_holeRadius = 42;
    qreal m_gap = 2;
    QStringList m_labels;
};
