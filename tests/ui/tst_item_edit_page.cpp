#include "test_main.h"

#include "harness.h"
#include "state/inventory_repository.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCocinaTab = 2;
constexpr int kStockTab = 5;
// Pollo Entero: GR, 10000 … 50000, $18.500 a gram.
constexpr int kPollo = 6;

} // namespace

// "Editar producto" through the real window, by mouse and by keyboard, wide and narrow: the
// page opened from the product, a correction saved and refused, retiring and bringing back.
class TestItemEditPage : public QObject
{
    Q_OBJECT

    // Signs in as the administrator at `width` and opens Pollo Entero's edit page.
    static bool openEdit(AppHarness &h, int width)
    {
        h.resize(width, 760);
        if (!h.signIn(u"velmiro"_s, AppHarness::adminPassword()))
            return false;
        if (!h.openItemDetail(kPollo, kCocinaTab, u"Pollo Entero"_s))
            return false;
        if (!h.clickInView(u"detailEdit"_s))
            return false;
        return h.waitFor(u"itemEditScreen"_s) && h.waitStill();
    }

    static void retype(AppHarness &h, const QString &field, const QString &text)
    {
        QVERIFY(h.reveal(field));
        h.clear(h.find(field));
        QVERIFY(h.type(field, text));
    }

private Q_SLOTS:
    // A user's product page offers no correction.
    void notForAUser()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"prueba2"_s, AppHarness::userPassword()));
        QVERIFY(h.openItemDetail(kPollo, kCocinaTab, u"Pollo Entero"_s));
        QVERIFY(h.find(u"detailEdit"_s));
        QVERIFY(!h.isShown(u"detailEdit"_s));
        QVERIFY(h.isShown(u"detailSave"_s));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void byMouse_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1100;
        QTest::newRow("narrow") << 420;
        QTest::newRow("narrowest") << 360;
    }

    // The page opens filled with the product as stored; a refused field says so and saves
    // nothing; a correction goes back to the product, which shows it.
    void byMouse()
    {
        QFETCH(int, width);
        AppHarness h;
        QVERIFY(openEdit(h, width));
        QCOMPARE(h.text(u"appBarTitle"_s), u"Editar Pollo Entero"_s);
        QCOMPARE(h.text(u"editNombre"_s), u"Pollo Entero"_s);
        QCOMPARE(h.text(u"editCategoria"_s), u"CARNES"_s);
        QCOMPARE(h.text(u"editUnidad"_s), u"GR"_s);
        QCOMPARE(h.text(u"editMinimo"_s), u"10000"_s);
        QCOMPARE(h.text(u"editMaximo"_s), u"50000"_s);
        QCOMPARE(h.text(u"editPrecio"_s), u"18.500"_s);
        QCOMPARE(h.text(u"editStockLine"_s), u"Stock actual: 16219 GR"_s);
        QVERIFY(!h.isShown(u"editConversion"_s));
        // Every control fits the page.
        const QRectF page = AppHarness::sceneRect(h.find(u"itemEditScreen"_s));
        for (const char *name : {"editNombre", "editPrecio", "editProveedor", "editSave", "editRetire"}) {
            const QRectF r = AppHarness::sceneRect(h.find(QString::fromLatin1(name)));
            QVERIFY2(r.left() >= page.left() && r.right() <= page.right(), name);
        }
        h.screenshot(u"edit-%1"_s.arg(width));

        const qsizetype before = h.repository()->movementsForItem(kPollo).size();
        retype(h, u"editPrecio"_s, u"18.5"_s);
        QVERIFY(h.clickInView(u"editSave"_s));
        QCOMPARE(h.text(u"editPrecioMessage"_s), u"Escribe el precio como 18.500 o 18,5"_s);
        QVERIFY(h.isShown(u"itemEditScreen"_s));
        QCOMPARE(h.repository()->movementsForItem(kPollo).size(), before);

        // A new unit over stock asks for its conversion, and converts with it.
        retype(h, u"editPrecio"_s, u"18.500"_s);
        retype(h, u"editUnidad"_s, u"KG"_s);
        QVERIFY(h.isShown(u"editConversion"_s));
        // The page grows by the new field once it is laid out.
        QTRY_VERIFY(h.reveal(u"editSave"_s) && AppHarness::visibleRect(h.find(u"editSave"_s)).height() > 0);
        QVERIFY(h.clickInView(u"editSave"_s));
        QCOMPARE(h.text(u"editConversionMessage"_s),
                 u"Hay stock en GR: escribe cuántos KG son 1 GR (1 GR = … KG)"_s);
        QCOMPARE(h.repository()->itemById(kPollo)->unidad(), u"GR"_s);
        QVERIFY(h.type(u"editConversion"_s, u"1 GR = 0,001 KG"_s));
        retype(h, u"editProveedor"_s, u"Avícola Andina"_s);
        h.screenshot(u"edit-conversion-%1"_s.arg(width));
        QVERIFY(h.clickInView(u"editSave"_s));
        QCOMPARE(h.messageText(), u"Producto actualizado"_s);
        QVERIFY(h.waitStill());
        QVERIFY(h.waitFor(u"itemDetailScreen"_s));
        QVERIFY(!h.find(u"itemEditScreen"_s));
        const InventoryItem *item = h.repository()->itemById(kPollo);
        QCOMPARE(item->unidad(), u"KG"_s);
        QCOMPARE(item->precioUnitario(), std::optional<double>(18500000));
        QCOMPARE(item->minimo(), 10.0);
        QCOMPARE(item->proveedor(), u"Avícola Andina"_s);
        QCOMPARE(h.text(u"detailStock"_s), u"16.2 KG"_s);
        QCOMPARE(h.repository()->movementsForItem(kPollo).first()->motivo(),
                 u"Unidad: GR → KG (1 GR = 0,001 KG) · Mínimo: 10.000 → 10 · Máximo: 50.000 → 50 · "
                 "Precio: $18.500 → $18.500.000 · Proveedor: — → Avícola Andina"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void byKeyboard_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1100;
        QTest::newRow("narrow") << 420;
    }

    // Tab reaches every field and button with its ring, Enter in a field saves, Escape leaves
    // without saving.
    void byKeyboard()
    {
        QFETCH(int, width);
        AppHarness h;
        QVERIFY(openEdit(h, width));
        for (const char *name : {"editNombre", "editPrecio", "editProveedor", "editObservaciones",
                                 "editSave", "editRetire"}) {
            QVERIFY2(h.tabTo(QString::fromLatin1(name)), name);
            QVERIFY2(AppHarness::showsFocus(h.focused()), name);
            QVERIFY2(AppHarness::visibleRect(h.find(QString::fromLatin1(name))).height() > 0, name);
        }
        // Escape leaves the page and saves nothing typed.
        QVERIFY(h.tabTo(u"editNombre"_s, 60, false));
        h.keys(u" de granja"_s);
        h.pressKey(Qt::Key_Escape);
        QVERIFY(h.waitStill());
        QVERIFY(!h.find(u"itemEditScreen"_s));
        QCOMPARE(h.repository()->itemById(kPollo)->nombre(), u"Pollo Entero"_s);

        QVERIFY(h.clickInView(u"detailEdit"_s));
        QVERIFY(h.waitFor(u"itemEditScreen"_s) && h.waitStill());
        QVERIFY(h.tabTo(u"editPrecio"_s));
        h.pressKey(Qt::Key_End);
        for (int i = 0; i < 6; ++i)
            h.pressKey(Qt::Key_Backspace);
        h.keys(u"18,5"_s);
        h.pressKey(Qt::Key_Return);
        QCOMPARE(h.messageText(), u"Producto actualizado"_s);
        QVERIFY(h.waitStill());
        QVERIFY(!h.find(u"itemEditScreen"_s));
        QCOMPARE(h.repository()->itemById(kPollo)->precioUnitario(), std::optional<double>(18.5));
        QCOMPARE(h.repository()->movementsForItem(kPollo).first()->motivo(), u"Precio: $18.500 → $18,5"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void retireAndBringBack_data() { byKeyboard_data(); }

    // Retired after the question, the product leaves its area's list; it is found under the add
    // form and brought back from there.
    void retireAndBringBack()
    {
        QFETCH(int, width);
        AppHarness h;
        QVERIFY(openEdit(h, width));
        QVERIFY(h.clickInView(u"editRetire"_s));
        QVERIFY(h.waitFor(u"confirmDialogConfirm"_s));
        QCOMPARE(h.text(u"confirmDialogTitle"_s), u"Retirar producto"_s);
        // "Volver" keeps it.
        QVERIFY(h.click(u"confirmDialogBack"_s));
        AppHarness::waitAnimation(300);
        QVERIFY(!h.repository()->itemById(kPollo)->retirado());
        QVERIFY(h.clickInView(u"editRetire"_s));
        QVERIFY(h.waitFor(u"confirmDialogConfirm"_s));
        QVERIFY(h.click(u"confirmDialogConfirm"_s));
        QTRY_COMPARE(h.messageText(), u"Pollo Entero retirado del inventario"_s);
        QVERIFY(h.repository()->itemById(kPollo)->retirado());
        QTRY_VERIFY(!h.find(u"itemEditScreen"_s));
        QVERIFY(h.waitStill());
        QVERIFY(h.click(u"appBarBack"_s));
        QVERIFY(h.waitStill());
        QTRY_VERIFY(!h.isShown(u"itemTile_%1"_s.arg(kPollo)));

        QVERIFY(h.openTab(kStockTab));
        // The tab gives its first field the focus as it comes in, and shows it.
        QTRY_VERIFY(h.focusIsIn(h.find(u"stockNombre"_s)));
        QVERIFY(h.isShown(u"retiredRow_%1"_s.arg(kPollo)));
        // Scrolled to, as a person does, until it stays in view (the page may still be placing
        // its focus, which scrolls to the first field).
        const QString restore = u"retiredRestore_%1"_s.arg(kPollo);
        QTRY_VERIFY(h.reveal(restore) && AppHarness::visibleRect(h.find(restore)).height() > 0);
        h.screenshot(width > 500 ? u"retired-wide"_s : u"retired-narrow"_s);
        QVERIFY(h.clickInView(u"retiredRestore_%1"_s.arg(kPollo)));
        QCOMPARE(h.messageText(), u"Pollo Entero vuelve al inventario"_s);
        QVERIFY(!h.repository()->itemById(kPollo)->retirado());
        QTRY_VERIFY(!h.isShown(u"retiredSection"_s));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestItemEditPage)
#include "tst_item_edit_page.moc"
