#include "test_main.h"

#include "harness.h"
#include "state/inventory_repository.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCocinaTab = 2;
// Costilla de Cordero: GR, $50.000 a gram. Chuleton de Cerdo: PZA, no price.
constexpr int kCostilla = 11;
constexpr int kChuleton = 12;

} // namespace

// "Entrada de proveedor" through the real window, by mouse and by keyboard, wide and narrow:
// opened from the dashboard and from an area, lines found by search, converted, refused with the
// field's message and saved as one delivery.
class TestReceiptScreen : public QObject
{
    Q_OBJECT

    // Types `text` into the search, adds the product it finds by clicking its row and types
    // `cantidad` into the new line's quantity, which has the focus then.
    static void addByMouse(AppHarness &h, const QString &search, int itemId, int lineKey, const QString &cantidad)
    {
        QVERIFY(h.reveal(u"receiptSearch"_s));
        h.clear(h.find(u"receiptSearchInput"_s));
        QVERIFY(h.type(u"receiptSearchInput"_s, search));
        const QString row = u"receiptResult_%1"_s.arg(itemId);
        QTRY_VERIFY(h.isShown(row));
        QVERIFY(h.clickInView(row));
        QTRY_VERIFY(h.focusIsIn(h.find(u"receiptCantidad_%1"_s.arg(lineKey))));
        h.keys(cantidad);
    }

    static void retype(AppHarness &h, const QString &field, const QString &text)
    {
        QVERIFY(h.reveal(field));
        h.clear(h.find(field));
        QVERIFY(h.type(field, text));
    }

private Q_SLOTS:
    // A user is offered no delivery of goods, neither on the dashboard nor in an area.
    void notForAUser()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"prueba2"_s, AppHarness::userPassword()));
        QVERIFY(h.find(u"dashboardReceipt"_s));
        QVERIFY(!h.isShown(u"dashboardReceipt"_s));
        QVERIFY(h.openTab(kCocinaTab));
        QVERIFY(h.find(u"areaReceipt"_s));
        QVERIFY(!h.isShown(u"areaReceipt"_s));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void byMouse_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1100;
        QTest::newRow("narrow") << 420;
        QTest::newRow("narrowest") << 360;
    }

    // From the dashboard: two products found by search, one in KG with its conversion shown;
    // a quantity that is no number and a product typed twice are refused under their fields
    // with nothing saved; once corrected, the delivery is saved whole.
    void byMouse()
    {
        QFETCH(int, width);
        AppHarness h;
        h.resize(width, 760);
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(h.clickInView(u"dashboardReceipt"_s));
        QVERIFY(h.waitFor(u"receiptScreen"_s) && h.waitStill());
        QCOMPARE(h.text(u"appBarTitle"_s), u"Entrada de proveedor"_s);

        InventoryRepository *repo = h.repository();
        const double costilla = repo->itemById(kCostilla)->entradas();
        const double chuleton = repo->itemById(kChuleton)->entradas();
        const qsizetype history = repo->movementsForSede(InventorySede::quintalva).size();

        // Nothing to save yet: the supplier and the lines are asked for.
        QVERIFY(h.clickInView(u"receiptSave"_s));
        QCOMPARE(h.text(u"receiptProveedorMessage"_s), u"Escribe o elige el proveedor"_s);
        QCOMPARE(h.text(u"receiptLinesError"_s), u"Agrega al menos un producto"_s);

        QVERIFY(h.type(u"receiptProveedor"_s, u"Carnes del Sur"_s));
        QVERIFY(h.type(u"receiptDocumento"_s, u"F-0042"_s));
        addByMouse(h, u"costilla de cor"_s, kCostilla, 1, u"2,5"_s);
        QCOMPARE(h.text(u"receiptLineName_1"_s), u"Costilla de Cordero"_s);
        QCOMPARE(h.text(u"receiptUnidad_1"_s), u"GR"_s);
        QVERIFY(!h.isShown(u"receiptLinesError"_s));
        retype(h, u"receiptUnidad_1"_s, u"KG"_s);
        QTRY_COMPARE(h.text(u"receiptConversion_1"_s), u"2,5 KG = 2.500 GR"_s);
        // Tab moves on to the price.
        h.pressKey(Qt::Key_Tab);
        QVERIFY(h.focusIsIn(h.find(u"receiptPrecio_1"_s)));
        h.keys(u"42.000"_s);

        addByMouse(h, u"chuleton"_s, kChuleton, 2, u"seis"_s);
        addByMouse(h, u"costilla de cor"_s, kCostilla, 3, u"1"_s);
        h.screenshot(u"receipt-lines-%1"_s.arg(width));

        QVERIFY(h.clickInView(u"receiptSave"_s));
        QCOMPARE(h.text(u"receiptCantidad_2Message"_s), u"Escribe solo el número, por ejemplo 12,5"_s);
        QCOMPARE(h.text(u"receiptLineError_3"_s), u"Este producto ya está en otra línea: suma la cantidad allí"_s);
        QVERIFY(!h.isShown(u"receiptLineError_1"_s));
        QCOMPARE(repo->movementsForSede(InventorySede::quintalva).size(), history);
        QCOMPARE(repo->itemById(kCostilla)->entradas(), costilla);
        // What was typed stays.
        QCOMPARE(h.text(u"receiptProveedor"_s), u"Carnes del Sur"_s);
        QCOMPARE(h.text(u"receiptCantidad_1"_s), u"2,5"_s);
        h.screenshot(u"receipt-refused-%1"_s.arg(width));

        QVERIFY(h.clickInView(u"receiptRemove_3"_s));
        QTRY_VERIFY(!h.find(u"receiptLine_3"_s));
        retype(h, u"receiptCantidad_2"_s, u"6"_s);
        QVERIFY(h.clickInView(u"receiptSave"_s));
        QCOMPARE(h.messageText(), u"Entrada registrada: 2 productos de Carnes del Sur"_s);
        QCOMPARE(repo->itemById(kCostilla)->entradas(), costilla + 2500);
        QCOMPARE(repo->itemById(kCostilla)->precioUnitario(), std::optional(42.0));
        QCOMPARE(repo->itemById(kChuleton)->entradas(), chuleton + 6);
        const QList<const InventoryMovement *> movements = repo->movementsForSede(InventorySede::quintalva);
        QCOMPARE(movements.size(), history + 2);
        QCOMPARE(movements.at(1)->motivo(), u"Carnes del Sur · Documento F-0042 · 2,5 KG = 2.500 GR · $42.000 por KG"_s);
        QCOMPARE(movements.at(0)->kind(), MovementKind::entradaProveedor);
        // The page is ready for the next delivery.
        QTRY_VERIFY(!h.find(u"receiptLine_1"_s));
        QCOMPARE(h.text(u"receiptProveedor"_s), QString());
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void byKeyboard_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1100;
        QTest::newRow("narrow") << 420;
    }

    // From an area: the supplier is offered from earlier deliveries; Enter in the search takes
    // the first product and the focus goes to its quantity; Enter there saves; every control
    // is reached by Tab with its ring; Escape leaves.
    void byKeyboard()
    {
        QFETCH(int, width);
        AppHarness h;
        h.resize(width, 760);
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        InventoryRepository::Receipt earlier;
        earlier.proveedor = u"Bodega Central"_s;
        earlier.lineas = {{kChuleton, 1, QString(), std::nullopt, std::nullopt}};
        QVERIFY(h.repository()->receiveGoods(earlier, InventorySede::quintalva, UserRole::admin, u"velmiro"_s));
        QVERIFY(h.openTab(kCocinaTab));
        QVERIFY(h.clickInView(u"areaReceipt"_s));
        QVERIFY(h.waitFor(u"receiptScreen"_s) && h.waitStill());
        // The supplier field has the focus as the page opens.
        QTRY_VERIFY(h.focusIsIn(h.find(u"receiptProveedor"_s)));
        h.keys(u"bod"_s);
        QVERIFY(h.waitFor(u"receiptProveedorSuggestion0"_s));
        QCOMPARE(h.find(u"receiptProveedorSuggestion0"_s)->property("modelData").toString(), u"Bodega Central"_s);
        h.pressKey(Qt::Key_Down);
        h.pressKey(Qt::Key_Return);
        QCOMPARE(h.text(u"receiptProveedor"_s), u"Bodega Central"_s);

        QVERIFY(h.tabTo(u"receiptSearch"_s));
        h.keys(u"chuleton de"_s);
        QTRY_VERIFY(h.isShown(u"receiptResult_%1"_s.arg(kChuleton)));
        h.pressKey(Qt::Key_Return);
        QTRY_VERIFY(h.focusIsIn(h.find(u"receiptCantidad_1"_s)));
        for (const char *name : {"receiptUnidad_1", "receiptPrecio_1", "receiptActualizarPrecio", "receiptRemove_1",
                                 "receiptSave"}) {
            QVERIFY2(h.tabTo(QString::fromLatin1(name)), name);
            QVERIFY2(AppHarness::showsFocus(h.focused()), name);
        }
        const double before = h.repository()->itemById(kChuleton)->entradas();
        QVERIFY(h.tabTo(u"receiptCantidad_1"_s, 60, false));
        h.keys(u"4"_s);
        h.pressKey(Qt::Key_Return);
        QCOMPARE(h.messageText(), u"Entrada registrada: 1 producto de Bodega Central"_s);
        QCOMPARE(h.repository()->itemById(kChuleton)->entradas(), before + 4);

        h.pressKey(Qt::Key_Escape);
        QVERIFY(h.waitStill());
        QVERIFY(!h.find(u"receiptScreen"_s));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestReceiptScreen)
#include "tst_receipt_screen.moc"
