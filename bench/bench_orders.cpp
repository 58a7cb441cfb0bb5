#include "state/inventory_repository.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The largest order the new-order screen allows: every dish of the menu at 99 portions.
// Its breakdown has 97 ingredients, 46 of them linked, and each one scans the branch's items.
class BenchOrders : public QObject
{
    Q_OBJECT

    static QList<OrderLine> fullMenu(const InventoryRepository &repo)
    {
        QList<OrderLine> lines;
        for (const Dish *dish : repo.menu())
            lines.append({dish->id(), dish->nombre(), 99, {}});
        return lines;
    }

private Q_SLOTS:
    void ingredientBreakdown()
    {
        InventoryRepository repo;
        const RestaurantOrder *order =
            repo.createOrder(u"ana"_s, fullMenu(repo), u"1"_s, InventorySede::quintalva);
        qsizetype size = 0;
        QBENCHMARK {
            size = repo.ingredientBreakdown(*order).size();
        }
        QCOMPARE(size, 97);
    }

    // The same order once every seed product taken in another unit has its equivalence and the
    // misspelled ingredients are linked by hand: each linked line is converted on the way.
    void ingredientBreakdownConverted()
    {
        InventoryRepository repo;
        const QList<std::pair<int, UnitEquivalence>> equivalences{
            {133, {1, u"PAQ"_s, 10, u"PZA"_s}},  {19, {1, u"PZA"_s, 25, u"GR"_s}},
            {77, {1, u"DOMO"_s, 50, u"GR"_s}},   {79, {1, u"DOMO"_s, 200, u"GR"_s}},
            {33, {1, u"LATA"_s, 397, u"GR"_s}},  {31, {1, u"ML"_s, 1, u"GR"_s}},
            {32, {1, u"LT"_s, 550, u"GR"_s}},
        };
        for (const auto &[itemId, equivalence] : equivalences)
            QVERIFY(repo.setEquivalences(itemId, {equivalence}));
        QVERIFY(repo.linkIngredient(InventorySede::quintalva, u"Costillas de Cordero"_s, 11));
        QVERIFY(repo.linkIngredient(InventorySede::quintalva, u"Queso Mozarella"_s, 27));
        QVERIFY(repo.linkIngredient(InventorySede::quintalva, u"SALSA ASADA"_s, std::nullopt));
        const RestaurantOrder *order =
            repo.createOrder(u"ana"_s, fullMenu(repo), u"1"_s, InventorySede::quintalva);
        int notDeducted = -1;
        QBENCHMARK {
            notDeducted = IngredientMatcher::notDeducted(repo.ingredientBreakdown(*order));
        }
        QCOMPARE(repo.ingredientBreakdown(*order).size(), 97);
        QVERIFY(notDeducted >= 0);
    }

    void findMatchingItem()
    {
        InventoryRepository repo;
        const InventoryItem *item = nullptr;
        QBENCHMARK {
            item = repo.findMatchingItem(InventorySede::mallTorrenzaPlaza, u"Tortillas de Harina"_s);
        }
        QVERIFY(item);
    }

    // Creating the order is measured together with its delivery (each delivery needs a fresh
    // order in preparation); createOrder below gives the creation cost on its own.
    void createAndMarkDelivered()
    {
        InventoryRepository repo;
        const QList<OrderLine> lines = fullMenu(repo);
        (void)repo.movementsForSede(InventorySede::quintalva); // build the history up front
        QBENCHMARK {
            RestaurantOrder *order =
                repo.createOrder(u"ana"_s, lines, u"1"_s, InventorySede::quintalva);
            repo.markDelivered(order, u"ana"_s);
        }
        QCOMPARE(repo.ordersForSede(InventorySede::quintalva).front()->status(),
                 OrderStatus::entregado);
    }

    void createOrder()
    {
        InventoryRepository repo;
        const QList<OrderLine> lines = fullMenu(repo);
        QBENCHMARK {
            repo.createOrder(u"ana"_s, lines, u"1"_s, InventorySede::quintalva);
        }
    }
};

QTEST_GUILESS_MAIN(BenchOrders)
#include "bench_orders.moc"
