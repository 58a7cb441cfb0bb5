#include "test_main.h"

#include "harness.h"
#include "state/inventory_repository.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kQuintalva = InventorySede::quintalva;
constexpr auto kCocina = InventoryArea::cocina;
constexpr int kCocinaTab = 2;

} // namespace

// "Conteo físico" through the real window, by keyboard and by mouse, wide and narrow: a blind
// count typed field by field (Enter moves on, what is not a figure is refused under its field),
// kept as typed and gone on with after leaving the page by Escape, the area screen's line about
// it, the system's figures shown by an administrator, the differences and their application;
// a user counts blind and applies nothing; discarding asks first.
class TestCountScreen : public QObject
{
    Q_OBJECT

    static QList<InventoryItem *> cocina(AppHarness &h)
    {
        return h.repository()->itemsForArea(kQuintalva, kCocina);
    }

    static bool openCount(AppHarness &h)
    {
        if (!h.openTab(kCocinaTab) || !h.waitStill())
            return false;
        if (!h.clickInView(u"areaPhysicalCount"_s))
            return false;
        return h.waitFor(u"countScreen"_s) && h.waitStill();
    }

private Q_SLOTS:
    void typedBlindAndApplied_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1100;
        QTest::newRow("narrow") << 420;
    }

    void typedBlindAndApplied()
    {
        QFETCH(int, width);
        AppHarness h;
        h.resize(width, 760);
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        InventoryRepository *repo = h.repository();
        const QList<InventoryItem *> items = cocina(h);
        QVERIFY(items.size() > 3);
        const int total = int(items.size());
        // The count sheet's order: the area's first product comes first.
        InventoryItem *a = items[0];
        InventoryItem *b = items[1];
        QVERIFY(!h.isShown(u"areaCountLine"_s));
        QVERIFY(openCount(h));
        const QString fieldA = u"countField_%1"_s.arg(a->id());
        const QString fieldB = u"countField_%1"_s.arg(b->id());
        // Blind: no system figure until an administrator asks for it.
        QVERIFY(h.find(fieldA));
        QVERIFY(!h.isShown(u"countSystem_%1"_s.arg(a->id())));
        const QRectF page = AppHarness::sceneRect(h.find(u"countScreen"_s));
        const QRectF field = AppHarness::sceneRect(h.find(fieldA));
        QVERIFY(field.left() >= page.left() && field.right() <= page.right() && field.width() > 0);

        // By mouse into the first field; Enter keeps it and moves on to the next product.
        QVERIFY(h.clickInView(fieldA));
        QTRY_VERIFY(h.focusIsIn(h.find(fieldA)));
        h.keys(u"12,5"_s);
        h.pressKey(Qt::Key_Return);
        QTRY_VERIFY(h.focusIsIn(h.find(fieldB)));
        const PhysicalCount *count = repo->countInProgress(kQuintalva, kCocina);
        QVERIFY(count);
        QCOMPARE(count->lineOf(a->id())->contado, 12.5);
        QCOMPARE(count->iniciadoPor, u"velmiro"_s);
        // What is no figure says so and keeps nothing.
        h.keys(u"doce"_s);
        h.pressKey(Qt::Key_Return);
        QTRY_COMPARE(h.text(fieldB + u"Message"_s), u"Escribe una cantidad de 0 en adelante"_s);
        QVERIFY(!repo->countInProgress(kQuintalva, kCocina)->lineOf(b->id()));
        // Corrected by mouse; leaving the field keeps it.
        QVERIFY(h.reveal(fieldB));
        h.clear(h.find(fieldB));
        QVERIFY(h.type(fieldB, u"3"_s));
        QVERIFY(h.clickInView(fieldA));
        QTRY_VERIFY(repo->countInProgress(kQuintalva, kCocina)->lineOf(b->id()));
        QCOMPARE(repo->countInProgress(kQuintalva, kCocina)->lineOf(b->id())->contado, 3.0);
        QTRY_COMPARE(h.text(fieldB + u"Message"_s), QString());
        h.screenshot(u"count-typed-%1"_s.arg(width));

        // Escape goes back; the area says a count is in progress, and the page goes on with it.
        h.pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!h.isShown(u"countScreen"_s));
        QVERIFY(h.waitStill());
        QTRY_COMPARE(h.text(u"areaCountLine"_s), u"Conteo en curso: Cocina · velmiro · 2 de %1"_s.arg(total));
        QVERIFY(h.clickInView(u"areaPhysicalCount"_s));
        QVERIFY(h.waitFor(u"countScreen"_s) && h.waitStill());
        QCOMPARE(h.text(fieldA), u"12.5"_s);
        QCOMPARE(h.text(fieldB), u"3"_s);

        // The administrator's view: the system's figures, then the differences and applying.
        QVERIFY(h.clickInView(u"countShowSystem"_s));
        QTRY_VERIFY(h.isShown(u"countSystem_%1"_s.arg(a->id())));
        QVERIFY(h.text(u"countSystem_%1"_s.arg(a->id())).startsWith(u"En sistema: "_s));
        QVERIFY(h.clickInView(u"countReview"_s));
        const bool aDiffers = a->stockActual() != 12.5;
        const bool bDiffers = b->stockActual() != 3;
        QTRY_VERIFY(h.isShown(u"countSummary"_s));
        QCOMPARE(h.isShown(u"countDifference_%1"_s.arg(a->id())), aDiffers);
        QCOMPARE(h.isShown(u"countDifference_%1"_s.arg(b->id())), bDiffers);
        QVERIFY(h.text(u"countSummary"_s).endsWith(u"%1 sin contar (no se tocan)"_s.arg(total - 2)));
        QVERIFY(h.clickInView(u"countApply"_s));
        QTRY_VERIFY(!h.isShown(u"countScreen"_s));
        QVERIFY(h.messageText().startsWith(u"Conteo aplicado: "_s));
        QCOMPARE(a->stockActual(), 12.5);
        QCOMPARE(b->stockActual(), 3.0);
        QVERIFY(!repo->countInProgress(kQuintalva, kCocina));
        QTRY_VERIFY(!h.isShown(u"areaCountLine"_s));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // A user counts blind and is offered neither the system's figures nor applying.
    void userCountsBlind()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"prueba2"_s, AppHarness::userPassword()));
        const QList<InventoryItem *> items = cocina(h);
        QVERIFY(openCount(h));
        QVERIFY(!h.isShown(u"countShowSystem"_s));
        const QString field = u"countField_%1"_s.arg(items[0]->id());
        QVERIFY(h.clickInView(field));
        h.keys(u"4"_s);
        h.pressKey(Qt::Key_Return);
        QTRY_VERIFY(h.repository()->countInProgress(kQuintalva, kCocina));
        QVERIFY(!h.isShown(u"countReview"_s));
        QVERIFY(!h.isShown(u"countDiscard"_s));
        QVERIFY(!h.isShown(u"countSystem_%1"_s.arg(items[0]->id())));
        QCOMPARE(h.repository()->countInProgress(kQuintalva, kCocina)->iniciadoPor, u"prueba2"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // The area screen's line follows a count typed elsewhere (here, straight into the
    // repository, as another terminal's reading lands), and a figure typed elsewhere shows in
    // the open page's field.
    void countLineFollowsTheCount()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        InventoryRepository *repo = h.repository();
        const QList<InventoryItem *> items = cocina(h);
        QVERIFY(h.openTab(kCocinaTab));
        const std::optional<int> id = repo->recordCount(items[0], 1, u"prueba2"_s);
        QVERIFY(id);
        QTRY_COMPARE(h.text(u"areaCountLine"_s),
                     u"Conteo en curso: Cocina · prueba2 · 1 de %1"_s.arg(items.size()));
        QVERIFY(repo->recordCount(items[1], 2, u"prueba2"_s, id));
        QTRY_COMPARE(h.text(u"areaCountLine"_s),
                     u"Conteo en curso: Cocina · prueba2 · 2 de %1"_s.arg(items.size()));
        QVERIFY(h.clickInView(u"areaPhysicalCount"_s));
        QVERIFY(h.waitFor(u"countScreen"_s) && h.waitStill());
        const QString field = u"countField_%1"_s.arg(items[2]->id());
        QCOMPARE(h.text(field), QString());
        QVERIFY(repo->recordCount(items[2], 7.25, u"prueba2"_s, id));
        QTRY_COMPARE(h.text(field), u"7.25"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // Discarding asks first: "Volver" (or Escape) keeps the count, the confirming button throws
    // it away with the stock untouched.
    void discardAsksFirst()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        InventoryRepository *repo = h.repository();
        InventoryItem *item = cocina(h).first();
        const double stock = item->stockActual();
        QVERIFY(repo->recordCount(item, stock + 5, u"velmiro"_s));
        QVERIFY(openCount(h));
        QVERIFY(h.clickInView(u"countDiscard"_s));
        QVERIFY(h.waitFor(u"confirmDialogConfirm"_s));
        h.pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!h.isShown(u"confirmDialog"_s));
        QVERIFY(h.isShown(u"countScreen"_s));
        QVERIFY(repo->countInProgress(kQuintalva, kCocina));
        QVERIFY(h.clickInView(u"countDiscard"_s));
        QVERIFY(h.waitFor(u"confirmDialogConfirm"_s));
        QVERIFY(h.click(u"confirmDialogConfirm"_s));
        QTRY_VERIFY(!h.isShown(u"countScreen"_s));
        QCOMPARE(h.messageText(), u"Conteo descartado"_s);
        QVERIFY(!repo->countInProgress(kQuintalva, kCocina));
        QCOMPARE(item->stockActual(), stock);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestCountScreen)
#include "tst_count_screen.moc"
