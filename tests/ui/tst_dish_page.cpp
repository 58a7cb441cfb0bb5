#include "test_main.h"

#include "harness.h"
#include "services/navigator.h"
#include "state/inventory_repository.h"

#include <QTest>
#include <QtQml/qqml.h>

using namespace Qt::StringLiterals;

namespace {

// COSTILLAS DE CORDERO: its first line, "Costillas de Cordero" 250 GR, matches no product.
constexpr int kCostillas = 7;

QStringList recipeOf(const Dish &dish)
{
    QStringList out;
    for (const DishIngredient &line : dish.ingredientes())
        out << u"%1 %2 %3"_s.arg(line.nombre()).arg(line.cantidad()).arg(line.unidad());
    return out;
}

} // namespace

// A dish's page through the real window, by mouse and by keyboard, wide and narrow: the form
// made from the dish, a line added, moved and saved, a refused field, Enter and Escape.
class TestDishPage : public QObject
{
    Q_OBJECT

    // Signs in as the administrator at `width` and opens the dish's page.
    static bool openDish(AppHarness &h, int width, int dishId)
    {
        h.resize(width, 760);
        if (!h.signIn(u"velmiro"_s, AppHarness::adminPassword()))
            return false;
        auto *navigator = h.engine().singletonInstance<Navigator *>(qmlTypeId("Fogarel", 1, 0, "Navigator"));
        if (!navigator)
            return false;
        navigator->push(u"DishScreen"_s, {{u"dishId"_s, dishId}});
        return h.waitFor(u"dishScreen"_s) && h.waitStill();
    }

    // Brings the field into view, then clicks it and types, as a person does.
    // (A line just added comes at the end of a page that is still growing: revealed again until
    // the page has settled.)
    static bool typeIn(AppHarness &h, const QString &field, const QString &text)
    {
        QQuickItem *item = h.find(field);
        if (!item)
            return false;
        const auto inView = [&] {
            return AppHarness::visibleRect(item).height() >= AppHarness::sceneRect(item).height() - 0.5;
        };
        for (int tries = 0; tries < 50 && !inView(); ++tries) {
            h.reveal(item);
            QTest::qWait(20);
        }
        if (!inView())
            return false;
        h.type(item, text);
        return true;
    }

    // Whether the item lies whole inside the window's width.
    static bool inWindow(AppHarness &h, const QString &objectName)
    {
        const QQuickItem *item = h.find(objectName);
        if (!item)
            return false;
        const QRectF rect = AppHarness::sceneRect(item);
        return rect.left() >= 0 && rect.right() <= h.window()->width() + 0.5;
    }

private Q_SLOTS:
    void byMouse_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1100;
        QTest::newRow("narrow") << 420;
        QTest::newRow("narrowest") << 360;
    }

    // The form is the dish as stored; a line added and moved up is saved in that place; an
    // empty name is refused under the field and saves nothing.
    void byMouse()
    {
        QFETCH(int, width);
        AppHarness h;
        QVERIFY(openDish(h, width, kCostillas));
        InventoryRepository *repo = h.repository();
        const Dish *dish = repo->dishById(kCostillas);
        const int lines = int(dish->ingredientes().size());
        const QStringList before = recipeOf(*dish);
        QCOMPARE(h.text(u"appBarTitle"_s), u"COSTILLAS DE CORDERO"_s);
        QCOMPARE(h.text(u"dishNombre"_s), u"COSTILLAS DE CORDERO"_s);
        QCOMPARE(h.text(u"dishLineNombre0"_s), u"Costillas de Cordero"_s);
        QCOMPARE(h.text(u"dishLineCantidad0"_s), u"250"_s);
        QCOMPARE(h.text(u"dishLineUnidad0"_s), u"GR"_s);
        QCOMPARE(h.text(u"dishLineProducto0"_s), u"Sin producto en inventario"_s);
        // None of its products has a price in the seed: the cost is not made up.
        QCOMPARE(h.text(u"dishCost"_s),
                 u"Costo por porción sin calcular · ninguno de sus %1 ingredientes tiene precio"_s.arg(lines));
        for (const QString &name : {u"dishNombre"_s, u"dishPrecio"_s, u"dishCost"_s, u"dishLineNombre0"_s,
                                    u"dishLineCantidad0"_s, u"dishLineUnidad0"_s, u"dishLineRemove0"_s})
            QVERIFY2(inWindow(h, name), qPrintable(name));
        h.screenshot(u"dish-%1"_s.arg(width));

        QVERIFY(h.clickInView(u"dishAddLine"_s));
        const QString added = QString::number(lines);
        QVERIFY(h.waitFor(u"dishLineNombre"_s + added));
        QVERIFY(typeIn(h, u"dishLineNombre"_s + added, u"Sal Fina"_s));
        QVERIFY(typeIn(h, u"dishLineCantidad"_s + added, u"3"_s));
        QVERIFY(typeIn(h, u"dishLineUnidad"_s + added, u"GR"_s));
        QTRY_COMPARE(h.text(u"dishLineProducto"_s + added), u"Sal Fina · KG"_s);
        QVERIFY(h.clickInView(u"dishLineUp"_s + added));
        QTRY_COMPARE(h.text(u"dishLineNombre"_s + QString::number(lines - 1)), u"Sal Fina"_s);
        QVERIFY(h.clickInView(u"dishSave"_s));
        QTRY_COMPARE(h.messageText(), u"Platillo guardado"_s);
        QStringList expected = before;
        expected.insert(lines - 1, u"Sal Fina 3 GR"_s);
        QCOMPARE(recipeOf(*repo->dishById(kCostillas)), expected);

        // An empty name: said under the field, nothing saved, the form as typed.
        QVERIFY(h.reveal(u"dishNombre"_s));
        h.clear(h.find(u"dishNombre"_s));
        QVERIFY(h.clickInView(u"dishSave"_s));
        QTRY_COMPARE(h.find(u"dishNombre"_s)->property("errorText").toString(), u"Escribe el nombre del platillo"_s);
        QCOMPARE(repo->dishById(kCostillas)->nombre(), u"COSTILLAS DE CORDERO"_s);
        QCOMPARE(h.text(u"dishLineNombre"_s + QString::number(lines - 1)), u"Sal Fina"_s);
        h.screenshot(u"dish-refused-%1"_s.arg(width));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // By keyboard: the name takes the focus, Enter saves, a line leaves by its button, Escape
    // goes back.
    void byKeyboard()
    {
        AppHarness h;
        QVERIFY(openDish(h, 1100, kCostillas));
        QTRY_VERIFY(h.focusIsIn(h.find(u"dishNombre"_s)));
        QVERIFY(AppHarness::showsFocus(h.focused()));
        h.keys(u" AL HORNO"_s);
        h.pressKey(Qt::Key_Return);
        QTRY_COMPARE(h.messageText(), u"Platillo guardado"_s);
        QCOMPARE(h.repository()->dishById(kCostillas)->nombre(), u"COSTILLAS DE CORDERO AL HORNO"_s);

        const int lines = int(h.repository()->dishById(kCostillas)->ingredientes().size());
        QVERIFY(h.tabTo(u"dishLineRemove0"_s));
        QVERIFY(AppHarness::showsFocus(h.focused()));
        h.pressKey(Qt::Key_Space);
        QTRY_COMPARE(h.text(u"dishLineNombre0"_s), u"PURE DE PAPA"_s);
        QVERIFY(h.tabTo(u"dishSave"_s));
        h.pressKey(Qt::Key_Return);
        QTRY_COMPARE(int(h.repository()->dishById(kCostillas)->ingredientes().size()), lines - 1);

        h.pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!h.isShown(u"dishScreen"_s));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // A line's product picked from a search of the branch's products, and an equivalence typed
    // on the line that needs one: each saved at once, the line showing it.
    void productAndEquivalenceFromALine()
    {
        AppHarness h;
        QVERIFY(openDish(h, 420, kCostillas));
        QVERIFY(h.clickInView(u"dishLineProduct0"_s));
        QVERIFY(h.waitFor(u"dishLineSearch0"_s));
        QVERIFY(typeIn(h, u"dishLineSearch0"_s, u"costilla de cor"_s));
        QVERIFY(h.waitFor(u"dishLineChoice0_0"_s));
        QVERIFY(h.clickInView(u"dishLineChoice0_0"_s));
        QTRY_COMPARE(h.messageText(), u"Costillas de Cordero → Costilla de Cordero"_s);
        QCOMPARE(h.text(u"dishLineProducto0"_s), u"Costilla de Cordero · GR"_s);
        QVERIFY(!h.isShown(u"dishLineChooser0"_s));
        QCOMPARE(h.repository()->ingredientLink(InventorySede::quintalva, u"Costillas de Cordero"_s)->itemId,
                 std::optional(11));
        h.screenshot(u"dish-product-420"_s);
        h.pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!h.isShown(u"dishScreen"_s));

        auto *navigator = h.engine().singletonInstance<Navigator *>(qmlTypeId("Fogarel", 1, 0, "Navigator"));
        navigator->push(u"DishScreen"_s, {{u"dishId"_s, 22}});
        QVERIFY(h.waitFor(u"dishScreen"_s) && h.waitStill());
        int line = 0;
        while (h.find(u"dishLineNombre"_s + QString::number(line))
               && h.text(u"dishLineNombre"_s + QString::number(line)) != u"Tortillas de Harina"_s)
            ++line;
        const QString at = QString::number(line);
        QCOMPARE(h.text(u"dishLineAviso"_s + at), u"Sin equivalencia PZA → PAQ"_s);
        QVERIFY(typeIn(h, u"dishLineEquivalence"_s + at, u"diez"_s));
        h.pressKey(Qt::Key_Return);
        QTRY_COMPARE(h.find(u"dishLineEquivalence"_s + at)->property("errorText").toString(),
                     u"Escribe solo el número, por ejemplo 12,5"_s);
        QVERIFY(h.repository()->equivalences(133).isEmpty());
        h.clear(h.find(u"dishLineEquivalence"_s + at));
        h.keys(u"10"_s);
        h.pressKey(Qt::Key_Return);
        QTRY_COMPARE(h.messageText(), u"Tortillas de Harina: 1 PAQ = 10 PZA"_s);
        QTRY_VERIFY(!h.isShown(u"dishLineAviso"_s + at));
        QCOMPARE(h.repository()->equivalences(133), (QList<UnitEquivalence>{{1, u"PAQ"_s, 10, u"PZA"_s}}));
        // The equivalence's row went with it: the focus is on the line's product button, shown.
        QVERIFY(h.focusIsIn(h.find(u"dishLineProduct"_s + at)));
        QVERIFY(AppHarness::showsFocus(h.focused()));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // A new dish: added with its first line, and the page then shows it.
    void newDish()
    {
        AppHarness h;
        QVERIFY(openDish(h, 420, -1));
        QCOMPARE(h.text(u"appBarTitle"_s), u"Nuevo platillo"_s);
        QVERIFY(h.type(u"dishNombre"_s, u"Taco de la casa"_s));
        QVERIFY(h.type(u"dishPrecio"_s, u"85"_s));
        QVERIFY(h.clickInView(u"dishAddLine"_s));
        QVERIFY(h.waitFor(u"dishLineNombre0"_s));
        QVERIFY(typeIn(h, u"dishLineNombre0"_s, u"Costilla de Cordero"_s));
        QVERIFY(typeIn(h, u"dishLineCantidad0"_s, u"120"_s));
        QVERIFY(typeIn(h, u"dishLineUnidad0"_s, u"GR"_s));
        QVERIFY(h.clickInView(u"dishOfrecido"_s));
        QVERIFY(h.clickInView(u"dishSave"_s));
        QTRY_COMPARE(h.messageText(), u"Platillo agregado"_s);
        const Dish *dish = h.repository()->menu().last();
        QCOMPARE(dish->nombre(), u"Taco de la casa"_s);
        QCOMPARE(dish->precio(), std::optional(85.0));
        QVERIFY(!dish->ofrecido());
        QCOMPARE(recipeOf(*dish), QStringList{u"Costilla de Cordero 120 GR"_s});
        QTRY_COMPARE(h.text(u"appBarTitle"_s), u"Taco de la casa"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestDishPage)
#include "tst_dish_page.moc"
