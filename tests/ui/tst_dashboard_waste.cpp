/*
 * Records waste for one product with a price and one without, then checks what the open dashboard
 * makes of it for each role. The products are added after signing in, through the window's own
 * repository, so the section has to follow changes made while it is running. Only the
 * administrator's run goes on to the figures and the two widths.
 */
#include "test_main.h"
#include "harness.h"
#include "state/auth_state.h"
#include "state/inventory_repository.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The dashboard's waste section through the real window: an administrator sees today's value
// and the period's, with the products without a price apart; a cook sees none of it.
class TestDashboardWaste : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownByRole_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::newRow("administrator") << true;
        QTest::newRow("cook") << false;
    }
    void shownByRole()
    {
        QFETCH(bool, admin);
        AppHarness h;
        QVERIFY(h.signIn(admin ? u"velmiro"_s : u"prueba2"_s,
                         admin ? AppHarness::adminPassword() : AppHarness::userPassword()));
        InventoryRepository *repo = h.repository();
        InventoryItem *priced = repo->addItem(InventorySede::quintalva, InventoryArea::cocina, u"Nuevos"_s,
                                              u"Crema"_s, u"LT"_s, 1, 20, 10, 2500, u"velmiro"_s);
        InventoryItem *unpriced = repo->addItem(InventorySede::quintalva, InventoryArea::cocina, u"Nuevos"_s,
                                                u"Perejil"_s, u"ATADO"_s, 1, 20, 10, std::nullopt, u"velmiro"_s);
        QVERIFY(priced && unpriced);
        // Two units at 2500 make the $5.000 expected below. The unpriced product adds nothing to
        // that sum and is counted in the labels as "1 sin precio".
        QVERIFY(repo->recordWaste(priced, InventorySede::quintalva, 2, u"Vencido"_s, u"velmiro"_s));
        QVERIFY(repo->recordWaste(unpriced, InventorySede::quintalva, 1, u"Dañado"_s, u"velmiro"_s));
        QVERIFY(h.waitFor(u"dashboardScreen"_s));
        // The section must be found for both roles, as its visibility is read from the item: for
        // the cook it is hidden, not absent.
        QTRY_COMPARE(h.find(u"dashboardWaste"_s)->isVisible(), admin);
        if (!admin) {
            FOGAREL_VERIFY_NO_WARNINGS(h);
            return;
        }
        QVERIFY(h.reveal(u"statWastePeriod"_s));
        QCOMPARE(h.text(u"statWasteTodayValue"_s), u"$5.000"_s);
        QCOMPARE(h.text(u"statWasteTodayLabel"_s), u"Hoy · 1 sin precio"_s);
        QCOMPARE(h.text(u"statWastePeriodLabel"_s), u"Desde el inicio · 1 sin precio"_s);
        h.screenshot(u"dashboard-waste-wide"_s);
        h.resize(420, 760);
        // The new width lays the page out again, so the figure is brought back into view before
        // the picture.
        QVERIFY(h.reveal(u"statWastePeriod"_s));
        h.screenshot(u"dashboard-waste-narrow"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestDashboardWaste)
#include "tst_dashboard_waste.moc"
