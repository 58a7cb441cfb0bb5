#include "test_main.h"
#include "state/auth_state.h"
#include "base/clock.h"
#include "harness.h"
#include "state/inventory_repository.h"
#include "services/keyboard_focus.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// Tab positions for an administrator.
constexpr int kServicioTab = 4;
constexpr int kStockTab = 5;
constexpr int kMovementsTab = 6;

QQuickItem *inputOf(AppHarness &h, const QString &field)
{
    QQuickItem *item = h.find(field);
    return item ? qvariant_cast<QQuickItem *>(item->property("inputItem")) : nullptr;
}

// The text of the highest shown item with this objectName (list delegates are not kept in
// row order among the scene's children).
QString topText(AppHarness &h, const QString &name)
{
    // A list applies model changes when it is next polished, and the delegates of removed rows
    // linger until their deferred deletion.
    QTest::qWait(100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QQuickItem *best = nullptr;
    for (QQuickItem *item : h.findAll(name)) {
        if (!item->window() || !KeyboardFocus::isShown(item))
            continue;
        if ((!best || item->mapToScene({0, 0}).y() < best->mapToScene({0, 0}).y()))
            best = item;
    }
    return best ? best->property("text").toString() : QString();
}

} // namespace

// The add-product form, driven through the real window, and the product showing up elsewhere.
class TestStockManagement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Clock::setNowForTesting(QDateTime(QDate(2026, 3, 9), QTime(10, 30))); }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void checksOnlyOnSubmit()
    {
        AppHarness h;
        QVERIFY(h.signIn("velmiro", AppHarness::adminPassword()));
        QVERIFY(h.openTab(kStockTab));
        QCOMPARE(h.text("appBarTitle"), QStringLiteral("Actualizar stock"));
        QCOMPARE(h.text("stockHeading"), QStringLiteral("Agregar producto nuevo"));
        QCOMPARE(h.text("stockBranchLine"),
                 QStringLiteral("El producto se agregará al inventario de Quintalva."));
        QCOMPARE(h.text("stockUnidad"), QStringLiteral("UND"));
        QCOMPARE(h.text("stockInicial"), QStringLiteral("0"));

        h.type("stockMinimo", "10");
        h.type("stockMaximo", "5");
        QCOMPARE(h.text("stockMaximoMessage"), QString()); // typing shows nothing
        const qsizetype before = h.repository()->allItems().size();
        QVERIFY(h.click("stockSubmit"));
        QCOMPARE(h.text("stockNombreMessage"), QStringLiteral("Ingresa un nombre"));
        QCOMPARE(h.text("stockCategoriaMessage"), QStringLiteral("Ingresa una categoría"));
        QCOMPARE(h.text("stockUnidadMessage"), QString());
        QCOMPARE(h.text("stockMinimoMessage"), QString());
        QCOMPARE(h.text("stockMaximoMessage"), QStringLiteral("Debe ser ≥ al mínimo"));
        QVERIFY(!h.messageShown());
        QCOMPARE(h.repository()->allItems().size(), before);
        QCOMPARE(h.text("stockMinimo"), QStringLiteral("10")); // the texts stay
        h.screenshot("stock-errors-wide");
        h.resize(420, 760);
        h.screenshot("stock-errors-narrow");
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void addedProductShowsEverywhere()
    {
        AppHarness h;
        QVERIFY(h.signIn("velmiro", AppHarness::adminPassword()));
        QVERIFY(h.openTab(kStockTab));
        QVERIFY(h.click("stockArea2"));
        QCOMPARE(h.text("stockCategoriesHint"),
                 QStringLiteral("Existentes: General, CRISTALERÍA, CUBERTERÍA, MENAJE / OPERACIÓN, "
                                "CONSUMIBLES"));
        h.type("stockNombre", "  Pulpo ");
        h.type("stockCategoria", "Mantelería");
        h.clear(h.find("stockUnidad"));
        h.type("stockUnidad", "KG");
        h.clear(h.find("stockInicial"));
        h.type("stockInicial", "3,5");
        h.type("stockMinimo", "1");
        h.type("stockMaximo", "6");
        // A price that is no amount is refused under its field, and nothing is added.
        h.type("stockPrecio", "abc");
        const qsizetype before = h.repository()->allItems().size();
        QVERIFY(h.click("stockSubmit"));
        QCOMPARE(h.text("stockPrecioMessage"), QStringLiteral("Escribe el precio como 24.000 o 18,5"));
        QVERIFY(!h.messageShown());
        QCOMPARE(h.repository()->allItems().size(), before);
        QCOMPARE(h.text("stockPrecio"), QStringLiteral("abc"));
        // Emptied, the product is added without a price.
        h.clear(h.find("stockPrecio"));
        QVERIFY(h.click("stockSubmit"));

        QTRY_VERIFY(h.messageShown());
        QCOMPARE(h.messageText(), QStringLiteral("Pulpo agregado al inventario"));
        InventoryItem *item = h.repository()->allItems().last();
        QCOMPARE(item->nombre(), QStringLiteral("Pulpo"));
        QCOMPARE(item->area(), InventoryArea::servicio);
        QCOMPARE(item->inventarioInicial(), 3.5);
        QVERIFY(!item->precioUnitario());

        // The form is reset, the area kept, the focus taken away; the hint lists the new category.
        QCOMPARE(h.text("stockNombre"), QString());
        QCOMPARE(h.text("stockCategoria"), QString());
        QCOMPARE(h.text("stockUnidad"), QStringLiteral("UND"));
        QCOMPARE(h.text("stockInicial"), QStringLiteral("0"));
        QCOMPARE(h.text("stockPrecio"), QString());
        QVERIFY(h.find("stockArea2")->property("selected").toBool());
        QVERIFY(h.text("stockCategoriesHint").endsWith(QStringLiteral(", CONSUMIBLES, Mantelería")));
        for (const char *field : {"stockNombre", "stockCategoria", "stockUnidad", "stockInicial",
                                  "stockMinimo", "stockMaximo", "stockPrecio"})
            QVERIFY2(!inputOf(h, field)->hasActiveFocus(), field);
        QCOMPARE(h.text("stockNombreMessage"), QString());
        // Until the form is changed, a press (the second click of a double click) adds nothing
        // and checks nothing.
        const qsizetype items = h.repository()->allItems().size();
        QVERIFY(!h.find("stockSubmit")->isEnabled());
        QVERIFY(h.click("stockSubmit"));
        QCOMPARE(h.repository()->allItems().size(), items);
        QCOMPARE(h.text("stockNombreMessage"), QString());
        h.screenshot("stock-added");

        // Its area list, found by its name.
        QVERIFY(h.openTab(kServicioTab));
        h.type("areaSearch", "pulpo");
        QVERIFY(h.waitFor(QStringLiteral("itemTile_%1").arg(item->id())));

        // The history, at the top of "Hoy".
        QVERIFY(h.openTab(kMovementsTab));
        QCOMPARE(topText(h, "movementsDay"), QStringLiteral("Hoy"));
        QCOMPARE(topText(h, "movementName"), QStringLiteral("Pulpo"));
        QCOMPARE(topText(h, "movementReason"), QStringLiteral("Alta de producto"));
        QCOMPARE(topText(h, "movementEmployee"), QStringLiteral("velmiro"));
        QCOMPARE(topText(h, "movementIn"), QStringLiteral("+3.5 KG"));
        QCOMPARE(topText(h, "movementArea"), QStringLiteral("Servicio · Mantelería"));
        QCOMPARE(topText(h, "movementTime"), QStringLiteral("10:30"));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // The money field reads money as the program writes it; the quantity fields read a comma as
    // the decimal point and refuse a text that holds both marks.
    void figuresAsTyped_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // under the field; empty: the product is added
        QTest::addColumn<double>("value");    // the price or initial stock it was added with
        const QString amount = QStringLiteral("Escribe el precio como 24.000 o 18,5");
        const QString number = QStringLiteral("Escribe solo el número, por ejemplo 12,5");
        QTest::newRow("price grouped") << "stockPrecio" << "24.000" << "" << 24000.0;
        QTest::newRow("price as written") << "stockPrecio" << "$1.250.000" << "" << 1250000.0;
        QTest::newRow("price with cents") << "stockPrecio" << "18,5" << "" << 18.5;
        QTest::newRow("price with a point") << "stockPrecio" << "24.5" << amount << 0.0;
        QTest::newRow("price in words") << "stockPrecio" << "veinte" << amount << 0.0;
        QTest::newRow("stock with a comma") << "stockInicial" << "12,5" << "" << 12.5;
        QTest::newRow("stock with a point") << "stockInicial" << "12.5" << "" << 12.5;
        QTest::newRow("stock with both") << "stockInicial" << "1.234,5" << number << 0.0;
        QTest::newRow("stock with a unit") << "stockInicial" << "12,5kg" << number << 0.0;
    }
    void figuresAsTyped()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(double, value);
        AppHarness h;
        QVERIFY(h.signIn("velmiro", AppHarness::adminPassword()));
        QVERIFY(h.openTab(kStockTab));
        h.type("stockNombre", "Pulpo");
        h.type("stockCategoria", "MARISCOS");
        h.type("stockMinimo", "1");
        h.type("stockMaximo", "6");
        h.clear(h.find(field));
        h.type(field, text);
        const qsizetype before = h.repository()->allItems().size();
        // Enter in the price field submits, as the button does.
        QVERIFY(h.type("stockPrecio", QString()));
        h.pressKey(Qt::Key_Return);

        QCOMPARE(h.text(field + "Message"), message);
        if (!message.isEmpty()) {
            QVERIFY(!h.messageShown());
            QCOMPARE(h.repository()->allItems().size(), before);
            QCOMPARE(h.text(field), text);
        } else {
            QTRY_VERIFY(h.messageShown());
            QCOMPARE(h.repository()->allItems().size(), before + 1);
            const InventoryItem *item = h.repository()->allItems().last();
            if (field == "stockPrecio")
                QCOMPARE(item->precioUnitario(), std::optional(value));
            else
                QCOMPARE(item->inventarioInicial(), value);
        }
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // The category field offers the area's categories as they are typed: by keyboard (Down,
    // Enter) and by mouse; a new one that is an existing one written otherwise is refused.
    void categoryOffersTheAreasCategories()
    {
        AppHarness h;
        QVERIFY(h.signIn("velmiro", AppHarness::adminPassword()));
        QVERIFY(h.openTab(kStockTab));
        h.type("stockNombre", "Pulpo");
        // Nothing is offered before anything is typed.
        QVERIFY(h.type("stockCategoria", QString()));
        QVERIFY(!h.isShown("stockCategoriaSuggestion0"));

        h.keys("car");
        QVERIFY(h.waitFor("stockCategoriaSuggestion0"));
        QCOMPARE(h.find("stockCategoriaSuggestion0")->property("modelData").toString(),
                 QStringLiteral("CARNES"));
        QVERIFY(!h.isShown("stockCategoriaSuggestion1"));
        // The list lies over the fields below it: nothing of the form moved.
        const QRectF unidad = AppHarness::sceneRect(h.find("stockUnidad"));
        h.screenshot("stock-category-offered");
        // Down reaches the row (its ring shows), Enter takes it; the keys stay in the field.
        QCOMPARE(h.find("stockCategoria")->property("highlighted").toInt(), -1);
        h.pressKey(Qt::Key_Down);
        QCOMPARE(h.find("stockCategoria")->property("highlighted").toInt(), 0);
        h.pressKey(Qt::Key_Return);
        QCOMPARE(h.text("stockCategoria"), QStringLiteral("CARNES"));
        QTRY_VERIFY(!h.isShown("stockCategoriaSuggestion0"));
        QVERIFY(inputOf(h, "stockCategoria")->hasActiveFocus());
        QCOMPARE(AppHarness::sceneRect(h.find("stockUnidad")), unidad);

        // Escape closes the list and leaves the page as it is.
        h.clear(h.find("stockCategoria"));
        QVERIFY(h.type("stockCategoria", "lac"));
        QVERIFY(h.waitFor("stockCategoriaSuggestion0"));
        h.pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!h.isShown("stockCategoriaSuggestion0"));
        QCOMPARE(h.text("stockCategoria"), QStringLiteral("lac"));
        QVERIFY(h.find("stockManagementScreen")->isVisible());

        // By mouse.
        h.keys("t");
        QVERIFY(h.waitFor("stockCategoriaSuggestion0"));
        QVERIFY(h.click("stockCategoriaSuggestion0"));
        QCOMPARE(h.text("stockCategoria"), QStringLiteral("LÁCTEOS"));
        QTRY_VERIFY(!h.isShown("stockCategoriaSuggestion0"));

        // Written otherwise, an existing category is refused with its name.
        h.clear(h.find("stockCategoria"));
        QVERIFY(h.type("stockCategoria", " carnes "));
        h.type("stockMinimo", "1");
        h.type("stockMaximo", "6");
        const qsizetype before = h.repository()->allItems().size();
        QVERIFY(h.click("stockSubmit"));
        QCOMPARE(h.text("stockCategoriaMessage"), QStringLiteral("Ya existe la categoría CARNES"));
        QCOMPARE(h.repository()->allItems().size(), before);
        QVERIFY(!h.messageShown());
        h.screenshot("stock-category-refused");

        // Taken from the list, it is added under the existing section.
        h.clear(h.find("stockCategoria"));
        QVERIFY(h.type("stockCategoria", "carn"));
        QVERIFY(h.waitFor("stockCategoriaSuggestion0"));
        h.pressKey(Qt::Key_Down);
        h.pressKey(Qt::Key_Return);
        QVERIFY(h.click("stockSubmit"));
        QTRY_VERIFY(h.messageShown());
        QCOMPARE(h.repository()->allItems().last()->categoria(), QStringLiteral("CARNES"));
        QCOMPARE(h.repository()->categoriesForArea(InventorySede::quintalva, InventoryArea::cocina)
                     .count(QStringLiteral("CARNES")), 1);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestStockManagement)
#include "tst_stock_management.moc"
