#include "test_main.h"

#include "harness.h"
#include "services/navigator.h"
#include "state/inventory_repository.h"

#include <QTest>
#include <QtQml/qqml.h>

using namespace Qt::StringLiterals;

// The menu through the real window: the dishes with a search, "Recetas por revisar", and a line
// to fix opening its dish's page at that line.
class TestMenuPage : public QObject
{
    Q_OBJECT

    // Signs in as the administrator at `width` and shows the menu.
    static bool openMenu(AppHarness &h, int width)
    {
        h.resize(width, 760);
        if (!h.signIn(u"velmiro"_s, AppHarness::adminPassword()))
            return false;
        auto *navigator = h.engine().singletonInstance<Navigator *>(qmlTypeId("Fogarel", 1, 0, "Navigator"));
        if (!navigator)
            return false;
        navigator->push(u"MenuScreen"_s);
        return h.waitFor(u"menuScreen"_s) && h.waitStill();
    }

    // The row of the review list whose text starts with `text`, or -1.
    static int reviewRow(AppHarness &h, const QString &text)
    {
        for (int i = 0; h.find(u"menuReview"_s + QString::number(i)) || h.find(u"menuReviewHeading"_s + QString::number(i)); ++i) {
            if (h.text(u"menuReviewText"_s + QString::number(i)).startsWith(text))
                return i;
        }
        return -1;
    }

private Q_SLOTS:
    void dishesAndWhatToFix_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1100;
        QTest::newRow("narrow") << 420;
    }

    void dishesAndWhatToFix()
    {
        QFETCH(int, width);
        AppHarness h;
        QVERIFY(openMenu(h, width));
        InventoryRepository *repo = h.repository();
        QCOMPARE(h.text(u"menuDishName0"_s), repo->menu().first()->nombre());
        QVERIFY(h.text(u"menuDishDetail0"_s).endsWith(u" ingredientes"_s));
        QVERIFY(h.text(u"menuReviewSummary"_s).contains(u"no descuentan nada"_s));
        h.screenshot(u"menu-%1"_s.arg(width));

        // The search keeps the dishes whose name holds the text.
        QVERIFY(h.type(u"menuSearch"_s, u"costillas"_s));
        QTRY_COMPARE(h.text(u"menuDishName0"_s), u"COSTILLAS DE CORDERO"_s);
        QVERIFY(!h.isShown(u"menuDish1"_s));

        // The misspelt lamb ribs are to fix; their line opens the dish at it.
        const int row = reviewRow(h, u"Costillas de Cordero 250 GR: sin producto"_s);
        QVERIFY(row >= 0);
        QVERIFY(h.clickInView(u"menuReview"_s + QString::number(row)));
        QVERIFY(h.waitFor(u"dishScreen"_s));
        QVERIFY(h.waitStill());
        QTRY_VERIFY(h.focusIsIn(h.find(u"dishLineNombre0"_s)));
        QCOMPARE(h.text(u"dishLineNombre0"_s), u"Costillas de Cordero"_s);
        // Fixed (the name corrected to the product's), it leaves the list.
        h.clear(h.find(u"dishLineNombre0"_s));
        h.keys(u"Costilla de Cordero"_s);
        QTRY_COMPARE(h.text(u"dishLineProducto0"_s), u"Costilla de Cordero · GR"_s);
        h.pressKey(Qt::Key_Return);
        QTRY_COMPARE(h.messageText(), u"Platillo guardado"_s);
        h.pressKey(Qt::Key_Escape);
        QTRY_VERIFY(h.isShown(u"menuScreen"_s));
        QCOMPARE(reviewRow(h, u"Costillas de Cordero 250 GR"_s), -1);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // "Nuevo platillo" opens an empty dish page; a dish opened from the list shows its own.
    void openingDishes()
    {
        AppHarness h;
        QVERIFY(openMenu(h, 420));
        QVERIFY(h.clickInView(u"menuDish3"_s));
        QVERIFY(h.waitFor(u"dishScreen"_s));
        QVERIFY(h.waitStill());
        QCOMPARE(h.text(u"dishNombre"_s), h.repository()->menu().at(3)->nombre());
        h.pressKey(Qt::Key_Escape);
        QTRY_VERIFY(h.isShown(u"menuScreen"_s));
        QVERIFY(h.clickInView(u"menuAdd"_s));
        QVERIFY(h.waitFor(u"dishScreen"_s));
        QTRY_COMPARE(h.text(u"appBarTitle"_s), u"Nuevo platillo"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestMenuPage)
#include "tst_menu_page.moc"
