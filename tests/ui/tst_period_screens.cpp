#include "test_main.h"

#include "base/clock.h"
#include "harness.h"
#include "screens/keyed_rows_model.h"
#include "state/inventory_repository.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMovementsTab = 6;
constexpr int kPanelTab = 7;
constexpr auto kSede = InventorySede::quintalva;

void widths()
{
    QTest::addColumn<int>("width");
    QTest::newRow("wide") << 1100;
    QTest::newRow("narrow") << 420;
}

// What a chip reads.
QString chip(const AppHarness &h, const QString &objectName)
{
    const QQuickItem *item = h.find(objectName);
    return item ? item->property("label").toString() : QString();
}

} // namespace

// The period pages driven through the real window: closing a period from the panel, reading
// theoretical against actual use of the open and of a closed period, and the closed period's
// chip on the movements screen.
class TestPeriodScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Clock::setNowForTesting(QDateTime(QDate(2026, 3, 12), QTime(10, 30))); }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void closeFromThePanel_data() { widths(); }
    // The close page names the areas without a count in its question; Escape closes nothing,
    // confirming closes period 1 and the page then tells of period 2.
    void closeFromThePanel()
    {
        QFETCH(int, width);
        AppHarness h;
        h.resize(width, 800);
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(h.openTab(kPanelTab));
        InventoryRepository *repo = h.repository();
        QVERIFY(h.clickInView(u"analyticsPeriodClose"_s));
        QVERIFY(h.waitStill());
        QVERIFY(h.waitFor(u"periodCloseScreen"_s));
        QCOMPARE(h.text(u"periodCloseArea1"_s), u"Barra: sin conteo aplicado"_s);

        h.screenshot(u"period-close-%1"_s.arg(width));
        // By keyboard: the question, then Escape.
        QVERIFY(h.tabTo(u"periodCloseButton"_s));
        h.pressKey(Qt::Key_Space);
        QVERIFY(h.waitFor(u"confirmDialogConfirm"_s));
        QCOMPARE(h.text(u"confirmDialogMessage"_s),
                 u"Cocina, Barra y Servicio no tienen un conteo aplicado. ¿Cerrar igual?"_s);
        h.pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!h.isShown(u"confirmDialog"_s));
        QVERIFY(h.isShown(u"periodCloseScreen"_s));
        QVERIFY(repo->closedPeriods(kSede).isEmpty());

        // By mouse: confirmed.
        QVERIFY(h.clickInView(u"periodCloseButton"_s));
        QVERIFY(h.waitFor(u"confirmDialogConfirm"_s));
        QVERIFY(h.click(u"confirmDialogConfirm"_s));
        QTRY_VERIFY(!h.isShown(u"periodCloseScreen"_s));
        QCOMPARE(h.messageText(), u"Periodo 1 cerrado"_s);
        QCOMPARE(repo->closedPeriods(kSede).size(), 1);
        QVERIFY(h.waitStill());
        QVERIFY(h.clickInView(u"analyticsPeriodClose"_s));
        QVERIFY(h.waitStill());
        QVERIFY(h.waitFor(u"periodCloseScreen"_s));
        QCOMPARE(h.text(u"periodCloseTitle"_s), u"Periodo 2"_s);
        QCOMPARE(h.text(u"periodCloseFact0"_s), u"Desde el 12/03/2026 10:30"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void readTheOpenAndAClosedPeriod_data() { widths(); }
    // A use moves the open period's row; after a close the chooser offers the closed period,
    // whose row keeps it, while the open one starts again; the movements show the closed
    // period's chip.
    void readTheOpenAndAClosedPeriod()
    {
        QFETCH(int, width);
        AppHarness h;
        h.resize(width, 800);
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        InventoryRepository *repo = h.repository();
        // A use of a priced product: the only gap of the period, so its row comes first.
        InventoryItem *item = nullptr;
        for (InventoryItem *candidate : repo->itemsForArea(kSede, InventoryArea::cocina)) {
            if (candidate->precioUnitario().value_or(0) > 0 && candidate->stockActual() >= 1) {
                item = candidate;
                break;
            }
        }
        QVERIFY(item);
        QVERIFY(repo->recordUse(item, kSede, 1, u"velmiro"_s));
        const QString row = u"periodVarianceFigures_%1"_s.arg(item->id());
        const QString wasted = u"Uso 1 "_s + item->unidad();

        QVERIFY(h.openTab(kPanelTab));
        QVERIFY(h.clickInView(u"analyticsPeriodDetail"_s));
        QVERIFY(h.waitStill());
        QVERIFY(h.waitFor(u"periodVarianceScreen"_s));
        QCOMPARE(chip(h, u"periodVarianceChoice0"_s), u"Periodo en curso"_s);
        QTRY_VERIFY(h.find(row));
        QVERIFY(h.text(row).contains(wasted));
        QVERIFY(h.text(u"periodVarianceSpan"_s).startsWith(u"Desde el inicio"_s));

        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 12), QTime(11, 0)));
        QVERIFY(repo->closePeriod(kSede, UserRole::admin, u"velmiro"_s));
        QTRY_COMPARE(chip(h, u"periodVarianceChoice1"_s), u"Periodo 1 · hasta 12/03"_s);
        QTRY_VERIFY(h.text(row).contains(u"Uso 0 "_s));
        QVERIFY(h.clickInView(u"periodVarianceChoice1"_s));
        QTRY_VERIFY(h.text(row).contains(wasted));
        QCOMPARE(h.text(u"periodVarianceSpan"_s), u"Desde el inicio hasta el 12/03/2026 11:00"_s);
        h.screenshot(u"period-variance-%1"_s.arg(width));

        QVERIFY(h.click(u"appBarBack"_s));
        QTRY_VERIFY(!h.isShown(u"periodVarianceScreen"_s));
        QVERIFY(h.waitStill());

        // The movements: the closed period's chip narrows the list to its instants.
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 12), QTime(12, 0)));
        QVERIFY(repo->recordUse(item, kSede, 1, u"velmiro"_s));
        QVERIFY(h.openTab(kMovementsTab));
        QCOMPARE(chip(h, u"movementsClosedPeriod1"_s), u"Periodo 1 · hasta 12/03"_s);
        QVERIFY(h.clickInView(u"movementsClosedPeriod1"_s));
        QTRY_VERIFY(h.find(u"movementsClosedPeriod1"_s)->property("selected").toBool());
        QQuickItem *list = h.find(u"movementsList"_s);
        QVERIFY(list);
        auto *rows = list->property("rows").value<KeyedRowsModel *>();
        QVERIFY(rows);
        for (const QVariantMap &row : rows->rows()) {
            if (!row.value(u"heading"_s).toBool())
                QVERIFY(row.value(u"time"_s).toString() != u"12:00"_s);
        }
        QVERIFY(rows->count() > 0);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestPeriodScreens)
#include "tst_period_screens.moc"
