#pragma once

#include "state/auth_state.h"
#include "state/inventory_repository.h"
#include "screens/screen_model.h"
#include "screens/keyed_rows_model.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>

// The figures of the administrators' panel for the signed-in branch: items per stock status,
// alerts per area, movements on each of the last seven days and the five products with the
// highest stock value. Everything is recomputed from the repository after every change of the
// repository or the sign-in state; the charts only draw what is here.
class AnalyticsScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT


    // Panel 1: counts per status (pedir, revisar, ok), their sum, and the legend texts
    // "{count} · {percent}%".
    Q_PROPERTY(QVariantList statusCounts READ statusCounts NOTIFY figuresChanged)
    Q_PROPERTY(int statusTotal READ statusTotal NOTIFY figuresChanged)
    Q_PROPERTY(QStringList statusLegend READ statusLegend NOTIFY figuresChanged)
    Q_PROPERTY(QStringList statusLabels READ statusLabels CONSTANT)
    // Panel 2: per area (cocina, barra, servicio) the pair [pedir, revisar], and the scale.
    Q_PROPERTY(QVariantList alertGroups READ alertGroups NOTIFY figuresChanged)
    Q_PROPERTY(double alertsMaximum READ alertsMaximum NOTIFY figuresChanged)
    Q_PROPERTY(QStringList areaLabels READ areaLabels CONSTANT)
    // Panel 3: movements per day, oldest first and today last, with weekday abbreviations.
    Q_PROPERTY(QVariantList trendCounts READ trendCounts NOTIFY figuresChanged)
    Q_PROPERTY(QStringList trendLabels READ trendLabels NOTIFY figuresChanged)
    Q_PROPERTY(double trendMaximum READ trendMaximum NOTIFY figuresChanged)
    // Panel 4: up to five rows (nombre, valueText, fill, barOpacity), highest value first.
    Q_PROPERTY(KeyedRowsModel *topItems READ topItems CONSTANT)

public:
    explicit AnalyticsScreenModel(QObject *parent = nullptr);


    [[nodiscard]] QVariantList statusCounts() const;
    [[nodiscard]] int statusTotal() const;
    [[nodiscard]] QStringList statusLegend() const;
    [[nodiscard]] static QStringList statusLabels();
    [[nodiscard]] QVariantList alertGroups() const;
    [[nodiscard]] double alertsMaximum() const { return alertsScale(m_alerts); }
    [[nodiscard]] static QStringList areaLabels();
    [[nodiscard]] QVariantList trendCounts() const;
    [[nodiscard]] QStringList trendLabels() const { return m_trendLabels; }
    [[nodiscard]] double trendMaximum() const;
    [[nodiscard]] KeyedRowsModel *topItems() const { return m_topItems; }

    // A chart's vertical maximum for its largest bar: a quarter above it, or 5 with no bar.
    [[nodiscard]] static double scaleFor(int top) { return top > 0 ? 1.25 * top : 5.0; }
    // count × 100 / total rounded half away from zero; 0 when total is 0.
    [[nodiscard]] static int percent(int count, int total);
    // The legend texts "{count} · {percent}%" for the counts per status.
    [[nodiscard]] static QStringList legendFor(const std::array<int, 3> &counts);
    // The alerts chart's maximum for the [pedir, revisar] pairs of the three areas.
    [[nodiscard]] static double alertsScale(const std::array<std::array<int, 2>, 3> &alerts);
    // "Lun" … "Dom" for ISO weekdays 1 … 7.
    [[nodiscard]] static QString weekdayAbbreviation(int dayOfWeek);
    // Movements per calendar day for the seven days ending on `now`'s day, oldest first.
    [[nodiscard]] static QList<int> trendFor(const QList<const InventoryMovement *> &movements,
                                             const QDateTime &now);
    // The items with a price, by stock value from highest, at most five.
    [[nodiscard]] static QList<InventoryItem *> topByValue(const QList<InventoryItem *> &items);

Q_SIGNALS:
    void figuresChanged();

private:
    void recompute() override;

    std::array<int, 3> m_statusCounts{};
    std::array<std::array<int, 2>, 3> m_alerts{};
    QList<int> m_trend = QList<int>(7, 0);
    QStringList m_trendLabels;
    KeyedRowsModel *m_topItems;
};
