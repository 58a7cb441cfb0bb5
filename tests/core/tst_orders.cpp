/*
 * Drives InventoryRepository through the life of a table order: matching ingredient names to
 * products, breaking an order down into ingredients, then creating, delivering and cancelling it.
 * The tests that need stock build their own repository, and its menu and products supply the fixed
 * ids and quantities expected here. A test with a _data partner runs once per row and reads the
 * row through QFETCH. The clock is the state the tests share; it is pinned before each run and
 * released afterwards. Deliveries are checked from several sides: the order's status and time, the
 * items' outputs, the movement history and the number of change signals.
 */
#include "test_main.h"
#include "base/clock.h"
#include "state/inventory_repository.h"

#include <QHash>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

using DishPortions = QList<QPair<int, int>>;  // dish id, portions
using Deductions = QList<QPair<int, double>>; // item id in the first branch, quantity

namespace {

// Three rising instants of one day. Orders are taken at kTaken and delivered or cancelled at
// kLater; kLatest is for repeated actions, so a second call that overwrote a timestamp would show.
const QDateTime kTaken(QDate(2024, 5, 10), QTime(13, 15));
const QDateTime kLater(QDate(2024, 5, 10), QTime(14, 40));
const QDateTime kLatest(QDate(2024, 5, 10), QTime(16, 5));

constexpr int kSedeOffset = 337; // the second branch's copy of product n has id n + 337

// Gives the number to add to a first-branch id. Product 55 stays 55 for quintalva and is expected
// as 392 (55 + 337) in the other branch, which lets one table of expectations serve both.
int offsetFor(InventorySede sede)
{
    return sede == InventorySede::quintalva ? 0 : kSedeOffset;
}

// Builds order lines in the order of the portions, copying each dish's name from the menu. An id
// that is not on the menu gives a line with an empty name, and notes are left empty; tests that
// need either write their lines out by hand.
QList<OrderLine> linesFor(const InventoryRepository &repo, const DishPortions &portions)
{
    QList<OrderLine> lines;
    for (const auto &[dishId, cantidad] : portions) {
        const Dish *dish = repo.dishById(dishId);
        lines.append({dishId, dish ? dish->nombre() : QString(), cantidad, QString()});
    }
    return lines;
}

// The matching key computed step by step: trim, lower-case, fold the seven accented letters,
// keep only a-z, 0-9 and spaces, collapse spaces, trim.
QString stepwiseKey(const QString &text)
{
    // Lower-casing comes before the folds because the table below lists lower-case letters only:
    // "Ñ" becomes "ñ" here and "n" in the loop.
    QString t = text.trimmed().toLower();
    // Other accented letters are not folded, so the filter further down drops them: "Crème" gives
    // "crme".
    const std::pair<char16_t, char16_t> folds[] = {{u'\u00e1', u'a'}, {u'\u00e9', u'e'},
                                                   {u'\u00ed', u'i'}, {u'\u00f3', u'o'},
                                                   {u'\u00fa', u'u'}, {u'\u00f1', u'n'},
                                                   {u'\u00fc', u'u'}};
    for (const auto &[from, to] : folds)
        t.replace(QChar(from), QChar(to));
    QString kept;
    // Works on UTF-16 units, so a character beyond U+FFFF is seen as two surrogates and neither
    // passes. An inner tab or line break is deleted here, before simplified() could turn it into a
    // space.
    for (const QChar c : t) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u' ')
            kept.append(c);
    }
    // Collapsing has to follow the filter, since dropped characters leave gaps: "base - sopa" is
    // "base  sopa" with two spaces at this point. It also trims an edge that the filter laid bare,
    // as in "- sal".
    return kept.simplified();
}

// Takes a snapshot of the outputs as plain numbers, which stay as they were while the repository
// changes. Comparing two snapshots shows in one check whether any listed item gained or lost
// outputs.
QHash<int, double> salidasById(const InventoryRepository &repo)
{
    QHash<int, double> out;
    for (const InventoryItem *item : repo.allItems())
        out.insert(item->id(), item->salidas());
    return out;
}

// Adds up both branches, so a movement booked to the wrong one still changes the count.
int movementCount(InventoryRepository &repo)
{
    return int(repo.movementsForSede(InventorySede::quintalva).size()
               + repo.movementsForSede(InventorySede::mallTorrenzaPlaza).size());
}

} // namespace

// Table orders: numbering, cancel and deliver, the ingredient breakdown and name matching.
class TestOrders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so a test that moved the clock to kLater
    // or kLatest leaves no trace in the next.
    void init() { Clock::setNowForTesting(kTaken); }
    // Runs after a failed check too, so the pinned time does not outlive the test.
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");

        // Both spellings must give one key; that is how the recipe's "Rabano" finds the product
        // "Rábano" in workedExample().
        QTest::newRow("accented") << u"Rábano"_s << u"rabano"_s;
        QTest::newRow("plain") << u"Rabano"_s << u"rabano"_s;
        QTest::newRow("enye") << u"Chile Jalapeño"_s << u"chile jalapeno"_s;
        QTest::newRow("upper accented, padded") << u"  MARACUYÁ  "_s << u"maracuya"_s;
        QTest::newRow("parentheses") << u"Limpia mesas (paño)"_s << u"limpia mesas pano"_s;
        // A dropped character leaves no space behind, so "p/Horno" becomes one word.
        QTest::newRow("slash") << u"Madera p/Horno"_s << u"madera phorno"_s;
        QTest::newRow("all seven, upper") << u"ÁÉÍÓÚÑÜ"_s << u"aeiounu"_s;
        QTest::newRow("all seven, lower") << u"áéíóúñü"_s << u"aeiounu"_s;
        // "è" and "û" are not among the folded letters and vanish, while "é" is folded to "e":
        // "brûlée" gives "brlee".
        QTest::newRow("other accents dropped") << u"Crème Brûlée"_s << u"crme brlee"_s;
        // With "À" gone, two spaces stand between the words, and they must still end up as one.
        QTest::newRow("dropped letter between spaces") << u"MAÑANA À LA"_s << u"manana la"_s;
        // Lower-casing turns this capital and the Kelvin sign below into plain letters, so they
        // survive a filter that would drop the originals.
        QTest::newRow("dotted capital I") << u"\u0130STMO"_s << u"istmo"_s;
        QTest::newRow("Kelvin sign") << u"\u212a"_s << u"k"_s;
        QTest::newRow("digits kept") << u"Camaron gobernador 80 GR"_s
                                     << u"camaron gobernador 80 gr"_s;
        // QString counts tabs, line breaks and no-break spaces as white space, but the key keeps
        // only the ordinary space. An inner one therefore joins its neighbours, while one at
        // either end is trimmed.
        QTest::newRow("tab is deleted, not a space") << u"Pure\tIstmeño"_s << u"pureistmeno"_s;
        QTest::newRow("line break is deleted") << u"Sal\nFina"_s << u"salfina"_s;
        QTest::newRow("no-break space is deleted") << u"Sal\u00a0Fina"_s << u"salfina"_s;
        // Deleting the tab leaves four spaces in a row, which collapse to one.
        QTest::newRow("spaces around a tab collapse") << u"Sal  \t  Fina"_s << u"sal fina"_s;
        QTest::newRow("spaces around punctuation") << u"BASE - SOPA DE TORTILLA"_s
                                                   << u"base sopa de tortilla"_s;
        QTest::newRow("padding with tabs") << u"\t Cilantro \n"_s << u"cilantro"_s;
        // A name can lose all its characters. Such an empty key must find no product, which the
        // last rows of findMatchingItem_data() check.
        QTest::newRow("only punctuation") << u"¿¡?! -/"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void normalize()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(InventoryRepository::normalize(text), key);
    }

    // Every character of the Basic Multilingual Plane, and a few cased supplementary ranges,
    // inside words and between spaces: the one-pass key equals the step-by-step one.
    void normalizeAgreesWithStepwiseKey()
    {
        QList<char32_t> codePoints;
        // The counter is 32 bits wide on purpose: a 16-bit one would wrap after 0xffff and the
        // loop would not end.
        for (char32_t c = 0; c <= 0xffff; ++c)
            codePoints.append(c);
        // Both ends of each range belong to it, which adds 448 characters. In a QString each of
        // them takes two UTF-16 units, so lower-casing has to treat the pair as one character.
        for (const auto &[from, to] : {std::pair<char32_t, char32_t>{0x10400, 0x104ff},
                                       {0x16e40, 0x16e9f},
                                       {0x1e900, 0x1e95f}}) {
            for (char32_t c = from; c <= to; ++c)
                codePoints.append(c);
        }
        for (const char32_t c : codePoints) {
            const QString ch = QString::fromUcs4(&c, 1);
            // The three texts catch different slips. In the first, a dropped character must join
            // "ab" and "cd"; in the second, it must leave a single space, "a n"; alone, it must
            // give an empty key.
            for (const QString &text : {u"Ab"_s + ch + u"Cd"_s, u" A "_s + ch + u" \u00d1 "_s, ch}) {
                const QString actual = InventoryRepository::normalize(text);
                // A plain comparison instead of QCOMPARE lets the failure name the character,
                // padded to four hexadecimal digits as in U+00E9.
                if (actual != stepwiseKey(text))
                    QFAIL(qPrintable(u"U+%1: %2 instead of %3"_s.arg(uint(c), 4, 16, QLatin1Char('0'))
                                         .arg(actual, stepwiseKey(text))));
            }
        }
    }

    void findMatchingItem_data()
    {
        // The branch travels as an int and is cast back in the test, so the column needs no
        // meta-type for the enum.
        QTest::addColumn<int>("sede");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<int>("itemId"); // 0: no item

        const int first = int(InventorySede::quintalva);
        const int second = int(InventorySede::mallTorrenzaPlaza);
        // Kitchen products come before the bar's of the same name.
        QTest::newRow("Limon: kitchen") << first << u"Limon"_s << 55;
        QTest::newRow("Limón: kitchen") << first << u"Limón"_s << 55;
        QTest::newRow("Piña: kitchen") << first << u"Piña"_s << 67;
        QTest::newRow("Azucar: kitchen") << first << u"Azucar"_s << 95;
        QTest::newRow("Arandanos: kitchen") << first << u"Arandanos"_s << 37;
        QTest::newRow("Queso Cheddar: dairy first") << first << u"Queso Cheddar"_s << 28;
        QTest::newRow("FRESA: kitchen Fresa") << first << u"FRESA"_s << 51;
        // The bar's "Maracuya" (FRUVER) precedes "MARACUYÁ" (PULPAS).
        QTest::newRow("Maracuya: bar fruit") << first << u"Maracuya"_s << 278;
        QTest::newRow("MARACUYÁ: bar fruit") << first << u"MARACUYÁ"_s << 278;
        // The second branch has its own copy of each of these products, and the search must return
        // that copy, not the first branch's.
        QTest::newRow("second branch Limón") << second << u"Limón"_s << 55 + kSedeOffset;
        QTest::newRow("second branch Maracuya") << second << u"maracuya"_s << 278 + kSedeOffset;
        QTest::newRow("second branch Rabano") << second << u"Rabano"_s << 69 + kSedeOffset;
        // Near misses stay unlinked.
        QTest::newRow("Queso Mozarella") << first << u"Queso Mozarella"_s << 0;
        QTest::newRow("Tortilla de maiz") << first << u"Tortilla de maiz"_s << 0;
        QTest::newRow("Costillas de Cordero") << first << u"Costillas de Cordero"_s << 0;
        // This name and the next have an empty key.
        QTest::newRow("punctuation only") << first << u"(-)"_s << 0;
        QTest::newRow("empty") << first << QString() << 0;
    }

    void findMatchingItem()
    {
        QFETCH(int, sede);
        QFETCH(QString, nombre);
        QFETCH(int, itemId);

        InventoryRepository repo;
        const InventoryItem *item = repo.findMatchingItem(InventorySede(sede), nombre);
        // 0 marks a name without a product. The early return keeps the checks below from reading
        // through a null pointer.
        if (itemId == 0) {
            QVERIFY(!item);
            return;
        }
        QVERIFY(item);
        QCOMPARE(item->id(), itemId);
        QCOMPARE(item->sede(), InventorySede(sede));
    }

    // 2 × "TACOS DE COCHINITA" and 1 × "SOPA DE PIEDRA".
    void workedExample_data()
    {
        QTest::addColumn<int>("sede");
        // Both branches share one table of expectations; only the product ids shift, by
        // offsetFor().
        QTest::newRow("first branch") << int(InventorySede::quintalva);
        QTest::newRow("second branch") << int(InventorySede::mallTorrenzaPlaza);
    }

    void workedExample()
    {
        QFETCH(int, sede);
        const auto branch = InventorySede(sede);
        const int offset = offsetFor(branch);

        // One line of the expected breakdown: the ingredient as the recipe writes it, the total
        // over the order, and the linked product. The id is the first branch's, and the offset is
        // added when comparing.
        struct Expected
        {
            QString nombre;
            double cantidad;
            QString unidad;
            int itemId; // 0: unlinked
            QString itemNombre;
        };
        // The position in the list is part of the expectation. Names sort by character code, where
        // capitals precede lower-case letters, so "COCHINITA PIBIL" comes before "Camaron Tigre
        // Crudo".
        const QList<Expected> expected{
            {u"Aguacate hass"_s, 20, u"GR"_s, 35, u"Aguacate Hass"_s},
            {u"BASE SOPA DE PIEDRA"_s, 400, u"LT"_s, 0, {}},
            {u"COCHINITA PIBIL"_s, 240, u"GR"_s, 137, u"Cochinita Pibil"_s},
            {u"Camaron Tigre Crudo"_s, 20, u"GR"_s, 0, {}},
            {u"Cebolla Blanca"_s, 20, u"GR"_s, 40, u"Cebolla Blanca"_s},
            {u"Chile Jalapeño"_s, 10, u"GR"_s, 44, u"Chile Jalapeño"_s},
            {u"Cilantro"_s, 7, u"GR"_s, 45, u"Cilantro"_s},
            {u"ENCURTIDO CHILE DULCE"_s, 100, u"GR"_s, 0, {}},
            {u"Gamba Entera"_s, 30, u"GR"_s, 19, u"Gamba Entera"_s},
            {u"Oregano Escama"_s, 5, u"GR"_s, 113, u"Oregano Escama"_s},
            {u"Queso Mozarella"_s, 240, u"GR"_s, 0, {}},
            {u"Rabano"_s, 10, u"GR"_s, 69, u"Rábano"_s},
            {u"Robalo Paletero"_s, 120, u"GR"_s, 0, {}},
            {u"Tomate"_s, 20, u"GR"_s, 73, u"Tomate"_s},
            {u"Tortilla de maiz"_s, 8, u"PZA"_s, 0, {}},
        };

        InventoryRepository repo;
        const RestaurantOrder *order =
            repo.createOrder(u"ana"_s, linesFor(repo, {{6, 2}, {4, 1}}), u"7"_s, branch);
        // The matches point to recipe lines and products owned by the repository, so they are
        // usable only while repo exists.
        const QList<IngredientMatch> matches = repo.ingredientBreakdown(*order);

        // Has to pass before the loop, which uses one index for both lists.
        QCOMPARE(matches.size(), expected.size());
        int linked = 0;
        for (qsizetype i = 0; i < matches.size(); ++i) {
            const IngredientMatch &m = matches[i];
            const Expected &e = expected[i];
            QCOMPARE(m.ingrediente->nombre(), e.nombre);
            QCOMPARE(m.ingrediente->unidad(), e.unidad);
            QCOMPARE(m.cantidad, e.cantidad);
            if (e.itemId == 0) {
                QVERIFY2(!m.item, qPrintable(e.nombre));
                continue;
            }
            QVERIFY2(m.item, qPrintable(e.nombre));
            QCOMPARE(m.item->id(), e.itemId + offset);
            QCOMPARE(m.item->nombre(), e.itemNombre);
            QCOMPARE(m.item->sede(), branch);
            // Compares addresses: the match must hand out the repository's own item and not a
            // copy, or later stock changes would not show through it.
            QCOMPARE(m.item, repo.itemById(e.itemId + offset));
            ++linked;
        }
        // Fifteen ingredients less the six that have no product.
        QCOMPARE(linked, 9);

        // "Cilantro" comes from both dishes; the soup's line, met last, stands for it, and
        // the match points at the menu's own recipe line.
        const Dish *sopa = repo.dishById(4);
        // Index 6 is "Cilantro", the seventh line above. Comparing addresses tells the soup's
        // recipe line from the one in the tacos, which has the same name.
        QCOMPARE(matches[6].ingrediente, &sopa->ingredientes().back());
    }

    // Delivering or cancelling an order must not alter what it is made of. Two orders with equal
    // lines take one path each and are compared with a breakdown made before either change.
    void breakdownIgnoresOrderState()
    {
        InventoryRepository repo;
        RestaurantOrder *delivered = repo.createOrder(
            u"ana"_s, linesFor(repo, {{22, 3}, {23, 1}}), u"3"_s, InventorySede::quintalva);
        RestaurantOrder *cancelled = repo.createOrder(
            u"ana"_s, linesFor(repo, {{22, 3}, {23, 1}}), u"3"_s, InventorySede::quintalva);

        // Serves as the reference for both orders, since their dishes, portions and branch are the
        // same.
        const auto before = repo.ingredientBreakdown(*delivered);
        repo.markDelivered(delivered, u"ana"_s);
        repo.cancelOrder(cancelled);

        for (const RestaurantOrder *order : {delivered, cancelled}) {
            const auto after = repo.ingredientBreakdown(*order);
            QCOMPARE(after.size(), before.size());
            for (qsizetype i = 0; i < after.size(); ++i) {
                QCOMPARE(after[i].ingrediente, before[i].ingrediente);
                QCOMPARE(after[i].cantidad, before[i].cantidad);
                QCOMPARE(after[i].item, before[i].item);
            }
        }
        // "Piña" is in both dishes: 3 × 60 + 40.
        const auto pina = std::find_if(before.cbegin(), before.cend(), [](const auto &m) {
            return m.ingrediente->nombre() == u"Piña"_s;
        });
        // Stops here if the search found nothing, because the next lines read through the
        // iterator.
        QVERIFY(pina != before.cend());
        QCOMPARE(pina->cantidad, 220.0);
        QCOMPARE(pina->item->id(), 67);
    }

    // A line whose dish id is not on the menu is accepted in an order but adds no ingredients.
    void linesOffTheMenuAreSkipped()
    {
        InventoryRepository repo;
        // Dish 999 does not exist, so its name is written by hand.
        RestaurantOrder *order =
            repo.createOrder(u"ana"_s, {{999, u"FUERA DE CARTA"_s, 2, {}}, {28, u"PALETA"_s, 1, {}}},
                             u"9"_s, InventorySede::quintalva);
        const auto matches = repo.ingredientBreakdown(*order);
        // These five are the recipe of the PALETA alone; the two portions of dish 999 add nothing.
        QCOMPARE(matches.size(), 5);
        QCOMPARE(matches.front().ingrediente->nombre(), u"Azucar"_s);
        QCOMPARE(matches.front().cantidad, 100.0);
    }

    // Links are worked out when the breakdown is asked for, not when the order is taken. An order
    // older than a product therefore links to it as soon as the product is added.
    void addedProductBecomesLinkable()
    {
        InventoryRepository repo;
        RestaurantOrder *first = repo.createOrder(u"ana"_s, linesFor(repo, {{28, 1}}), u"1"_s,
                                                  InventorySede::quintalva);
        RestaurantOrder *second = repo.createOrder(u"ana"_s, linesFor(repo, {{28, 1}}), u"1"_s,
                                                   InventorySede::mallTorrenzaPlaza);
        // Asks for a new breakdown on each call, so it sees products added in between.
        const auto vainillaOf = [&repo](const RestaurantOrder *order) {
            const auto matches = repo.ingredientBreakdown(*order);
            return matches.back().item; // "Vainilla" sorts last in the PALETA
        };
        QVERIFY(!vainillaOf(first));

        // The padded, upper-case name has the key "vainilla", the same as the recipe's ingredient.
        InventoryItem *added = repo.addItem(InventorySede::quintalva, InventoryArea::cocina,
                                            u"ABARROTES"_s, u" VAINILLA "_s, u"ML"_s, 100, 500,
                                            1000, std::nullopt, u"ana"_s);
        QCOMPARE(repo.findMatchingItem(InventorySede::quintalva, u"Vainilla"_s), added);
        QCOMPARE(vainillaOf(first), added);
        // The other branch never links to it.
        QVERIFY(!vainillaOf(second));
        QVERIFY(!repo.findMatchingItem(InventorySede::mallTorrenzaPlaza, u"Vainilla"_s));

        // A later product with an existing name does not take the link over.
        repo.addItem(InventorySede::quintalva, InventoryArea::barra, u"FRUVER"_s, u"Azúcar"_s,
                     u"GR"_s, 10, 20, 30, std::nullopt, u"ana"_s);
        // The new bar product "Azúcar" has the key "azucar" as well, yet product 95 keeps the
        // link.
        QCOMPARE(repo.findMatchingItem(InventorySede::quintalva, u"Azucar"_s)->id(), 95);

        // Delivering now deducts the vanilla from the added product too.
        repo.markDelivered(first, u"ana"_s);
        // The pointer is used after one more addItem(), so the repository must keep its items at a
        // fixed address while the list grows.
        QCOMPARE(added->salidas(), 15.0);
        QCOMPARE(repo.movementsForItem(added->id()).front()->salidas(), 15.0);
    }

    // Each row gives an order and the movements its delivery must write. Ids are the first
    // branch's, and quantities are in the product's own unit, not the recipe's.
    void deliver_data()
    {
        QTest::addColumn<int>("sede");
        QTest::addColumn<DishPortions>("portions");
        QTest::addColumn<QString>("mesa");
        // One movement per linked ingredient, newest (front of the history) first.
        QTest::addColumn<Deductions>("movements");

        const int first = int(InventorySede::quintalva);
        const int second = int(InventorySede::mallTorrenzaPlaza);
        // "Lechera" (LATA) and "Crema de Leche" (ML) have no way from the recipe's GR: not
        // deducted; the 100 GR of "Azucar" leave its KG as 0.1.
        const Deductions paleta{{278, 1000}, {95, 0.1}};
        // The PALETA has five ingredients but only two movements: two have no equivalence and
        // "Vainilla" has no product. Movements are written in the breakdown's alphabetical order,
        // so newest first puts "Maracuya" (278) ahead of "Azucar" (95).
        QTest::newRow("PALETA") << first << DishPortions{{28, 1}} << u"4"_s << paleta;
        QTest::newRow("PALETA, second branch") << second << DishPortions{{28, 1}} << u"4"_s
                                               << paleta;
        QTest::newRow("EXPERIENCIA DOS PERSONAS")
            << first << DishPortions{{1, 1}} << u"Terraza 2"_s
            // "Tortillas de Harina" (PAQ, recipe PZA) and "Hojas de Sorrel" (DOMO, recipe GR):
            // no equivalence, not deducted.
            << Deductions{{55, 1},   {34, 1},    {45, 500},
                          {40, 1},   {46, 400}, {137, 500}, {136, 1000}, {135, 20000}};
        // The same order as in workedExample(): of its nine linked ingredients, "Gamba Entera"
        // falls away, which leaves eight movements in reverse alphabetical order.
        QTest::newRow("shared ingredients summed")
            << first << DishPortions{{6, 2}, {4, 1}} << u"12"_s
            // "Gamba Entera" is counted in PZA and the soup takes it in GR: not deducted.
            << Deductions{{73, 20}, {69, 10}, {113, 5}, {45, 7},
                          {44, 10}, {40, 20}, {137, 240}, {35, 20}};
        // With no movement to write, deliver() still expects the new status, the time and one
        // notification.
        QTest::newRow("nothing linked") << first << DishPortions{{7, 3}} << u"1"_s
                                        << Deductions{};
    }

    void deliver()
    {
        QFETCH(int, sede);
        // The alias also keeps the comma of the pair type out of the macro, which would read it as
        // a separator between arguments.
        QFETCH(DishPortions, portions);
        QFETCH(QString, mesa);
        QFETCH(Deductions, movements);
        const auto branch = InventorySede(sede);
        const int offset = offsetFor(branch);

        InventoryRepository repo;
        RestaurantOrder *order = repo.createOrder(u"ana"_s, linesFor(repo, portions), mesa, branch);
        // Taken after the order exists and before it is delivered, so that any difference comes
        // from markDelivered() alone.
        const QHash<int, double> salidasBefore = salidasById(repo);
        const int movementsBefore = movementCount(repo);

        Clock::setNowForTesting(kLater);
        // Created after createOrder(), which emits the same signal. One delivery must notify once,
        // however many movements it writes.
        QSignalSpy spy(&repo, &InventoryRepository::changed);
        // The waiter who delivers is not the one who took the order, so the movements below show
        // whose name they carry.
        repo.markDelivered(order, u"luis"_s);
        QCOMPARE(spy.count(), 1);

        QCOMPARE(order->status(), OrderStatus::entregado);
        QCOMPARE(order->entregadoEn(), std::optional<QDateTime>(kLater));
        QVERIFY(!order->canceladoEn());

        // Exactly the linked items of the order's branch gain the totals as outputs.
        QHash<int, double> expectedDelta;
        // For the second branch, 0.1 of product 95 is expected on product 432.
        for (const auto &[id, quantity] : movements)
            expectedDelta.insert(id + offset, quantity);
        // Each total is added to the outputs: compared as the sum, which a fraction of a unit
        // (0.1 KG) would not survive as a difference.
        for (const InventoryItem *item : repo.allItems()) {
            const double delta = item->salidas() - salidasBefore.value(item->id());
            // The default of 0.0 extends the check to items that must not move, including the
            // other branch's copies. Exact equality is meant: both sides are the same starting
            // value plus the same quantity.
            QVERIFY2(item->salidas() == salidasBefore.value(item->id()) + expectedDelta.value(item->id(), 0.0),
                     qPrintable(QStringLiteral("item %1 changed by %2").arg(item->id()).arg(delta)));
        }

        // Counts both branches, so an extra movement fails here even if it sits in the other
        // history.
        QCOMPARE(movementCount(repo), movementsBefore + int(movements.size()));
        // The history starts with the newest entry, so the first movements.size() entries are the
        // ones this delivery wrote.
        const auto history = repo.movementsForSede(branch);
        for (qsizetype i = 0; i < movements.size(); ++i) {
            const InventoryMovement *m = history[i];
            const InventoryItem *item = repo.itemById(movements[i].first + offset);
            QCOMPARE(m->itemId(), item->id());
            QCOMPARE(m->nombre(), item->nombre());
            QCOMPARE(m->unidad(), item->unidad());
            QCOMPARE(m->sede(), branch);
            QCOMPARE(m->entradas(), 0.0);
            QCOMPARE(m->salidas(), movements[i].second);
            QCOMPARE(m->motivo(), u"Pedido mesa "_s + mesa);
            QCOMPARE(m->empleado(), u"luis"_s);
            QCOMPARE(m->fecha(), kLater);
        }
    }

    // Shows where the floor at zero applies. Each portion of dish 1 takes 20000 of product 135:
    // 20546 falls to 546, and a second delivery would leave -19454. The stock then reads 0, while
    // the outputs keep the full 40000.
    void deliveryCanEmptyAnItem()
    {
        InventoryRepository repo;
        // Fetched once and read again after each delivery, so it must reflect the changes made
        // through the repository.
        const InventoryItem *barbacoa = repo.itemById(135);
        // These three checks fix the starting figures on which the later numbers rest.
        QCOMPARE(barbacoa->nombre(), u"Barbacoa de Pollo"_s);
        QCOMPARE(barbacoa->stockActual(), 20546.0);
        QCOMPARE(barbacoa->status(), StockStatus::ok);

        RestaurantOrder *order = repo.createOrder(u"ana"_s, linesFor(repo, {{1, 1}}), u"5"_s,
                                                  InventorySede::quintalva);
        repo.markDelivered(order, u"ana"_s);
        QCOMPARE(barbacoa->stockActual(), 546.0);
        // The status changes to pedir while there is still some stock left.
        QCOMPARE(barbacoa->status(), StockStatus::pedir);
        // Deducting past zero reads as an empty stock.
        RestaurantOrder *again = repo.createOrder(u"ana"_s, linesFor(repo, {{1, 1}}), u"5"_s,
                                                  InventorySede::quintalva);
        repo.markDelivered(again, u"ana"_s);
        QCOMPARE(barbacoa->stockActual(), 0.0);
        QCOMPARE(barbacoa->salidas(), 40000.0); // it started without outputs
    }

    void createAndList()
    {
        InventoryRepository repo;
        const QHash<int, double> salidasBefore = salidasById(repo);
        QSignalSpy spy(&repo, &InventoryRepository::changed);
        // Written by hand because linesFor() leaves the notes empty.
        const QList<OrderLine> lines{{6, u"TACOS DE COCHINITA"_s, 2, u"sin cebolla"_s},
                                     {26, u"CHURROS"_s, 1, {}}};

        RestaurantOrder *a = repo.createOrder(u"ana"_s, lines, u"Terraza 2"_s,
                                              InventorySede::quintalva);
        QCOMPARE(spy.count(), 1);
        Clock::setNowForTesting(kLater);
        // An empty user name is accepted and kept as it is. Placing this order for the other
        // branch between the two of the first shows that the numbering is shared while the lists
        // are separate.
        RestaurantOrder *b = repo.createOrder({}, linesFor(repo, {{4, 1}}), u"1"_s,
                                              InventorySede::mallTorrenzaPlaza);
        RestaurantOrder *c = repo.createOrder(u"luis"_s, linesFor(repo, {{5, 3}}), u"8"_s,
                                              InventorySede::quintalva);
        QCOMPARE(spy.count(), 3);

        // One counter for both branches.
        QCOMPARE(a->id(), 1);
        QCOMPARE(b->id(), 2);
        QCOMPARE(c->id(), 3);

        QCOMPARE(a->mesa(), u"Terraza 2"_s);
        QCOMPARE(a->sede(), InventorySede::quintalva);
        QCOMPARE(a->tomadoPor(), u"ana"_s);
        QCOMPARE(a->creadoEn(), kTaken);
        QCOMPARE(a->status(), OrderStatus::enPreparacion);
        QVERIFY(!a->entregadoEn());
        QVERIFY(!a->canceladoEn());
        QCOMPARE(a->lineas().size(), 2);
        QCOMPARE(a->lineas()[0].notas, u"sin cebolla"_s);
        QCOMPARE(a->lineas()[1].dishId, 26);
        QCOMPARE(b->tomadoPor(), QString());
        // The time is read when the order is created, so a has kTaken and c has the later instant.
        QCOMPARE(c->creadoEn(), kLater);

        // Newest first, never the other branch's.
        QCOMPARE(repo.ordersForSede(InventorySede::quintalva), (QList<RestaurantOrder *>{c, a}));
        QCOMPARE(repo.ordersForSede(InventorySede::mallTorrenzaPlaza), QList<RestaurantOrder *>{b});
        QCOMPARE(repo.orderById(2), b);
        // Number 4 is the next one to be given out, so no order has it yet.
        QVERIFY(!repo.orderById(4));

        // Taking orders deducts nothing.
        QCOMPARE(salidasById(repo), salidasBefore);
    }

    // Cancelling is final and leaves the stock alone: the first call sets the status and time and
    // notifies once, and later calls do nothing.
    void cancel()
    {
        InventoryRepository repo;
        RestaurantOrder *order = repo.createOrder(u"ana"_s, linesFor(repo, {{28, 2}}), u"4"_s,
                                                  InventorySede::quintalva);
        const QHash<int, double> salidasBefore = salidasById(repo);
        const int movementsBefore = movementCount(repo);
        QSignalSpy spy(&repo, &InventoryRepository::changed);

        Clock::setNowForTesting(kLater);
        repo.cancelOrder(order);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(order->status(), OrderStatus::cancelado);
        QCOMPARE(order->canceladoEn(), std::optional<QDateTime>(kLater));

        // A second cancel and a delivery of the cancelled order change nothing.
        Clock::setNowForTesting(kLatest);
        repo.cancelOrder(order);
        repo.markDelivered(order, u"ana"_s);
        // The spy was not cleared, so this 1 is still the first cancel's signal.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(order->status(), OrderStatus::cancelado);
        QCOMPARE(order->canceladoEn(), std::optional<QDateTime>(kLater));
        QVERIFY(!order->entregadoEn());
        QCOMPARE(salidasById(repo), salidasBefore);
        QCOMPARE(movementCount(repo), movementsBefore);
    }

    // Guards against deducting twice. Two portions take 1000 each of product 278, so its outputs
    // rise by 2000 once, and neither a second delivery nor a cancel may change that.
    void deliverTwice()
    {
        InventoryRepository repo;
        RestaurantOrder *order = repo.createOrder(u"ana"_s, linesFor(repo, {{28, 2}}), u"4"_s,
                                                  InventorySede::quintalva);
        const QHash<int, double> salidasBefore = salidasById(repo);
        Clock::setNowForTesting(kLater);
        repo.markDelivered(order, u"ana"_s);
        // The state after the first delivery is what the repeated calls must leave untouched.
        const QHash<int, double> salidasAfterFirst = salidasById(repo);
        const int movementsAfterFirst = movementCount(repo);
        QCOMPARE(salidasAfterFirst.value(278) - salidasBefore.value(278), 2000.0);

        // Starts counting after the first delivery, whose signal would otherwise be included.
        QSignalSpy spy(&repo, &InventoryRepository::changed);
        Clock::setNowForTesting(kLatest);
        repo.markDelivered(order, u"ana"_s);
        repo.cancelOrder(order);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(order->status(), OrderStatus::entregado);
        QCOMPARE(order->entregadoEn(), std::optional<QDateTime>(kLater));
        QVERIFY(!order->canceladoEn());
        QCOMPARE(salidasById(repo), salidasAfterFirst);
        QCOMPARE(movementCount(repo), movementsAfterFirst);
    }

    // Reading must not emit changed(): a view that reads again on that signal would keep
    // triggering itself.
    void queriesDoNotNotify()
    {
        InventoryRepository repo;
        RestaurantOrder *order = repo.createOrder(u"ana"_s, linesFor(repo, {{1, 1}, {28, 1}}),
                                                  u"4"_s, InventorySede::quintalva);
        QSignalSpy spy(&repo, &InventoryRepository::changed);

        QCOMPARE(repo.menu().size(), 29);
        QCOMPARE(repo.dishById(28)->nombre(), u"PALETA"_s);
        QVERIFY(!repo.dishById(30));
        QCOMPARE(repo.ordersForSede(InventorySede::quintalva).size(), 1);
        QCOMPARE(repo.orderById(1), order);
        // Counts different ingredients, not recipe lines: one used by both dishes appears once,
        // with its quantities added.
        QCOMPARE(repo.ingredientBreakdown(*order).size(), 25);
        QVERIFY(repo.findMatchingItem(InventorySede::quintalva, u"Cilantro"_s));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(order->status(), OrderStatus::enPreparacion);
    }
};

// The .moc file included below is needed because a class with Q_OBJECT is defined in a .cpp file,
// so its meta-object code has to be compiled along with it.
FOGAREL_TEST_GUILESS_MAIN(TestOrders)
#include "tst_orders.moc"
