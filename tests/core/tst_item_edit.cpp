/*
 * Drives product corrections through the edit page's model and, below it, straight through the
 * repository, then checks the text a person gets and the state left behind. The form's reading
 * functions come first, then saves on a repository without a file, then on a file and on a server.
 * Slots with a table take their rows from the slot of the same name ending in _data. Each slot
 * that needs a repository builds its own, so changes do not leak between them; the temporary
 * folder and the server are the shared state, set up before the first test. A QSignalSpy on
 * changed tells a real change (one signal) from a refusal or an empty save (none).
 */
#include "test_main.h"

#include "export/csv_writer.h"
#include "export/inventory_export.h"
#include "pg_test_server.h"
#include "screens/item_detail_screen.h"
#include "screens/item_edit_screen.h"
#include "screens/retired_items_model.h"
#include "signed_in.h"
#include "state/inventory_repository.h"
#include "store/sql_store.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

using Edit = InventoryRepository::ItemEdit;
using Form = ItemEditScreenModel::Form;

// The edit that keeps the product as it is.
Edit sameAs(const InventoryItem &item)
{
    // unitFactor is left as ItemEdit makes it, so a test that changes the unit must set the factor
    // itself. unitChange relies on that: an edit with a new unit and no factor has to be refused
    // while there is stock.
    Edit edit;
    edit.nombre = item.nombre();
    edit.categoria = item.categoria();
    edit.unidad = item.unidad();
    edit.minimo = item.minimo();
    edit.maximo = item.maximo();
    edit.precioUnitario = item.precioUnitario();
    edit.proveedor = item.proveedor();
    edit.observaciones = item.observaciones();
    return edit;
}

bool sameBits(double a, double b)
{
    // Compares the bytes because QCOMPARE on doubles allows a small relative difference, which
    // would hide an error in the last digits. By bytes 0.0 and -0.0 differ, so this is stricter
    // than == as well.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The form that keeps Pollo Entero (id 6: GR, stock 16219, 10000 … 50000, $18.500) as it is.
Form polloForm()
{
    // Filled by position, so the order must follow Form's fields: the empty fourth text is the
    // conversion, not needed while the unit stays GR. The limits are plain digits and the price
    // has grouping points, the same two styles initialTexts gives in untouchedFormWritesNothing.
    return {u"Pollo Entero"_s, u"CARNES"_s, u"GR"_s, QString(), u"10000"_s, u"50000"_s, u"18.500"_s,
            QString(), QString()};
}

} // namespace

// Corrections of products by an administrator: the edit form's checks, the movement that says
// what changed, a change of unit, retiring and bringing back, on memory, an SQLite file and a
// PostgreSQL server shared by two terminals.
class TestItemEdit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Created in initTestCase and kept for the whole run. It is a pointer so that the server is
    // made with the test run under way, not together with the test object.
    std::unique_ptr<PgTestServer> m_server;

    // The product id is set last, when the repository and the user are already in place. What the
    // product holds at this moment is what a later save is measured against, so the tests choose
    // with care whether to call this before or after another change. The model gets plain
    // pointers: repo and auth stay the caller's and must outlive it, which the tests ensure by
    // declaring them first.
    std::unique_ptr<ItemEditScreenModel> open(InventoryRepository &repo, AuthState *auth, int itemId)
    {
        auto model = std::make_unique<ItemEditScreenModel>();
        model->setRepository(&repo);
        model->setAuth(auth);
        model->setItemId(itemId);
        return model;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here keeps Qt Test from running any other slot. That is why the server's
        // problem() is not checked at this point but in serverTerminals: without a server, the
        // tests on memory and on a file still run.
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<PgTestServer>();
    }

    // --- the form's reading of its texts

    void money_data()
    {
        // Column names and types must match the QFETCH lines of money() exactly, or the fetch
        // fails while running.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("expected"); // NaN: refused

        // NaN marks a refusal because 0 cannot: a typed "0" is a price that is read, as the row
        // "zero" shows.
        const double no = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("as the program writes thousands") << u"24.000"_s << 24000.0;
        QTest::newRow("with the sign") << u"$24.000"_s << 24000.0;
        QTest::newRow("millions") << u"$1.250.000"_s << 1250000.0;
        QTest::newRow("plain digits") << u"18500"_s << 18500.0;
        QTest::newRow("decimal comma") << u"18,5"_s << 18.5;
        QTest::newRow("grouped with decimals") << u"1.250,75"_s << 1250.75;
        QTest::newRow("spaces around") << u"  $ 900  "_s << 900.0;
        QTest::newRow("zero") << u"0"_s << 0.0;
        // A point only separates groups of three digits, so "18.5" is refused instead of being
        // taken as 18.5 or as 185. The person has to write 18,5.
        QTest::newRow("a point as decimals is not the program's") << u"18.5"_s << no;
        QTest::newRow("groups of two") << u"1.25.000"_s << no;
        QTest::newRow("negative") << u"-500"_s << no;
        QTest::newRow("letters") << u"doce"_s << no;
        QTest::newRow("unit after") << u"12,5kg"_s << no;
        QTest::newRow("two commas") << u"1,2,3"_s << no;
        // The grouping is correct here, so only the size of the figure can be the reason for the
        // refusal.
        QTest::newRow("too large") << u"2.000.000.000"_s << no;
        QTest::newRow("empty") << QString() << no;
    }

    void money()
    {
        QFETCH(QString, typed);
        QFETCH(double, expected);
        const std::optional<double> read = ItemEditScreenModel::readMoney(typed);
        // NaN is not equal to anything, itself included, so refused rows need this branch instead
        // of a comparison with expected. value_or(0) lets the failure message be built whether or
        // not a value was read.
        if (std::isnan(expected)) {
            QVERIFY2(!read, qPrintable(QString::number(read.value_or(0))));
        } else {
            QVERIFY(read);
            QCOMPARE(*read, expected);
        }
    }

    void conversion_data()
    {
        QTest::addColumn<QString>("typed");
        // Unlike a price, a conversion of 0 is itself refused, so 0 is free to stand for a refusal
        // in this table.
        QTest::addColumn<double>("expected"); // 0: refused

        QTest::newRow("whole") << u"1 KG = 1000 GR"_s << 1000.0;
        QTest::newRow("units in any case") << u"1 kg=1000 gr"_s << 1000.0;
        QTest::newRow("only the figure") << u"1000"_s << 1000.0;
        QTest::newRow("decimal comma") << u"1 KG = 0,5 GR"_s << 0.5;
        // The current unit has to be on the left: KG is the product's unit and GR the new one.
        // Taking the 1000 from this text would multiply the figures where the person meant to
        // divide them.
        QTest::newRow("units the other way") << u"1 GR = 1000 KG"_s << 0.0;
        QTest::newRow("another unit") << u"1 LB = 453 GR"_s << 0.0;
        QTest::newRow("zero") << u"0"_s << 0.0;
        QTest::newRow("words") << u"mil"_s << 0.0;
        QTest::newRow("empty") << QString() << 0.0;
    }

    void conversion()
    {
        QFETCH(QString, typed);
        QFETCH(double, expected);
        // The units go in as current, then new, and the result is how many of the new make one of
        // the current: 1000 for KG to GR. A refusal is an empty optional, which value_or turns
        // into the table's 0.
        const std::optional<double> read = ItemEditScreenModel::readConversion(typed, u"KG"_s, u"GR"_s);
        QCOMPARE(read.value_or(0.0), expected);
    }

    // Each field's check: the message under the field that cannot be saved, and only there.
    void fieldChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // The field with the error need not be the one typed in: a minimum that is too high is
        // reported under maximo, and a new unit under conversion.
        QTest::addColumn<QString>("errorField"); // empty: passes
        QTest::addColumn<QString>("error");

        QTest::newRow("nombre empty") << u"nombre"_s << u"   "_s << u"nombre"_s << u"Ingresa un nombre"_s;
        QTest::newRow("nombre") << u"nombre"_s << u"Pollo"_s << QString() << QString();
        QTest::newRow("categoria empty") << u"categoria"_s << QString() << u"categoria"_s
                                         << u"Ingresa una categoría"_s;
        QTest::newRow("unidad empty") << u"unidad"_s << u" "_s << u"unidad"_s << u"Requerido"_s;
        QTest::newRow("minimo words") << u"minimo"_s << u"diez"_s << u"minimo"_s << u"Requerido"_s;
        QTest::newRow("minimo infinite") << u"minimo"_s << u"inf"_s << u"minimo"_s << u"Requerido"_s;
        // 60000 is above the 50000 polloForm leaves as the maximum. The minimum is readable by
        // itself, so the message goes to maximo.
        QTest::newRow("minimo above maximo") << u"minimo"_s << u"60000"_s << u"maximo"_s
                                             << u"Debe ser ≥ al mínimo"_s;
        QTest::newRow("maximo nan") << u"maximo"_s << u"nan"_s << u"maximo"_s << u"Requerido"_s;
        QTest::newRow("maximo decimal comma") << u"maximo"_s << u"50000,5"_s << QString() << QString();
        // readMoney gives nothing for an empty text, yet the form passes: a product may have no
        // price, so emptiness has to be told apart from a misread figure. movementSaysWhatChanged
        // saves this case as "sin precio".
        QTest::newRow("precio empty is no price") << u"precio"_s << QString() << QString() << QString();
        QTest::newRow("precio misread") << u"precio"_s << u"18.5"_s << u"precio"_s
                                        << u"Escribe el precio como 18.500 o 18,5"_s;
        QTest::newRow("precio with unit") << u"precio"_s << u"$18,5/GR"_s << u"precio"_s
                                          << u"Escribe el precio como 18.500 o 18,5"_s;
        // The unit alone is changed, and fieldChecks passes a stock of 16219. With that stock the
        // figures would change meaning without a factor, so the empty conversion is what gets the
        // message.
        QTest::newRow("unit over stock without conversion")
            << u"unidad"_s << u"KG"_s << u"conversion"_s
            << u"Hay stock en GR: escribe cuántos KG son 1 GR (1 GR = … KG)"_s;
        // The conversion rows type KG as the unit.
        QTest::newRow("conversion in words") << u"conversion"_s << u"mil"_s << u"conversion"_s
                                             << u"Escribe la conversión así: 1 GR = … KG"_s;
        QTest::newRow("conversion the wrong way") << u"conversion"_s << u"1 KG = 1000 GR"_s
                                                  << u"conversion"_s << u"Escribe la conversión así: 1 GR = … KG"_s;
        QTest::newRow("conversion") << u"conversion"_s << u"1 GR = 0,001 KG"_s << QString() << QString();
    }

    void fieldChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, errorField);
        QFETCH(QString, error);
        Form form = polloForm();
        // Pointers into form, in the same order as names below, so a row's field name picks the
        // text to overwrite. A new field has to be added at the same position in both lists, and
        // to the hash of errors as well.
        QString *const fields[] = {&form.nombre, &form.categoria, &form.unidad, &form.minimo,
                                   &form.maximo, &form.precio, &form.conversion};
        const QStringList names{u"nombre"_s, u"categoria"_s, u"unidad"_s, u"minimo"_s,
                                u"maximo"_s, u"precio"_s, u"conversion"_s};
        // Without another unit there is nothing to convert and the conversion text would not be
        // put to the test.
        if (field == u"conversion"_s)
            form.unidad = u"KG"_s;
        *fields[names.indexOf(field)] = typed;
        // GR is the unit the product has now and 16219 its stock. check works from these arguments
        // and the form alone, with no repository or signed-in user.
        const ItemEditScreenModel::Errors errors = ItemEditScreenModel::check(form, u"GR"_s, 16219);
        const QHash<QString, QString> all{{u"nombre"_s, errors.nombre},       {u"categoria"_s, errors.categoria},
                                          {u"unidad"_s, errors.unidad},       {u"conversion"_s, errors.conversion},
                                          {u"minimo"_s, errors.minimo},       {u"maximo"_s, errors.maximo},
                                          {u"precio"_s, errors.precio}};
        // Goes over all seven fields, so a message that appears under a second field fails the row
        // too. In passing rows errorField is empty and equals no key, which makes every field
        // expect an empty message.
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            QCOMPARE(it.value(), it.key() == errorField ? error : QString());
        QCOMPARE(errors.ok(), errorField.isEmpty());
    }

    // A field that cannot be read saves nothing: the product, its history and its version stay.
    void refusedFormSavesNothing()
    {
        InventoryRepository repo;
        auto admin = FogarelTest::signedIn(u"velmiro"_s);
        QVERIFY(admin);
        auto model = open(repo, admin.get(), 6);
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        Form form = polloForm();
        // The price cannot be read but the name below is a good one. If fields were saved one by
        // one, the name would get through; the checks at the end show that it does not.
        form.precio = u"18.5"_s;
        form.nombre = u"Pollo entero fresco"_s;
        // An empty answer means the save was stopped and the reason is under a field. "Sin
        // cambios" and a refusal for stale figures do come back as text, so the two kinds must not
        // be mixed up.
        QCOMPARE(model->save(form), QString());
        QCOMPARE(model->precioError(), u"Escribe el precio como 18.500 o 18,5"_s);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(repo.itemById(6)->nombre(), u"Pollo Entero"_s);
        QCOMPARE(repo.itemById(6)->precioUnitario(), std::optional<double>(18500));
    }

    // --- what a saved correction does

    // The movement says what changed, each change once, in one line; no entries or outputs.
    void movementSaysWhatChanged_data()
    {
        QTest::addColumn<QString>("precio");
        QTest::addColumn<QString>("minimo");
        QTest::addColumn<QString>("categoria");
        QTest::addColumn<QString>("proveedor");
        QTest::addColumn<QString>("expected");

        QTest::newRow("price") << u"18,5"_s << u"10000"_s << u"CARNES"_s << QString()
                               << u"Precio: $18.500 → $18,5"_s;
        QTest::newRow("price removed") << QString() << u"10000"_s << u"CARNES"_s << QString()
                                       << u"Precio: $18.500 → sin precio"_s;
        // The price is typed as "$18.500", not "18.500", and still does not show in the expected
        // line: changes are found by comparing the values read, not the texts. The parts follow a
        // fixed order, joined by " · ", and an empty supplier is shown as "—".
        QTest::newRow("several") << u"$18.500"_s << u"12500,5"_s << u"AVES"_s << u"Granja Sur"_s
                                 << u"Categoría: CARNES → AVES · Mínimo: 10.000 → 12.500,5 · "
                                    "Proveedor: — → Granja Sur"_s;
    }

    void movementSaysWhatChanged()
    {
        QFETCH(QString, precio);
        QFETCH(QString, minimo);
        QFETCH(QString, categoria);
        QFETCH(QString, proveedor);
        QFETCH(QString, expected);
        InventoryRepository repo;
        auto admin = FogarelTest::signedIn(u"velmiro"_s);
        auto model = open(repo, admin.get(), 6);
        // Counted before the save because the product comes with a history of its own; the test
        // looks for exactly one movement more.
        const qsizetype before = repo.movementsForItem(6).size();
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        Form form = polloForm();
        form.precio = precio;
        form.minimo = minimo;
        form.categoria = categoria;
        form.proveedor = proveedor;
        QCOMPARE(model->save(form), u"Producto actualizado"_s);
        QCOMPARE(changed.count(), 1);
        const QList<const InventoryMovement *> history = repo.movementsForItem(6);
        QCOMPARE(history.size(), before + 1);
        // movementsForItem gives the newest movement first, so first() is the one just written.
        const InventoryMovement *m = history.first();
        QCOMPARE(m->motivo(), expected);
        QCOMPARE(m->entradas(), 0.0);
        QCOMPARE(m->salidas(), 0.0);
        QCOMPARE(m->empleado(), u"velmiro"_s);
        // The movement carries the category the product has after the correction, AVES in the row
        // "several", not the one it had before.
        QCOMPARE(m->categoria(), categoria);
        // The stock figures are the count's, untouched.
        const InventoryItem *item = repo.itemById(6);
        // These agree with the stock in polloForm: 15096 initial + 2228 in - 1105 out = 16219. A
        // correction must leave them alone, or the stock would move without a count.
        QCOMPARE(item->entradas(), 2228.0);
        QCOMPARE(item->salidas(), 1105.0);
        QCOMPARE(item->proveedor(), proveedor);
    }

    // Saving the form as it was filled changes nothing and writes nothing.
    void untouchedFormWritesNothing()
    {
        InventoryRepository repo;
        auto admin = FogarelTest::signedIn(u"velmiro"_s);
        auto model = open(repo, admin.get(), 6);
        // The map can be handed back to save as it is. That only gives "Sin cambios" if each text
        // reads back to the value it was written from, so the writing and the reading of figures
        // have to stay in step.
        const QVariantMap initial = model->initialTexts();
        QCOMPARE(initial.value(u"precio"_s).toString(), u"18.500"_s);
        QCOMPARE(initial.value(u"minimo"_s).toString(), u"10000"_s);
        const qsizetype before = repo.movementsForItem(6).size();
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        QCOMPARE(model->save(initial), u"Sin cambios"_s);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(repo.movementsForItem(6).size(), before);
    }

    // The unit changes freely while there is no stock, and over stock only with a conversion,
    // which converts every figure exactly (the price inversely), in the same change.
    void unitChange_data()
    {
        QTest::addColumn<double>("inicial");
        QTest::addColumn<double>("entradas");
        QTest::addColumn<double>("salidas");
        QTest::addColumn<QString>("conversion");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<double>("factor"); // how the figures are multiplied

        // Stock is initial + entries - outputs, here 5 + 0 - 5 = 0, although the figures
        // themselves are not zero. Without a conversion they keep their numbers under the new
        // unit, hence the factor 1.
        QTest::newRow("no stock, no conversion") << 5.0 << 0.0 << 5.0 << QString() << true << 1.0;
        // With no stock the conversion is optional, but once written it is applied: the initial 5
        // KG becomes 5000 GR.
        QTest::newRow("no stock, with a conversion") << 5.0 << 0.0 << 5.0 << u"1 KG = 1000 GR"_s << true << 1000.0;
        // Stock is 2.5 + 1.1 - 0.3 = 3.3 KG, so the save is refused. The factor 0 is a filler: the
        // test returns before using it.
        QTest::newRow("stock, no conversion") << 2.5 << 1.1 << 0.3 << QString() << false << 0.0;
        QTest::newRow("stock, with a conversion") << 2.5 << 1.1 << 0.3 << u"1 KG = 1000 GR"_s << true << 1000.0;
        QTest::newRow("stock, only the figure") << 2.5 << 1.1 << 0.3 << u"1000"_s << true << 1000.0;
    }

    void unitChange()
    {
        QFETCH(double, inicial);
        QFETCH(double, entradas);
        QFETCH(double, salidas);
        QFETCH(QString, conversion);
        QFETCH(bool, saved);
        QFETCH(double, factor);
        InventoryRepository repo;
        auto admin = FogarelTest::signedIn(u"velmiro"_s);
        InventoryItem *item = repo.addItem(InventorySede::quintalva, InventoryArea::cocina, u"CARNES"_s,
                                           u"Lomo"_s, u"KG"_s, 1.5, 4.2, inicial, 18500.0, u"velmiro"_s);
        // The two figures are the product's new totals, not amounts to add;
        // staleEditIsRefusedOnTheFile shows the same, where 3000 replaces 2228. The page is opened
        // after this, so it starts from the counted figures.
        QVERIFY(repo.registerMovement(item, entradas, salidas, QString(), u"velmiro"_s));
        auto model = open(repo, admin.get(), item->id());
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        const Form form{u"Lomo"_s, u"CARNES"_s, u"GR"_s, conversion, u"1,5"_s, u"4,2"_s, u"18.500"_s,
                        QString(), QString()};
        const QString message = model->save(form);
        if (!saved) {
            QCOMPARE(message, QString());
            QVERIFY(!model->conversionError().isEmpty());
            QCOMPARE(changed.count(), 0);
            QCOMPARE(item->unidad(), u"KG"_s);
            // Nor can any caller pass it by the repository.
            Edit edit = sameAs(*item);
            // The form's check is skipped here: the unit changes over stock and unitFactor stays
            // unset, so the repository has to find the problem by itself.
            edit.unidad = u"GR"_s;
            QVERIFY(!repo.updateItem(item, edit, UserRole::admin, u"velmiro"_s));
            QCOMPARE(repo.lastErrorKind(), StoreError::Kind::invalidChange);
            QCOMPARE(item->unidad(), u"KG"_s);
            return;
        }
        QCOMPARE(message, u"Producto actualizado"_s);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(item->unidad(), u"GR"_s);
        // The products written out by hand: the figures a person reads, bit for bit.
        const auto expect = [&](double actual, double kg) {
            // Multiplying doubles can leave noise in the last digits, as 0.1 * 3 gives
            // 0.30000000000000004. Writing the product with 15 significant digits and reading it
            // back gives the double nearest to the short decimal, 0.3 in that case. The saved
            // figure must be that same double. The message uses 17 digits, enough to tell any two
            // doubles apart.
            const double wanted = QString::number(kg * factor, 'g', 15).toDouble();
            QVERIFY2(sameBits(actual, wanted), qPrintable(QString::number(actual, 'g', 17)));
        };
        expect(item->inventarioInicial(), inicial);
        expect(item->entradas(), entradas);
        expect(item->salidas(), salidas);
        expect(item->minimo(), 1.5);
        expect(item->maximo(), 4.2);
        if (factor == 1000) {
            // 1,1 KG is 1100 GR, not 1100,0000000000002.
            if (entradas > 0)
                QCOMPARE(item->entradas(), 1100.0);
            QCOMPARE(item->maximo(), 4200.0);
            // The price is per unit, so it is divided where quantities are multiplied: $18.500 a
            // KG / 1000 = $18,5 a GR. The value of the stock stays the same.
            QCOMPARE(item->precioUnitario(), std::optional<double>(18.5));
            // 36 is the length of the expected text with its closing separator. What the movement
            // says after that separator is not compared here.
            QCOMPARE(repo.movementsForItem(item->id()).first()->motivo().left(36),
                     u"Unidad: KG → GR (1 KG = 1.000 GR) · "_s);
        } else {
            // With no conversion the price keeps its number as the quantities do, and the movement
            // names the unit and nothing else.
            QCOMPARE(item->precioUnitario(), std::optional<double>(18500));
            QCOMPARE(repo.movementsForItem(item->id()).first()->motivo(), u"Unidad: KG → GR"_s);
        }
        QCOMPARE(repo.movementsForItem(item->id()).first()->unidad(), u"GR"_s);
    }

    // Only an administrator corrects, retires or brings back a product, whoever the caller is.
    void onlyAnAdministrator()
    {
        InventoryRepository repo;
        InventoryItem *item = repo.itemById(6);
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        Edit edit = sameAs(*item);
        edit.nombre = u"Pollo"_s;
        // The role is an argument of the call, so the repository decides by itself and does not
        // depend on the page having hidden its buttons.
        QVERIFY(!repo.updateItem(item, edit, UserRole::user, u"prueba2"_s));
        QCOMPARE(repo.lastErrorKind(), StoreError::Kind::notPermitted);
        QVERIFY(!repo.retireItem(item, UserRole::user, u"prueba2"_s));
        QCOMPARE(repo.lastErrorKind(), StoreError::Kind::notPermitted);
        QVERIFY(repo.retireItem(item, UserRole::admin, u"velmiro"_s));
        // Tried while the product is retired, so there is something to bring back and the role is
        // the only obstacle.
        QVERIFY(!repo.restoreItem(item, UserRole::user, u"prueba2"_s));
        // One signal for the administrator's retirement; the three refused calls add none.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(item->nombre(), u"Pollo Entero"_s);
        QVERIFY(item->retirado());

        // The page offers nothing to a user.
        auto user = FogarelTest::signedIn(u"prueba2"_s);
        QVERIFY(user);
        auto model = open(repo, user.get(), 6);
        QVERIFY(!model->canEdit());
        // The model refuses a user with an empty answer for both calls. The product is still
        // retired at this point, so a restore that went through would show in the last check.
        QCOMPARE(model->save(polloForm()), QString());
        QCOMPARE(model->restore(), QString());
        QVERIFY(item->retirado());
    }

    // What the repository refuses of an edit, whoever calls it.
    void impossibleEditsAreRefused_data()
    {
        // The number picks the case in the switch of impossibleEditsAreRefused; a new row needs
        // its case there, or the default fails it.
        QTest::addColumn<int>("which");
        QTest::newRow("empty name") << 0;
        QTest::newRow("minimum above maximum") << 1;
        QTest::newRow("infinite maximum") << 2;
        QTest::newRow("negative price") << 3;
        QTest::newRow("conversion of zero") << 4;
        QTest::newRow("converted beyond any figure") << 5;
    }

    void impossibleEditsAreRefused()
    {
        QFETCH(int, which);
        InventoryRepository repo;
        InventoryItem *item = repo.itemById(6);
        Edit edit = sameAs(*item);
        switch (which) {
        // Blanks count as empty, so the name cannot be checked by its length alone.
        case 0: edit.nombre = u"  "_s; break;
        case 1: edit.minimo = 60000; break;
        // Infinity is above the minimum of 10000, so comparing the two limits would let it pass;
        // it needs a check of its own.
        case 2: edit.maximo = std::numeric_limits<double>::infinity(); break;
        case 3: edit.precioUnitario = -1; break;
        // A factor of zero would turn every quantity into 0 and leave the price, which is divided
        // by it, without a value.
        case 4: edit.unidad = u"KG"_s; edit.unitFactor = 0; break;
        // The factor is finite and positive, but the maximum would become 50000 * 1e6 =
        // 50,000,000,000 MG. The limit has to be checked on the converted figures, not only on
        // those in the edit.
        case 5: edit.unidad = u"MG"_s; edit.unitFactor = 1e6; break;
        default: QFAIL("no such row");
        }
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        QVERIFY(!repo.updateItem(item, edit, UserRole::admin, u"velmiro"_s));
        QCOMPARE(repo.lastErrorKind(), StoreError::Kind::invalidChange);
        QCOMPARE(changed.count(), 0);
        // The unit and the maximum are what cases 2, 4 and 5 try to change, so a refusal that came
        // after part of the edit was applied would show here.
        QCOMPARE(item->unidad(), u"GR"_s);
        QCOMPARE(item->maximo(), 50000.0);
    }

    // A retired product leaves every list of current stock, the counts and the matching of
    // ingredients; its history stays and it can be found and brought back.
    void retiredLeavesTheLists()
    {
        InventoryRepository repo;
        auto admin = FogarelTest::signedIn(u"velmiro"_s);
        const auto sede = InventorySede::quintalva;
        InventoryItem *item = repo.itemById(6);
        // Everything below is measured before the retirement and compared afterwards as a
        // difference, so the test does not depend on how many products the repository starts with.
        const StockStatus status = item->status();
        const int inStatus = repo.countByStatus(sede, InventoryArea::cocina, status);
        const int inSede = repo.countByStatus(sede, std::nullopt, status);
        const qsizetype area = repo.itemsForArea(sede, InventoryArea::cocina).size();
        // The position is kept too: a product brought back has to return to its old place in the
        // list, not to the end.
        const qsizetype at = repo.itemsForArea(sede, InventoryArea::cocina).indexOf(item);
        const qsizetype all = repo.itemsForSede(sede).size();
        const double value = repo.totalValue(sede).value_or(0);
        QCOMPARE(repo.findMatchingItem(sede, u"pollo entero"_s), item);
        const qsizetype history = repo.movementsForItem(6).size();

        auto model = open(repo, admin.get(), 6);
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        QCOMPARE(model->retire(), u"Pollo Entero retirado del inventario"_s);
        QCOMPARE(changed.count(), 1);
        QVERIFY(model->retirado());
        QVERIFY(!repo.itemsForArea(sede, InventoryArea::cocina).contains(item));
        QCOMPARE(repo.itemsForArea(sede, InventoryArea::cocina).size(), area - 1);
        QCOMPARE(repo.itemsForSede(sede).size(), all - 1);
        QVERIFY(!repo.itemsByStatus(sede, std::nullopt, status).contains(item));
        QCOMPARE(repo.countByStatus(sede, InventoryArea::cocina, status), inStatus - 1);
        QCOMPARE(repo.countByStatus(sede, std::nullopt, status), inSede - 1);
        // valorTotal can be dereferenced because the product has a price. QCOMPARE's tolerance
        // absorbs the rounding between adding up the others and subtracting this one from the
        // total.
        QCOMPARE(repo.totalValue(sede).value_or(0), value - *item->valorTotal());
        QCOMPARE(repo.findMatchingItem(sede, u"pollo entero"_s), nullptr);
        QCOMPARE(repo.retiredItems(sede), QList<InventoryItem *>{item});
        QVERIFY(repo.retiredItems(InventorySede::mallTorrenzaPlaza).isEmpty());
        // Still there for its history.
        QCOMPARE(repo.itemById(6), item);
        QVERIFY(repo.allItems().contains(item));
        QCOMPARE(repo.movementsForItem(6).size(), history + 1);
        QCOMPARE(repo.movementsForItem(6).first()->motivo(), u"Producto retirado"_s);
        // Retiring again changes nothing.
        QVERIFY(repo.retireItem(item, UserRole::admin, u"velmiro"_s));
        QCOMPARE(changed.count(), 1);
        // Nor is it counted while retired.
        const double salidas = item->salidas();
        // One more than the current outputs makes this a real change, so the refusal cannot be
        // confused with a count that has nothing to save.
        QVERIFY(!repo.registerMovement(item, std::nullopt, salidas + 1, QString(), u"velmiro"_s));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::retiredProduct));
        QCOMPARE(repo.lastError(), u"No se pudo guardar: el producto está retirado"_s);
        QCOMPARE(item->salidas(), salidas);
        QCOMPARE(repo.movementsForItem(6).size(), history + 1);
        QCOMPARE(changed.count(), 1);

        // Found among the retired, and brought back from there.
        RetiredItemsModel retired;
        // The model is given its repository while the product is retired, so it has a row from the
        // start. After the restore it drops that row by itself; nothing here asks it to reload.
        retired.setRepository(&repo);
        retired.setAuth(admin.get());
        QCOMPARE(retired.count(), 1);
        QCOMPARE(retired.rows()->value(0, "nombre").toString(), u"Pollo Entero"_s);
        QCOMPARE(retired.rows()->value(0, "detalle").toString(), u"Cocina · CARNES · GR"_s);
        QCOMPARE(retired.restore(6), u"Pollo Entero vuelve al inventario"_s);
        // Two in total: the first retirement and this return. The repeated retirement and the
        // refused count between them sent nothing.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(retired.count(), 0);
        QCOMPARE(repo.itemsForArea(sede, InventoryArea::cocina).size(), area);
        QCOMPARE(repo.itemsForArea(sede, InventoryArea::cocina).indexOf(item), at);
        QCOMPARE(repo.countByStatus(sede, std::nullopt, status), inSede);
        QCOMPARE(repo.findMatchingItem(sede, u"pollo entero"_s), item);
        QCOMPARE(repo.movementsForItem(6).first()->motivo(), u"Producto reactivado"_s);
    }

    // The history's export keeps a retired product with its stock after its newest movement.
    void historyExportKeepsTheRetired()
    {
        InventoryRepository repo;
        InventoryItem *item = repo.itemById(6);
        QVERIFY(repo.retireItem(item, UserRole::admin, u"velmiro"_s));
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        MovementFilter filter;
        filter.search = u"Pollo Entero"_s;
        qsizetype rows = 0;
        QVERIFY(InventoryExport::writeMovements(repo, InventorySede::quintalva, filter, buffer, &rows));
        // The filter is by text, so this holds as long as no other product's movements match
        // "Pollo Entero".
        QCOMPARE(rows, qsizetype(repo.movementsForItem(6).size()));
        const QList<QByteArray> lines = buffer.data().split('\n');
        // Splitting a text that ends in a line break leaves an empty last piece, so the header and
        // one row already give three. Index 0 is the header and index 1 the newest movement.
        QVERIFY(lines.size() > 2);
        // The newest row: the retirement, with the stock the product keeps.
        const QString newest = QString::fromUtf8(lines.at(1));
        QVERIFY2(newest.contains(u"Producto retirado"_s), qPrintable(newest));
        // The stock is formatted with the export's own writer, so the test follows any change in
        // how numbers are written.
        QVERIFY2(newest.contains(CsvWriter::numberField(item->stockActual())), qPrintable(newest));
    }

    // A renamed product is matched by its new name only.
    void matchingFollowsANewName()
    {
        InventoryRepository repo;
        const auto sede = InventorySede::quintalva;
        InventoryItem *item = repo.itemById(6);
        // Looking the old name up before the rename matters: a result remembered from this call
        // would come back in the lookup after it. The last lookup is in lower case, so matching
        // also ignores case.
        QCOMPARE(repo.findMatchingItem(sede, u"Pollo Entero"_s), item);
        Edit edit = sameAs(*item);
        edit.nombre = u"Pollo Campesino"_s;
        QVERIFY(repo.updateItem(item, edit, UserRole::admin, u"velmiro"_s));
        QCOMPARE(repo.findMatchingItem(sede, u"Pollo Entero"_s), nullptr);
        QCOMPARE(repo.findMatchingItem(sede, u"pollo campesino"_s), item);
    }

    // --- on a store

    // What is corrected and retired is in the file when it is opened again; a store written
    // before the supplier and the retirement existed reads them as empty and not retired.
    void roundTripThroughTheFile()
    {
        const QString file = m_dir.filePath(u"edit.db"_s);
        {
            // The inner block closes this repository before the file is opened again, so what is
            // read later comes from the file and not from memory.
            InventoryRepository repo(file);
            QVERIFY2(repo.openProblem().isEmpty(), qPrintable(repo.openProblem()));
            QVERIFY(repo.itemById(6)->proveedor().isEmpty());
            QVERIFY(!repo.itemById(6)->retirado());
            InventoryItem *item = repo.itemById(6);
            Edit edit = sameAs(*item);
            edit.nombre = u"Pollo entero"_s;
            // The new price is still per GR, the unit before the change. The conversion in the
            // same edit then makes it 18.5 / 0.001 = 18500 per KG, the figure read back below.
            edit.precioUnitario = 18.5;
            edit.proveedor = u"Avícola Andina"_s;
            edit.unidad = u"KG"_s;
            edit.unitFactor = 0.001;
            QVERIFY2(repo.updateItem(item, edit, UserRole::admin, u"velmiro"_s), qPrintable(repo.lastError()));
            QVERIFY(repo.retireItem(repo.itemById(7), UserRole::admin, u"velmiro"_s));
        }
        InventoryRepository again(file);
        QVERIFY2(again.openProblem().isEmpty(), qPrintable(again.openProblem()));
        const InventoryItem *item = again.itemById(6);
        QCOMPARE(item->nombre(), u"Pollo entero"_s);
        QCOMPARE(item->unidad(), u"KG"_s);
        // The figures were multiplied by 0.001: 15096, 2228 and 1105 GR became 15.096, 2.228 and
        // 1.105 KG, and the minimum went from 10000 to 10.
        QCOMPARE(item->inventarioInicial(), 15.096);
        QCOMPARE(item->entradas(), 2.228);
        QCOMPARE(item->salidas(), 1.105);
        QCOMPARE(item->minimo(), 10.0);
        QCOMPARE(item->precioUnitario(), std::optional<double>(18500));
        QCOMPARE(item->proveedor(), u"Avícola Andina"_s);
        // Name, unit, price and supplier went in as a single edit, so the version moves by one and
        // not once per field.
        QCOMPARE(item->version(), qint64(1));
        QVERIFY(!item->retirado());
        QVERIFY(again.itemById(7)->retirado());
        QVERIFY(!again.itemsForSede(InventorySede::quintalva).contains(again.itemById(7)));
        QCOMPARE(again.movementsForItem(7).first()->motivo(), u"Producto retirado"_s);
        QVERIFY(again.movementsForItem(6).first()->motivo().startsWith(u"Nombre: Pollo Entero → Pollo entero · Unidad: GR → KG (1 GR = 0,001 KG)"_s));
    }

    // A correction made from figures older than the file's is refused as a count is, and
    // changes nothing; the page keeps what was typed and shows what the product holds now.
    void staleEditIsRefusedOnTheFile()
    {
        const QString file = m_dir.filePath(u"stale.db"_s);
        InventoryRepository repo(file);
        QVERIFY(repo.hasStore());
        auto admin = FogarelTest::signedIn(u"velmiro"_s);
        // Opened before the count below on purpose: the page must be holding figures older than
        // the file's when it saves.
        auto model = open(repo, admin.get(), 6);
        // The product moves on after the page was filled.
        QVERIFY(repo.registerMovement(repo.itemById(6), 3000, 1105, u"conteo"_s, u"velmiro"_s));
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        Form form = polloForm();
        form.precio = u"18,5"_s;
        QCOMPARE(model->save(form), u"Otro usuario cambió este producto; revisa las cifras"_s);
        QCOMPARE(repo.lastErrorKind(), StoreError::Kind::changedByOther);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(repo.itemById(6)->precioUnitario(), std::optional<double>(18500));
        QCOMPARE(model->currentFiguresText(),
                 u"Ahora: Pollo Entero · CARNES · GR · mínimo 10000 · máximo 50000 · $18.500"_s);
        QCOMPARE(repo.movementsForItem(6).first()->motivo(), u"conteo"_s);
        // Once seen, the same save goes through.
        QCOMPARE(model->save(form), u"Producto actualizado"_s);
        QCOMPARE(repo.itemById(6)->precioUnitario(), std::optional<double>(18.5));
        QCOMPARE(repo.itemById(6)->entradas(), 3000.0);
        QCOMPARE(model->currentFiguresText(), QString());
        // The repository refuses an older version too, for retiring.
        QVERIFY(!repo.retireItem(repo.itemById(6), UserRole::admin, u"velmiro"_s, 0));
        QCOMPARE(repo.lastErrorKind(), StoreError::Kind::changedByOther);
        QVERIFY(!repo.itemById(6)->retirado());
    }

    // The product's page under the edit page: a correction of its description leaves its count
    // form as it was (a count from it goes through), a change of unit fills it again in the new
    // unit (figures typed in the old one would be read in the new).
    void detailFormAfterACorrection()
    {
        InventoryRepository repo(m_dir.filePath(u"detail.db"_s));
        QVERIFY(repo.hasStore());
        auto admin = FogarelTest::signedIn(u"velmiro"_s);
        ItemDetailScreenModel detail;
        detail.setRepository(&repo);
        detail.setAuth(admin.get());
        detail.setItemId(6);
        // Signals that the count form has been filled again. It must stay silent for a correction
        // of the price and fire once for a change of unit.
        QSignalSpy refilled(&detail, &ItemDetailScreenModel::formUnitChanged);
        auto edit = open(repo, admin.get(), 6);
        Form form = polloForm();
        form.precio = u"18,5"_s;
        QCOMPARE(edit->save(form), u"Producto actualizado"_s);
        QCOMPARE(refilled.count(), 0);
        // The correction has changed the product since this page was filled, and the count still
        // goes through: a new price does not make the counted figures stale.
        QCOMPARE(detail.save(u"2228"_s, u"1200"_s, QString()), u"Movimiento guardado"_s);
        QCOMPARE(repo.itemById(6)->salidas(), 1200.0);

        // A new page, because the count just saved changed the product after the first one was
        // made. The form keeps its price of 18,5, still per GR.
        edit = open(repo, admin.get(), 6);
        form.unidad = u"KG"_s;
        form.conversion = u"1 GR = 0,001 KG"_s;
        QCOMPARE(edit->save(form), u"Producto actualizado"_s);
        QCOMPARE(refilled.count(), 1);
        // 2228 and 1200 GR times 0.001. These texts use a point for decimals, while in the edit
        // form's price a point groups thousands, so texts must not be passed from one page to the
        // other.
        QCOMPARE(detail.initialEntradas(), u"2.228"_s);
        QCOMPARE(detail.initialSalidas(), u"1.2"_s);
        QVERIFY(!detail.retirado());
        QCOMPARE(detail.save(u"2.228"_s, u"1.5"_s, QString()), u"Movimiento guardado"_s);
        QCOMPARE(repo.itemById(6)->salidas(), 1.5);
        // Retiring takes the product as it is, whatever the edit page was made from; brought
        // back, the page saves.
        QVERIFY(edit->retire().endsWith(u"retirado del inventario"_s));
        QVERIFY(detail.retirado());
        edit = open(repo, admin.get(), 6);
        QVERIFY(edit->restore().endsWith(u"vuelve al inventario"_s));
        form.unidad = u"KG"_s;
        // The product is in KG by now, so the form no longer changes the unit. The limits and the
        // price below are the converted ones (10000 GR is 10 KG), which leaves the supplier as the
        // only difference and the only thing in the movement.
        form.conversion.clear();
        form.minimo = u"10"_s;
        form.maximo = u"50"_s;
        // 18,5 a gram became 18.500 a kilo.
        form.precio = u"18.500"_s;
        form.proveedor = u"Granja Sur"_s;
        QCOMPARE(edit->save(form), u"Producto actualizado"_s);
        QCOMPARE(repo.movementsForItem(6).first()->motivo(), u"Proveedor: — → Granja Sur"_s);
    }

    // Two terminals on a server: a correction and a retirement on one show on the other without
    // any action there; a correction from figures the other changed meanwhile is refused.
    void serverTerminals()
    {
        QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
        const QString uri = m_server->newNumberedBase(u"edit"_s);
        QVERIFY(!uri.isEmpty());
        // Two repositories on the same database stand for the two terminals. Each holds its own
        // products, so a change made on a reaches b only through the server.
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        QVERIFY2(a.openProblem().isEmpty() && b.openProblem().isEmpty(), qPrintable(a.openProblem()));
        QSignalSpy changedOnB(&b, &InventoryRepository::changed);

        Edit edit = sameAs(*a.itemById(6));
        edit.precioUnitario = 18.5;
        edit.proveedor = u"Granja Sur"_s;
        QVERIFY2(a.updateItem(a.itemById(6), edit, UserRole::admin, u"velmiro"_s), qPrintable(a.lastError()));
        // The QTRY macros keep the event loop running while they wait, which lets b take in the
        // server's news; a plain QCOMPARE would look before it could arrive. 2000 is the limit in
        // milliseconds, not a fixed wait.
        QTRY_COMPARE_WITH_TIMEOUT(b.itemById(6)->precioUnitario(), std::optional<double>(18.5), 2000);
        QCOMPARE(b.itemById(6)->proveedor(), u"Granja Sur"_s);
        QCOMPARE(b.itemById(6)->version(), a.itemById(6)->version());
        QCOMPARE(b.movementsForItem(6).first()->motivo(), u"Precio: $18.500 → $18,5 · Proveedor: — → Granja Sur"_s);
        // Price and supplier changed together, so b announces them once.
        QCOMPARE(changedOnB.count(), 1);

        QVERIFY(a.retireItem(a.itemById(7), UserRole::admin, u"velmiro"_s));
        QTRY_VERIFY_WITH_TIMEOUT(b.itemById(7)->retirado(), 2000);
        QVERIFY(!b.itemsForSede(InventorySede::quintalva).contains(b.itemById(7)));
        QCOMPARE(b.findMatchingItem(InventorySede::quintalva, u"Pechuga de Pollo"_s), nullptr);

        // b's page was filled before a's next change and saves after it.
        auto admin = FogarelTest::signedIn(u"velmiro"_s);
        // Filled with a's first correction already in. No wait follows a's next change, so b is
        // not given time to catch up as it was above.
        auto model = open(b, admin.get(), 6);
        Edit rename = sameAs(*a.itemById(6));
        rename.minimo = 12000;
        QVERIFY(a.updateItem(a.itemById(6), rename, UserRole::admin, u"velmiro"_s));
        // polloForm still has the minimum of 10000 and no supplier. If this save were accepted it
        // would undo what a has written, besides changing the price.
        Form form = polloForm();
        form.precio = u"20"_s;
        QCOMPARE(model->save(form), u"Otro usuario cambió este producto; revisa las cifras"_s);
        QCOMPARE(b.lastErrorKind(), StoreError::Kind::changedByOther);
        // What a saved is read at once, and shown beside the form.
        QCOMPARE(b.itemById(6)->minimo(), 12000.0);
        QCOMPARE(b.itemById(6)->precioUnitario(), std::optional<double>(18.5));
        QVERIFY(model->currentFiguresText().contains(u"mínimo 12000"_s));
        // A third repository, opened just now, has no earlier state of its own. It shows what the
        // server really keeps, apart from what a and b hold in memory.
        InventoryRepository reader(uri);
        QCOMPARE(reader.itemById(6)->precioUnitario(), std::optional<double>(18.5));
        QCOMPARE(reader.itemById(6)->minimo(), 12000.0);
        QVERIFY(reader.itemById(7)->retirado());

        // Brought back on b, back on a.
        QVERIFY(b.restoreItem(b.itemById(7), UserRole::admin, u"velmiro"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!a.itemById(7)->retirado(), 2000);
        QCOMPARE(a.findMatchingItem(InventorySede::quintalva, u"Pechuga de Pollo"_s), a.itemById(7));
    }
};

// The class with Q_OBJECT is defined in this source and not in a header, so the moc output has to
// be included after it, or the class's meta-object would be missing when linking.
FOGAREL_TEST_MAIN(TestItemEdit)
#include "tst_item_edit.moc"
