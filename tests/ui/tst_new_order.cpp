#include "test_main.h"
#include "state/auth_state.h"
#include "harness.h"
#include "state/inventory_repository.h"
#include "screens/new_order_screen.h"
#include "services/navigator.h"

#include <QtQml/qqml.h>

#include <QColor>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Signs in, opens "Pedidos" and then the new-order page through its button.
NewOrderScreenModel *openNewOrder(AppHarness &h)
{
    // The steps depend on one another, and the || stops at the first that fails. Null then tells
    // the caller that the page never opened.
    if (!h.signIn(u"velmiro"_s, AppHarness::adminPassword()) || !h.click(u"navCell1"_s)
        || !h.waitFor(u"ordersScreen"_s) || !h.click(u"newOrderButton"_s))
        return nullptr;
    QQuickItem *page = h.waitFor(u"newOrderScreen"_s);
    AppHarness::waitAnimation(400); // the page slides in
    // The model is found in the page's object tree and so goes away with the page. Tests must not
    // use the pointer once the page has closed.
    return page ? page->findChild<NewOrderScreenModel *>() : nullptr;
}

void tap(AppHarness &h, const QString &name, int times = 1)
{
    // One press at a time, each after the scene was laid out again (a newly shown notes field
    // takes its place in the next frame), as a person taps: on the button brought into view.
    for (int i = 0; i < times; ++i) {
        QTest::qWait(16);
        QQuickItem *item = h.waitFor(name);
        QVERIFY2(item, qPrintable(name));
        h.reveal(item);
        h.click(item);
    }
}

} // namespace

// The new-order page through the real window: from "Nuevo pedido" to the created order.
class TestNewOrder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A dish whose next portion would take a product below its stock says so in amber, under
    // its name; the dish can still be added.
    void shortOfStockOnTheTile()
    {
        AppHarness h;
        NewOrderScreenModel *vm = openNewOrder(h);
        QVERIFY(vm);
        InventoryRepository *repo = h.repository();
        InventoryItem *sal = repo->itemById(121); // "Sal Fina", in KG; PECHUGA takes 3 GR
        QVERIFY(repo->registerMovement(sal, 0, sal->inventarioInicial() - 0.005, QString(), u"velmiro"_s));
        QVERIFY(h.reveal(u"dishTile_11"_s));
        QVERIFY(!h.text(u"dishShortage_11"_s).contains(u"Sal Fina"_s));
        tap(h, u"dishAdd_11"_s);
        QTRY_VERIFY(h.text(u"dishShortage_11"_s).contains(u"Sal Fina"_s));
        QVERIFY(h.reveal(u"dishShortage_11"_s));
        QVERIFY(h.isShown(u"dishShortage_11"_s));
        QCOMPARE(h.find(u"dishShortage_11"_s)->property("color").value<QColor>(), QColor(0xb8, 0x84, 0x1a));
        QCOMPARE(h.text(u"dishQty_11"_s), u"1"_s);
        tap(h, u"dishAdd_11"_s);
        QCOMPARE(h.text(u"dishQty_11"_s), u"2"_s);
        h.screenshot(u"new-order-short-wide"_s);
        h.resize(420, 760);
        QVERIFY(h.reveal(u"dishShortage_11"_s));
        h.screenshot(u"new-order-short-narrow"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void fullOrderFromTheListToDelivery()
    {
        AppHarness h;
        NewOrderScreenModel *vm = openNewOrder(h);
        QVERIFY(vm);
        InventoryRepository *repo = h.repository();
        QCOMPARE(h.text(u"newOrderConfirm"_s), u"Confirmar pedido"_s);
        h.type(u"newOrderMesa"_s, u"  Terraza 2 "_s);
        tap(h, u"dishAdd_6"_s, 2);
        tap(h, u"dishAdd_4"_s);
        QCOMPARE(h.text(u"dishQty_6"_s), u"2"_s);
        QCOMPARE(h.text(u"newOrderConfirm"_s), u"Confirmar pedido (3)"_s);
        QVERIFY(h.waitFor(u"dishNotes_6"_s));
        QVERIFY(h.reveal(u"dishNotes_6"_s));
        h.type(u"dishNotes_6"_s, u"  sin cebolla  "_s);
        h.screenshot(u"new-order-wide"_s);
        h.resize(420, 760);
        h.screenshot(u"new-order-narrow"_s);
        h.resize(1100, 760);

        QSignalSpy clicks(vm, &NewOrderScreenModel::clickPlayed);
        h.click(h.find(u"newOrderConfirm"_s));
        QCOMPARE(clicks.count(), 1);
        // The page closes; the message stays over the orders screen.
        QTRY_VERIFY(!h.find(u"newOrderScreen"_s));
        QVERIFY(h.isShown(u"ordersScreen"_s));
        QVERIFY(h.messageShown());
        QCOMPARE(h.messageText(), u"Pedido de mesa Terraza 2 registrado — en preparación"_s);
        const QList<RestaurantOrder *> orders = repo->ordersForSede(InventorySede::quintalva);
        QCOMPARE(orders.size(), 1);
        RestaurantOrder *o = orders.first();
        QCOMPARE(o->mesa(), u"Terraza 2"_s);
        QCOMPARE(o->tomadoPor(), u"velmiro"_s);
        QCOMPARE(o->lineas().size(), 2);
        QCOMPARE(o->lineas().at(0).nombre, u"TACOS DE COCHINITA"_s);
        QCOMPARE(o->lineas().at(0).cantidad, 2);
        QCOMPARE(o->lineas().at(0).notas, u"sin cebolla"_s);
        QCOMPARE(o->lineas().at(1).nombre, u"SOPA DE PIEDRA"_s);
        QCOMPARE(o->lineas().at(1).notas, QString());
        const QString card = u"orderCard_%1"_s.arg(o->id());
        QTRY_VERIFY(h.isShown(card));
        QCOMPARE(h.text(u"ordersSection0Count"_s), u"· 1"_s);
        QCOMPARE(h.text(card + u"Summary"_s), u"2x TACOS DE COCHINITA, 1x SOPA DE PIEDRA"_s);
        h.screenshot(u"new-order-done"_s);

        // Open it and deliver it from the detail page.
        const int movementsBefore = int(repo->movementsForSede(InventorySede::quintalva).size());
        const double cochinita = repo->itemById(137)->salidas();
        const double cilantro = repo->itemById(45)->salidas();
        h.click(h.find(card + u"Tap"_s));
        QVERIFY(h.waitFor(u"orderDetailScreen"_s));
        AppHarness::waitAnimation(400);
        QCOMPARE(h.text(u"orderDetailLinkedSummary"_s),
            u"9 de 15 ingredientes vinculados a inventario"_s);
        QVERIFY(h.clickInView(u"orderDetailDeliver"_s));
        QCOMPARE(o->status(), OrderStatus::entregado);
        // The soup's "Gamba Entera" is taken in GR and counted in PZA: not deducted.
        QCOMPARE(h.messageText(),
            u"Pedido entregado — inventario actualizado · 1 ingrediente sin descontar (unidad distinta)"_s);
        QCOMPARE(repo->itemById(137)->salidas(), cochinita + 240);
        QCOMPARE(repo->itemById(45)->salidas(), cilantro + 7);
        const QList<const InventoryMovement *> movements
            = repo->movementsForSede(InventorySede::quintalva);
        // Nine linked, eight deducted (not the "Gamba Entera").
        QCOMPARE(int(movements.size()), movementsBefore + 8);
        QSet<int> items;
        for (qsizetype i = 0; i < 8; ++i) {
            QCOMPARE(movements.at(i)->motivo(), u"Pedido mesa Terraza 2"_s);
            QCOMPARE(movements.at(i)->empleado(), u"velmiro"_s);
            items.insert(movements.at(i)->itemId());
        }
        QCOMPARE(items.size(), 8); // one movement per deducted ingredient

        // The page stays, showing the new state; the list behind it already moved the card.
        QVERIFY(h.isShown(u"orderDetailScreen"_s));
        QTRY_COMPARE(h.text(u"orderDetailPill"_s), u"Entregado"_s);
        QVERIFY(!h.isShown(u"orderDetailDeliver"_s));
        QVERIFY(!h.isShown(u"orderDetailCancel"_s));
        h.click(h.find(u"appBarBack"_s));
        QTRY_VERIFY(!h.find(u"orderDetailScreen"_s));
        QVERIFY(h.isShown(u"ordersSection1"_s));
        QVERIFY(!h.isShown(u"ordersSection0"_s));
        QVERIFY(h.isShown(card + u"Chevron"_s));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void refusalsInTheirOrder_data()
    {
        QTest::addColumn<QString>("mesa");
        QTest::addColumn<bool>("withDish");
        QTest::addColumn<QString>("message");
        // With both missing, the message must be the one about the table: it is checked before the
        // dishes.
        QTest::newRow("both missing")
            << QString() << false << u"Indica el número o nombre de la mesa"_s;
        // Here a dish is chosen, so the refusal can come from nothing but the blank table name.
        QTest::newRow("table of spaces")
            << u"   "_s << true << u"Indica el número o nombre de la mesa"_s;
        QTest::newRow("no dish") << u"Barra"_s << false << u"Agrega al menos un platillo"_s;
    }
    void refusalsInTheirOrder()
    {
        QFETCH(QString, mesa);
        QFETCH(bool, withDish);
        AppHarness h;
        NewOrderScreenModel *vm = openNewOrder(h);
        QVERIFY(vm);
        if (!mesa.isEmpty())
            h.type(u"newOrderMesa"_s, mesa);
        if (withDish)
            tap(h, u"dishAdd_2"_s);
        // Both spies start after the dish was added, because adding one plays a click too and
        // would spoil the zero expected below.
        QSignalSpy clicks(vm, &NewOrderScreenModel::clickPlayed);
        QSignalSpy changed(h.repository(), &InventoryRepository::changed);
        h.click(h.find(u"newOrderConfirm"_s));
        QVERIFY(h.messageShown());
        QTEST(h.messageText(), "message");
        // The click sound belongs to an accepted confirmation; a refused one stays silent and
        // leaves the repository untouched.
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(changed.count(), 0);
        // Leaves time for a closing animation, so that a page wrongly on its way out would not
        // pass as still open.
        AppHarness::waitAnimation(300);
        QVERIFY(h.isShown(u"newOrderScreen"_s));
        QVERIFY(h.repository()->ordersForSede(InventorySede::quintalva).isEmpty());
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void stepperAndNotes()
    {
        AppHarness h;
        NewOrderScreenModel *vm = openNewOrder(h);
        QVERIFY(vm);
        QSignalSpy clicks(vm, &NewOrderScreenModel::clickPlayed);
        QQuickItem *remove = h.find(u"dishRemove_1"_s);
        QVERIFY(!remove->isEnabled());
        h.click(remove); // disabled: nothing, not even a click
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(h.text(u"dishQty_1"_s), u"0"_s);

        tap(h, u"dishAdd_1"_s);
        QCOMPARE(clicks.count(), 1);
        tap(h, u"dishAdd_1"_s, 99);
        QCOMPARE(h.text(u"dishQty_1"_s), u"99"_s);
        QCOMPARE(clicks.count(), 100); // the press at 99 still clicks
        QVERIFY(remove->isEnabled());
        QCOMPARE(h.find(u"dishTile_1"_s)
                     ->property("border")
                     .value<QObject *>()
                     ->property("color")
                     .value<QColor>(),
            QColor(0xFF121212));

        // Back to zero: the notes go with the selection.
        tap(h, u"dishAdd_2"_s);
        tap(h, u"dishAdd_3"_s);
        QVERIFY(h.waitFor(u"dishNotes_2"_s));
        QVERIFY(h.reveal(u"dishNotes_2"_s));
        h.type(u"dishNotes_2"_s, u"extra guacamole"_s);
        QCOMPARE(vm->notes(2), u"extra guacamole"_s);
        tap(h, u"dishRemove_2"_s);
        QTRY_VERIFY(!h.isShown(u"dishNotes_2"_s));
        QCOMPARE(h.find(u"dishTile_2"_s)
                     ->property("border")
                     .value<QObject *>()
                     ->property("color")
                     .value<QColor>(),
            QColor(0xFFEEEEEE));
        tap(h, u"dishAdd_2"_s);
        QVERIFY(h.waitFor(u"dishNotes_2"_s));
        QCOMPARE(h.text(u"dishNotes_2"_s), QString());
        QCOMPARE(vm->chosenIds(), (QList<int> { 1, 3, 2 }));
        QCOMPARE(h.text(u"newOrderConfirm"_s), u"Confirmar pedido (101)"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void searchKeepsHiddenChoices()
    {
        AppHarness h;
        NewOrderScreenModel *vm = openNewOrder(h);
        QVERIFY(vm);
        QVERIFY(!h.isShown(u"newOrderSearchClear"_s));
        h.type(u"newOrderSearch"_s, u"   "_s);
        QVERIFY(h.isShown(u"newOrderSearchClear"_s)); // spaces count for the close button…
        // 29 is the whole menu. The count comes back to it below, once the search is cleared.
        QCOMPARE(vm->dishes()->count(), 29); // …but filter nothing

        // Empties the three spaces typed before, so that the next search starts from a clean
        // field.
        h.clear(h.find(u"newOrderSearchInput"_s));
        h.type(u"newOrderSearch"_s, u"churros"_s);
        QTRY_COMPARE(vm->dishes()->count(), 1);
        tap(h, u"dishAdd_26"_s);
        h.clear(h.find(u"newOrderSearchInput"_s));
        h.type(u"newOrderSearch"_s, u"TACOS"_s);
        QTRY_COMPARE(vm->dishes()->count(), 6);
        QTRY_VERIFY(!h.isShown(u"dishTile_26"_s));
        // The dish chosen under the earlier search is filtered out of view but still counts
        // towards the order.
        QCOMPARE(h.text(u"newOrderConfirm"_s), u"Confirmar pedido (1)"_s);
        h.screenshot(u"new-order-search"_s);

        h.click(h.find(u"newOrderSearchClear"_s));
        QCOMPARE(h.text(u"newOrderSearchInput"_s), QString());
        QVERIFY(!h.isShown(u"newOrderSearchClear"_s));
        QCOMPARE(vm->dishes()->count(), 29);

        // The hidden dish is part of the order.
        h.type(u"newOrderSearch"_s, u"piedra"_s);
        tap(h, u"dishAdd_4"_s);
        h.type(u"newOrderMesa"_s, u"9"_s);
        h.click(h.find(u"newOrderConfirm"_s));
        QTRY_VERIFY(!h.find(u"newOrderScreen"_s));
        const RestaurantOrder *o = h.repository()->ordersForSede(InventorySede::quintalva).first();
        QCOMPARE(o->lineas().size(), 2);
        // The stored lines follow the order of choosing, 26 and then 4, whatever search was active
        // at the time.
        QCOMPARE(o->lineas().at(0).dishId, 26);
        QCOMPARE(o->lineas().at(1).dishId, 4);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void backDropsTheOrder()
    {
        AppHarness h;
        QVERIFY(openNewOrder(h));
        h.type(u"newOrderMesa"_s, u"3"_s);
        tap(h, u"dishAdd_5"_s);
        // Created once the table and the dish are entered, so the zero below covers going back:
        // leaving the page writes nothing to the repository.
        QSignalSpy changed(h.repository(), &InventoryRepository::changed);
        h.click(h.find(u"appBarBack"_s));
        QTRY_VERIFY(!h.find(u"newOrderScreen"_s));
        QCOMPARE(changed.count(), 0);
        QVERIFY(h.isShown(u"ordersEmpty"_s));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // Nothing a person is about to press moves under the pointer: choosing a dish (its notes
    // field appears) moves no "+" below it, and the window's notices about the data server
    // (held or short) move neither the bottom button nor the floating one; the answer to an
    // action still lifts the bottom button above the bar.
    void nothingMovesUnderThePointer_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide: the notes beside the stepper") << 1100;
        QTest::newRow("narrow: the notes under the dish") << 420;
    }
    void nothingMovesUnderThePointer()
    {
        QFETCH(int, width);
        AppHarness h;
        NewOrderScreenModel *vm = openNewOrder(h);
        QVERIFY(vm);
        h.resize(width, 760);
        QTest::qWait(50);
        const auto at = [&h](const QString &name) { return AppHarness::sceneRect(h.find(name)); };
        // The first two dishes of the list, one under the other.
        const int first = vm->dishes()->value(0, "dishId").toInt();
        const int second = vm->dishes()->value(1, "dishId").toInt();
        const QRectF same = at(u"dishAdd_%1"_s.arg(first));
        const QRectF next = at(u"dishAdd_%1"_s.arg(second));
        QVERIFY(next.top() > same.bottom());
        QVERIFY(h.click(u"dishAdd_%1"_s.arg(first)));
        QVERIFY(h.waitFor(u"dishNotes_%1"_s.arg(first)));
        QTest::qWait(50);
        QCOMPARE(at(u"dishAdd_%1"_s.arg(second)), next);
        QCOMPARE(at(u"dishAdd_%1"_s.arg(first)), same);
        h.screenshot(u"new-order-notes-%1"_s.arg(width));

        auto *navigator = h.engine().singletonInstance<Navigator *>(
            qmlTypeId("Fogarel", 1, 0, "Navigator"));
        QVERIFY(navigator);
        const QRectF confirm = at(u"newOrderConfirm"_s);
        navigator->setHeldMessage(u"Sin conexión con el servidor de datos: no se guarda nada hasta que vuelva"_s);
        QTRY_VERIFY(h.messageShown());
        AppHarness::waitAnimation(200);
        QCOMPARE(at(u"newOrderConfirm"_s), confirm);
        navigator->setHeldMessage(QString());
        navigator->showNotice(u"Conexión restablecida con el servidor de datos"_s);
        QVERIFY(h.messageShown());
        AppHarness::waitAnimation(200);
        QCOMPARE(at(u"newOrderConfirm"_s), confirm);
        QTRY_VERIFY(!h.messageShown());

        // A refused confirmation is an answer: the button stays above the bar.
        QVERIFY(h.click(u"newOrderConfirm"_s));
        QTRY_VERIFY(h.messageShown());
        QTRY_VERIFY(at(u"newOrderConfirm"_s).bottom() <= at(u"messageBar"_s).top());

        // The floating button of the orders list, under the notice.
        h.pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!h.find(u"newOrderScreen"_s));
        QVERIFY(h.waitStill());
        QTRY_VERIFY(!h.messageShown());
        const QRectF button = at(u"newOrderButton"_s);
        navigator->setHeldMessage(u"Sin conexión con el servidor de datos: no se guarda nada hasta que vuelva"_s);
        QTRY_VERIFY(h.messageShown());
        AppHarness::waitAnimation(200);
        QCOMPARE(at(u"newOrderButton"_s), button);
        navigator->setHeldMessage(QString());
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestNewOrder)
#include "tst_new_order.moc"
