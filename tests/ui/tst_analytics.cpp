#include "test_main.h"
#include "screens/analytics_screen.h"
#include "base/clock.h"
#include "harness.h"
#include "state/inventory_repository.h"

#include <QTest>

namespace {

constexpr int kPanelTab = 7;

QRectF barRect(QQuickItem *chart, int group, int bar)
{
    QRectF rect;
    QMetaObject::invokeMethod(chart, "barRect", Q_RETURN_ARG(QRectF, rect), Q_ARG(int, group),
                              Q_ARG(int, bar));
    return rect;
}

double barValue(QQuickItem *chart, int group, int bar)
{
    double value = 0;
    QMetaObject::invokeMethod(chart, "value", Q_RETURN_ARG(double, value), Q_ARG(int, group),
                              Q_ARG(int, bar));
    return value;
}

QString legend(int count, int total)
{
    return QStringLiteral("%1 · %2%").arg(count).arg(AnalyticsScreenModel::percent(count, total));
}

} // namespace

// The analytics panel driven through the real window.
class TestAnalytics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Clock::setNowForTesting(QDateTime(QDate(2026, 3, 12), QTime(10, 30))); } // Thu
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void panelsFollowTheRepository()
    {
        AppHarness h;
        QVERIFY(h.signIn("velmiro", AppHarness::adminPassword()));
        QVERIFY(h.openTab(kPanelTab));
        QCOMPARE(h.text("appBarTitle"), QStringLiteral("Panel de análisis"));
        const QStringList titles{"Estado del inventario", "Alertas por área",
                                 "Movimientos registrados (últimos 7 días)",
                                 "Top 5 productos por valor en stock"};
        double lastY = -1;
        for (int i = 0; i < titles.size(); ++i) {
            QQuickItem *title = h.find(QStringLiteral("analyticsTitle%1").arg(i));
            QVERIFY(title);
            QCOMPARE(title->property("text").toString(), titles.at(i));
            QVERIFY(title->y() > lastY);
            lastY = title->y();
        }

        // Donut and legend.
        InventoryRepository *repo = h.repository();
        const auto sede = InventorySede::quintalva;
        const int pedir = repo->countByStatus(sede, std::nullopt, StockStatus::pedir);
        const int revisar = repo->countByStatus(sede, std::nullopt, StockStatus::revisar);
        const int ok = repo->countByStatus(sede, std::nullopt, StockStatus::ok);
        const int total = pedir + revisar + ok;
        QCOMPARE(h.text("analyticsLegend0"), legend(pedir, total));
        QCOMPARE(h.text("analyticsLegend1"), legend(revisar, total));
        QCOMPARE(h.text("analyticsLegend2"), legend(ok, total));
        QQuickItem *donut = h.find("analyticsDonut");
        QCOMPARE(donut->width(), 150.0);
        QCOMPARE(donut->height(), 150.0);
        QVERIFY(!h.find("analyticsStatusEmpty")->isVisible());

        // Alerts: two 16 px bars per area on a scale of 1.25 × the most alerts.
        QQuickItem *alerts = h.find("analyticsAlertsChart");
        QCOMPARE(alerts->height(), 180.0);
        int top = 0;
        for (int a = 0; a < 3; ++a) {
            const auto area = kAllAreas[std::size_t(a)];
            QCOMPARE(barValue(alerts, a, 0), double(repo->countByStatus(sede, area, StockStatus::pedir)));
            QCOMPARE(barValue(alerts, a, 1), double(repo->countByStatus(sede, area, StockStatus::revisar)));
            QCOMPARE(barRect(alerts, a, 0).width(), 16.0);
            top = std::max(top, int(barValue(alerts, a, 0) + barValue(alerts, a, 1)));
        }
        QCOMPARE(alerts->property("maximum").toDouble(), 1.25 * top);
        QVERIFY(barRect(alerts, 0, 0).right() < barRect(alerts, 0, 1).left());
        QVERIFY(barRect(alerts, 0, 1).right() < barRect(alerts, 1, 0).left());

        // Trend: seven 18 px bars, today last; a saved count grows today's bar.
        QQuickItem *trend = h.find("analyticsTrendChart");
        QCOMPARE(trend->property("labels").toStringList(),
                 (QStringList{"Vie", "Sáb", "Dom", "Lun", "Mar", "Mié", "Jue"}));
        QCOMPARE(barRect(trend, 6, 0).width(), 18.0);
        const double today = barValue(trend, 6, 0);
        const double yesterday = barValue(trend, 5, 0);
        repo->registerMovement(repo->itemsForSede(sede).first(), std::nullopt, 1, QString(),
                               QStringLiteral("velmiro"));
        QCOMPARE(barValue(trend, 6, 0), today + 1);
        QCOMPARE(barValue(trend, 5, 0), yesterday);
        QVERIFY(barRect(trend, 6, 0).height() > 0);

        // Top five: a precious new product comes first with a full bar.
        repo->addItem(sede, InventoryArea::barra, "LICORES", "Reserva especial", "BOT", 0, 1, 1, 5e12,
                      QStringLiteral("velmiro"));
        QCOMPARE(h.text("analyticsTopName0"), QStringLiteral("Reserva especial"));
        QCOMPARE(h.text("analyticsTopValue0"), QStringLiteral("$5.000.000.000.000"));
        QQuickItem *bar0 = h.find("analyticsTopBar0");
        QCOMPARE(bar0->width(), bar0->parentItem()->width());
        QQuickItem *bar4 = h.find("analyticsTopBar4");
        QCOMPARE(bar4->opacity(), 0.44);
        QVERIFY(bar4->width() >= 0.02 * bar4->parentItem()->width() - 0.001);
        QVERIFY(!h.find("analyticsTopEmpty")->isVisible());

        h.screenshot("analytics-wide");
        h.find("analyticsScroll")->setProperty("contentY", 400);
        h.screenshot("analytics-wide-bottom");
        h.resize(420, 760);
        h.find("analyticsScroll")->setProperty("contentY", 0);
        h.screenshot("analytics-narrow");
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void aTouchedBarShowsItsValue()
    {
        AppHarness h;
        QVERIFY(h.signIn("velmiro", AppHarness::adminPassword()));
        QVERIFY(h.openTab(kPanelTab));
        QQuickItem *alerts = h.find("analyticsAlertsChart");
        const QRectF bar = barRect(alerts, 0, 0);
        QVERIFY(bar.height() > 0);
        const QPoint at = alerts->mapToScene(bar.center()).toPoint();
        QTest::mousePress(h.window(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(alerts->property("touchedGroup").toInt(), 0);
        QCOMPARE(alerts->property("touchedBar").toInt(), 0);
        h.screenshot("analytics-touched");
        QTest::mouseRelease(h.window(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(alerts->property("touchedGroup").toInt(), -1);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestAnalytics)
#include "tst_analytics.moc"
