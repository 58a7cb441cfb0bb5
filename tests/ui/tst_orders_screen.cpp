/*
 * Drives the orders tab through a real window held by an AppHarness and compares what cards,
 * sections, dialog and messages show with the repository's state. A test signs in, opens the tab,
 * then makes its orders straight in the repository with order() and polls until the window has
 * caught up. Cards are found by object names built from the order's id, while row order and
 * signals are read from the screen's model. Each test has its own harness; the test clock is what
 * they share, so it is reset after each one.
 */
#include "test_main.h"
#include "state/auth_state.h"
#include "base/clock.h"
#include "harness.h"
#include "state/inventory_repository.h"
#include "screens/orders_screen.h"

#include <QFont>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Needs a signed-in session. A null result means the tab could not be clicked or the screen never
// came up, which the callers turn into a failure with QVERIFY.
QQuickItem *openOrders(AppHarness &h)
{
    if (!h.click(u"navCell1"_s))
        return nullptr;
    return h.waitFor(u"ordersScreen"_s);
}

// The model is found as a QObject descendant of the screen item, so it exists only while the
// screen does. Callers use the result unchecked and must have opened the tab first.
OrdersScreenModel *ordersModel(AppHarness &h)
{
    QQuickItem *screen = h.find(u"ordersScreen"_s);
    return screen ? screen->findChild<OrdersScreenModel *>() : nullptr;
}

// Each pair is a dish id and a quantity: { 13, 2 } becomes the line "2x TACOS DORADOS". The id
// must exist, as the dish is dereferenced for its name. The order is always made by velmiro,
// whoever is signed in.
RestaurantOrder *order(InventoryRepository *repo, const QString &mesa,
    const QList<QPair<int, int>> &dishes, InventorySede sede = InventorySede::quintalva)
{
    QList<OrderLine> lines;
    for (const auto &[dishId, cantidad] : dishes)
        lines.append({ dishId, repo->dishById(dishId)->nombre(), cantidad, QString() });
    return repo->createOrder(u"velmiro"_s, lines, mesa, sede);
}

// Without a part this names the card itself, with one an item inside it: id 5 and "Title" give
// "orderCard_5Title".
QString cardName(const RestaurantOrder *o, const char *part = "")
{
    return u"orderCard_%1"_s.arg(o->id()) + QLatin1String(part);
}

} // namespace

// The "Pedidos" tab: sections, cards, deliver and cancel from the list, and the confirmation.
class TestOrdersScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every test function and data row, also when a check failed and
    // returned early, so a pinned time never leaks into the next one.
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    // One window goes from no orders to one cancelled and then to eight more in preparation, so
    // each step relies on the orders left by the one before.
    void sectionsAndCards()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(openOrders(h));
        QVERIFY(h.isShown(u"ordersEmpty"_s));
        QCOMPARE(h.text(u"ordersEmpty"_s), u"Aún no hay pedidos registrados"_s);
        QVERIFY(h.isShown(u"newOrderButton"_s));
        QVERIFY(!h.isShown(u"ordersSection0"_s));
        h.screenshot(u"orders-empty"_s);

        // Only cancelled orders: only their section.
        InventoryRepository *repo = h.repository();
        // Pinned before the order is made because the card's time is checked below: 1 January at
        // 00:05 must read "1/1 · 00:05", with day and month unpadded but hour and minute in two
        // digits.
        Clock::setNowForTesting(QDateTime(QDate(2026, 1, 1), QTime(0, 5)));
        RestaurantOrder *cancelled = order(repo, u"Terraza 2"_s, { { 13, 2 }, { 26, 1 } });
        repo->cancelOrder(cancelled);
        QTRY_VERIFY(h.isShown(u"ordersSection2"_s));
        QVERIFY(!h.isShown(u"ordersEmpty"_s));
        QVERIFY(!h.isShown(u"ordersSection0"_s));
        QVERIFY(!h.isShown(u"ordersSection1"_s));
        QCOMPARE(h.text(u"ordersSection2Label"_s), u"Cancelados"_s);
        QCOMPARE(h.text(u"ordersSection2Count"_s), u"· 1"_s);
        QCOMPARE(h.text(cardName(cancelled, "Title")), u"Mesa Terraza 2"_s);
        // The strike-out lives in the font, so comparing the text alone would not notice it.
        QVERIFY(h.find(cardName(cancelled, "Title"))->property("font").value<QFont>().strikeOut());
        QCOMPARE(h.text(cardName(cancelled, "Summary")), u"2x TACOS DORADOS, 1x CHURROS"_s);
        QCOMPARE(h.text(cardName(cancelled, "Time")), u"1/1 · 00:05 · velmiro"_s);
        QVERIFY(h.isShown(cardName(cancelled, "Chevron")));
        QVERIFY(!h.isShown(cardName(cancelled, "Deliver")));
        QVERIFY(!h.isShown(cardName(cancelled, "Cancel")));

        // Orders in preparation come first, newest on top, with their two buttons.
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 5), QTime(9, 7)));
        QList<RestaurantOrder *> open;
        for (int i = 1; i <= 7; ++i)
            open.append(order(repo, QString::number(i), { { 4, 1 } }));
        // Made last, but at the same pinned time as the seven before it, so the time alone cannot
        // put it on top.
        RestaurantOrder *longOne = order(repo, u"Barra"_s,
            { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 }, { 6, 6 }, { 7, 7 } });
        QTRY_VERIFY(h.isShown(u"ordersSection0"_s));
        QCOMPARE(h.text(u"ordersSection0Label"_s), u"En preparación"_s);
        // Seven numbered tables and "Barra" make 8; the cancelled order is not counted here.
        QCOMPARE(h.text(u"ordersSection0Count"_s), u"· 8"_s);
        // Sections have rows of their own in the model, so the heading takes row 0 and the first
        // card is row 1.
        QCOMPARE(ordersModel(h)->rows()->get(1).value(u"key"_s).toString(),
            u"order:%1"_s.arg(longOne->id()));
        QCOMPARE(h.text(cardName(longOne, "Time")), u"5/3 · 09:07 · velmiro"_s);
        QVERIFY(!h.find(cardName(longOne, "Title"))->property("font").value<QFont>().strikeOut());
        QQuickItem *summary = h.find(cardName(longOne, "Summary"));
        // Seven dishes are too long for the card: the summary has to be cut on its single line,
        // not wrapped onto a second one.
        QVERIFY(summary->property("truncated").toBool());
        QCOMPARE(summary->property("lineCount").toInt(), 1);
        QVERIFY(h.isShown(cardName(longOne, "Deliver")));
        QVERIFY(h.isShown(cardName(longOne, "Cancel")));
        QVERIFY(!h.isShown(cardName(longOne, "Chevron")));
        h.screenshot(u"orders-wide"_s);

        // Scrolled to the end, the floating button leaves the last card free, wide and narrow.
        for (const int width : { 1100, 420 }) {
            h.resize(width, 760);
            QQuickItem *list = h.find(u"ordersList"_s);
            // Called by name through the meta-object, as the list's C++ class is not part of Qt's
            // public API.
            QMetaObject::invokeMethod(list, "positionViewAtEnd");
            QTest::qWait(100);
            // Looked up again at each width, after scrolling, because a list view creates and
            // destroys its delegates as they enter and leave the view. The cancelled order is last
            // since its section closes the list.
            QQuickItem *last = h.find(cardName(cancelled));
            QVERIFY(AppHarness::isShown(last));
            QQuickItem *fab = h.find(u"newOrderButton"_s);
            // Card and button have different parents, so both edges are mapped to scene
            // coordinates before they are compared. A bottom of 640 against a top of 660 passes,
            // and so does touching exactly.
            const qreal lastBottom = last->mapToScene(QPointF(0, last->height())).y();
            const qreal fabTop = fab->mapToScene(QPointF(0, 0)).y();
            QVERIFY2(lastBottom <= fabTop, qPrintable(u"%1 > %2"_s.arg(lastBottom).arg(fabTop)));
            h.screenshot(u"orders-end-%1"_s.arg(width));
        }
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // Signed in as prueba2 while the orders are velmiro's, so the stock movement can show which of
    // the two names is recorded.
    void deliverFromTheList()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"prueba2"_s, AppHarness::userPassword()));
        QVERIFY(openOrders(h));
        InventoryRepository *repo = h.repository();
        // Stays in preparation, which keeps section 0 on screen with a count of 1 after the other
        // order has left it.
        RestaurantOrder *older = order(repo, u"1"_s, { { 26, 1 } });
        RestaurantOrder *tacos = order(repo, u"Terraza 2"_s, { { 6, 2 } });
        // Read before the click so that only the change is checked: two portions of dish 6 take
        // 240 of this item, 120 each.
        const double salidas = repo->itemById(137)->salidas();
        QSignalSpy clicks(ordersModel(h), &OrdersScreenModel::clickPlayed);
        QTRY_VERIFY(h.isShown(cardName(tacos, "Deliver")));
        h.click(h.find(cardName(tacos, "Deliver")));

        // No dialog: delivered at once, moved under "Entregados", stock deducted.
        QCOMPARE(tacos->status(), OrderStatus::entregado);
        QCOMPARE(clicks.count(), 1);
        QVERIFY(h.messageShown());
        QCOMPARE(h.messageText(), u"Mesa Terraza 2 marcada como entregada"_s);
        QCOMPARE(repo->itemById(137)->salidas(), salidas + 240);
        QCOMPARE(
            repo->movementsForSede(InventorySede::quintalva).first()->empleado(), u"prueba2"_s);
        QTRY_VERIFY(h.isShown(u"ordersSection1"_s));
        QCOMPARE(h.text(u"ordersSection0Count"_s), u"· 1"_s);
        QCOMPARE(h.text(u"ordersSection1Count"_s), u"· 1"_s);
        const KeyedRowsModel *rows = ordersModel(h)->rows();
        // The heading of section 1 is the divider: a row above it is still in preparation, a row
        // below it has been delivered.
        QVERIFY(
            rows->indexOfKey(u"order:%1"_s.arg(older->id())) < rows->indexOfKey(u"section:1"_s));
        QVERIFY(
            rows->indexOfKey(u"order:%1"_s.arg(tacos->id())) > rows->indexOfKey(u"section:1"_s));
        QTRY_VERIFY(h.isShown(cardName(tacos, "Chevron")));
        QVERIFY(!h.isShown(cardName(tacos, "Deliver")));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // Three ways to back out and one to go through with it. The answer picks the branch that acts
    // on the dialog, and cancels tells which set of results is expected.
    void cancelWithTheDialog_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("cancels");
        QTest::newRow("volver") << u"back"_s << false;
        QTest::newRow("tap outside") << u"outside"_s << false;
        QTest::newRow("escape") << u"escape"_s << false;
        QTest::newRow("confirm") << u"confirm"_s << true;
    }
    void cancelWithTheDialog()
    {
        QFETCH(QString, answer);
        QFETCH(bool, cancels);
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(openOrders(h));
        RestaurantOrder *o = order(h.repository(), u"Terraza 2"_s, { { 4, 1 } });
        QTRY_VERIFY(h.isShown(cardName(o, "Cancel")));
        OrdersScreenModel *vm = ordersModel(h);
        QSignalSpy clicks(vm, &OrdersScreenModel::clickPlayed);
        QSignalSpy messages(vm, &OrdersScreenModel::messageRequested);
        // Starts as true so that the check further down also fails if the signal never arrives.
        bool dialogShownAtAnswer = true;
        // Samples the dialog at the very moment the signal is emitted. Looking afterwards could
        // not tell whether the dialog closed before or after the order was cancelled.
        connect(vm, &OrdersScreenModel::clickPlayed, this,
            [&] { dialogShownAtAnswer = h.isShown(u"confirmDialog"_s); });

        h.click(h.find(cardName(o, "Cancel")));
        QVERIFY(h.waitFor(u"confirmDialog"_s));
        AppHarness::waitAnimation(300); // the dialog opens with an animation
        QCOMPARE(h.text(u"confirmDialogTitle"_s), u"Cancelar pedido"_s);
        QCOMPARE(h.text(u"confirmDialogMessage"_s),
            u"Se cancelará el pedido de la mesa Terraza 2. Esta acción no se puede deshacer."_s);
        QCOMPARE(h.text(u"confirmDialogBack"_s), u"Volver"_s);
        QCOMPARE(h.text(u"confirmDialogConfirm"_s), u"Cancelar pedido"_s);
        QCOMPARE(clicks.count(), 0); // asking plays no sound
        h.screenshot(u"orders-dialog"_s);

        // The last branch serves "confirm". The outside tap lands at (8, 8), close to the window's
        // corner and away from the dialog's box.
        if (answer == u"back")
            h.click(h.find(u"confirmDialogBack"_s));
        else if (answer == u"outside")
            QTest::mouseClick(h.window(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
        else if (answer == u"escape")
            h.pressKey(Qt::Key_Escape);
        else
            h.click(h.find(u"confirmDialogConfirm"_s));
        QTRY_VERIFY(!h.isShown(u"confirmDialog"_s));
        // Leaves time for a late cancellation or message to arrive; without it the checks that
        // nothing happened could pass too early.
        QTest::qWait(100);

        if (cancels) {
            QCOMPARE(o->status(), OrderStatus::cancelado);
            QCOMPARE(clicks.count(), 1);
            QVERIFY(!dialogShownAtAnswer); // gone before the order was cancelled
            QCOMPARE(messages.count(), 1);
            QCOMPARE(h.messageText(), u"Pedido de mesa Terraza 2 cancelado"_s);
            QTRY_VERIFY(h.isShown(u"ordersSection2"_s));
            QVERIFY(!h.isShown(u"ordersSection0"_s));
        } else {
            QCOMPARE(o->status(), OrderStatus::enPreparacion);
            QCOMPARE(clicks.count(), 0);
            QCOMPARE(messages.count(), 0);
            QVERIFY(!h.messageShown());
            QVERIFY(h.isShown(cardName(o, "Cancel")));
        }
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // The tab keys do not reach the shell while the dialog shows, also while it fades out after
    // the answer: the answer lands on the orders that were shown, and the focus stays in it.
    void tabKeysWaitForTheDialog()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(openOrders(h));
        RestaurantOrder *o = order(h.repository(), u"9"_s, { { 4, 1 } });
        QTRY_VERIFY(h.isShown(cardName(o, "Cancel")));
        QQuickItem *tabs = h.find(u"homeTabs"_s);
        // Remembered instead of written as a number, so the test does not depend on where the
        // orders tab stands.
        const int ordersTab = tabs->property("currentIndex").toInt();

        h.click(h.find(cardName(o, "Cancel")));
        QVERIFY(h.waitFor(u"confirmDialogConfirm"_s));
        AppHarness::waitAnimation(300);
        h.pressKey(Qt::Key_1, Qt::ControlModifier);
        h.pressKey(Qt::Key_PageDown, Qt::ControlModifier);
        // A tab switch that was wrongly let through gets time to happen before the index is
        // compared.
        QTest::qWait(50);
        QCOMPARE(tabs->property("currentIndex").toInt(), ordersTab);
        QVERIFY(h.focusIsIn(h.find(u"confirmDialog"_s)));

        h.click(h.find(u"confirmDialogConfirm"_s));
        // Pressed straight after the click, with no wait between, so that it falls into the
        // fade-out. The status is then polled, because the order is cancelled only once the dialog
        // has gone.
        h.pressKey(Qt::Key_1, Qt::ControlModifier);
        QTRY_COMPARE(o->status(), OrderStatus::cancelado);
        QCOMPARE(tabs->property("currentIndex").toInt(), ordersTab);
        QTRY_VERIFY(h.isShown(u"ordersSection2"_s));
        QVERIFY(!h.isShown(u"ordersSection0"_s));
        QCOMPARE(h.text(u"ordersSection2Count"_s), u"· 1"_s);

        // Once it is gone the keys switch tabs again.
        h.pressKey(Qt::Key_1, Qt::ControlModifier);
        QTRY_COMPARE(tabs->property("currentIndex").toInt(), 0);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void lateAnswersDoNothing()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(openOrders(h));
        InventoryRepository *repo = h.repository();
        RestaurantOrder *o = order(repo, u"5"_s, { { 4, 1 } });
        QTRY_VERIFY(h.isShown(cardName(o, "Cancel")));
        OrdersScreenModel *vm = ordersModel(h);
        QSignalSpy messages(vm, &OrdersScreenModel::messageRequested);

        // Delivered elsewhere while the dialog is open: confirming cancels nothing.
        h.click(h.find(cardName(o, "Cancel")));
        QVERIFY(h.waitFor(u"confirmDialogConfirm"_s));
        AppHarness::waitAnimation(300);
        // Goes straight to the repository under another name, so the open dialog is left asking
        // about an order that is already delivered.
        repo->markDelivered(o, u"otro"_s);
        h.click(h.find(u"confirmDialogConfirm"_s));
        QTRY_VERIFY(!h.isShown(u"confirmDialog"_s));
        AppHarness::waitAnimation(300); // the fade-out ends
        QCOMPARE(o->status(), OrderStatus::entregado);
        QCOMPARE(messages.count(), 0);

        // The card goes away (sign-out) right after the confirming press: nothing happens.
        RestaurantOrder *second = order(repo, u"6"_s, { { 4, 1 } });
        QTRY_VERIFY(h.isShown(cardName(second, "Cancel")));
        h.click(h.find(cardName(second, "Cancel")));
        QVERIFY(h.waitFor(u"confirmDialogConfirm"_s));
        AppHarness::waitAnimation(300);
        h.click(h.find(u"confirmDialogConfirm"_s));
        // No wait before this: the cancellation follows the fade-out, and the sign-out has to come
        // before it.
        h.auth()->logout();
        QVERIFY(h.waitFor(u"loginScreen"_s));
        // Longer than the 300 ms allowed for the fade-out elsewhere, so a pending answer would
        // have had its chance to cancel the order.
        AppHarness::waitAnimation(400);
        QVERIFY(!h.isShown(u"confirmDialog"_s));
        QCOMPARE(second->status(), OrderStatus::enPreparacion);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // The same account signs in both times, so only the branch differs. The card is seen in the
    // first branch before its absence in the second is checked.
    void otherBranchDoesNotSeeTheOrder()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(openOrders(h));
        RestaurantOrder *o = order(h.repository(), u"Terraza 2"_s, { { 4, 1 } });
        QTRY_VERIFY(h.isShown(cardName(o)));
        h.auth()->logout();
        QVERIFY(h.waitFor(u"loginScreen"_s));
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword(), 1));
        QVERIFY(openOrders(h));
        QVERIFY(h.isShown(u"ordersEmpty"_s));
        // The card may be gone altogether or merely hidden; either is accepted.
        QVERIFY(!h.find(cardName(o)) || !h.isShown(cardName(o)));
        QCOMPARE(o->status(), OrderStatus::enPreparacion);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

// A Q_OBJECT class declared in a .cpp file needs moc's output included after it, as the next line
// does.
FOGAREL_TEST_MAIN(TestOrdersScreen)
#include "tst_orders_screen.moc"
