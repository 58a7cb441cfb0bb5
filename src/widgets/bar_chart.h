#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// A bar chart of groups of bars at integer positions, spread evenly across the width, each
// bar rising from 0 on a fixed vertical maximum with its top corners rounded, and one label
// under each group. No axes, grid or border. A bar shows its value in a small tip above it
// while it is pressed.
class BarChart : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    // One entry per group: a list of numbers (one per bar) or a single number.
    Q_PROPERTY(QVariantList groups READ groups WRITE setGroups NOTIFY groupsChanged)
    // The colour of each bar position inside a group (the last one repeats).
    Q_PROPERTY(QVariantList barColors READ barColors WRITE setBarColors NOTIFY appearanceChanged)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum NOTIFY appearanceChanged)
    Q_PROPERTY(QStringList labels READ labels WRITE setLabels NOTIFY appearanceChanged)
    Q_PROPERTY(qreal barWidth READ barWidth WRITE setBarWidth NOTIFY appearanceChanged)
    Q_PROPERTY(qreal barSpacing READ barSpacing WRITE setBarSpacing NOTIFY appearanceChanged)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY appearanceChanged)
    Q_PROPERTY(QColor labelColor READ labelColor WRITE setLabelColor NOTIFY appearanceChanged)
    Q_PROPERTY(int labelPixelSize READ labelPixelSize WRITE setLabelPixelSize NOTIFY appearanceChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY appearanceChanged)
    // Height of the strip under the bars that holds the labels.
    Q_PROPERTY(qreal labelHeight READ labelHeight WRITE setLabelHeight NOTIFY appearanceChanged)
    // What each bar position inside a group stands for ("Pedir", "Revisar"), for the figures'
    // text; none for a chart of one bar per group.
    Q_PROPERTY(QStringList seriesNames READ seriesNames WRITE setSeriesNames NOTIFY appearanceChanged)
    // The chart's figures as text, for screen readers: "Cocina: Pedir 59, Revisar 48; Barra: …",
    // or "Lun: 3; Mar: 4; …" without series names.
    Q_PROPERTY(QString figuresText READ figuresText NOTIFY figuresTextChanged)
    // The bar showing its value, or -1 for none.
    Q_PROPERTY(int touchedGroup READ touchedGroup NOTIFY touchedChanged)
    Q_PROPERTY(int touchedBar READ touchedBar NOTIFY touchedChanged)

public:
    explicit BarChart(QQuickItem *parent = nullptr);

    [[nodiscard]] QVariantList groups() const { return m_groups; }
    void setGroups(const QVariantList &groups);
    [[nodiscard]] QVariantList barColors() const { return m_barColors; }
    void setBarColors(const QVariantList &colors);
    [[nodiscard]] double maximum() const { return m_maximum; }
    void setMaximum(double maximum);
    [[nodiscard]] QStringList labels() const { return m_labels; }
    void setLabels(const QStringList &labels);
    [[nodiscard]] qreal barWidth() const { return m_barWidth; }
    void setBarWidth(qreal width);
    [[nodiscard]] qreal barSpacing() const { return m_barSpacing; }
    void setBarSpacing(qreal spacing);
    [[nodiscard]] qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    [[nodiscard]] QColor labelColor() const { return m_labelColor; }
    void setLabelColor(const QColor &color);
    [[nodiscard]] int labelPixelSize() const { return m_labelPixelSize; }
    void setLabelPixelSize(int size);
    [[nodiscard]] QString fontFamily() const { return m_fontFamily; }
    void setFontFamily(const QString &family);
    [[nodiscard]] qreal labelHeight() const { return m_labelHeight; }
    void setLabelHeight(qreal height);
    [[nodiscard]] QStringList seriesNames() const { return m_seriesNames; }
    void setSeriesNames(const QStringList &names);
    [[nodiscard]] QString figuresText() const;
    [[nodiscard]] int touchedGroup() const { return m_touchedGroup; }
    [[nodiscard]] int touchedBar() const { return m_touchedBar; }

    [[nodiscard]] int groupCount() const { return int(m_groups.size()); }
    [[nodiscard]] Q_INVOKABLE int barCount(int group) const;
    [[nodiscard]] Q_INVOKABLE double value(int group, int bar) const;
    // Where a bar is drawn, in item coordinates (empty height for a value of 0).
    [[nodiscard]] Q_INVOKABLE QRectF barRect(int group, int bar) const;
    // Where a group's label is centred, in item coordinates.
    [[nodiscard]] Q_INVOKABLE QPointF labelCentre(int group) const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void groupsChanged();
    void appearanceChanged();
    void touchedChanged();
    void figuresTextChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    [[nodiscard]] qreal plotHeight() const;
    [[nodiscard]] qreal groupWidth(int group) const;
    [[nodiscard]] qreal groupLeft(int group) const;
    void touchAt(const QPointF &position);
    void setTouched(int group, int bar);

    QVariantList m_groups;
    QVariantList m_barColors;
    double m_maximum = 5;
    QStringList m_labels;
    QStringList m_seriesNames;
    qreal m_barWidth = 16;
    qreal m_barSpacing = 4;
    qreal m_cornerRadius = 4;
    QColor m_labelColor = QColor(0xFF6E6E6E);
    int m_labelPixelSize = 12;
    QString m_fontFamily;
    qreal m_labelHeight = 24;
    int m_touchedGroup = -1;
    int m_touchedBar = -1;
};
