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
        h.type("stockPrecio", "abc");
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
};

FOGAREL_TEST_MAIN(TestStockManagement)
#include "tst_stock_management.moc"
