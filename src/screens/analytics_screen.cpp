/*
 * Turns the signed-in branch's items and movements into figures ready for charts. recompute()
 * gathers them, hands the lists to trendFor() and topByValue(), and caches the results in members.
 * The getters repackage those members for QML and work out legends and scales on reading, so a
 * single figuresChanged() covers them together. The top products travel separately, as rows synced
 * into their own model.
 */
#include "screens/analytics_screen.h"

#include "base/clock.h"
#include "base/text_format.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QList<QByteArray> kTopRoles{"nombre", "valueText", "fill", "barOpacity"};

// Sorting key of a stock value: a value that is not a number goes last.
double sortKey(const InventoryItem *item)
{
    // An absent value sorts as 0. NaN compares false with everything, which would break the
    // consistent ordering that the sort requires.
    const double value = item->valorTotal().value_or(0.0);
    return std::isnan(value) ? -std::numeric_limits<double>::infinity() : value;
}

} // namespace

AnalyticsScreenModel::AnalyticsScreenModel(QObject *parent)
    : ScreenModel(parent)
    , m_topItems(new KeyedRowsModel(kTopRoles, {}, this))
{
    // Fills the weekday labels from the start, since they need no branch. The row model must
    // already exist here, as recompute() syncs into it.
    recompute();
}

QVariantList AnalyticsScreenModel::statusCounts() const
{
    QVariantList out;
    for (const int count : m_statusCounts)
        out.append(count);
    return out;
}

int AnalyticsScreenModel::statusTotal() const
{
    return m_statusCounts[0] + m_statusCounts[1] + m_statusCounts[2];
}

QStringList AnalyticsScreenModel::statusLegend() const
{
    return legendFor(m_statusCounts);
}

QStringList AnalyticsScreenModel::legendFor(const std::array<int, 3> &counts)
{
    QStringList out;
    const int total = counts[0] + counts[1] + counts[2];
    // Each share is rounded by itself, so the three need not add up to 100: counts of 1, 1 and 1
    // each show 33%.
    for (const int count : counts)
        out.append(TextFormat::count(count) + QStringLiteral(" · ")
                   + QString::number(percent(count, total)) + QLatin1Char('%'));
    return out;
}

double AnalyticsScreenModel::alertsScale(const std::array<std::array<int, 2>, 3> &alerts)
{
    int top = 0;
    // The scale follows the sum of a pair, not its larger half: [2, 3], [0, 1] and [4, 0] give 5,
    // hence a maximum of 6.25.
    for (const auto &pair : alerts)
        top = std::max(top, pair[0] + pair[1]);
    return scaleFor(top);
}

QStringList AnalyticsScreenModel::statusLabels()
{
    QStringList out;
    for (const StockStatus status : kAllStatuses)
        out.append(label(status));
    return out;
}

QVariantList AnalyticsScreenModel::alertGroups() const
{
    QVariantList out;
    // The explicit QVariant keeps each pair nested; appending the bare list would add its two
    // numbers to the outer list.
    for (const auto &pair : m_alerts)
        out.append(QVariant(QVariantList{pair[0], pair[1]}));
    return out;
}

QStringList AnalyticsScreenModel::areaLabels()
{
    QStringList out;
    for (const InventoryArea area : kAllAreas)
        out.append(label(area));
    return out;
}

QVariantList AnalyticsScreenModel::trendCounts() const
{
    QVariantList out;
    for (const int count : m_trend)
        out.append(count);
    return out;
}

double AnalyticsScreenModel::trendMaximum() const
{
    // Dereferencing the result needs a non-empty list, which holds because the trend has seven
    // entries from construction on.
    return scaleFor(*std::max_element(m_trend.cbegin(), m_trend.cend()));
}

int AnalyticsScreenModel::percent(int count, int total)
{
    // Without this, 0 / 0 would give NaN, which has no valid conversion to int.
    if (total == 0)
        return 0;
    return int(std::round(double(count) * 100.0 / double(total)));
}

QString AnalyticsScreenModel::weekdayAbbreviation(int dayOfWeek)
{
    static const QStringList names{QStringLiteral("Lun"), QStringLiteral("Mar"),
                                   QStringLiteral("Mié"), QStringLiteral("Jue"),
                                   QStringLiteral("Vie"), QStringLiteral("Sáb"),
                                   QStringLiteral("Dom")};
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? names.at(dayOfWeek - 1) : QString();
}

QList<int> AnalyticsScreenModel::trendFor(const QList<const InventoryMovement *> &movements,
                                          const QDateTime &now)
{
    // Slot 6 is today and slot 0 is six days ago.
    QList<int> counts(7, 0);
    const QDate today = now.toLocalTime().date();
    // Working out a local day is the costly part: instants more than a day away from the seven
    // days are passed over first (no time zone is a day away from UTC).
    const qint64 day = 86400000;
    const qint64 from = today.addDays(-6).startOfDay().toMSecsSinceEpoch() - day;
    const qint64 to = today.addDays(1).startOfDay().toMSecsSinceEpoch() + day;
    for (const InventoryMovement *m : movements) {
        const qint64 at = m->fecha().toMSecsSinceEpoch();
        if (at < from || at > to)
            continue;
        // Counts calendar days, not elapsed hours: at 00:10, a movement from 23:50 the evening
        // before is already 1 day back and lands in slot 5. Movements dated after today come out
        // negative and are dropped.
        const qint64 back = m->fecha().toLocalTime().date().daysTo(today);
        if (back >= 0 && back <= 6)
            ++counts[6 - back];
    }
    return counts;
}

QList<InventoryItem *> AnalyticsScreenModel::topByValue(const QList<InventoryItem *> &items)
{
    QList<InventoryItem *> priced;
    for (InventoryItem *item : items) {
        if (item->precioUnitario())
            priced.append(item);
    }
    // A stable sort leaves items of equal value in the order they were given, so ties do not swap
    // places between runs on the same list.
    std::stable_sort(priced.begin(), priced.end(), [](const InventoryItem *a, const InventoryItem *b) {
        return sortKey(a) > sortKey(b);
    });
    if (priced.size() > 5)
        priced.resize(5);
    return priced;
}

void AnalyticsScreenModel::recompute()
{
    // The results start at zero, so without a repository or a branch the old figures are cleared
    // rather than kept.
    std::array<int, 3> statusCounts{};
    std::array<std::array<int, 2>, 3> alerts{};
    QList<int> trend(7, 0);
    QList<InventoryItem *> top;
    const QDateTime now = Clock::now();

    const auto sede = auth() ? auth()->sede() : std::nullopt;
    if (repository() && sede) {
        const QList<InventoryItem *> items = repository()->itemsForSede(*sede);
        // The status number is used as the index, so it must stay between 0 and 2.
        for (const InventoryItem *item : items)
            ++statusCounts[std::size_t(item->status())];
        // The bound comes from kAllAreas, but the array has three rows: a fourth area needs a
        // wider array here, in m_alerts and in alertsScale().
        for (std::size_t a = 0; a < kAllAreas.size(); ++a) {
            alerts[a][0] = repository()->countByStatus(*sede, kAllAreas[a], StockStatus::pedir);
            alerts[a][1] = repository()->countByStatus(*sede, kAllAreas[a], StockStatus::revisar);
        }
        // The seven days, and one more on each side for the time zones (see trendFor).
        trend = trendFor(repository()->recentMovements(*sede, now.toLocalTime().date().addDays(-7).startOfDay()),
                         now);
        top = topByValue(items);
    }
    QStringList trendLabels;
    // Uses the same instant as the counts, so labels and bars agree even if midnight passes during
    // the run.
    const QDate today = now.toLocalTime().date();
    for (int back = 6; back >= 0; --back)
        trendLabels.append(weekdayAbbreviation(today.addDays(-back).dayOfWeek()));

    // The labels are compared too, because a new day can shift them while the counts stay equal.
    if (statusCounts != m_statusCounts || alerts != m_alerts || trend != m_trend
        || trendLabels != m_trendLabels) {
        m_statusCounts = statusCounts;
        m_alerts = alerts;
        m_trend = trend;
        m_trendLabels = trendLabels;
        Q_EMIT figuresChanged();
    }

    // Rows are keyed by rank, so a change of order updates the rows in place.
    QList<QVariantMap> rows;
    const double max = top.isEmpty() ? 0.0 : top.first()->valorTotal().value_or(0.0);
    // When the highest value is 0, dividing by 1 avoids 0 / 0.
    const double divisor = max == 0.0 ? 1.0 : max;
    for (qsizetype rank = 0; rank < top.size(); ++rank) {
        const InventoryItem *item = top.at(rank);
        const double value = item->valorTotal().value_or(0.0);
        const double ratio = value / divisor;
        // The lower limit keeps a sliver of bar visible: against a top value of 200, 50 fills 0.25
        // and 1 fills 0.02 instead of 0.005. NaN is caught first because clamp would let it
        // through.
        const double fill = std::isnan(ratio) ? 0.02 : std::clamp(ratio, 0.02, 1.0);
        // Five rows fade through 1.0, 0.86, 0.72, 0.58 and 0.44.
        const double opacity = std::clamp(1.0 - 0.14 * double(rank), 0.35, 1.0);
        rows.append({{u"key"_s, QString::number(rank)},
                     {u"nombre"_s, item->nombre()},
                     {u"valueText"_s, TextFormat::currency(value)},
                     {u"fill"_s, fill},
                     {u"barOpacity"_s, opacity}});
    }
    m_topItems->sync(rows);
}
