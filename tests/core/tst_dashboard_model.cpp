/*
 * Checks the dashboard's model against a repository with the seed products: its figures, its area
 * rows and its list of products to order. Two signed-in accounts, one of them an administrator,
 * are made once and shared by the tests, while each test makes its own repository. A test opens a
 * model on that repository and one account, moves stock through the repository and reads the
 * model's texts and rows back. An active model follows those changes by itself, so no test asks
 * for a reload. The clock stands still for the whole run.
 */
#include "test_main.h"
#include "base/clock.h"
#include "credentials/credential_table.h"
#include "signed_in.h"
#include "screens/dashboard_screen.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

// The dashboard's figures by role, the area summaries and the list of products to order.
class TestDashboardModel : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthState> m_admin;
    std::unique_ptr<AuthState> m_user;

    // Brings every item of the first branch to "ok", so that a test controls what is to order.
    static void fillEverything(InventoryRepository &repo)
    {
        // Stock is the initial figure plus entradas less salidas. With entradas set to salidas +
        // maximo + 1 it ends at the initial figure + maximo + 1: for maximo 20 and salidas 4,
        // entradas become 25 and the stock is 21 above the initial. Products already ok are left
        // as they are.
        for (InventoryItem *item : repo.itemsForSede(InventorySede::quintalva)) {
            if (item->status() != StockStatus::ok)
                repo.registerMovement(item, item->salidas() + item->maximo() + 1, item->salidas(),
                    QString(), u"velmiro"_s);
        }
    }

    static InventoryItem *toOrder(InventoryRepository &repo, InventoryArea area, double maximo,
        const QString &nombre = u"Producto"_s)
    {
        // Stock 10 at a minimum of 10: to order, suggested maximo - 10.
        return repo.addItem(InventorySede::quintalva, area, u"Nuevos"_s, nombre, u"UND"_s, 10,
            maximo, 10, std::nullopt, u"velmiro"_s);
    }

    // The model gets bare pointers, so the caller keeps the repository and the account alive as
    // long as the model. Each test declares its repository before the model, which is therefore
    // destroyed first.
    std::unique_ptr<DashboardScreenModel> open(InventoryRepository &repo, AuthState *auth)
    {
        auto model = std::make_unique<DashboardScreenModel>();
        model->setRepository(&repo);
        model->setAuth(auth);
        return model;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Points Qt's standard locations at test directories instead of the user's own, before
        // anything below can ask for one.
        QStandardPaths::setTestModeEnabled(true);
        // A fixed noon keeps the results from depending on the day of the run; cleanupTestCase
        // lets the clock go again.
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 7), QTime(12, 0)));
        m_admin = FogarelTest::signedIn(u"velmiro"_s, InventorySede::quintalva);
        m_user = FogarelTest::signedIn(u"prueba2"_s, InventorySede::quintalva);
        // A failure in initTestCase keeps the tests from running, so none of them meets a null
        // account.
        QVERIFY(m_admin);
        QVERIFY(m_user);
    }
    void cleanupTestCase() { Clock::setNowForTesting(std::nullopt); }

    // A hidden screen only notes a change and rebuilds once when it is shown again.
    void hiddenScreenRebuildsWhenShown()
    {
        InventoryRepository repo;
        auto model = open(repo, m_admin.get());
        // Made after open(), so whatever the model builds while it is being set up is not counted.
        QSignalSpy rebuilt(model.get(), &DashboardScreenModel::recomputed);
        const QString before = model->productosText();
        model->setActive(false);
        toOrder(repo, InventoryArea::cocina, 20);
        toOrder(repo, InventoryArea::barra, 20);
        QCOMPARE(rebuilt.count(), 0);
        QVERIFY(model->stale());
        QCOMPARE(model->productosText(), before);
        model->setActive(true);
        QCOMPARE(rebuilt.count(), 1);
        QVERIFY(!model->stale());
        // Both additions show up after the one rebuild. toInt() can read the text because the seed
        // count is below a thousand: a grouped "1.337" would give 0.
        QCOMPARE(model->productosText(), QString::number(before.toInt() + 2));
        // Shown, it follows every change at once.
        toOrder(repo, InventoryArea::servicio, 20);
        QCOMPARE(rebuilt.count(), 2);
        QCOMPARE(model->productosText(), QString::number(before.toInt() + 3));
    }

    void figuresByRole()
    {
        InventoryRepository repo;
        auto admin = open(repo, m_admin.get());
        auto user = open(repo, m_user.get());
        QCOMPARE(admin->greeting(), u"Hola, velmiro 👋"_s);
        QCOMPARE(user->greeting(), u"Hola, prueba2 👋"_s);
        QCOMPARE(admin->productosText(), u"337"_s);
        // Counted over the whole branch, as no area is given, and taken from the repository so
        // that the check does not hang on how many seed products are to order.
        const int pedir
            = repo.countByStatus(InventorySede::quintalva, std::nullopt, StockStatus::pedir);
        QCOMPARE(admin->porPedirText(), QString::number(pedir));
        QCOMPARE(admin->toOrderCountText(), QString::number(pedir));
        QCOMPARE(admin->thirdLabel(), u"Valor stock"_s);
        // Just the currency sign is compared, since the amount follows from the seed's stock and
        // prices.
        QVERIFY(admin->thirdValue().startsWith(u"$"_s));
        QCOMPARE(admin->thirdStatus(), Stock::of(StockStatus::ok));
        QCOMPARE(user->thirdLabel(), u"En revisión"_s);
        QCOMPARE(user->thirdValue(),
            QString::number(
                repo.countByStatus(InventorySede::quintalva, std::nullopt, StockStatus::revisar)));
        QCOMPARE(user->thirdStatus(), Stock::of(StockStatus::revisar));
        // Everything but the third box is the same for both roles.
        QCOMPARE(user->porPedirText(), admin->porPedirText());
        QCOMPARE(user->toOrder()->rows().size(), admin->toOrder()->rows().size());
    }

    void areaSummaries()
    {
        InventoryRepository repo;
        auto model = open(repo, m_admin.get());
        // Checks the rows' signals against their contents from here on, so it has to exist before
        // the movements below.
        QAbstractItemModelTester tester(
            model->areas(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model->areas()->count(), 3);
        QCOMPARE(model->areas()->value(0, "label").toString(), u"Cocina"_s);
        QCOMPARE(model->areas()->value(1, "totalCount").toInt(), 149);
        QCOMPARE(model->areas()->value(2, "totalCount").toInt(), 29);

        fillEverything(repo);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(model->areas()->value(i, "pedirCount").toInt(), 0);
            QCOMPARE(model->areas()->value(i, "revisarCount").toInt(), 0);
        }
        // One item to review in the bar, nothing to order there.
        InventoryItem *barItem
            = repo.itemsForArea(InventorySede::quintalva, InventoryArea::barra).first();
        // Halfway between the two limits is neither low enough to order nor full: a minimum of 10
        // and a maximum of 20 give 15.
        const double stock = (barItem->minimo() + barItem->maximo()) / 2;
        // Entradas stay and salidas are worked out from the stock wanted. With an initial figure
        // of 0, entradas of 21 and a stock of 15, salidas become 6.
        repo.registerMovement(barItem, barItem->entradas(),
            barItem->inventarioInicial() + barItem->entradas() - stock, QString(), u"velmiro"_s);
        QCOMPARE(barItem->status(), StockStatus::revisar);
        QCOMPARE(model->areas()->value(1, "pedirCount").toInt(), 0);
        QCOMPARE(model->areas()->value(1, "revisarCount").toInt(), 1);
    }

    void toOrderList()
    {
        InventoryRepository repo;
        auto model = open(repo, m_user.get());
        QAbstractItemModelTester tester(
            model->toOrder(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        fillEverything(repo);
        // With the seed products filled, the list holds just what this test adds.
        QVERIFY(model->toOrderEmpty());
        QCOMPARE(model->toOrderCountText(), u"0"_s);
        QCOMPARE(model->toOrderMoreText(), QString());

        // Repository order, not by name or amount; whole suggestions without decimals.
        toOrder(repo, InventoryArea::servicio, 12.5, u"Zeta"_s);
        toOrder(repo, InventoryArea::cocina, 13, u"Alfa"_s);
        QVERIFY(!model->toOrderEmpty());
        QCOMPARE(model->toOrder()->value(0, "nombre").toString(), u"Zeta"_s);
        QCOMPARE(
            model->toOrder()->value(0, "subtitle").toString(), u"Servicio · Sugerido: 2.5 UND"_s);
        QCOMPARE(model->toOrder()->value(1, "subtitle").toString(), u"Cocina · Sugerido: 3 UND"_s);

        // Thirteen more on top of Zeta and Alfa make 15, the most the list shows; the text for the
        // rest stays empty until there is a sixteenth.
        for (int i = 2; i < 15; ++i)
            toOrder(repo, InventoryArea::barra, 20);
        QCOMPARE(model->toOrder()->count(), 15);
        QCOMPARE(model->toOrderMoreText(), QString());
        QCOMPARE(model->toOrderCountText(), u"15"_s);

        QSignalSpy recomputed(model.get(), &DashboardScreenModel::recomputed);
        toOrder(repo, InventoryArea::barra, 20, u"Decimosexto"_s);
        // One addition makes one rebuild. The list stays at 15 rows while both counts go to 16, so
        // they are not taken from the rows shown.
        QCOMPARE(recomputed.count(), 1);
        QCOMPARE(model->toOrder()->count(), 15);
        QCOMPARE(model->toOrderMoreText(), u"y 1 más..."_s);
        QCOMPARE(model->toOrderCountText(), u"16"_s);
        QCOMPARE(model->porPedirText(), u"16"_s);

        // The first one ordered: it leaves the list and the sixteenth moves up.
        InventoryItem *first = repo.itemById(model->toOrder()->value(0, "itemId").toInt());
        // Negative salidas raise the stock: 10 - (-10) = 20, past Zeta's maximum of 12.5, so it is
        // no longer to order.
        repo.registerMovement(first, std::nullopt, -10, QString(), u"velmiro"_s);
        QCOMPARE(model->toOrder()->count(), 15);
        QCOMPARE(model->toOrder()->value(0, "nombre").toString(), u"Alfa"_s);
        QCOMPARE(model->toOrder()->value(14, "nombre").toString(), u"Decimosexto"_s);
        QCOMPARE(model->toOrderMoreText(), QString());
    }

    // Counts of things are grouped in thousands as money is ("1.337"), not run together.
    void countsGroupThousands()
    {
        InventoryRepository repo;
        // Leaves no seed product to order, so the figures below come from the additions alone.
        fillEverything(repo);
        for (int i = 0; i < 1000; ++i)
            toOrder(repo, InventoryArea::cocina, 20, u"Producto %1"_s.arg(i));
        // Opened after the thousand additions, so the model does not rebuild for each of them. The
        // products are 337 + 1000, and 1000 - 15 shown leaves 985 more.
        auto model = open(repo, m_admin.get());
        QCOMPARE(model->productosText(), u"1.337"_s);
        QCOMPARE(model->porPedirText(), u"1.000"_s);
        QCOMPARE(model->toOrderCountText(), u"1.000"_s);
        QCOMPARE(model->toOrderMoreText(), u"y 985 más..."_s);
        for (int i = 0; i < 15; ++i)
            toOrder(repo, InventoryArea::barra, 20);
        // 1015 to order less the 15 shown is exactly 1000, the first figure that needs a separator
        // in this text too.
        QCOMPARE(model->toOrderMoreText(), u"y 1.000 más..."_s);
        auto staff = open(repo, m_user.get());
        QCOMPARE(staff->productosText(), u"1.352"_s);
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestDashboardModel)
#include "tst_dashboard_model.moc"
