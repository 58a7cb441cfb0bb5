/*
 * Runs the order page through the real window: opening it from the list, delivering, cancelling,
 * keyboard focus and unit conversion. tacosAndSoup() puts an order straight into the repository;
 * openDetail() then walks from the navigation cell through the order's card to the page and hands
 * back its model. The tests act on buttons or keys and compare both the order and the texts on
 * screen. Some of them fix the time through Clock before the order is created or changes state.
 * The page and its dialog are animated, so fixed waits and QTRY checks stand between a click and
 * what depends on it.
 */
#include "test_main.h"
#include "state/auth_state.h"
#include "base/clock.h"
#include "harness.h"
#include "state/inventory_repository.h"
#include "services/navigator.h"
#include "screens/order_detail_screen.h"

#include <QColor>
#include <QFont>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// 2 × TACOS DE COCHINITA (with a note) and 1 × SOPA DE PIEDRA at table 12.
RestaurantOrder *tacosAndSoup(InventoryRepository *repo)
{
    // Each line holds a dish id, its name, the quantity and a note; the name is looked up from the
    // id so that the two agree. Both dishes must exist in the repository, since the lookups are
    // dereferenced unchecked. The ingredient rows expected by the tests depend on these dishes and
    // quantities.
    return repo->createOrder(u"velmiro"_s,
        { { 6, repo->dishById(6)->nombre(), 2, u"sin cebolla"_s },
            { 4, repo->dishById(4)->nombre(), 1, QString() } },
        u"12"_s, InventorySede::quintalva);
}

// Signs in, opens "Pedidos" and taps the order's card.
OrderDetailScreenModel *openDetail(AppHarness &h, const RestaurantOrder *order)
{
    // Navigates by itself, so it also works when the orders list is already open. A step that
    // fails returns null, which the callers check with QVERIFY.
    if (!h.click(u"navCell1"_s) || !h.waitFor(u"ordersScreen"_s))
        return nullptr;
    // The card's tap area carries the order id in its object name, which picks this order out of
    // the list.
    QQuickItem *tap = h.waitFor(u"orderCard_%1Tap"_s.arg(order->id()));
    if (!tap)
        return nullptr;
    h.click(tap);
    QQuickItem *page = h.waitFor(u"orderDetailScreen"_s);
    AppHarness::waitAnimation(400); // the page slides in
    // The model is found as a QObject descendant of the page; null means that the page did not
    // come up or holds no such model.
    return page ? page->findChild<OrderDetailScreenModel *>() : nullptr;
}

// Waits until the dialog has finished closing (its fade-out included).
void waitDialogClosed(AppHarness &h)
{
    QTRY_VERIFY(!h.isShown(u"confirmDialog"_s));
    AppHarness::waitAnimation(300);
}

void openCancelDialog(AppHarness &h)
{
    QVERIFY(h.clickInView(u"orderDetailCancel"_s));
    QVERIFY(h.waitFor(u"confirmDialogConfirm"_s));
    AppHarness::waitAnimation(300); // the dialog opens with an animation
}

} // namespace

// The order detail page: header, dishes, ingredient breakdown and its two actions.
class TestOrderDetail : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, passed or failed. The fixed
    // time lives outside the harness, so without the reset it would carry over into the next test.
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void timesInListAndDetail_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("cardTime");
        QTest::addColumn<QString>("detailTime");
        // Day comes first in both formats. The card drops leading zeros from day and month, the
        // page keeps them, and both pad the hour: 5 March at 9:07 is "5/3 · 09:07" against "05/03
        // · 09:07".
        QTest::newRow("new year") << QDateTime(QDate(2026, 1, 1), QTime(0, 5)) << u"1/1 · 00:05"_s
                                  << u"01/01 · 00:05"_s;
        QTest::newRow("march") << QDateTime(QDate(2026, 3, 5), QTime(9, 7)) << u"5/3 · 09:07"_s
                               << u"05/03 · 09:07"_s;
    }
    void timesInListAndDetail()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, cardTime);
        QFETCH(QString, detailTime);
        AppHarness h;
        // The session belongs to another user than the one who took the order, so "velmiro" in the
        // texts below has to come from the order.
        QVERIFY(h.signIn(u"prueba2"_s, AppHarness::userPassword()));
        // Fixed before the order is created, because its creation time is what the card and the
        // page show.
        Clock::setNowForTesting(when);
        RestaurantOrder *o = tacosAndSoup(h.repository());
        QVERIFY(h.click(u"navCell1"_s));
        QTRY_COMPARE(h.text(u"orderCard_%1Time"_s.arg(o->id())), cardTime + u" · velmiro"_s);
        OrderDetailScreenModel *vm = openDetail(h, o);
        QVERIFY(vm);

        QCOMPARE(h.text(u"orderDetailTitle"_s), u"Mesa 12"_s);
        QCOMPARE(h.text(u"orderDetailPill"_s), u"En preparación"_s);
        QCOMPARE(h.text(u"orderDetailTaken"_s), u"Tomado por velmiro · "_s + detailTime);
        QVERIFY(!h.isShown(u"orderDetailDelivered"_s));
        QVERIFY(!h.isShown(u"orderDetailCancelled"_s));
        QCOMPARE(h.text(u"orderDetailIngredientHeading"_s),
            u"Ingredientes que se descontarán al entregar"_s);
        // Nine linked rows take indexes 0 to 8, the sub-heading takes 9, and the other 15 - 9 = 6
        // ingredients follow from index 10. The index checks below rest on this, so a change to
        // either recipe can move them.
        QCOMPARE(h.text(u"orderDetailLinkedSummary"_s),
            u"9 de 15 ingredientes vinculados a inventario"_s);
        QCOMPARE(h.text(u"orderLineQty_0"_s), u"2x"_s);
        QCOMPARE(h.text(u"orderLineName_0"_s), u"TACOS DE COCHINITA"_s);
        QCOMPARE(h.text(u"orderLineNotes_0"_s), u"sin cebolla"_s);
        QVERIFY(h.find(u"orderLineNotes_0"_s)->property("font").value<QFont>().italic());
        QVERIFY(!h.isShown(u"orderLineNotes_1"_s));
        // Linked rows first, then the sub-heading and the unlinked rows.
        QCOMPARE(h.text(u"ingredientName_1"_s), u"COCHINITA PIBIL"_s);
        QCOMPARE(h.text(u"ingredientAmount_1"_s), u"-240 GR"_s);
        QVERIFY(h.isShown(u"orderDetailUnlinkedHeading"_s));
        // The heading sits inside a list row, so its position is read from the index of its parent
        // item.
        QCOMPARE(
            h.find(u"orderDetailUnlinkedHeading"_s)->parentItem()->property("index").toInt(), 9);
        QCOMPARE(h.text(u"orderDetailUnlinkedHeading"_s),
            u"Sin vínculo directo en inventario (preparaciones/sub-recetas)"_s);
        QCOMPARE(h.text(u"ingredientName_10"_s), u"BASE SOPA DE PIEDRA"_s);
        QCOMPARE(h.text(u"ingredientAmount_10"_s), u"-400 LT"_s);
        QVERIFY(h.isShown(u"orderDetailDeliver"_s));
        QVERIFY(h.isShown(u"orderDetailCancel"_s));
        h.screenshot(u"detail-wide"_s);
        h.resize(420, 760);
        h.screenshot(u"detail-narrow"_s);

        // Delivered at the same minute: the header shows when, the buttons go.
        QVERIFY(h.clickInView(u"orderDetailDeliver"_s));
        // Checked without waiting: delivery takes effect within the click, unlike cancelling,
        // which goes through a dialog. The texts on the page are given time to follow.
        QCOMPARE(o->status(), OrderStatus::entregado);
        // The clock still stands at the row's time, so the order was taken and delivered at the
        // same moment and detailTime serves for both texts.
        QCOMPARE(o->entregadoEn()->time(), when.time());
        QTRY_COMPARE(h.text(u"orderDetailPill"_s), u"Entregado"_s);
        QVERIFY(h.isShown(u"orderDetailDelivered"_s));
        QCOMPARE(h.text(u"orderDetailDelivered"_s), u"Entregado "_s + detailTime);
        QCOMPARE(h.text(u"orderDetailIngredientHeading"_s),
            u"Ingredientes descontados del inventario"_s);
        QCOMPARE(h.text(u"ingredientAmount_1"_s), u"-240 GR"_s); // computed anew, same figures
        QVERIFY(!h.isShown(u"orderDetailDeliver"_s));
        QVERIFY(!h.isShown(u"orderDetailCancel"_s));
        h.screenshot(u"detail-delivered"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void cancelFromTheDetail()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        RestaurantOrder *o = tacosAndSoup(h.repository());
        OrderDetailScreenModel *vm = openDetail(h, o);
        QVERIFY(vm);
        // Connected before the first dialog opens, so the count covers the dismissals too: 0 after
        // both of them, 1 after the confirmed cancel.
        QSignalSpy clicks(vm, &OrderDetailScreenModel::clickPlayed);

        // "Volver", then the back key: nothing changes.
        openCancelDialog(h);
        QCOMPARE(h.text(u"confirmDialogMessage"_s),
            u"Se cancelará el pedido de la mesa 12. Esta acción no se puede deshacer."_s);
        h.click(h.find(u"confirmDialogBack"_s));
        waitDialogClosed(h);
        h.screenshot(u"detail-buttons"_s);
        openCancelDialog(h);
        // Sent while the dialog is open; the dialog has to consume it, or the page beneath would
        // close as well.
        h.pressKey(Qt::Key_Back);
        waitDialogClosed(h);
        QCOMPARE(o->status(), OrderStatus::enPreparacion);
        QCOMPARE(clicks.count(), 0);
        QVERIFY(h.isShown(u"orderDetailScreen"_s)); // the back key closed only the dialog
        QVERIFY(h.isShown(u"orderDetailCancel"_s));

        // Set after the order was created and before it is cancelled, so "05/03 · 21:40" on the
        // page stands for the cancelling, not the creation.
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 5), QTime(21, 40)));
        openCancelDialog(h);
        h.click(h.find(u"confirmDialogConfirm"_s));
        // Waits, since the answer is acted on once the dialog has closed and not in the click
        // itself; answerAfterThePageClosedIsDropped() depends on that gap.
        QTRY_COMPARE(o->status(), OrderStatus::cancelado);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(h.messageText(), u"Pedido de mesa 12 cancelado"_s);
        QVERIFY(h.isShown(u"orderDetailScreen"_s));
        QTRY_COMPARE(h.text(u"orderDetailPill"_s), u"Cancelado"_s);
        QCOMPARE(h.text(u"orderDetailCancelled"_s), u"Cancelado 05/03 · 21:40"_s);
        QCOMPARE(h.text(u"orderDetailIngredientHeading"_s),
            u"Ingredientes que se habrían descontado (pedido cancelado)"_s);
        QCOMPARE(h.text(u"ingredientAmount_1"_s), u"-240 GR"_s);
        QVERIFY(!h.isShown(u"orderDetailDeliver"_s));
        QVERIFY(!h.isShown(u"orderDetailCancel"_s));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // When the order is settled the two buttons go; the keyboard focus they held stays on the
    // page, so typing and Escape still reach it.
    void focusStaysOnThePageWhenTheButtonsGo_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("elsewhere");
        // In this row the focused button itself settles the order. In the other two the repository
        // settles it while the button merely holds the focus, and "elsewhere" chooses between the
        // two ways.
        QTest::newRow("Enter on Entregar") << u"orderDetailDeliver"_s << false;
        QTest::newRow("Entregar focused, delivered elsewhere") << u"orderDetailDeliver"_s << true;
        QTest::newRow("Cancelar focused, delivered elsewhere") << u"orderDetailCancel"_s << true;
    }
    void focusStaysOnThePageWhenTheButtonsGo()
    {
        QFETCH(QString, button);
        QFETCH(bool, elsewhere);
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        RestaurantOrder *o = tacosAndSoup(h.repository());
        QVERIFY(openDetail(h, o));
        QVERIFY(h.tabTo(button));

        if (elsewhere)
            h.repository()->markDelivered(o, u"otro"_s);
        else
            h.pressKey(Qt::Key_Return);
        QTRY_COMPARE(o->status(), OrderStatus::entregado);
        QTRY_VERIFY(!h.isShown(button));
        // Which item receives the focus is left open; it has to exist, be shown and lie inside the
        // page, since key events go to the focused item.
        QQuickItem *focus = h.focused();
        QVERIFY(focus);
        QVERIFY(h.isShown(focus));
        QVERIFY(h.focusIsIn(h.find(u"orderDetailScreen"_s)));

        // Escape closing the page proves that keys still reach it, which the focus checks alone do
        // not.
        h.pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!h.isShown(u"orderDetailScreen"_s));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void answerAfterThePageClosedIsDropped()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        RestaurantOrder *o = tacosAndSoup(h.repository());
        QVERIFY(openDetail(h, o));
        // The navigator is taken from the window's own QML engine, so that pop() acts on the page
        // shown there; a separately built instance would not.
        auto *navigator
            = h.engine().singletonInstance<Navigator *>(qmlTypeId("Fogarel", 1, 0, "Navigator"));
        QVERIFY(navigator);
        openCancelDialog(h);
        // Confirmed, and the page leaves before the dialog has finished closing.
        h.click(h.find(u"confirmDialogConfirm"_s));
        // No wait may come between the click and this call. With one, the dialog could finish
        // closing and the order would be cancelled, as in cancelFromTheDetail().
        navigator->pop();
        QTRY_VERIFY(!h.find(u"orderDetailScreen"_s));
        // Leaves time for a late answer to arrive; without it the status check could pass just
        // because nothing had happened yet.
        AppHarness::waitAnimation(300);
        QCOMPARE(o->status(), OrderStatus::enPreparacion);
        QVERIFY(!h.messageShown());
        // The card still offers to cancel, so the list too treats the order as open.
        QVERIFY(h.isShown(u"orderCard_%1Cancel"_s.arg(o->id())));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // A line in another unit than its product: what leaves the product beside the recipe's
    // figure; a line its product cannot take carries the warning in amber and is not deducted.
    void convertedAndUnconvertedLines()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        InventoryRepository *repo = h.repository();
        // SOPA DE PIEDRA ("Gamba Entera" in GR, counted in PZA) and CHURROS ("Azucar" in GR, of
        // KG; "Helado de vainilla" in GR, counted in ML).
        RestaurantOrder *o = repo->createOrder(u"velmiro"_s,
            { { 4, repo->dishById(4)->nombre(), 1, QString() },
                { 26, repo->dishById(26)->nombre(), 2, QString() } },
            u"7"_s, InventorySede::quintalva);
        QVERIFY(o);
        QVERIFY(openDetail(h, o));
        // Finds a row by ingredient name, so the test does not depend on the order of the rows.
        // The loop goes on past indexes without a name, because the sub-heading takes an index of
        // its own, and asks find() before text() for the same reason. The result is -1 if none of
        // the first 40 indexes matches.
        const auto rowOf = [&](const QString &nombre) {
            for (int i = 0; i < 40; ++i) {
                if (h.find(u"ingredientName_%1"_s.arg(i)) && h.text(u"ingredientName_%1"_s.arg(i)) == nombre)
                    return i;
            }
            return -1;
        };
        const int azucar = rowOf(u"Azucar"_s);
        const int gamba = rowOf(u"Gamba Entera"_s);
        QVERIFY(azucar >= 0 && gamba >= 0);
        // The recipe's figure comes first, then what leaves the product in its own unit: 10 GR /
        // 1000 = 0.01 KG.
        QCOMPARE(h.text(u"ingredientAmount_%1"_s.arg(azucar)), u"-10 GR · -0.01 KG"_s);
        QVERIFY(!h.isShown(u"ingredientWarning_%1"_s.arg(azucar)));
        QVERIFY(h.reveal(u"ingredientWarning_%1"_s.arg(gamba)));
        QVERIFY(h.isShown(u"ingredientWarning_%1"_s.arg(gamba)));
        QCOMPARE(h.text(u"ingredientWarning_%1"_s.arg(gamba)), u"Sin equivalencia GR → PZA"_s);
        QCOMPARE(h.find(u"ingredientWarning_%1"_s.arg(gamba))->property("color").value<QColor>(),
            QColor(0xb8, 0x84, 0x1a));
        h.screenshot(u"detail-converted-wide"_s);
        h.resize(420, 760);
        // Narrowing the window lays the page out anew, so the row is brought back into view before
        // the picture is taken.
        QVERIFY(h.reveal(u"ingredientWarning_%1"_s.arg(gamba)));
        h.screenshot(u"detail-converted-narrow"_s);

        // Read before the delivery, because the checks at the end look at how much each total has
        // grown.
        const double gambaBefore = repo->itemById(19)->salidas();
        const double azucarBefore = repo->itemById(95)->salidas();
        const double heladoBefore = repo->itemById(32)->salidas();
        QVERIFY(h.clickInView(u"orderDetailDeliver"_s));
        QCOMPARE(o->status(), OrderStatus::entregado);
        // The two are "Gamba Entera" (GR to PZA) and "Helado de vainilla" (GR to ML); the order is
        // delivered all the same.
        QCOMPARE(h.messageText(),
            u"Pedido entregado — inventario actualizado · 2 ingredientes sin descontar (unidad distinta)"_s);
        // Lines without a conversion leave the totals as they were, rather than raising them by
        // the recipe's number of grams.
        QCOMPARE(repo->itemById(19)->salidas(), gambaBefore);
        QCOMPARE(repo->itemById(32)->salidas(), heladoBefore);
        // Sugar grows by the converted 0.01 KG, not by 10. QCOMPARE's tolerance for doubles
        // absorbs the rounding of the addition.
        QCOMPARE(repo->itemById(95)->salidas(), azucarBefore + 0.01);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestOrderDetail)
#include "tst_order_detail.moc"
