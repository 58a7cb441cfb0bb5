/*
 * Delivers orders and compares what leaves stock when a recipe line is in another unit than its
 * product, and checks how ingredients are linked to products by hand. A test starts from a fresh
 * InventoryRepository with its seed data, sets equivalences or links, makes an order through
 * orderOf and picks one product's line out of the breakdown through matchOf. Product and dish ids
 * refer to that seed data, so a change there can break the expected figures. The changed signal is
 * counted along the way: one for a real change, none for a repeated or refused one.
 */
#include "test_main.h"
#include "base/clock.h"
#include "state/inventory_repository.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

// The data columns below hold these types, and Qt Test passes column values through the meta-type
// system, which has to know them.
Q_DECLARE_METATYPE(QList<UnitEquivalence>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// The pointer returned points into breakdown, so the list must outlive it. Tests that read its
// fields keep the breakdown in a named variable; those that pass a temporary just ask whether the
// pointer is null.
const IngredientMatch *matchOf(const QList<IngredientMatch> &breakdown, int itemId)
{
    for (const IngredientMatch &match : breakdown) {
        // The item may be null, so it is tested before its id is read; such a line matches no
        // product.
        if (match.item && match.item->id() == itemId)
            return &match;
    }
    return nullptr;
}

// Makes a one-line order for table 4, the number that comes back in the movement's reason. The
// dish's name is read straight from dishById, so dishId must be a dish of the seed data.
RestaurantOrder *orderOf(InventoryRepository &repo, int dishId, int portions,
                         InventorySede sede = InventorySede::quintalva)
{
    return repo.createOrder(u"ana"_s, {{dishId, repo.dishById(dishId)->nombre(), portions, QString()}},
                            u"4"_s, sede);
}

} // namespace

// Deliveries of recipe lines in another unit than their product's: converted through the fixed
// factors and the product's equivalences, or not deducted at all.
class TestConvertedDelivery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each data row as well as each plain test, and after failures too, so
    // a time fixed by one does not reach the next.
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    // Every seed dish whose linked line is in another unit than its product: what one portion
    // deducts before any equivalence is set, and after the one given.
    void seedMismatches_data()
    {
        QTest::addColumn<int>("dishId");
        QTest::addColumn<int>("itemId");
        // An empty optional stands for a line that cannot be converted, which is not the same as a
        // deduction of 0.
        QTest::addColumn<std::optional<double>>("before");
        QTest::addColumn<QList<UnitEquivalence>>("equivalences");
        QTest::addColumn<double>("after");

        const QList<UnitEquivalence> none;
        // Within a dimension: converted with no equivalence.
        QTest::newRow("Sal Fina, 3 GR of KG") << 11 << 121 << std::optional(0.003) << none << 0.003;
        // 1000 GR make 1 KG, so 5 / 1000 = 0.005.
        QTest::newRow("Azucar, 5 GR of KG") << 26 << 95 << std::optional(0.005) << none << 0.005;
        // Across: only through the product's own equivalence.
        QTest::newRow("Tortillas de Harina, 3 PZA of PAQ")
            << 22 << 133 << std::optional<double>() << QList<UnitEquivalence>{{1, u"PAQ"_s, 10, u"PZA"_s}}
            << 0.3;
        // The recipe's amount is divided by the size of one product unit, 30 / 25 = 1.2 PZA, and
        // the fraction is kept, not rounded to whole pieces.
        QTest::newRow("Gamba Entera, 30 GR of PZA")
            << 4 << 19 << std::optional<double>() << QList<UnitEquivalence>{{1, u"PZA"_s, 25, u"GR"_s}} << 1.2;
        QTest::newRow("Hojas de Sorrel, 6 GR of DOMO")
            << 3 << 77 << std::optional<double>() << QList<UnitEquivalence>{{1, u"DOMO"_s, 50, u"GR"_s}}
            << 0.12;
        QTest::newRow("Acelga de Colores, 40 GR of DOMO")
            << 19 << 79 << std::optional<double>() << QList<UnitEquivalence>{{1, u"DOMO"_s, 200, u"GR"_s}}
            << 0.2;
        // Written as a division, about 0.756 LATA, because the quotient has no short decimal form.
        QTest::newRow("Lechera, 300 GR of LATA")
            << 28 << 33 << std::optional<double>() << QList<UnitEquivalence>{{1, u"LATA"_s, 397, u"GR"_s}}
            << 300.0 / 397;
        QTest::newRow("Crema de Leche, 1000 GR of ML")
            << 28 << 31 << std::optional<double>() << QList<UnitEquivalence>{{1, u"ML"_s, 1, u"GR"_s}} << 1000.0;
        // A chain: GR to LT by the equivalence, then LT to ML by the fixed factor.
        QTest::newRow("Helado de vainilla, 150 GR of ML, through LT")
            << 26 << 32 << std::optional<double>() << QList<UnitEquivalence>{{1, u"lt"_s, 550, u"gr"_s}}
            << 150.0 / 550 * 1000;
    }
    // Takes each row through breakdown and delivery twice, without and with its equivalence. For
    // the chained row the second pass gives 150 / 550 = 0.2727 LT, then times 1000 = 272.7 ML.
    void seedMismatches()
    {
        QFETCH(int, dishId);
        QFETCH(int, itemId);
        QFETCH(std::optional<double>, before);
        QFETCH(QList<UnitEquivalence>, equivalences);
        QFETCH(double, after);

        for (const bool withEquivalence : {false, true}) {
            // A repository for each pass keeps the first delivery and its movement out of the
            // second pass's figures.
            InventoryRepository repo;
            InventoryItem *item = repo.itemById(itemId);
            QVERIFY(item);
            if (withEquivalence) {
                QSignalSpy spy(&repo, &InventoryRepository::changed);
                QVERIFY(repo.setEquivalences(itemId, equivalences));
                // An empty list replacing no equivalences is no change, so the rows within one
                // dimension expect no signal.
                QCOMPARE(spy.count(), equivalences.isEmpty() ? 0 : 1);
                QCOMPARE(repo.equivalences(itemId), equivalences);
            }
            RestaurantOrder *order = orderOf(repo, dishId, 1);
            const QList<IngredientMatch> breakdown = repo.ingredientBreakdown(*order);
            const IngredientMatch *match = matchOf(breakdown, itemId);
            QVERIFY(match);
            const std::optional<double> expected = withEquivalence ? std::optional(after) : before;
            // Comparing the optionals covers both cases at once: an empty one equals just another
            // empty one, so a missing conversion cannot pass as some number.
            QCOMPARE(match->descuento, expected);
            QCOMPARE(match->sinEquivalencia(), !expected.has_value());

            // Taken before the delivery because the checks below are on the difference; the
            // product may already have salidas and movements of its own.
            const double salidas = item->salidas();
            const qsizetype movements = repo.movementsForItem(itemId).size();
            // Fixed before the delivery so that the outcome does not hang on the day of the run;
            // cleanup() releases it.
            Clock::setNowForTesting(QDateTime(QDate(2026, 3, 5), QTime(13, 0)));
            // The delivery succeeds even when this product's line has no conversion: a missing
            // equivalence does not hold the order back.
            QVERIFY(repo.markDelivered(order, u"luis"_s));
            if (!expected) {
                // Nothing is guessed: the product and its history are as they were.
                QCOMPARE(item->salidas(), salidas);
                QCOMPARE(repo.movementsForItem(itemId).size(), movements);
                // Goes on to the pass with the equivalence; a return here would leave that pass
                // untested.
                continue;
            }
            QCOMPARE(item->salidas(), salidas + *expected);
            // The new movement is expected at the front, so the checks below rely on the newest
            // coming first.
            const QList<const InventoryMovement *> history = repo.movementsForItem(itemId);
            QCOMPARE(history.size(), movements + 1);
            // The movement is in the product's unit, its reason the order's.
            QCOMPARE(history.front()->salidas(), *expected);
            QCOMPARE(history.front()->unidad(), item->unidad());
            QCOMPARE(history.front()->motivo(), u"Pedido mesa 4"_s);
        }
    }

    // Several portions are summed in the recipe's unit first, then converted once.
    void portionsThenConversion()
    {
        InventoryRepository repo;
        QVERIFY(repo.setEquivalences(133, {{1, u"PAQ"_s, 10, u"PZA"_s}}));
        RestaurantOrder *order = orderOf(repo, 22, 7);
        const QList<IngredientMatch> breakdown = repo.ingredientBreakdown(*order);
        const IngredientMatch *match = matchOf(breakdown, 133);
        QVERIFY(match);
        // One portion takes 3 PZA, so 7 take 21. cantidad stays in the recipe's unit, and
        // descuento is in the product's: 21 / 10 = 2.1 PAQ.
        QCOMPARE(match->cantidad, 21.0);
        QCOMPARE(match->descuento, std::optional(2.1));
    }

    // Same unit: deducted as it is, whatever its case; the other branch's product keeps its own
    // equivalences.
    void equivalencesArePerProduct()
    {
        InventoryRepository repo;
        QVERIFY(repo.setEquivalences(133, {{1, u"PAQ"_s, 10, u"PZA"_s}}));
        RestaurantOrder *there = orderOf(repo, 22, 1, InventorySede::mallTorrenzaPlaza);
        const QList<IngredientMatch> breakdown = repo.ingredientBreakdown(*there);
        // Adding 337 to an id gives the same product in the other branch, so 133 becomes 470. The
        // equivalence set on 133 must not reach it.
        const IngredientMatch *match = matchOf(breakdown, 133 + 337);
        QVERIFY(match);
        QVERIFY(match->sinEquivalencia());
        // This asks about the whole breakdown: 1 here against 0 for the other branch shows that
        // the line lacking its equivalence is the one counted.
        QCOMPARE(IngredientMatcher::notDeducted(repo.ingredientBreakdown(*there)), 1);
        RestaurantOrder *here = orderOf(repo, 22, 1);
        QCOMPARE(IngredientMatcher::notDeducted(repo.ingredientBreakdown(*here)), 0);
    }

    // Rows that each break one rule: the product must exist, both amounts must be numbers above
    // zero, and the two units must be present and differ.
    void refusedEquivalences_data()
    {
        QTest::addColumn<int>("itemId");
        QTest::addColumn<QList<UnitEquivalence>>("equivalences");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The equivalence itself is a good one, so the unknown id is the sole reason to refuse.
        QTest::newRow("no such product") << 123456 << QList<UnitEquivalence>{{1, u"PAQ"_s, 10, u"PZA"_s}};
        QTest::newRow("zero") << 133 << QList<UnitEquivalence>{{0, u"PAQ"_s, 10, u"PZA"_s}};
        QTest::newRow("negative") << 133 << QList<UnitEquivalence>{{1, u"PAQ"_s, -10, u"PZA"_s}};
        QTest::newRow("not a number") << 133 << QList<UnitEquivalence>{{nan, u"PAQ"_s, 10, u"PZA"_s}};
        // A unit made of spaces counts as missing.
        QTest::newRow("no unit") << 133 << QList<UnitEquivalence>{{1, u"  "_s, 10, u"PZA"_s}};
        // Units are compared without regard to case, so this would equate 1 with 10 of the same
        // unit.
        QTest::newRow("one unit twice") << 133 << QList<UnitEquivalence>{{1, u"paq"_s, 10, u"PAQ"_s}};
        // The first entry would be accepted alone. The refusal shows that a list is taken whole or
        // not at all, with nothing kept from its good part.
        QTest::newRow("one bad among good")
            << 133 << QList<UnitEquivalence>{{1, u"PAQ"_s, 10, u"PZA"_s}, {1, u"PAQ"_s, 0, u"GR"_s}};
    }
    // Sets 12 PZA for a PAQ first, a figure no row uses, so that a refused list that was partly
    // applied would show up in the last check.
    void refusedEquivalences()
    {
        QFETCH(int, itemId);
        QFETCH(QList<UnitEquivalence>, equivalences);
        InventoryRepository repo;
        QVERIFY(repo.setEquivalences(133, {{1, u"PAQ"_s, 12, u"PZA"_s}}));
        // Created after the accepted call above, whose own signal would otherwise be counted.
        QSignalSpy spy(&repo, &InventoryRepository::changed);
        QVERIFY(!repo.setEquivalences(itemId, equivalences));
        QCOMPARE(spy.count(), 0);
        // Checked on 133 even for the row with the unknown id. The outer parentheses keep the
        // commas inside the braces from splitting the macro's arguments.
        QCOMPARE(repo.equivalences(133), (QList<UnitEquivalence>{{1, u"PAQ"_s, 12, u"PZA"_s}}));
    }

    // Setting what is held changes nothing and notifies nothing; an empty list takes them away.
    void equivalencesReplacedAndRemoved()
    {
        InventoryRepository repo;
        const QList<UnitEquivalence> set{{1, u"PAQ"_s, 10, u"PZA"_s}};
        QVERIFY(repo.setEquivalences(133, set));
        QSignalSpy spy(&repo, &InventoryRepository::changed);
        // True means that the equivalences are as asked, not that something changed; the signal is
        // what tells the two apart.
        QVERIFY(repo.setEquivalences(133, set));
        QCOMPARE(spy.count(), 0);
        QVERIFY(repo.setEquivalences(133, {}));
        QCOMPARE(spy.count(), 1);
        QVERIFY(repo.equivalences(133).isEmpty());
        // With the equivalence gone, PZA can no longer be turned into PAQ, and the line is back to
        // having no deduction.
        RestaurantOrder *order = orderOf(repo, 22, 1);
        const QList<IngredientMatch> breakdown = repo.ingredientBreakdown(*order);
        QVERIFY(matchOf(breakdown, 133)->sinEquivalencia());
    }

    // A misspelled ingredient linked by hand to its product is deducted from then on, in that
    // branch only; given back to the name match, it links to nothing again.
    void misspellingLinkedByHand()
    {
        InventoryRepository repo;
        // Made before the link exists and delivered after it, so the test also covers orders
        // already open when a link is set.
        RestaurantOrder *before = orderOf(repo, 7, 2);
        // By name alone, no ingredient of dish 7 finds product 11.
        QVERIFY(!matchOf(repo.ingredientBreakdown(*before), 11));
        QSignalSpy spy(&repo, &InventoryRepository::changed);
        QVERIFY(repo.linkIngredient(InventorySede::quintalva, u"Costillas de Cordero"_s, 11));
        QCOMPARE(spy.count(), 1);
        // Any spelling of the key names the same link.
        QCOMPARE(repo.ingredientLink(InventorySede::quintalva, u"COSTILLAS  DE CORDERO"_s),
                 std::optional(IngredientLink{InventorySede::quintalva, u"costillas de cordero"_s, 11}));
        QVERIFY(!repo.ingredientLink(InventorySede::mallTorrenzaPlaza, u"Costillas de Cordero"_s));
        QVERIFY(repo.linkIngredient(InventorySede::quintalva, u"costillas de cordero"_s, 11));
        QCOMPARE(spy.count(), 1); // the same link: nothing changes

        // The same order now finds the product: the breakdown follows the links held when it is
        // asked for, not those held when the order was made.
        const QList<IngredientMatch> breakdown = repo.ingredientBreakdown(*before);
        const IngredientMatch *match = matchOf(breakdown, 11);
        QVERIFY(match);
        // 500 for the order's 2 portions, so 250 for each.
        QCOMPARE(match->descuento, std::optional(500.0));
        const double salidas = repo.itemById(11)->salidas();
        QVERIFY(repo.markDelivered(before, u"luis"_s));
        QCOMPARE(repo.itemById(11)->salidas(), salidas + 500);
        QCOMPARE(repo.movementsForItem(11).front()->salidas(), 500.0);

        RestaurantOrder *elsewhere = orderOf(repo, 7, 1, InventorySede::mallTorrenzaPlaza);
        QVERIFY(!matchOf(repo.ingredientBreakdown(*elsewhere), 11 + 337));

        // Read again here because the delivery and the new order may have sent signals of their
        // own since the last count.
        const int changes = int(spy.count());
        QVERIFY(repo.unlinkIngredient(InventorySede::quintalva, u"Costillas de Cordero"_s));
        QCOMPARE(spy.count(), changes + 1);
        QVERIFY(!repo.ingredientLink(InventorySede::quintalva, u"Costillas de Cordero"_s));
        // Removing a link that is not there still succeeds, as with setting the same link twice.
        QVERIFY(repo.unlinkIngredient(InventorySede::quintalva, u"Costillas de Cordero"_s));
        QCOMPARE(spy.count(), changes + 1); // had none: nothing changes
        RestaurantOrder *after = orderOf(repo, 7, 1);
        QVERIFY(!matchOf(repo.ingredientBreakdown(*after), 11));
    }

    // An ingredient set to no product on purpose is not linked and deducts nothing, though its
    // name matches a product; the name match comes back when the choice is taken away.
    void noProductOnPurpose()
    {
        InventoryRepository repo;
        // An empty product is a stored choice that overrides the name match, unlike
        // unlinkIngredient, which removes the choice and lets the name match work again.
        QVERIFY(repo.linkIngredient(InventorySede::quintalva, u"Cilantro"_s, std::nullopt));
        RestaurantOrder *order = orderOf(repo, 6, 1);
        QVERIFY(!matchOf(repo.ingredientBreakdown(*order), 45));
        const double salidas = repo.itemById(45)->salidas();
        const qsizetype movements = repo.movementsForItem(45).size();
        // The order is still delivered; product 45 is simply left out of it.
        QVERIFY(repo.markDelivered(order, u"luis"_s));
        QCOMPARE(repo.itemById(45)->salidas(), salidas);
        QCOMPARE(repo.movementsForItem(45).size(), movements);

        // Spelled in lower case, unlike the link above, because the choice is found by the
        // ingredient's key and not by its exact text.
        QVERIFY(repo.unlinkIngredient(InventorySede::quintalva, u"cilantro"_s));
        RestaurantOrder *next = orderOf(repo, 6, 1);
        QVERIFY(matchOf(repo.ingredientBreakdown(*next), 45));
    }

    void refusedLinks_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<int>("itemId");
        // Product 348 belongs to mallTorrenzaPlaza, while refusedLinks asks for a link in
        // quintalva: a link must stay within its branch.
        QTest::newRow("the other branch's product") << u"Costillas de Cordero"_s << 11 + 337;
        QTest::newRow("no such product") << u"Costillas de Cordero"_s << 123456;
        // Spaces and punctuation leave nothing to make a key from. Product 11 is accepted in
        // misspellingLinkedByHand, so here the name alone causes the refusal.
        QTest::newRow("a name without a key") << u" ¿? "_s << 11;
    }
    // A refused link must leave no trace: no signal, and no entry in the list of links.
    void refusedLinks()
    {
        QFETCH(QString, nombre);
        QFETCH(int, itemId);
        InventoryRepository repo;
        QSignalSpy spy(&repo, &InventoryRepository::changed);
        QVERIFY(!repo.linkIngredient(InventorySede::quintalva, nombre, itemId));
        QCOMPARE(spy.count(), 0);
        QVERIFY(repo.ingredientLinks().isEmpty());
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestConvertedDelivery)
#include "tst_converted_delivery.moc"
