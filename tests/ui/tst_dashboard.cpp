/*
 * Signs in to the real window, changes stock straight through the repository behind it, and reads
 * the home tab back by object name. Each test builds its own harness and has to sign in before it
 * looks anything up. Since the repository is changed without a click, a waiting check comes first
 * after each change, and the plain checks behind it rely on that wait. The check for warnings
 * closes each test so that it covers every step before it.
 */
#include "test_main.h"
#include "state/auth_state.h"
#include "harness.h"
#include "state/inventory_repository.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The home tab through the real window: figures by role, the area cards, the products to
// order with their limit, and signing out.
class TestDashboard : public QObject {
    Q_OBJECT

    // Brings every item of the first branch to "ok".
    static void fillEverything(InventoryRepository *repo)
    {
        for (InventoryItem *item : repo->itemsForSede(InventorySede::quintalva)) {
            // The first amount passed exceeds the second by maximo + 1: with salidas 4 and maximo
            // 10 it is 15 against 4, a margin of 11. Items already "ok" get no movement.
            if (item->status() != StockStatus::ok)
                repo->registerMovement(item, item->salidas() + item->maximo() + 1, item->salidas(),
                    QString(), u"velmiro"_s);
        }
    }
    // Adds a product that is at once due for ordering: 12.5 against 10 gives the suggested 2.5 UND
    // that productsToOrderAndTheirLimit() expects.
    static void addToOrder(InventoryRepository *repo, const QString &nombre)
    {
        repo->addItem(InventorySede::quintalva, InventoryArea::barra, u"Nuevos"_s, nombre, u"UND"_s,
            10, 12.5, 10, std::nullopt, u"velmiro"_s);
    }

private Q_SLOTS:
    void figuresByRole_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("thirdLabel");
        QTest::newRow("administrator") << "velmiro" << AppHarness::adminPassword() << "Valor stock";
        QTest::newRow("user") << "prueba2" << AppHarness::userPassword() << "En revisión";
    }
    void figuresByRole()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        AppHarness h;
        QVERIFY(h.signIn(user, password));
        QCOMPARE(h.text(u"dashboardGreeting"_s), u"Hola, "_s + user + u" 👋"_s);
        QCOMPARE(h.text(u"dashboardSede"_s), u"Quintalva"_s);
        // A fixed figure of the starting stock, like the area totals below: a change to that stock
        // has to be carried over here.
        QCOMPARE(h.text(u"statProductosValue"_s), u"337"_s);
        // QTEST reads the expected label from the data row by column name, which is why thirdLabel
        // is not fetched above.
        QTEST(h.text(u"statThirdLabel"_s), "thirdLabel");
        const auto repo = h.repository();
        if (h.auth()->isAdmin()) {
            QVERIFY(h.text(u"statThirdValue"_s).startsWith(u"$"_s));
        } else {
            QCOMPARE(h.text(u"statThirdValue"_s),
                QString::number(repo->countByStatus(
                    InventorySede::quintalva, std::nullopt, StockStatus::revisar)));
        }
        QCOMPARE(h.text(u"areaCardTotal_0"_s), u"159 productos"_s);
        QCOMPARE(h.text(u"areaCardTotal_2"_s), u"29 productos"_s);
        h.screenshot(u"dashboard-"_s + user);
        h.resize(420, 760);
        h.screenshot(u"dashboard-narrow-"_s + user);

        // A card opens its area's tab.
        QQuickItem *card = h.find(u"areaCard_1"_s);
        h.reveal(card);
        h.click(card);
        // Tabs are numbered two past the cards: card 1 opens tab 3.
        QTRY_COMPARE(h.find(u"homeTabs"_s)->property("currentIndex").toInt(), 3);
        QCOMPARE(h.text(u"appBarTitle"_s), u"Barra"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void productsToOrderAndTheirLimit()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        InventoryRepository *repo = h.repository();
        // Products of the starting stock still due for ordering would upset the exact counts
        // below.
        fillEverything(repo);
        QVERIFY(h.waitFor(u"toOrderEmpty"_s));
        QCOMPARE(h.text(u"toOrderCount"_s), u"0"_s);
        QVERIFY(!h.find(u"areaCardPills_0"_s)->isVisible());
        h.screenshot(u"dashboard-empty"_s);

        // Fifteen products fill rows 0 to 14 exactly, the most the list shows without its "more"
        // line.
        for (int i = 1; i <= 15; ++i)
            addToOrder(repo, u"Producto %1"_s.arg(i));
        QTRY_VERIFY(!h.find(u"toOrderEmpty"_s)->isVisible());
        QVERIFY(h.find(u"toOrderRow14"_s));
        QVERIFY(!h.find(u"toOrderRow15"_s));
        QVERIFY(!h.find(u"toOrderMore"_s)->isVisible());
        QCOMPARE(h.text(u"toOrderSubtitle0"_s), u"Barra · Sugerido: 2.5 UND"_s);
        QVERIFY(h.find(u"areaCardPedir_1"_s)->isVisible());
        QVERIFY(!h.find(u"areaCardRevisar_1"_s)->isVisible());
        // Only Barra received products, so card 0 must still show no pills.
        QVERIFY(!h.find(u"areaCardPills_0"_s)->isVisible());

        addToOrder(repo, u"Producto 16"_s);
        QTRY_VERIFY(h.find(u"toOrderMore"_s)->isVisible());
        QCOMPARE(h.text(u"toOrderMore"_s), u"y 1 más..."_s);
        QCOMPARE(h.text(u"toOrderCount"_s), u"16"_s);
        QCOMPARE(h.text(u"statPorPedirValue"_s), u"16"_s);
        // Rows keep the order of adding, so the sixteenth product is the one left out. Plain text
        // order would put "Producto 8" in this row.
        QCOMPARE(h.text(u"toOrderName14"_s), u"Producto 15"_s);

        // A row opens the product's detail page.
        QQuickItem *row = h.find(u"toOrderRow0"_s);
        h.reveal(row);
        h.screenshot(u"dashboard-to-order"_s);
        h.click(row);
        QVERIFY(h.waitFor(u"itemDetailScreen"_s));
        QTRY_COMPARE(h.text(u"appBarTitle"_s), u"Producto 1"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void signOutReturnsToLogin()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"prueba2"_s, AppHarness::userPassword()));
        QVERIFY(h.click(u"signOutButton"_s));
        QVERIFY(h.waitFor(u"loginScreen"_s));
        // The login page alone would not prove that the session ended.
        QVERIFY(!h.auth()->isLoggedIn());
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
