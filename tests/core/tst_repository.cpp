#include "test_main.h"
#include "base/clock.h"
#include "state/inventory_repository.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

// The stock side of the repository: queries over the seed catalogue, the two mutations and
// their notifications, and when the history is built.
class TestRepository : public QObject
{
    Q_OBJECT

    const QDateTime m_now{QDate(2026, 3, 7), QTime(12, 30)};

private Q_SLOTS:
    void init() { Clock::setNowForTesting(m_now); }
    // Qt Test runs this after a failed test too, so the fixed time never leaks into the next one.
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void queriesOfTheSeed()
    {
        InventoryRepository repo;
        // Connected after construction, so only signals sent by the queries below would be
        // counted.
        QSignalSpy spy(&repo, &InventoryRepository::changed);
        for (InventorySede sede : kAllSedes) {
            const auto items = repo.itemsForSede(sede);
            // The area sizes below add up to this, 159 + 149 + 29 = 337, and twice 337 gives the
            // 674 expected of allItems() after the loop.
            QCOMPARE(items.size(), 337);
            QCOMPARE(repo.itemsForArea(sede, InventoryArea::cocina).size(), 159);
            QCOMPARE(repo.itemsForArea(sede, InventoryArea::barra).size(), 149);
            QCOMPARE(repo.itemsForArea(sede, InventoryArea::servicio).size(), 29);
            int sum = 0;
            for (StockStatus s : kAllStatuses) {
                // No area given means all areas together, so the perArea sum below has to reach
                // the same n.
                const int n = repo.countByStatus(sede, std::nullopt, s);
                QCOMPARE(repo.itemsByStatus(sede, std::nullopt, s).size(), n);
                sum += n;
                int perArea = 0;
                for (InventoryArea a : kAllAreas) {
                    const auto byStatus = repo.itemsByStatus(sede, a, s);
                    for (const InventoryItem *item : byStatus)
                        QVERIFY(item->area() == a && item->sede() == sede && item->status() == s);
                    perArea += int(byStatus.size());
                }
                QCOMPARE(perArea, n);
            }
            // The statuses split the sede completely: an item counted under two of them, or under
            // none, would move this sum away from 337.
            QCOMPARE(sum, 337);
            // catalogue order
            for (qsizetype i = 1; i < items.size(); ++i)
                QVERIFY(items[i - 1]->id() < items[i]->id());
        }
        QCOMPARE(repo.allItems().size(), 674);
        // List comparison minds the order, so the sequence of the categories is pinned as well as
        // their names. The parentheses around the list keep its commas from splitting the macro's
        // arguments.
        QCOMPARE(repo.categoriesForArea(InventorySede::quintalva, InventoryArea::cocina),
                 (QStringList{"General", "CARNES", "PESCADOS Y MARISCOS", "LÁCTEOS", "FRUTAS Y VERDURAS",
                              "CHILES SECOS", "ABARROTES", "INSUMOS ESPECIALES"}));
        QCOMPARE(repo.itemById(11)->nombre(), QStringLiteral("Costilla de Cordero"));
        QCOMPARE(repo.itemById(5), repo.allItems().at(4)); // same record, not a copy
        // One below 900000, the first id that addItem() gives out, and far above the seed's ids.
        QVERIFY(repo.itemById(899999) == nullptr);
        QVERIFY(!repo.movementsBuilt()); // no query above touches the history
        QCOMPARE(spy.count(), 0);
    }

    void resultsAreCopies()
    {
        InventoryRepository repo;
        auto all = repo.allItems();
        all.clear();
        auto area = repo.itemsForArea(InventorySede::quintalva, InventoryArea::barra);
        // begin() on a non-const list detaches it from any data it shares, so only this list is
        // reversed. The repository must still put 160 first, the id right after the 159 items of
        // cocina.
        std::reverse(area.begin(), area.end());
        QCOMPARE(repo.allItems().size(), 674);
        QCOMPARE(repo.itemsForArea(InventorySede::quintalva, InventoryArea::barra).first()->id(), 160);
    }

    void totalValue()
    {
        InventoryRepository repo;
        double expected = 0;
        for (const InventoryItem *item : repo.itemsForSede(InventorySede::quintalva)) {
            // The price is optional. An item without one adds nothing to the total, and its value
            // must not be dereferenced.
            if (item->precioUnitario())
                expected += *item->valorTotal();
        }
        const auto total = repo.totalValue(InventorySede::quintalva);
        QVERIFY(total.has_value());
        // QCOMPARE allows doubles a tiny relative difference, so the two sums may add the items in
        // a different order.
        QCOMPARE(*total, expected);
        // Rules out a pass where no item has a price and both sums are 0.
        QVERIFY(*total > 0);
    }

    void registerMovement_data()
    {
        QTest::addColumn<bool>("withEntradas");
        QTest::newRow("admin: entries and outputs") << true;
        QTest::newRow("user: outputs only") << false;
    }
    void registerMovement()
    {
        QFETCH(bool, withEntradas);
        InventoryRepository repo;
        InventoryItem *cordero = repo.itemById(2);
        // Read before the call, because the movement changes the record behind this same pointer.
        const double before = cordero->entradas();
        QSignalSpy spy(&repo, &InventoryRepository::changed);

        // The figures replace those of the item, they are not added to them. Without entries the
        // item keeps its earlier entradas, while the movement itself records 0.
        repo.registerMovement(cordero, withEntradas ? std::optional<double>(20000) : std::nullopt,
                              500, QStringLiteral("Conteo"), QStringLiteral("velmiro"));
        // One call gives one signal, although both the item and the history change.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(cordero->entradas(), withEntradas ? 20000.0 : before);
        QCOMPARE(cordero->salidas(), 500.0);
        QCOMPARE(cordero->observaciones(), QStringLiteral("Conteo"));

        const auto forItem = repo.movementsForItem(2);
        const auto forSede = repo.movementsForSede(InventorySede::quintalva);
        QVERIFY(!forItem.isEmpty());
        // Histories run newest first, and both queries hand out the same movement object, since
        // pointers are compared here.
        QCOMPARE(forItem.first(), forSede.first());
        const InventoryMovement *m = forItem.first();
        QCOMPARE(m->entradas(), withEntradas ? 20000.0 : 0.0);
        QCOMPARE(m->salidas(), 500.0);
        QCOMPARE(m->motivo(), QStringLiteral("Conteo"));
        QCOMPARE(m->empleado(), QStringLiteral("velmiro"));
        QCOMPARE(m->fecha(), m_now);
        QCOMPARE(m->nombre(), QStringLiteral("Cordero"));
        QCOMPARE(spy.count(), 1); // queries never notify
    }

    // A user records outputs only, whoever calls: entries, or outputs below the current total
    // or below 0, are refused with the reason, change nothing and notify nothing, in memory and
    // on a store (where nothing is written). An administrator sets any figure.
    void outputsOnlyGrowForAUser_data()
    {
        QTest::addColumn<bool>("onStore");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("withEntradas");
        QTest::addColumn<double>("salidas");
        QTest::addColumn<QString>("refusal"); // empty: saved
        const int admin = int(UserRole::admin);
        const int user = int(UserRole::user);
        const QString below = QStringLiteral("Solo puedes sumar salidas: el total actual es 7.719");
        for (const bool onStore : {false, true}) {
            const char *where = onStore ? "store" : "memory";
            QTest::addRow("%s: user raises", where) << onStore << user << false << 7800.0 << "";
            QTest::addRow("%s: user keeps", where) << onStore << user << false << 7719.0 << "";
            QTest::addRow("%s: user lowers", where) << onStore << user << false << 0.0 << below;
            QTest::addRow("%s: user lowers a hair", where)
                << onStore << user << false << 7718.999 << below;
            QTest::addRow("%s: user negative", where) << onStore << user << false << -1.0 << below;
            QTest::addRow("%s: user not a number", where)
                << onStore << user << false << std::nan("") << below;
            QTest::addRow("%s: user with entries", where)
                << onStore << user << true << 7800.0
                << QStringLiteral("Solo los administradores registran entradas");
            QTest::addRow("%s: admin lowers", where) << onStore << admin << true << 0.0 << "";
            QTest::addRow("%s: admin negative", where) << onStore << admin << false << -1.0 << "";
        }
    }
    void outputsOnlyGrowForAUser()
    {
        QFETCH(bool, onStore);
        QFETCH(int, role);
        QFETCH(bool, withEntradas);
        QFETCH(double, salidas);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("datos.db"));
        auto repo = onStore ? std::make_unique<InventoryRepository>(file)
                            : std::make_unique<InventoryRepository>();
        QVERIFY2(repo->openProblem().isEmpty(), qPrintable(repo->openProblem()));
        InventoryItem *cordero = repo->itemById(2);
        QCOMPARE(cordero->salidas(), 7719.0);
        const double entradas = cordero->entradas();
        const qsizetype movements = repo->movementsForItem(2).size();
        QSignalSpy spy(repo.get(), &InventoryRepository::changed);

        const bool saved = repo->registerMovement(
            cordero, withEntradas ? std::optional(20000.0) : std::nullopt, salidas,
            QStringLiteral("salida"), QStringLiteral("prueba2"), std::nullopt, UserRole(role));
        QCOMPARE(saved, refusal.isEmpty());
        QCOMPARE(spy.count(), saved ? 1 : 0);
        QCOMPARE(repo->movementsForItem(2).size(), movements + (saved ? 1 : 0));
        if (saved)
            return;
        QCOMPARE(repo->lastError(), refusal);
        QCOMPARE(cordero->salidas(), 7719.0);
        QCOMPARE(cordero->entradas(), entradas);
        QVERIFY(cordero->observaciones() != QStringLiteral("salida"));
        if (onStore) {
            repo.reset();
            InventoryRepository reopened(file);
            QCOMPARE(reopened.itemById(2)->salidas(), 7719.0);
            QCOMPARE(reopened.movementsForItem(2).size(), movements);
        }
    }

    void sameFiguresTwiceGiveTwoMovements()
    {
        InventoryRepository repo;
        InventoryItem *item = repo.itemById(340);
        // Counted first, so the test does not depend on how many movements the item already has.
        const qsizetype before = repo.movementsForItem(340).size();
        repo.registerMovement(item, 10, 2, {}, QStringLiteral("velmiro"));
        repo.registerMovement(item, 10, 2, {}, QStringLiteral("velmiro"));
        const auto after = repo.movementsForItem(340);
        QCOMPARE(after.size(), before + 2);
        // The clock stands still, so both movements carry the same time, figures and user. They
        // must stay two records and not be merged as duplicates.
        QVERIFY(after[0] != after[1]);
        QCOMPARE(after[0]->salidas(), after[1]->salidas());
    }

    void addItem()
    {
        InventoryRepository repo;
        QSignalSpy spy(&repo, &InventoryRepository::changed);
        InventoryItem *first = repo.addItem(InventorySede::mallTorrenzaPlaza, InventoryArea::barra,
                                            QStringLiteral("DESTILADOS"), QStringLiteral("Mezcal joven"),
                                            QStringLiteral("UND"), 2, 6, 4, 90000.0,
                                            QStringLiteral("velmiro"));
        QCOMPARE(spy.count(), 1);
        // Added items are numbered from 900000 upwards, one by one, clear of the seed's ids.
        QCOMPARE(first->id(), 900000);
        // The opening stock of 4 shows in stockActual() and leaves entradas at 0. Only the
        // movement in the history, checked further down, records it as an entry of 4.
        QCOMPARE(first->entradas(), 0.0);
        QCOMPARE(first->salidas(), 0.0);
        QCOMPARE(first->observaciones(), QString());
        QCOMPARE(first->stockActual(), 4.0);

        InventoryItem *second = repo.addItem(InventorySede::mallTorrenzaPlaza, InventoryArea::barra,
                                             QStringLiteral("CERVEZAS"), QStringLiteral("Corona"),
                                             QStringLiteral("UND"), 24, 48, 0, std::nullopt,
                                             QStringLiteral("velmiro"));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(second->id(), 900001);

        const auto barra = repo.itemsForArea(InventorySede::mallTorrenzaPlaza, InventoryArea::barra);
        // The 149 items of the seed plus two. New items go to the end in the order they were
        // added, at indexes 149 and 150.
        QCOMPARE(barra.size(), 151);
        QCOMPARE(barra.last(), second);
        QCOMPARE(barra.at(149), first);
        // The CERVEZAS item was added later, yet DESTILADOS comes last: the newest item does not
        // decide the order of the categories.
        QCOMPARE(repo.categoriesForArea(InventorySede::mallTorrenzaPlaza, InventoryArea::barra).last(),
                 QStringLiteral("DESTILADOS"));

        const auto history = repo.movementsForSede(InventorySede::mallTorrenzaPlaza);
        // Newest first even though both movements have the same time, so the order cannot rest on
        // the date alone.
        QCOMPARE(history.at(0)->itemId(), 900001);
        QCOMPARE(history.at(1)->itemId(), 900000);
        QCOMPARE(history.at(1)->motivo(), QStringLiteral("Alta de producto"));
        QCOMPARE(history.at(1)->entradas(), 4.0);
        QCOMPARE(history.at(1)->salidas(), 0.0);
        QCOMPARE(repo.itemsForSede(InventorySede::quintalva).size(), 337);
    }

    void employeesSortedByCharacterCode()
    {
        InventoryRepository repo;
        repo.registerMovement(repo.itemById(3), std::nullopt, 1, {}, QStringLiteral("Zoe"));
        repo.registerMovement(repo.itemById(4), std::nullopt, 1, {}, QStringLiteral("Zoe"));
        // An empty employee name is kept in the list, not dropped.
        repo.registerMovement(repo.itemById(5), std::nullopt, 1, {}, QString());
        const QStringList names = repo.employeesForSede(InventorySede::quintalva);
        QCOMPARE(names.count(QStringLiteral("Zoe")), 1);
        QCOMPARE(names.first(), QString()); // the empty name sorts first
        QVERIFY(names.indexOf("Casto Brenel") < names.indexOf("prueba2"));
        // QString compares character codes, not the rules of a language: Z is 90 and p is 112. A
        // locale-aware sort would put prueba2 before Zoe.
        QVERIFY(names.indexOf("Zoe") < names.indexOf("prueba2")); // upper case before lower case
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(names, sorted);
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestRepository)
#include "tst_repository.moc"
