/*
 * Drives a DishScreenModel against an inventory repository and checks both sides: the texts the
 * model shows and what the repository holds afterwards. A test builds its own repository, then a
 * Page that ties the model to it and to a signed-in user, edits the form through the model's
 * setters and line calls, and finally saves. Edits stay in the form until save(), while product
 * links and equivalences chosen from a line reach the repository at once. Since the model is given
 * a pointer to the repository, the repository is declared before the Page and so outlives it. The
 * last test puts two repositories on one PostgreSQL base to make their saves collide.
 */
#include "test_main.h"
#include "pg_test_server.h"
#include "screens/dish_screen.h"
#include "screens/field_messages.h"
#include "signed_in.h"
#include "state/inventory_repository.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A dish's page model on a repository, signed in as `user` at the first branch.
struct Page
{
    // Declared before the model because members are destroyed in reverse order: the model, which
    // was handed this raw pointer, goes first.
    std::unique_ptr<AuthState> auth;
    DishScreenModel model;

    Page(InventoryRepository &repo, int dishId, const QString &user = u"velmiro"_s)
        : auth(FogarelTest::signedIn(user))
    {
        model.setDishId(dishId);
        model.setRepository(&repo);
        model.setAuth(auth.get());
    }

    [[nodiscard]] QString row(int line, const char *role) const
    {
        // An invalid QVariant also turns into an empty string, so a comparison with QString()
        // cannot tell an empty text from a misspelt role name.
        return model.lines()->value(line, role).toString();
    }
    [[nodiscard]] int lineOf(const QString &nombre) const
    {
        // Gives the first line with that name, compared exactly and with case, or -1 when there is
        // none. Callers look lines up this way so that they don't depend on the position of an
        // ingredient in the recipe.
        for (int i = 0; i < model.lines()->count(); ++i) {
            if (row(i, "nombre") == nombre)
                return i;
        }
        return -1;
    }
};

QStringList recipeOf(const Dish &dish)
{
    // One text per ingredient in recipe order, such as "Sal Fina 2.5 GR", so comparing two lists
    // checks names, amounts, units and order together. The amount is written with a point, unlike
    // what is typed in the form.
    QStringList out;
    for (const DishIngredient &line : dish.ingredientes())
        out << u"%1 %2 %3"_s.arg(line.nombre()).arg(line.cantidad()).arg(line.unidad());
    return out;
}

} // namespace

// The logic of a dish's page: the form made from the dish, each line's product in the branch,
// the cost of the form as typed, every field checked before anything is saved, and the save at
// the version the form was made from.
class TestDishScreenModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The form starts as the dish is, and each line says what it takes in the branch; a link
    // chosen elsewhere shows at once.
    void formFromTheDish()
    {
        InventoryRepository repo(QString{});
        Page page(repo, 7);
        // Stays connected until the test ends, so it also checks the signals the line model sends
        // when the links change below, and reports a breach as a test failure.
        QAbstractItemModelTester tester(page.model.lines(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const Dish *dish = repo.dishById(7);
        QCOMPARE(page.model.title(), dish->nombre());
        QCOMPARE(page.model.nombre(), dish->nombre());
        QVERIFY(page.model.precio().isEmpty());
        QVERIFY(page.model.ofrecido());
        // QCOMPARE wants the same type on both sides, hence the int around a qsizetype.
        QCOMPARE(page.model.lines()->count(), int(dish->ingredientes().size()));
        QCOMPARE(page.row(0, "nombre"), u"Costillas de Cordero"_s);
        QCOMPARE(page.row(0, "cantidad"), u"250"_s);
        QCOMPARE(page.row(0, "unidad"), u"GR"_s);
        QCOMPARE(page.row(0, "producto"), u"Sin producto en inventario"_s);
        // Goes to the repository directly, with no call on the page before the next check: the new
        // text shows that the model follows the repository by itself.
        QVERIFY(repo.linkIngredient(InventorySede::quintalva, u"Costillas de Cordero"_s, 11));
        QCOMPARE(page.row(0, "producto"), u"Costilla de Cordero · GR"_s);
        // A link holding nullopt is a stored choice of no product. It reads differently from the
        // line's first state, where no link existed and no product was found.
        QVERIFY(repo.linkIngredient(InventorySede::quintalva, u"Costillas de Cordero"_s, std::nullopt));
        QCOMPARE(page.row(0, "producto"), u"Sin producto (preparación)"_s);
    }

    // A line its product cannot take says so, until the product has an equivalence.
    void lineWithoutEquivalence()
    {
        InventoryRepository repo(QString{});
        Page page(repo, 22);
        const int line = page.lineOf(u"Tortillas de Harina"_s);
        QVERIFY(line >= 0);
        QCOMPARE(page.row(line, "aviso"), u"Sin equivalencia PZA → PAQ"_s);
        // Reads as 1 PAQ = 10 PZA for product 133, which lets a recipe amount in PZA be taken from
        // a stock kept in PAQ. The notice must go without touching the page.
        QVERIFY(repo.setEquivalences(133, {{1, u"PAQ"_s, 10, u"PZA"_s}}));
        QCOMPARE(page.row(line, "aviso"), QString());
    }

    // A line's product chosen from a search of the branch's products, none on purpose, or the
    // name match again: saved at once, for every recipe that names the ingredient.
    void productChosenForALine()
    {
        InventoryRepository repo(QString{});
        Page page(repo, 7);
        // The padding and the capitals are deliberate: the search has to ignore both to find
        // "Cordero".
        const QVariantList choices = page.model.productChoices(u"  CORDERO "_s);
        QVERIFY(!choices.isEmpty());
        QVERIFY(choices.size() <= 8);
        int costilla = -1;
        for (const QVariant &choice : choices) {
            const QVariantMap map = choice.toMap();
            // Leaves out the first letter so that "Cordero" and "cordero" both pass.
            QVERIFY(map.value(u"texto"_s).toString().contains(u"ordero"_s));
            if (map.value(u"texto"_s).toString() == u"Costilla de Cordero · GR · Cocina"_s)
                costilla = map.value(u"itemId"_s).toInt();
        }
        // Still -1 if the expected text was not among the choices, so this also fails when the
        // product is missing from the search.
        QCOMPARE(costilla, 11);
        QVERIFY(page.model.productChoices(u" "_s).isEmpty());
        // One common letter fills the list to its limit of 8; the blank search above gives nothing
        // rather than everything.
        QCOMPARE(page.model.productChoices(u"a"_s).size(), 8);

        QCOMPARE(page.model.chooseProduct(0, costilla), u"Costillas de Cordero → Costilla de Cordero"_s);
        QCOMPARE(page.row(0, "producto"), u"Costilla de Cordero · GR"_s);
        // Looked up in lower case although the line has capitals: the link is found by name
        // regardless of case.
        QCOMPARE(repo.ingredientLink(InventorySede::quintalva, u"costillas de cordero"_s)->itemId, std::optional(11));
        QCOMPARE(page.model.chooseProduct(0, DishScreenModel::kNoProduct),
                 u"Costillas de Cordero: sin producto (preparación)"_s);
        QCOMPARE(page.row(0, "producto"), u"Sin producto (preparación)"_s);
        QCOMPARE(page.model.chooseProduct(0, DishScreenModel::kByName), u"Costillas de Cordero: producto por nombre"_s);
        QCOMPARE(page.row(0, "producto"), u"Sin producto en inventario"_s);
        // kByName removes the link, whereas kNoProduct stores one without a product. Both leave
        // the line without a product, so the repository has to be asked to tell them apart.
        QVERIFY(!repo.ingredientLink(InventorySede::quintalva, u"Costillas de Cordero"_s));
        // A product of the other branch is not this one's.
        QVERIFY(!page.model.chooseProduct(0, 348).isEmpty());
        QVERIFY(!repo.ingredientLink(InventorySede::quintalva, u"Costillas de Cordero"_s));
    }

    // An equivalence set from the line that needs one, as "1 PAQ = … PZA".
    void equivalenceFromALine_data()
    {
        // Qt Test runs equivalenceFromALine once per row. An empty error marks a figure that must
        // be accepted.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::newRow("in words") << u"diez"_s << FieldMessages::notANumber();
        QTest::newRow("zero") << u"0"_s << u"La equivalencia debe ser mayor que 0"_s;
        QTest::newRow("negative") << u"-10"_s << u"La equivalencia debe ser mayor que 0"_s;
        QTest::newRow("ten") << u"10"_s << QString();
        QTest::newRow("with a comma") << u"12,5"_s << QString();
    }

    void equivalenceFromALine()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        InventoryRepository repo(QString{});
        Page page(repo, 22);
        const int line = page.lineOf(u"Tortillas de Harina"_s);
        // Also guards the lookup above: a line of -1 would not give this prompt.
        QCOMPARE(page.row(line, "equivalencia"), u"1 PAQ = … PZA"_s);
        const QString message = page.model.addEquivalence(line, typed);
        QCOMPARE(page.model.equivalenceError(), error);
        // A refused figure must leave three things as they were: no message, no equivalence stored
        // for product 133, and the notice still on the line.
        if (!error.isEmpty()) {
            QVERIFY(message.isEmpty());
            QVERIFY(repo.equivalences(133).isEmpty());
            QCOMPARE(page.row(line, "aviso"), u"Sin equivalencia PZA → PAQ"_s);
            return;
        }
        // Knows just the two accepted rows: "10" is 10 and "12,5", with its decimal comma, is
        // 12.5. Another accepted row needs its figure added here.
        const double figure = typed == u"10"_s ? 10 : 12.5;
        QCOMPARE(repo.equivalences(133), (QList<UnitEquivalence>{{1, u"PAQ"_s, figure, u"PZA"_s}}));
        const UnitEquivalence set{1, u"PAQ"_s, figure, u"PZA"_s};
        QCOMPARE(message, u"Tortillas de Harina: "_s + set.text());
        QCOMPARE(page.row(line, "aviso"), QString());
        QCOMPARE(page.row(line, "equivalencia"), QString());
    }

    // Every field refused with its words; nothing is saved and the form keeps what was typed.
    void badFields_data()
    {
        // Each row spoils one value and keeps the others valid; `field` says where the message
        // must appear. An empty price is valid, which is why the later rows leave it so.
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("precio");
        QTest::addColumn<QString>("lineNombre");
        QTest::addColumn<QString>("cantidad");
        QTest::addColumn<QString>("unidad");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << u" "_s << u""_s << u"Sal Fina"_s << u"5"_s << u"GR"_s << u"nombre"_s
                                 << u"Escribe el nombre del platillo"_s;
        // The point groups thousands and the comma marks decimals, as in "1.250,5", so "24.5" is
        // refused rather than read as some other amount.
        QTest::newRow("price with a point") << u"Plato"_s << u"24.5"_s << u"Sal Fina"_s << u"5"_s << u"GR"_s
                                            << u"precio"_s << FieldMessages::notAnAmount();
        QTest::newRow("negative price") << u"Plato"_s << u"-5"_s << u"Sal Fina"_s << u"5"_s << u"GR"_s
                                        << u"precio"_s << u"El precio no puede ser negativo"_s;
        QTest::newRow("no ingredient") << u"Plato"_s << u""_s << u""_s << u"5"_s << u"GR"_s << u"nombreLinea"_s
                                       << u"Escribe el ingrediente"_s;
        QTest::newRow("no quantity") << u"Plato"_s << u""_s << u"Sal Fina"_s << u" "_s << u"GR"_s << u"cantidad"_s
                                     << u"Escribe la cantidad por porción"_s;
        QTest::newRow("quantity in words") << u"Plato"_s << u""_s << u"Sal Fina"_s << u"cinco"_s << u"GR"_s
                                           << u"cantidad"_s << FieldMessages::notANumber();
        QTest::newRow("quantity 0") << u"Plato"_s << u""_s << u"Sal Fina"_s << u"0"_s << u"GR"_s << u"cantidad"_s
                                    << u"La cantidad debe ser mayor que 0"_s;
        // Scientific notation gets the same message as words, not one about size.
        QTest::newRow("quantity beyond the fields") << u"Plato"_s << u""_s << u"Sal Fina"_s << u"1e12"_s << u"GR"_s
                                                    << u"cantidad"_s << FieldMessages::notANumber();
        QTest::newRow("no unit") << u"Plato"_s << u""_s << u"Sal Fina"_s << u"5"_s << u""_s << u"unidad"_s
                                 << u"Escribe la unidad"_s;
    }

    void badFields()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, precio);
        QFETCH(QString, lineNombre);
        QFETCH(QString, cantidad);
        QFETCH(QString, unidad);
        QFETCH(QString, field);
        QFETCH(QString, message);
        InventoryRepository repo(QString{});
        const QStringList before = recipeOf(*repo.dishById(5));
        Page page(repo, 5);
        page.model.setNombre(nombre);
        page.model.setPrecio(precio);
        // The dish's own lines stay in the form, and the values under test go into this extra
        // line, whose index the checks below use.
        const int line = page.model.addLine();
        page.model.setLine(line, lineNombre, cantidad, unidad);
        // An empty answer is how save() reports that nothing was saved; the reason is in the field
        // errors.
        QCOMPARE(page.model.save(), QString());
        // A field name not listed here falls through to the unit's error, so a new kind of row
        // needs its own branch.
        const QString found = field == u"nombre"_s ? page.model.nombreError()
            : field == u"precio"_s                 ? page.model.precioError()
            : field == u"nombreLinea"_s            ? page.row(line, "nombreError")
            : field == u"cantidad"_s               ? page.row(line, "cantidadError")
                                                   : page.row(line, "unidadError");
        QCOMPARE(found, message);
        // Only that field is refused.
        int refused = int(!page.model.nombreError().isEmpty()) + int(!page.model.precioError().isEmpty());
        // Goes over the dish's original lines too, so an error put on the wrong line is counted as
        // well.
        for (int i = 0; i < page.model.lines()->count(); ++i) {
            for (const char *role : {"nombreError", "cantidadError", "unidadError"})
                refused += int(!page.row(i, role).isEmpty());
        }
        QCOMPARE(refused, 1);
        QCOMPARE(recipeOf(*repo.dishById(5)), before);
        // The version would have gone up with a save, so 0 shows that not even the name or price
        // was written.
        QCOMPARE(repo.dishById(5)->version(), 0);
        // Compared with the raw input: the name " " must come back as the same blank, not trimmed.
        QCOMPARE(page.model.nombre(), nombre);
        QCOMPARE(page.row(line, "cantidad"), cantidad);
    }

    // Lines added, changed, moved and removed on the form, saved in that order; a second save
    // of the same form changes nothing.
    void linesEditedThenSaved()
    {
        InventoryRepository repo(QString{});
        Page page(repo, 5);
        const QStringList before = recipeOf(*repo.dishById(5));
        // With a single ingredient, `expected` below would be empty after mid(1) and the insert
        // position would be -1.
        QVERIFY(before.size() >= 2);
        const int added = page.model.addLine();
        page.model.setLine(added, u"Sal Fina"_s, u"2,5"_s, u"GR"_s);
        QVERIFY(page.model.moveLine(added, -1));
        // Moves past either end are refused and leave the order alone, which the saved recipe
        // confirms.
        QVERIFY(!page.model.moveLine(0, -1));
        QVERIFY(!page.model.moveLine(page.model.lines()->count() - 1, 1));
        page.model.removeLine(0);
        page.model.setPrecio(u"$1.250,5"_s);
        page.model.setOfrecido(false);
        QCOMPARE(page.model.save(), u"Platillo guardado"_s);
        QStringList expected = before.mid(1);
        expected.insert(expected.size() - 1, u"Sal Fina 2.5 GR"_s);
        QCOMPARE(recipeOf(*repo.dishById(5)), expected);
        QCOMPARE(repo.dishById(5)->precio(), std::optional(1250.5));
        QVERIFY(!repo.dishById(5)->ofrecido());
        // After the save the field shows the stored price in its own format, without the "$" that
        // was typed.
        QCOMPARE(page.model.precio(), u"1.250,5"_s);
        QCOMPARE(page.model.save(), u"Sin cambios"_s);
        // Still 1 after two saves: the unchanged one must not raise the version, or other open
        // forms would meet a conflict for nothing.
        QCOMPARE(repo.dishById(5)->version(), 1);
        // A user's page saves nothing.
        Page user(repo, 5, u"prueba2"_s);
        user.model.setNombre(u"Otro"_s);
        // The same empty answer as for a refused field, so the stored name is checked as well.
        QCOMPARE(user.model.save(), QString());
        QVERIFY(repo.dishById(5)->nombre() != u"Otro"_s);
    }

    // A new dish is added, and the page then shows it.
    void newDish()
    {
        InventoryRepository repo(QString{});
        Page page(repo, -1);
        QVERIFY(page.model.isNew());
        QCOMPARE(page.model.title(), u"Nuevo platillo"_s);
        QCOMPARE(page.model.lines()->count(), 0);
        page.model.setNombre(u"Taco de la casa"_s);
        // addLine() runs first as an argument and hands its index, 0 here, to setLine().
        page.model.setLine(page.model.addLine(), u"Costilla de Cordero"_s, u"120"_s, u"GR"_s);
        QCOMPARE(page.model.save(), u"Platillo agregado"_s);
        QVERIFY(!page.model.isNew());
        // The id the repository gives to the first dish added to its starting data; the page moves
        // from -1 to it, so a later save would update this dish.
        QCOMPARE(page.model.dishId(), 30);
        QCOMPARE(repo.dishById(30)->nombre(), u"Taco de la casa"_s);
        QCOMPARE(page.model.title(), u"Taco de la casa"_s);
        // No link was made in this repository, so the product was found by the ingredient's name
        // alone.
        QCOMPARE(page.row(0, "producto"), u"Costilla de Cordero · GR"_s);
    }

    // The cost of the form as typed, and its share of the sale price.
    void costOfTheForm()
    {
        InventoryRepository repo(QString{});
        // Gives the cost a known price to work from: 200 per KG. The line "Res Prueba" further
        // down finds this product by its name, so the id is not needed.
        const int res = repo.addItem(InventorySede::quintalva, InventoryArea::cocina, u"Pruebas"_s, u"Res Prueba"_s,
                                     u"KG"_s, 1, 10, 5, 200.0, u"ana"_s)
                            ->id();
        Q_UNUSED(res);
        Page page(repo, -1);
        QCOMPARE(page.model.costLine(), u"Sin ingredientes para calcular el costo"_s);
        // Lines without a priced product: the cost is not known, and no share is made of it.
        page.model.setLine(page.model.addLine(), u"Salsa de la casa"_s, u"30"_s, u"ML"_s);
        // With a price set, the empty share below can only come from the unknown cost.
        page.model.setPrecio(u"160"_s);
        QCOMPARE(page.model.costLine(), u"Costo por porción sin calcular · su ingrediente no tiene precio"_s);
        QCOMPARE(page.model.shareLine(), QString());
        page.model.setLine(page.model.addLine(), u"Sal de mar"_s, u"2"_s, u"GR"_s);
        QCOMPARE(page.model.costLine(),
                 u"Costo por porción sin calcular · ninguno de sus 2 ingredientes tiene precio"_s);
        // Removes the later line first, so that index 0 still means the remaining one.
        page.model.removeLine(1);
        page.model.setPrecio(QString());
        page.model.removeLine(0);
        page.model.setLine(page.model.addLine(), u"Res Prueba"_s, u"250"_s, u"GR"_s);
        page.model.setLine(page.model.addLine(), u"Salsa de la casa"_s, u"30"_s, u"ML"_s);
        // 250 GR of a KG at 200 is 0.25 × 200 = 50. The sauce has no price, so it adds nothing and
        // is reported in the count instead.
        QCOMPARE(page.model.costLine(), u"Costo por porción $50 · 1 de 2 ingredientes con precio"_s);
        QCOMPARE(page.model.shareLine(), QString());
        page.model.setPrecio(u"160"_s);
        // 50 / 160 is 31.25 %, shown without decimals.
        QCOMPARE(page.model.shareLine(), u"Costo 31 %"_s);
        // A price of 0 gives no share, as a missing price does, since there is nothing to divide
        // by.
        page.model.setPrecio(u"0"_s);
        QCOMPARE(page.model.shareLine(), QString());
    }

    // Two administrators on two terminals: the second save, from the dish as it was, is
    // refused and says what the dish holds now; a second save goes over it.
    void savedMeanwhileOnAnotherTerminal()
    {
        PgTestServer server;
        QVERIFY2(server.problem().isEmpty(), qPrintable(server.problem()));
        const QString uri = server.newNumberedBase(u"dishpage"_s);
        QVERIFY(!uri.isEmpty());
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        // The form has to be made before the other repository saves; made afterwards it would
        // start from the new version and no conflict would arise.
        Page page(a, 9);
        const Dish *dish = b.dishById(9);
        // Repeats the dish's other values so that the name is the one difference between the two
        // versions.
        QVERIFY(b.saveDish(9, {u"Pulpo del otro"_s, dish->precio(), dish->ofrecido(), dish->ingredientes()},
                           UserRole::admin));
        page.model.setNombre(u"Pulpo de aquí"_s);
        QCOMPARE(page.model.save(), u"Otro usuario cambió este platillo; revisa la receta"_s);
        QVERIFY(page.model.conflict().contains(u"Ahora: Pulpo del otro"_s));
        // The refusal keeps the typed name, so the administrator can decide without typing it
        // again.
        QCOMPARE(page.model.nombre(), u"Pulpo de aquí"_s);
        // The same call now succeeds because the refusal has already shown the other version;
        // saving again is the decision to overwrite it.
        QCOMPARE(page.model.save(), u"Platillo guardado"_s);
        QVERIFY(page.model.conflict().isEmpty());
        // The other repository learns of the change a little later, so the check keeps the event
        // loop running and retries for up to a second.
        QTRY_COMPARE_WITH_TIMEOUT(b.dishById(9)->nombre(), u"Pulpo de aquí"_s, 1000);
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestDishScreenModel)
#include "tst_dish_screen_model.moc"
