#include "test_main.h"
#include "screens/new_order_screen.h"
#include "signed_in.h"
#include "state/inventory_repository.h"

#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

constexpr InventorySede kSede = InventorySede::quintalva;

// Products of known prices and units, and a dish that takes them every way a line can: priced
// in its unit, priced in another unit of its dimension, without a price, without a product,
// and in a unit its product cannot take yet.
struct Kitchen
{
    InventoryRepository repo{QString{}};
    int res = 0;
    int harina = 0;
    int tortilla = 0;
    int dishId = 0;

    explicit Kitchen(std::optional<double> salePrice)
    {
        const auto add = [&](const QString &nombre, const QString &unidad, std::optional<double> precio) {
            return repo.addItem(kSede, InventoryArea::cocina, u"Pruebas"_s, nombre, unidad, 1, 10, 5, precio, u"ana"_s)
                ->id();
        };
        res = add(u"Res Prueba"_s, u"GR"_s, 0.5);
        harina = add(u"Harina Prueba"_s, u"KG"_s, 40);
        add(u"Vaso Prueba"_s, u"PZA"_s, std::nullopt);
        tortilla = add(u"Tortilla Prueba"_s, u"PAQ"_s, 30);
        dishId = repo.createDish({u"Plato de prueba"_s,
                                  salePrice,
                                  true,
                                  {{u"Res Prueba"_s, 200, u"GR"_s},
                                   {u"Harina Prueba"_s, 250, u"gr"_s},
                                   {u"Vaso Prueba"_s, 3, u"PZA"_s},
                                   {u"Salsa de la casa"_s, 50, u"ML"_s},
                                   {u"Tortilla Prueba"_s, 2, u"PZA"_s}}},
                                 UserRole::admin)
                     ->id();
    }
};

QStringList reviewed(const InventoryRepository &repo, int dishId)
{
    QStringList out;
    for (const InventoryRepository::LineToReview &line : repo.linesToReview(kSede)) {
        if (line.dishId == dishId)
            out << u"%1 %2 %3"_s.arg(line.line).arg(line.ingrediente, line.item ? line.item->nombre() : u"-"_s);
    }
    return out;
}

} // namespace

// What a portion costs from its products' prices, and the recipe lines left to fix.
class TestDishCost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void portionCost_data()
    {
        QTest::addColumn<std::optional<double>>("salePrice");
        QTest::addColumn<bool>("equivalence");
        QTest::addColumn<double>("costo");
        QTest::addColumn<int>("conPrecio");
        QTest::addColumn<std::optional<double>>("share");
        // 200 GR × $0,5 + 0,25 KG × $40; the glass has no price, the sauce no product, the
        // tortillas no way from PZA to PAQ.
        QTest::newRow("no sale price") << std::optional<double>() << false << 110.0 << 2 << std::optional<double>();
        QTest::newRow("free") << std::optional(0.0) << false << 110.0 << 2 << std::optional<double>();
        QTest::newRow("sold") << std::optional(200.0) << false << 110.0 << 2 << std::optional(0.55);
        // 1 PAQ = 10 PZA: two pieces are 0,2 PAQ × $30.
        QTest::newRow("sold, packs converted") << std::optional(200.0) << true << 116.0 << 3 << std::optional(0.58);
    }

    void portionCost()
    {
        QFETCH(std::optional<double>, salePrice);
        QFETCH(bool, equivalence);
        Kitchen k(salePrice);
        if (equivalence)
            QVERIFY(k.repo.setEquivalences(k.tortilla, {{1, u"PAQ"_s, 10, u"PZA"_s}}));
        const InventoryRepository::DishCost cost = k.repo.dishCost(kSede, k.dishId);
        QTEST(cost.costo, "costo");
        QTEST(cost.conPrecio, "conPrecio");
        QCOMPARE(cost.ingredientes, 5);
        QTEST(cost.share, "share");
        // In the other branch none of these products is there.
        const InventoryRepository::DishCost other = k.repo.dishCost(InventorySede::mallTorrenzaPlaza, k.dishId);
        QCOMPARE(other.conPrecio, 0);
        QCOMPARE(other.costo, 0.0);
        QCOMPARE(k.repo.dishCost(kSede, 9999).ingredientes, 0);
    }

    // The lines that deduct nothing, each gone once it is fixed: an equivalence for its
    // product, a product chosen by hand, or no product on purpose.
    void linesLeftToFix()
    {
        Kitchen k(std::nullopt);
        QCOMPARE(reviewed(k.repo, k.dishId),
                 (QStringList{u"3 Salsa de la casa -"_s, u"4 Tortilla Prueba Tortilla Prueba"_s}));
        QVERIFY(k.repo.setEquivalences(k.tortilla, {{1, u"PAQ"_s, 10, u"PZA"_s}}));
        QCOMPARE(reviewed(k.repo, k.dishId), QStringList{u"3 Salsa de la casa -"_s});
        QVERIFY(k.repo.linkIngredient(kSede, u"Salsa de la casa"_s, std::nullopt));
        QVERIFY(reviewed(k.repo, k.dishId).isEmpty());
        // Given back to the name match, and then linked to a product by hand.
        QVERIFY(k.repo.unlinkIngredient(kSede, u"Salsa de la casa"_s));
        QCOMPARE(reviewed(k.repo, k.dishId).size(), 1);
        QVERIFY(k.repo.linkIngredient(kSede, u"Salsa de la casa"_s, k.res));
        // Linked, but ML cannot be GR without saying how.
        QCOMPARE(reviewed(k.repo, k.dishId), QStringList{u"3 Salsa de la casa Res Prueba"_s});
        QVERIFY(k.repo.setEquivalences(k.res, {{1, u"ML"_s, 1, u"GR"_s}}));
        QVERIFY(reviewed(k.repo, k.dishId).isEmpty());
    }

    // What an order would take below zero, all its lines together: a product taken by two
    // ingredients counts what both take; a line not deducted takes nothing.
    void belowZero_data()
    {
        QTest::addColumn<int>("portions");
        QTest::addColumn<bool>("secondIngredient");
        QTest::addColumn<QStringList>("below");
        // The product holds 6 GR; a portion takes 2 GR by name and, linked by hand, 1 GR more.
        QTest::newRow("within the stock") << 2 << false << QStringList();
        QTest::newRow("to the last gram") << 3 << false << QStringList();
        QTest::newRow("beyond it") << 4 << false << QStringList{u"Res Prueba"_s};
        QTest::newRow("two ingredients of one product") << 3 << true << QStringList{u"Res Prueba"_s};
    }

    void belowZero()
    {
        QFETCH(int, portions);
        QFETCH(bool, secondIngredient);
        InventoryRepository repo(QString{});
        repo.addItem(kSede, InventoryArea::cocina, u"Pruebas"_s, u"Res Prueba"_s, u"GR"_s, 1, 10, 6, 1.0, u"ana"_s);
        QList<DishIngredient> recipe{{u"Res Prueba"_s, 2, u"GR"_s}, {u"Gamba Entera"_s, 30, u"GR"_s}};
        if (secondIngredient)
            recipe.append({u"Carne molida"_s, 1, u"GR"_s});
        const Dish *dish = repo.createDish({u"Prueba"_s, std::nullopt, true, {recipe.cbegin(), recipe.cend()}},
                                           UserRole::admin);
        QVERIFY(dish);
        if (secondIngredient)
            QVERIFY(repo.linkIngredient(kSede, u"Carne molida"_s,
                                        repo.findMatchingItem(kSede, u"Res Prueba"_s)->id()));
        const QList<OrderLine> lines{{dish->id(), dish->nombre(), portions, QString()}};
        QTEST(repo.belowZero(kSede, lines), "below");

        // The new order's confirmation says so, and the order is taken all the same.
        const std::unique_ptr<AuthState> auth = FogarelTest::signedIn(u"prueba2"_s);
        NewOrderScreenModel page;
        page.setRepository(&repo);
        page.setAuth(auth.get());
        QString said;
        connect(&page, &NewOrderScreenModel::messageRequested, this, [&](const QString &text) { said = text; });
        for (int i = 0; i < portions; ++i)
            page.changeQty(dish->id(), 1);
        QVERIFY(page.confirm(u"4"_s));
        QFETCH(QStringList, below);
        QCOMPARE(said, u"Pedido de mesa 4 registrado — en preparación"_s
                           + (below.isEmpty() ? QString() : u" · Quedarán bajo cero: "_s + below.join(u", "_s)));
        QCOMPARE(repo.ordersForSede(kSede).first()->lineas().first().cantidad, portions);
    }

    // On the seed menu: the misspelt main ingredient of the lamb ribs is to be fixed, and is
    // fixed by linking it by hand.
    void seedMisspelling()
    {
        InventoryRepository repo(QString{});
        QVERIFY(reviewed(repo, 7).contains(u"0 Costillas de Cordero -"_s));
        QVERIFY(repo.linkIngredient(kSede, u"Costillas de Cordero"_s, 11));
        QVERIFY(!reviewed(repo, 7).join(u'|').contains(u"Costillas de Cordero"_s));
        // The other branch still has it to fix.
        bool otherBranch = false;
        for (const InventoryRepository::LineToReview &line : repo.linesToReview(InventorySede::mallTorrenzaPlaza))
            otherBranch = otherBranch || (line.dishId == 7 && line.ingrediente == u"Costillas de Cordero"_s);
        QVERIFY(otherBranch);
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestDishCost)
#include "tst_dish_cost.moc"
