/*
 * Checks how the menu's dishes are created and changed through the repository. Most tests start
 * from one valid sample dish or from a seed dish turned into an edit, change a field or two, save
 * it and read the dish back. Each accepted save that changes something raises the dish's version
 * by one, and a save may name the version it was made from, which is how a stale one is refused.
 * Refusals are read from the repository's last error, and its change signal is counted to show
 * when nothing happened. The last two tests open several repositories on one server base, as
 * separate terminals would.
 */
#include "test_main.h"
#include "base/clock.h"
#include "base/text_format.h"
#include "pg_test_server.h"
#include "state/inventory_repository.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <limits>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

// Lets an edit be a column of the test data tables. The macro has to stand outside the namespace
// below.
Q_DECLARE_METATYPE(InventoryRepository::DishEdit)

namespace {

using DishEdit = InventoryRepository::DishEdit;

// The dish as it stands, as an edit (to change one field of it).
DishEdit editOf(const Dish &dish)
{
    // The values go in by position, in the order of the edit's fields. The version is not one of
    // them: a test that cares about it passes it to saveDish separately.
    return {dish.nombre(), dish.precio(), dish.ofrecido(), dish.ingredientes()};
}

// Stricter than ==, which takes 0.0 and -0.0 for equal; a figure that was rounded on its way to
// the store and back differs here even in its last bit.
bool sameBits(double a, double b)
{
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}

// Valid, but with stray spaces around the name, the first ingredient and its unit, so that tests
// see them trimmed. The second line is the one that badInput_data replaces with a faulty one.
const DishEdit kTaco{u"  Taco de Costilla "_s,
                     85.5,
                     true,
                     {{u" Costilla de Cordero"_s, 120, u"GR "_s}, {u"Tortillas de Maiz"_s, 2, u"PZA"_s}}};

// One line of the given portions for table 4. The dish is used without a check, so its id must be
// on the menu.
RestaurantOrder *orderOf(InventoryRepository &repo, int dishId, int portions)
{
    return repo.createOrder(u"ana"_s, {{dishId, repo.dishById(dishId)->nombre(), portions, QString()}}, u"4"_s,
                            InventorySede::quintalva);
}

} // namespace

// The menu's dishes created and saved by an administrator: checked field by field, kept in a
// store file and on a server, followed by the other terminals, and the version that tells two
// administrators apart.
class TestDishEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<PgTestServer> m_server;
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<PgTestServer>();
        // Without a server the last two tests cannot run, so its problem is reported here, where a
        // failure stops the whole class.
        QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
    }

    // Runs after each test and each data row, failed ones too, so a time set for one does not
    // reach the next.
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    // A new dish goes at the end of the menu with the next id, its names trimmed, and is offered.
    void createdDishJoinsTheMenu()
    {
        InventoryRepository repo(QString{});
        const qsizetype before = repo.menu().size();
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        const Dish *dish = repo.createDish(kTaco, UserRole::admin);
        QVERIFY(dish);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(repo.menu().size(), before + 1);
        // The same record, not just an equal one: createDish returns the dish that the menu holds.
        QCOMPARE(repo.menu().last(), dish);
        // The seed dishes end at 29.
        QCOMPARE(dish->id(), 30);
        QCOMPARE(dish->nombre(), u"Taco de Costilla"_s);
        QCOMPARE(dish->precio(), std::optional(85.5));
        QVERIFY(dish->ofrecido());
        QCOMPARE(dish->ingredientes().size(), std::size_t(2));
        QCOMPARE(dish->ingredientes()[0].nombre(), u"Costilla de Cordero"_s);
        QCOMPARE(dish->ingredientes()[0].unidad(), u"GR"_s);
        QVERIFY(repo.offeredMenu().contains(dish));

        // Ordered and delivered like a seed dish: its linked lines are deducted.
        const double salidas = repo.findMatchingItem(InventorySede::quintalva, u"Costilla de Cordero"_s)->salidas();
        // Two portions of 120 GR take 240 from the product, which the recipe line finds by its
        // trimmed name.
        RestaurantOrder *order = orderOf(repo, dish->id(), 2);
        QVERIFY(repo.markDelivered(order, u"ana"_s));
        QCOMPARE(repo.findMatchingItem(InventorySede::quintalva, u"Costilla de Cordero"_s)->salidas(),
                 salidas + 240);
    }

    // A dish no longer offered leaves the new orders' list only: it stays on the menu, and an
    // order that holds it breaks down and is delivered as before.
    void notOfferedLeavesNewOrdersOnly()
    {
        InventoryRepository repo(QString{});
        RestaurantOrder *order = orderOf(repo, 11, 1);
        // A breakdown refers to the dish held: kept as what it says.
        const auto said = [&] {
            // One text per line: ingredient, amount and product id, with 0 where no product
            // matches. Texts can still be compared after saveDish has replaced the dish that the
            // matches point to.
            QStringList out;
            for (const IngredientMatch &m : repo.ingredientBreakdown(*order))
                out << u"%1 %2 %3"_s.arg(m.ingrediente->nombre()).arg(m.cantidad).arg(m.item ? m.item->id() : 0);
            return out;
        };
        const QStringList before = said();
        // Two empty breakdowns would compare equal further down and prove nothing.
        QVERIFY(!before.isEmpty());
        DishEdit edit = editOf(*repo.dishById(11));
        edit.ofrecido = false;
        QVERIFY(repo.saveDish(11, edit, UserRole::admin));
        QVERIFY(!repo.dishById(11)->ofrecido());
        QVERIFY(repo.menu().contains(repo.dishById(11)));
        QVERIFY(!repo.offeredMenu().contains(repo.dishById(11)));
        // Exactly one dish is missing, so the other dishes are still offered.
        QCOMPARE(repo.offeredMenu().size(), repo.menu().size() - 1);

        QCOMPARE(said(), before);
        QVERIFY(repo.markDelivered(order, u"ana"_s));

        edit.ofrecido = true;
        QVERIFY(repo.saveDish(11, edit, UserRole::admin));
        QVERIFY(repo.offeredMenu().contains(repo.dishById(11)));
    }

    // Every field refused with its own words; the repository saves nothing of it.
    void badInput_data()
    {
        // Each row has one fault: the edit, the field that should be blamed and the words expected
        // for it.
        QTest::addColumn<DishEdit>("edit");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");

        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        const auto withName = [](const QString &nombre) {
            DishEdit e = kTaco;
            e.nombre = nombre;
            return e;
        };
        const auto withPrice = [](double precio) {
            DishEdit e = kTaco;
            e.precio = precio;
            return e;
        };
        // Puts the fault in the second line and leaves the first one valid, so a message set on
        // the wrong line is noticed.
        const auto withLine = [](const QString &nombre, double cantidad, const QString &unidad) {
            DishEdit e = kTaco;
            e.ingredientes[1] = DishIngredient(nombre, cantidad, unidad);
            return e;
        };
        const QString noName = u"Escribe el nombre del platillo"_s;
        const QString priceTooBig = u"Escribe un precio de hasta $1.000.000.000"_s;
        const QString quantityTooBig = u"Escribe una cantidad de hasta 1.000.000.000"_s;
        const QString notAbove0 = u"La cantidad debe ser mayor que 0"_s;
        QTest::newRow("empty name") << withName(QString()) << u"nombre"_s << noName;
        QTest::newRow("blank name") << withName(u" \t "_s) << u"nombre"_s << noName;
        QTest::newRow("negative price") << withPrice(-0.5) << u"precio"_s << u"El precio no puede ser negativo"_s;
        // Not a number is neither below 0 nor above the limit in a plain comparison, so it would
        // slip past a check made of those two alone. It gets the words about the limit.
        QTest::newRow("price not a number") << withPrice(nan) << u"precio"_s << priceTooBig;
        QTest::newRow("endless price") << withPrice(inf) << u"precio"_s << priceTooBig;
        QTest::newRow("price beyond the fields")
            << withPrice(TextFormat::kMaxFieldMagnitude * 1.5) << u"precio"_s << priceTooBig;
        QTest::newRow("no ingredient") << withLine(u"  "_s, 2, u"PZA"_s) << u"linea.nombre"_s
                                       << u"Escribe el ingrediente"_s;
        QTest::newRow("no unit") << withLine(u"Sal"_s, 2, QString()) << u"linea.unidad"_s
                                 << u"Escribe la unidad"_s;
        QTest::newRow("quantity 0") << withLine(u"Sal"_s, 0, u"GR"_s) << u"linea.cantidad"_s << notAbove0;
        // -0.0 equals 0 in a comparison, so it is refused as zero is.
        QTest::newRow("quantity -0") << withLine(u"Sal"_s, -0.0, u"GR"_s) << u"linea.cantidad"_s << notAbove0;
        QTest::newRow("negative quantity") << withLine(u"Sal"_s, -3, u"GR"_s) << u"linea.cantidad"_s << notAbove0;
        QTest::newRow("quantity not a number") << withLine(u"Sal"_s, nan, u"GR"_s) << u"linea.cantidad"_s
                                               << quantityTooBig;
        // Minus infinity is below 0 as well, yet the words about the limit are expected: they win
        // over those about the sign, while a plain -3 gets the latter.
        QTest::newRow("endless quantity") << withLine(u"Sal"_s, -inf, u"GR"_s) << u"linea.cantidad"_s
                                          << quantityTooBig;
        // Ten times the figure that the message names.
        QTest::newRow("quantity beyond the fields")
            << withLine(u"Sal"_s, 1e10, u"GR"_s) << u"linea.cantidad"_s << quantityTooBig;
    }

    void badInput()
    {
        QFETCH(DishEdit, edit);
        QFETCH(QString, field);
        QFETCH(QString, message);

        const InventoryRepository::DishProblems problems = InventoryRepository::checkDish(edit);
        QVERIFY(!problems.ok());
        InventoryRepository::DishProblems expected;
        // The check answers with an entry for each recipe line, faulty or not, so the two lines of
        // the sample need two entries here.
        expected.lineas.resize(2);
        if (field == u"nombre"_s)
            expected.nombre = message;
        else if (field == u"precio"_s)
            expected.precio = message;
        else if (field == u"linea.nombre"_s)
            expected.lineas[1].nombre = message;
        else if (field == u"linea.cantidad"_s)
            expected.lineas[1].cantidad = message;
        else
            expected.lineas[1].unidad = message;
        // Compared whole, so a second message on a field that is in order fails the test too.
        QCOMPARE(problems, expected);

        InventoryRepository repo(QString{});
        const qsizetype before = repo.menu().size();
        const QString nombre = repo.dishById(5)->nombre();
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        // The repository checks the edit again by itself: neither creating nor saving relies on
        // the caller having asked checkDish first.
        QVERIFY(!repo.createDish(edit, UserRole::admin));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::invalidChange));
        // The repository answers with one general text; the words for each field come from
        // checkDish alone.
        QCOMPARE(repo.lastError(), u"No se pudo guardar: los datos del platillo no son válidos"_s);
        QVERIFY(!repo.saveDish(5, edit, UserRole::admin));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::invalidChange));
        // Neither attempt was announced. The checks that follow show that the menu's size and the
        // name and version of dish 5 are as they were.
        QCOMPARE(changed.size(), 0);
        QCOMPARE(repo.menu().size(), before);
        QCOMPARE(repo.dishById(5)->nombre(), nombre);
        QCOMPARE(repo.dishById(5)->version(), 0);
    }

    // The edge values that pass: a free dish, a dish without a price, a tiny quantity, the
    // largest figures the fields take, a dish without recipe lines.
    void edgesThatPass_data()
    {
        QTest::addColumn<DishEdit>("edit");
        DishEdit free = kTaco;
        // A price of 0 and no price at all are different things, and each has to come back as it
        // was given.
        free.precio = 0;
        DishEdit noPrice = kTaco;
        noPrice.precio.reset();
        DishEdit largest = kTaco;
        // The limit itself is accepted, while one and a half times as much is refused in badInput.
        largest.precio = TextFormat::kMaxFieldMagnitude;
        largest.ingredientes[0] = DishIngredient(u"Sal"_s, TextFormat::kMaxFieldMagnitude, u"GR"_s);
        DishEdit tiny = kTaco;
        // Any amount above 0 will do, however small; there is no lowest step.
        tiny.ingredientes[0] = DishIngredient(u"Sal"_s, 1e-9, u"GR"_s);
        DishEdit noLines = kTaco;
        noLines.ingredientes.clear();
        QTest::newRow("free") << free;
        QTest::newRow("no price") << noPrice;
        QTest::newRow("largest") << largest;
        QTest::newRow("tiny quantity") << tiny;
        QTest::newRow("no recipe lines") << noLines;
    }

    void edgesThatPass()
    {
        QFETCH(DishEdit, edit);
        QVERIFY(InventoryRepository::checkDish(edit).ok());
        InventoryRepository repo(QString{});
        const Dish *dish = repo.createDish(edit, UserRole::admin);
        QVERIFY(dish);
        QCOMPARE(dish->precio(), edit.precio);
        QCOMPARE(dish->ingredientes().size(), edit.ingredientes.size());
    }

    // Only an administrator changes the menu.
    void onlyAdministrators()
    {
        InventoryRepository repo(QString{});
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        // The sample is valid, so it is the role alone that gets it refused.
        QVERIFY(!repo.createDish(kTaco, UserRole::user));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::notPermitted));
        QVERIFY(!repo.saveDish(5, kTaco, UserRole::user));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::notPermitted));
        QCOMPARE(repo.lastError(), u"No se pudo guardar: solo un administrador puede hacer este cambio"_s);
        QCOMPARE(changed.size(), 0);
        // Compared with the trimmed name, because that is what a save would have stored; against
        // the untrimmed one this would pass even if the dish had been changed.
        QVERIFY(repo.dishById(5)->nombre() != kTaco.nombre.trimmed());
    }

    // A save replaces the dish whole, in the order given; one that changes nothing (spaces
    // aside) writes nothing and tells nobody.
    void savedWholeOrNotAtAll()
    {
        InventoryRepository repo(QString{});
        const Dish *before = repo.dishById(5);
        DishEdit same = editOf(*before);
        same.nombre = u"  "_s + same.nombre + u" "_s;
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        QVERIFY(repo.saveDish(5, same, UserRole::admin));
        QCOMPARE(changed.size(), 0);
        // Still the very same record: a save without a change does not replace it.
        QCOMPARE(repo.dishById(5), before);
        QCOMPARE(repo.dishById(5)->version(), 0);

        DishEdit reordered = editOf(*before);
        // Lines A, B, C become C, B, A, then lose A and gain Sal Fina at the end. Order, removal
        // and addition are thus tested in one save.
        std::reverse(reordered.ingredientes.begin(), reordered.ingredientes.end());
        reordered.ingredientes.pop_back();
        reordered.ingredientes.emplace_back(u"Sal Fina"_s, 5, u"GR"_s);
        QVERIFY(repo.saveDish(5, reordered, UserRole::admin));
        QCOMPARE(changed.size(), 1);
        // Fetched anew, since a save that changes something puts another record in the dish's
        // place; the earlier pointer is not used after it.
        const Dish *after = repo.dishById(5);
        QCOMPARE(after->ingredientes(), reordered.ingredientes);
        QCOMPARE(after->version(), 1);
        // In its place on the menu.
        QCOMPARE(repo.menu().indexOf(after), 4);
        // An id that is not on the menu is refused; saving does not create a dish.
        QVERIFY(!repo.saveDish(999, reordered, UserRole::admin));
    }

    // An order in preparation is deducted with the recipe as it is when it is delivered.
    void deliveryTakesTheRecipeOfThen()
    {
        InventoryRepository repo(QString{});
        InventoryItem *sal = repo.findMatchingItem(InventorySede::quintalva, u"Sal Fina"_s);
        QVERIFY(sal);
        // Ordered before the recipe changes, so the old and the new recipe would deduct different
        // amounts.
        RestaurantOrder *order = orderOf(repo, 5, 2);
        DishEdit edit = editOf(*repo.dishById(5));
        edit.ingredientes = {{u"Sal Fina"_s, 250, u"GR"_s}};
        QVERIFY(repo.saveDish(5, edit, UserRole::admin));
        // Read after the save and just before the delivery, so the difference is what the delivery
        // takes.
        const double salidas = sal->salidas();
        QVERIFY(repo.markDelivered(order, u"ana"_s));
        // Two portions of 250 GR are 500 GR, which the product counts as 0.5 in its own unit.
        QCOMPARE(sal->salidas(), salidas + 0.5);
    }

    // Kept in the file exactly: names as typed (trimmed), figures bit for bit, the version;
    // new dishes go on with the next id after reopening.
    void keptInAFile()
    {
        const QString file = m_dir.filePath(u"dishes.db"_s);
        // 0.1 + 0.2 is not quite 0.3 as a double, so a price kept with too few digits would come
        // back different. The quotes, the accent and the emoji do the same for the name.
        DishEdit saved{u"Ceviche \"de la casa\" 🐟"_s, 0.1 + 0.2, false,
                       {{u"Limón"_s, 1e-7, u"pza"_s}, {u"Pescado blanco"_s, 180.25, u"GR"_s}}};
        {
            // The inner block closes this repository before the file is opened again, so what is
            // read later comes from the file.
            InventoryRepository repo(file);
            QVERIFY2(repo.openProblem().isEmpty(), qPrintable(repo.openProblem()));
            QVERIFY(repo.saveDish(3, saved, UserRole::admin));
            // The same edit again, made from version 1, which the first save produced. It changes
            // nothing, so the version is still 1 after reopening.
            QVERIFY(repo.saveDish(3, saved, UserRole::admin, 1));
            QCOMPARE(repo.createDish(kTaco, UserRole::admin)->id(), 30);
        }
        InventoryRepository reopened(file);
        QVERIFY2(reopened.openProblem().isEmpty(), qPrintable(reopened.openProblem()));
        const Dish *dish = reopened.dishById(3);
        QCOMPARE(dish->nombre(), saved.nombre);
        // Compared by bits, because QCOMPARE on two doubles allows a small difference.
        QVERIFY(sameBits(*dish->precio(), 0.1 + 0.2));
        QVERIFY(!dish->ofrecido());
        QCOMPARE(dish->version(), 1);
        QCOMPARE(dish->ingredientes(), saved.ingredientes);
        QVERIFY(sameBits(dish->ingredientes()[0].cantidad(), 1e-7));
        QCOMPARE(reopened.menu().indexOf(dish), 2);
        QCOMPARE(reopened.menu().last()->nombre(), u"Taco de Costilla"_s);
        QCOMPARE(reopened.menu().last()->ingredientes().size(), std::size_t(2));
        // The count goes on from the 30 kept in the file.
        QCOMPARE(reopened.createDish(kTaco, UserRole::admin)->id(), 31);
        // Saved at a version the file has moved past: refused, nothing changed.
        QVERIFY(!reopened.saveDish(3, kTaco, UserRole::admin, 0));
        // The dish is at version 1 and the save was made from 0. A stale version has an error kind
        // of its own, apart from that of bad input.
        QCOMPARE(reopened.lastErrorKind(), std::optional(StoreError::Kind::changedByOther));
        QCOMPARE(reopened.dishById(3)->nombre(), saved.nombre);
    }

    // On a server: what one terminal saves or adds, the other shows at once (one change).
    void secondTerminalSees()
    {
        const QString uri = m_server->newNumberedBase(u"dishes"_s);
        QVERIFY(!uri.isEmpty());
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        QVERIFY(a.hasStore() && b.hasStore());
        int changes = 0;
        // Connected once both repositories are open, so that loading the dishes is not counted.
        connect(&b, &InventoryRepository::changed, this, [&] { ++changes; });
        DishEdit edit = editOf(*a.dishById(7));
        edit.precio = 120;
        edit.ofrecido = false;
        edit.ingredientes.emplace_back(u"Sal Fina"_s, 3, u"GR"_s);
        QVERIFY2(a.saveDish(7, edit, UserRole::admin), qPrintable(a.lastError()));
        // The change arrives from the other terminal while events are handled, so this waits for
        // it, up to a second.
        QTRY_COMPARE_WITH_TIMEOUT(b.dishById(7)->version(), 1, 1000);
        // Price, offer and recipe changed together in one save and are announced as one change.
        QCOMPARE(changes, 1);
        QCOMPARE(b.dishById(7)->precio(), std::optional(120.0));
        QVERIFY(!b.offeredMenu().contains(b.dishById(7)));
        QCOMPARE(b.dishById(7)->ingredientes(), edit.ingredientes);
        // Another dish held there is still the same record.
        const Dish *untouched = b.dishById(8);

        const Dish *created = b.createDish(kTaco, UserRole::admin);
        QVERIFY2(created, qPrintable(b.lastError()));
        // The other direction: the second terminal creates and the first one has to learn of it.
        QTRY_VERIFY_WITH_TIMEOUT(a.dishById(created->id()), 1000);
        QCOMPARE(a.dishById(created->id())->nombre(), u"Taco de Costilla"_s);
        QCOMPARE(a.menu().last()->id(), created->id());
        // Neither change touched dish 8, so its record was not replaced and a pointer to it stays
        // good.
        QCOMPARE(b.dishById(8), untouched);
        // The next dish of the first terminal follows the other's.
        const Dish *fromA = a.createDish(kTaco, UserRole::admin);
        QVERIFY(fromA);
        // Ids are counted across the terminals: had the first one gone by its own dishes alone,
        // both could have given out the same id.
        QCOMPARE(fromA->id(), created->id() + 1);
    }

    // Two administrators on one dish: the second save, made from the dish as it was, is
    // refused as a count is, and shows what the first saved; saved again from there, it goes.
    void twoAdministratorsOnOneDish()
    {
        const QString uri = m_server->newNumberedBase(u"dishes"_s);
        QVERIFY(!uri.isEmpty());
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        // Taken before the other terminal saves, as a form opened earlier would hold it.
        const qint64 readByB = b.dishById(9)->version();
        DishEdit first = editOf(*a.dishById(9));
        first.nombre = u"Primero"_s;
        DishEdit second = editOf(*b.dishById(9));
        second.nombre = u"Segundo"_s;
        QVERIFY(a.saveDish(9, first, UserRole::admin, a.dishById(9)->version()));
        // The version given is 0, while the first save has brought the dish to 1.
        QVERIFY(!b.saveDish(9, second, UserRole::admin, readByB));
        QCOMPARE(b.lastErrorKind(), std::optional(StoreError::Kind::changedByOther));
        QCOMPARE(b.lastError(), u"Otro usuario cambió este platillo; revisa la receta"_s);
        // Read without waiting: once the save is refused, this repository already holds the
        // other's dish, ready to be shown.
        QCOMPARE(b.dishById(9)->nombre(), u"Primero"_s);
        QCOMPARE(b.dishById(9)->version(), 1);
        // Accepted now, as it names the version just read. The edit is still the earlier one, so
        // the name goes from Primero to Segundo.
        QVERIFY2(b.saveDish(9, second, UserRole::admin, b.dishById(9)->version()), qPrintable(b.lastError()));
        QTRY_COMPARE_WITH_TIMEOUT(a.dishById(9)->nombre(), u"Segundo"_s, 1000);
        // A third repository reads the dish from the server, independently of what the two
        // terminals hold.
        InventoryRepository reader(uri);
        QCOMPARE(reader.dishById(9)->nombre(), u"Segundo"_s);
        // Two saves were accepted; the refused one did not raise the version.
        QCOMPARE(reader.dishById(9)->version(), 2);
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestDishEdit)
#include "tst_dish_edit.moc"
