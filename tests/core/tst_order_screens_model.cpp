/*
 * Runs the models behind the orders list, the new order form and the order detail without a GUI,
 * over a real repository and a real sign-in state. A typical test hands a model the repository and
 * then the sign-in state, makes a change through the model or straight in the repository, and
 * reads back rows, texts, signals and the resulting orders. Small helpers flatten the keyed rows
 * into string lists, so that a whole screen can be compared in one check. Dish ids, names and
 * amounts come from the menu and stock that a new repository already holds, so a change to that
 * data changes the expected values here.
 */
#include "test_main.h"
#include "state/auth_state.h"
#include "base/clock.h"
#include "credentials/credential_table.h"
#include "signed_in.h"
#include "state/inventory_repository.h"
#include "screens/new_order_screen.h"
#include "screens/order_detail_screen.h"
#include "screens/orders_screen.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A row that lacks the role gives an empty string instead of being skipped, so position i in the
// result is row i of the model. Callers rely on this when they use indexOf() on the result as a
// row number.
QStringList column(const KeyedRowsModel &model, const QString &role)
{
    QStringList out;
    for (const QVariantMap &row : model.rows())
        out.append(row.value(role).toString());
    return out;
}

// What each ingredient row is: "heading", "linked" or "unlinked".
QStringList ingredientKinds(const KeyedRowsModel &model)
{
    QStringList out;
    for (int i = 0; i < model.count(); ++i) {
        // The heading test has to come first: a heading row would otherwise be reported as an
        // ingredient and spoil the counts.
        out.append(model.isHeading(i)            ? u"heading"_s
                : model.value(i, "linked").toBool() ? u"linked"_s
                                                   : u"unlinked"_s);
    }
    return out;
}

// The rows of the orders list as "section label count" and "order title" lines.
QStringList outline(const OrdersScreenModel &model)
{
    QStringList out;
    for (const QVariantMap &row : model.rows()->rows()) {
        // Only a space is put between label and count here; the dot in "En preparación · 3" comes
        // from the row's own texts.
        if (row.value(u"heading"_s).toBool())
            out.append(
                row.value(u"label"_s).toString() + u' ' + row.value(u"countText"_s).toString());
        else
            out.append(row.value(u"title"_s).toString());
    }
    return out;
}

// Takes the dish name from the menu, so the id must exist there: the result of dishById() is used
// without a null check. With id 6 and quantity 2 the line is 6, "TACOS DE COCHINITA", 2 and empty
// notes.
OrderLine line(const InventoryRepository &repo, int dishId, int cantidad, const QString &notas = {})
{
    return { dishId, repo.dishById(dishId)->nombre(), cantidad, notas };
}

} // namespace

// The view models of the order screens, over a real repository and sign-in state.
class TestOrderScreensModel : public QObject {
    Q_OBJECT

private:
    // Rebuilt for each test, so orders and stock movements made by one test don't reach the next
    // and order ids start over.
    std::unique_ptr<InventoryRepository> m_repo;
    std::unique_ptr<AuthState> m_auth;

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row. If the check
    // fails, that test function is not run, so the tests may dereference m_auth freely.
    void init()
    {
        m_repo = std::make_unique<InventoryRepository>();
        m_auth = FogarelTest::signedIn(u"velmiro"_s, InventorySede::quintalva);
        QVERIFY(m_auth);
    }
    void cleanup()
    {
        // The pinned time is static and would outlive the test that set it. Lifting it here also
        // covers a test that left early on a failed check.
        Clock::setNowForTesting(std::nullopt);
        m_auth.reset();
        m_repo.reset();
    }

    // --- orders list ---

    void ordersGroupedByStateNewestFirst()
    {
        OrdersScreenModel model;
        // The tester follows the model's change signals and turns a breach of the item model rules
        // into a test failure. It is attached before the repository is set, so the first fill is
        // watched as well.
        QAbstractItemModelTester tester(
            model.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The model gets raw pointers. It is a local of the test, so it is gone before cleanup()
        // frees the repository and the sign-in state.
        model.setRepository(m_repo.get());
        model.setAuth(m_auth.get());
        QVERIFY(model.empty());
        QCOMPARE(model.rows()->count(), 0);
        QCOMPARE(OrdersScreenModel::emptyText(), u"Aún no hay pedidos registrados"_s);

        // Created while the list is still empty, so the one signal counted below is the step from
        // empty to not empty.
        QSignalSpy emptySpy(&model, &OrdersScreenModel::emptyChanged);
        RestaurantOrder *first = m_repo->createOrder(
            u"velmiro"_s, { line(*m_repo, 6, 2) }, u"1"_s, InventorySede::quintalva);
        QCOMPARE(emptySpy.count(), 1);
        QVERIFY(!model.empty());
        RestaurantOrder *second = m_repo->createOrder(
            u"velmiro"_s, { line(*m_repo, 4, 1) }, u"Terraza 2"_s, InventorySede::quintalva);
        RestaurantOrder *third = m_repo->createOrder(
            u"velmiro"_s, { line(*m_repo, 26, 1) }, u"3"_s, InventorySede::quintalva);
        // An order of the other branch never shows here.
        m_repo->createOrder(
            u"velmiro"_s, { line(*m_repo, 26, 1) }, u"Otra"_s, InventorySede::mallTorrenzaPlaza);
        // The orders are created back to back and may carry the same time, yet they must come out
        // as third, second, first. The heading counts 3 although the repository holds 4 orders.
        QCOMPARE(outline(model),
            (QStringList {
                u"En preparación · 3"_s, u"Mesa 3"_s, u"Mesa Terraza 2"_s, u"Mesa 1"_s }));

        // Cancelled in the repository, behind the model's back: the outline is right only if the
        // model follows the repository's changes.
        m_repo->cancelOrder(first);
        QCOMPARE(outline(model),
            (QStringList { u"En preparación · 2"_s, u"Mesa 3"_s, u"Mesa Terraza 2"_s,
                u"Cancelados · 1"_s, u"Mesa 1"_s }));
        // Order three is delivered before order two and still comes first below, so a section goes
        // by when its orders were taken, not by when they were delivered.
        m_repo->markDelivered(third, u"velmiro"_s);
        m_repo->markDelivered(second, u"velmiro"_s);
        // Sections in fixed order, the empty one left out, each newest first.
        QCOMPARE(outline(model),
            (QStringList { u"Entregados · 2"_s, u"Mesa 3"_s, u"Mesa Terraza 2"_s,
                u"Cancelados · 1"_s, u"Mesa 1"_s }));
        // Looked up by key because headings shift the rows: here row 0 and row 3 are headings and
        // the order is at row 4. A new repository gives its first order the id 1, hence "order:1".
        const QVariantMap cancelled = model.rows()->get(model.rows()->indexOfKey(u"order:1"_s));
        QCOMPARE(cancelled.value(u"inPreparation"_s).toBool(), false);
        QCOMPARE(cancelled.value(u"orderStatus"_s).toInt(), 2);
        QCOMPARE(cancelled.value(u"stateIcon"_s).toString(), u"block"_s);
        QCOMPARE(cancelled.value(u"cancelled"_s).toBool(), true);
        QCOMPARE(cancelled.value(u"summary"_s).toString(), u"2x TACOS DE COCHINITA"_s);
        // The prompt is filled in although this order is already cancelled; whether to offer the
        // action is told by "inPreparation", not by an empty prompt.
        QCOMPARE(cancelled.value(u"cancelPrompt"_s).toString(),
            u"Se cancelará el pedido de la mesa 1. Esta acción no se puede deshacer."_s);

        // The other branch sees only its own order.
        QVERIFY(FogarelTest::signIn(*m_auth, u"velmiro"_s, InventorySede::mallTorrenzaPlaza));
        // The model was given the sign-in state once and setAuth() is not called again, so it has
        // to refill itself when the branch of the session changes.
        QCOMPARE(outline(model), (QStringList { u"En preparación · 1"_s, u"Mesa Otra"_s }));
    }

    // The dates separate the two formats: the card writes 1/1 where the detail writes 01/01, while
    // 31/12 looks the same in both. Hours and minutes are padded in either form, as in 00:05.
    void cardSummaryAndTime_data()
    {
        QTest::addColumn<QDateTime>("taken");
        QTest::addColumn<QString>("cardTime");
        QTest::addColumn<QString>("detailTime");
        QTest::newRow("new year") << QDateTime(QDate(2026, 1, 1), QTime(0, 5)) << u"1/1 · 00:05"_s
                                  << u"01/01 · 00:05"_s;
        QTest::newRow("march") << QDateTime(QDate(2026, 3, 5), QTime(9, 7)) << u"5/3 · 09:07"_s
                               << u"05/03 · 09:07"_s;
        QTest::newRow("late december") << QDateTime(QDate(2026, 12, 31), QTime(23, 59))
                                       << u"31/12 · 23:59"_s << u"31/12 · 23:59"_s;
    }
    void cardSummaryAndTime()
    {
        QFETCH(QDateTime, taken);
        QFETCH(QString, cardTime);
        QFETCH(QString, detailTime);
        // Pinned before the order is created, because the order takes its time from Clock at that
        // moment.
        Clock::setNowForTesting(taken);
        OrdersScreenModel model;
        model.setRepository(m_repo.get());
        model.setAuth(m_auth.get());
        m_repo->createOrder(u"velmiro"_s, { line(*m_repo, 13, 2), line(*m_repo, 26, 1) }, u"4"_s,
            InventorySede::quintalva);
        // Row 0 is the heading of the section, so the only order is row 1.
        const QVariantMap card = model.rows()->get(1);
        QCOMPARE(card.value(u"summary"_s).toString(), u"2x TACOS DORADOS, 1x CHURROS"_s);
        QCOMPARE(card.value(u"timeLine"_s).toString(), cardTime + u" · velmiro"_s);
        // The two-digit form is checked on the static function, with no detail model involved; the
        // detail tests expect the same form in their "Tomado por" line.
        QCOMPARE(OrdersScreenModel::stamp(taken, OrdersScreenModel::DayMonth::twoDigits), detailTime);
    }

    void deliverAndCancelFromTheList()
    {
        OrdersScreenModel model;
        model.setRepository(m_repo.get());
        model.setAuth(m_auth.get());
        // Taken by "prueba2" while "velmiro" is signed in, so that the check on the movement below
        // can tell who delivered from who took the order.
        RestaurantOrder *order = m_repo->createOrder(
            u"prueba2"_s, { line(*m_repo, 6, 2) }, u"Terraza 2"_s, InventorySede::quintalva);
        RestaurantOrder *other = m_repo->createOrder(
            u"prueba2"_s, { line(*m_repo, 4, 1) }, u"7"_s, InventorySede::quintalva);
        // Kept as a starting figure so that the checks measure only the difference: two portions
        // of dish 6 add 240, the same amount the detail test expects for "COCHINITA PIBIL".
        const double before = m_repo->itemById(137)->salidas();
        QSignalSpy messages(&model, &OrdersScreenModel::messageRequested);
        QSignalSpy clicks(&model, &OrdersScreenModel::clickPlayed);

        model.deliver(order->id());
        QCOMPARE(order->status(), OrderStatus::entregado);
        QCOMPARE(m_repo->itemById(137)->salidas(), before + 240);
        QCOMPARE(
            m_repo->movementsForSede(InventorySede::quintalva).first()->empleado(), u"velmiro"_s);
        // takeFirst() also removes the message from the spy, so the later count of 0 means that
        // nothing new was sent.
        QCOMPARE(messages.takeFirst().at(0).toString(), u"Mesa Terraza 2 marcada como entregada"_s);
        QCOMPARE(clicks.count(), 1);

        // A press that arrives after the order left preparation does nothing at all.
        model.deliver(order->id());
        // Both calls meet an order that is already delivered. The outflow staying at 240 shows
        // that stock is not deducted twice, and the click count staying at 1 shows that the press
        // is dropped silently.
        model.cancel(order->id());
        QCOMPARE(order->status(), OrderStatus::entregado);
        QCOMPARE(m_repo->itemById(137)->salidas(), before + 240);
        QCOMPARE(messages.count(), 0);
        QCOMPARE(clicks.count(), 1);

        model.cancel(other->id());
        QCOMPARE(other->status(), OrderStatus::cancelado);
        QCOMPARE(messages.takeFirst().at(0).toString(), u"Pedido de mesa 7 cancelado"_s);
        QCOMPARE(clicks.count(), 2);

        // An order of the other branch is not reachable from this list.
        RestaurantOrder *foreign = m_repo->createOrder(
            u"x"_s, { line(*m_repo, 4, 1) }, u"9"_s, InventorySede::mallTorrenzaPlaza);
        // The id belongs to a real order in the repository; what rules it out is the signed-in
        // branch. The refusal shows in the status, which stays in preparation.
        model.deliver(foreign->id());
        QCOMPARE(foreign->status(), OrderStatus::enPreparacion);
    }

    // --- new order ---

    void stepperLimitsAndOrder()
    {
        NewOrderScreenModel model;
        QAbstractItemModelTester tester(
            model.dishes(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRepository(m_repo.get());
        model.setAuth(m_auth.get());
        QCOMPARE(model.dishes()->count(), 29);
        QCOMPARE(model.confirmLabel(), u"Confirmar pedido"_s);
        QSignalSpy clicks(&model, &NewOrderScreenModel::clickPlayed);

        // The second argument is a step, not a new quantity: two calls with 1 take the dish from 0
        // to 2.
        model.changeQty(6, 1);
        model.changeQty(6, 1);
        model.changeQty(26, 1);
        QCOMPARE(model.totalItems(), 3);
        QCOMPARE(model.confirmLabel(), u"Confirmar pedido (3)"_s);
        // The ids stand in the order in which the dishes were first chosen; raising a quantity
        // again does not move a dish.
        QCOMPARE(model.chosenIds(), (QList<int> { 6, 26 }));
        // Dish rows are keyed by the bare id, without a prefix as in the orders list. The row
        // number is used again further down, which works because choosing dishes does not reorder
        // the menu.
        const int row = model.dishes()->indexOfKey(u"6"_s);
        QCOMPARE(model.dishes()->get(row).value(u"cantidad"_s).toInt(), 2);
        QVERIFY(model.dishes()->get(row).value(u"selected"_s).toBool());

        // 120 presses against a limit of 99: the last 21 change nothing but still click, which
        // gives 3 + 120 = 123 clicks.
        for (int i = 0; i < 120; ++i)
            model.changeQty(13, 1);
        QCOMPARE(model.quantity(13), NewOrderScreenModel::kMaxQty);
        QCOMPARE(clicks.count(), 123); // every press clicks, also those at 99

        // Back to zero: unselected, notes gone; chosen again it goes last with empty notes.
        model.setNotes(6, u"sin cebolla"_s);
        // From 2 to 1 the dish is still chosen and keeps its notes; only the next step, to 0,
        // drops them.
        model.changeQty(6, -1);
        QCOMPARE(model.notes(6), u"sin cebolla"_s);
        model.changeQty(6, -1);
        QCOMPARE(model.quantity(6), 0);
        QCOMPARE(model.notes(6), QString());
        // Notes for a dish with quantity 0 are not stored, so they can't turn up when the dish is
        // chosen again later.
        model.setNotes(6, u"ignored while not chosen"_s);
        QCOMPARE(model.notes(6), QString());
        QVERIFY(!model.dishes()->get(row).value(u"selected"_s).toBool());
        model.changeQty(6, 1);
        QCOMPARE(model.chosenIds(), (QList<int> { 26, 13, 6 }));
        QCOMPARE(model.notes(6), QString());
        // 1 of dish 26, 99 of dish 13 and 1 of dish 6 make 101: the limit holds for each dish, not
        // for the whole order.
        QCOMPARE(model.totalItems(), 101);
    }

    // The query is matched anywhere in the name, without regard to case and without its outer
    // spaces. An "n" does not find "Ñ", and two spaces inside the query do not match the single
    // one in "SOPA DE PIEDRA".
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("clearable");
        QTest::newRow("lower case, outer spaces")
            << u"  tacos d"_s << QStringList { u"TACOS DE COCHINITA"_s, u"TACOS DORADOS"_s }
            << true;
        QTest::newRow("no accent folding") << u"champinon"_s << QStringList() << true;
        QTest::newRow("accent as typed")
            << u"champiñ"_s << QStringList { u"QUESADILLA POLLO CHAMPIÑONES"_s } << true;
        QTest::newRow("inner spaces count") << u"sopa  de"_s << QStringList() << true;
    }
    void search()
    {
        QFETCH(QString, query);
        NewOrderScreenModel model;
        QAbstractItemModelTester tester(
            model.dishes(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // No sign-in state is set: the dish list and the search need only the repository.
        model.setRepository(m_repo.get());
        model.setQuery(query);
        // QTEST compares with the named column of the current data row, which is why only the
        // query is fetched above.
        QTEST(column(*model.dishes(), u"nombre"_s), "names");
        QTEST(model.queryClearable(), "clearable");
    }

    // A dish whose next portion would take a linked product below its stock says which; the
    // same unit or a converted one, and never a line that deducts nothing.
    void shortOfStockWarning()
    {
        InventoryItem *sal = m_repo->itemById(121); // "Sal Fina", in KG; the dish takes 3 GR
        const double inicial = sal->inventarioInicial();
        // The arguments after the item are the amounts in and out. Taking out all but 0.005 leaves
        // 0.005 KG, between one portion and two.
        QVERIFY(m_repo->registerMovement(sal, 0, inicial - 0.005, QString(), u"velmiro"_s));
        NewOrderScreenModel model;
        QAbstractItemModelTester tester(
            model.dishes(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRepository(m_repo.get());
        model.setAuth(m_auth.get());
        // Reads the model anew on each call, so it shows the state after the latest change. The
        // dish must be in the list, since its position there is used as the row.
        const auto warningOf = [&](int dishId) {
            const QStringList ids = column(*model.dishes(), u"dishId"_s);
            return model.dishes()->get(int(ids.indexOf(QString::number(dishId)))).value(u"sinStock"_s).toString();
        };
        // One portion (0.003 KG) fits in 0.005 KG; a second would not.
        QVERIFY2(!warningOf(11).contains(u"Sal Fina"_s), qPrintable(warningOf(11)));
        // The warning looks one portion ahead: with one chosen, the next would make 2 x 0.003 =
        // 0.006 KG against 0.005 KG in stock.
        model.changeQty(11, 1);
        QVERIFY2(warningOf(11).startsWith(u"Sin stock: "_s), qPrintable(warningOf(11)));
        QVERIFY(warningOf(11).contains(u"Sal Fina"_s));
        // Warned, not refused.
        QVERIFY(model.confirm(u"3"_s));

        // Stock again: the warning goes.
        QVERIFY(m_repo->registerMovement(sal, 10, 0, QString(), u"velmiro"_s));
        // The confirmed order has taken nothing yet, because stock is deducted on delivery. The
        // product now holds about 10.005 KG, plenty for another portion.
        model.changeQty(11, 1);
        QVERIFY2(!warningOf(11).contains(u"Sal Fina"_s), qPrintable(warningOf(11)));

        // No product on purpose: no warning however little is left.
        InventoryItem *cilantro = m_repo->itemById(45);
        // Takes out the whole initial stock. Dish 6 is not chosen in this test, so the warning
        // already concerns its first portion.
        QVERIFY(m_repo->registerMovement(cilantro, 0, cilantro->inventarioInicial(), QString(), u"velmiro"_s));
        QVERIFY(warningOf(6).contains(u"Cilantro"_s));
        // A link to nullopt records that the ingredient has no product in this branch. The line
        // then deducts nothing, so the empty stock of "Cilantro" no longer matters to the dish.
        QVERIFY(m_repo->linkIngredient(InventorySede::quintalva, u"Cilantro"_s, std::nullopt));
        QVERIFY(!warningOf(6).contains(u"Cilantro"_s));
    }

    void queryOfSpacesShowsEverything()
    {
        NewOrderScreenModel model;
        model.setRepository(m_repo.get());
        QVERIFY(!model.queryClearable());
        // Trimmed for the search, the query is empty and all 29 dishes stay, but the clear button
        // goes by the text as typed, so three spaces can be cleared.
        model.setQuery(u"   "_s);
        QVERIFY(model.queryClearable());
        QCOMPARE(model.dishes()->count(), 29);
        model.setQuery(QString());
        QVERIFY(!model.queryClearable());
    }

    // The table is checked before the dishes: with both missing, only the message about the table
    // appears. A table name of spaces counts as none.
    void confirmRefusalsInOrder_data()
    {
        QTest::addColumn<QString>("mesa");
        QTest::addColumn<bool>("withDish");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << QString() << false << u"Indica el número o nombre de la mesa"_s;
        QTest::newRow("spaces and a dish")
            << u"   "_s << true << u"Indica el número o nombre de la mesa"_s;
        QTest::newRow("no dish") << u"4"_s << false << u"Agrega al menos un platillo"_s;
    }
    void confirmRefusalsInOrder()
    {
        QFETCH(QString, mesa);
        QFETCH(bool, withDish);
        NewOrderScreenModel model;
        model.setRepository(m_repo.get());
        model.setAuth(m_auth.get());
        if (withDish)
            model.changeQty(4, 1);
        // The spies start after the dish is chosen, so its click is not counted and the zero below
        // speaks of confirm() alone.
        QSignalSpy messages(&model, &NewOrderScreenModel::messageRequested);
        QSignalSpy clicks(&model, &NewOrderScreenModel::clickPlayed);
        // A refused confirm must leave the repository untouched: no change signal, and no order in
        // the branch.
        QSignalSpy repoChanged(m_repo.get(), &InventoryRepository::changed);
        QVERIFY(!model.confirm(mesa));
        QCOMPARE(messages.count(), 1);
        QTEST(messages.first().at(0).toString(), "message");
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(repoChanged.count(), 0);
        QVERIFY(m_repo->ordersForSede(InventorySede::quintalva).isEmpty());
    }

    void confirmBuildsTheOrder()
    {
        NewOrderScreenModel model;
        model.setRepository(m_repo.get());
        model.setAuth(m_auth.get());
        // The churros are chosen first on purpose: the order's lines must come out as 26, then 6,
        // following the choice and not the ids.
        model.changeQty(26, 1);
        model.changeQty(6, 1);
        model.changeQty(6, 1);
        model.setNotes(6, u"  sin cebolla \n"_s);
        // The chosen churros are hidden by the search but still part of the order.
        model.setQuery(u"tacos"_s);
        // indexOfKey() gives -1 for a row that is filtered out. The label still says 3, so the
        // totals come from the chosen dishes and not from the visible rows.
        QCOMPARE(model.dishes()->indexOfKey(u"26"_s), -1);
        QCOMPARE(model.confirmLabel(), u"Confirmar pedido (3)"_s);
        QSignalSpy messages(&model, &NewOrderScreenModel::messageRequested);
        QSignalSpy clicks(&model, &NewOrderScreenModel::clickPlayed);
        QVERIFY(model.confirm(u"  Terraza 2 "_s));
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(messages.first().at(0).toString(),
            u"Pedido de mesa Terraza 2 registrado — en preparación"_s);
        const QList<RestaurantOrder *> orders = m_repo->ordersForSede(InventorySede::quintalva);
        QCOMPARE(orders.size(), 1);
        const RestaurantOrder *order = orders.first();
        QCOMPARE(order->mesa(), u"Terraza 2"_s);
        // Neither the user nor the branch is passed to confirm(); both come from the signed-in
        // session.
        QCOMPARE(order->tomadoPor(), u"velmiro"_s);
        QCOMPARE(order->lineas().size(), 2);
        QCOMPARE(order->lineas().at(0).dishId, 26);
        QCOMPARE(order->lineas().at(0).nombre, u"CHURROS"_s);
        QCOMPARE(order->lineas().at(0).notas, QString());
        QCOMPARE(order->lineas().at(1).dishId, 6);
        QCOMPARE(order->lineas().at(1).cantidad, 2);
        QCOMPARE(order->lineas().at(1).notas, u"sin cebolla"_s);
    }

    // --- order detail ---

    // Lines in another unit than their product: what leaves the product beside the recipe's
    // figure, or the warning when nothing can leave it; and the delivery says how many.
    void detailOfConvertedLines()
    {
        // SOPA DE PIEDRA (its "Gamba Entera" in GR, counted in PZA), PALETA ("Lechera" in GR of
        // LATA, "Crema de Leche" in GR of ML, "Azucar" in GR of KG).
        RestaurantOrder *order = m_repo->createOrder(u"prueba2"_s,
            { line(*m_repo, 4, 1), line(*m_repo, 28, 2) }, u"5"_s, InventorySede::quintalva);
        OrderDetailScreenModel model;
        QAbstractItemModelTester tester(
            model.ingredients(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRepository(m_repo.get());
        model.setAuth(m_auth.get());
        model.setOrderId(order->id());
        // Finds the row by name on each call, so it can be used again after the rows have changed.
        const auto row = [&](const QString &nombre) {
            const QStringList names = column(*model.ingredients(), u"nombre"_s);
            return model.ingredients()->get(int(names.indexOf(nombre)));
        };
        // The recipe's amount comes first, then what leaves the product in its own unit: 200 GR
        // for two portions is 0.2 KG.
        QCOMPARE(row(u"Azucar"_s).value(u"cantidadText"_s).toString(), u"-200 GR · -0.2 KG"_s);
        QCOMPARE(row(u"Azucar"_s).value(u"aviso"_s).toString(), QString());
        QCOMPARE(row(u"Gamba Entera"_s).value(u"cantidadText"_s).toString(), u"-30 GR"_s);
        QCOMPARE(row(u"Gamba Entera"_s).value(u"aviso"_s).toString(), u"Sin equivalencia GR → PZA"_s);
        // A missing conversion does not undo the link: the product is known, only the amount to
        // take from it is not.
        QVERIFY(row(u"Gamba Entera"_s).value(u"linked"_s).toBool());
        QCOMPARE(row(u"Lechera"_s).value(u"aviso"_s).toString(), u"Sin equivalencia GR → LATA"_s);
        QCOMPARE(row(u"Crema de Leche"_s).value(u"aviso"_s).toString(), u"Sin equivalencia GR → ML"_s);
        // Same unit: as always.
        QCOMPARE(row(u"Maracuya"_s).value(u"cantidadText"_s).toString(), u"-2000 GR"_s);
        QCOMPARE(row(u"Maracuya"_s).value(u"aviso"_s).toString(), QString());

        // An equivalence set meanwhile shows at once.
        QVERIFY(m_repo->setEquivalences(33, { { 1, u"LATA"_s, 397, u"GR"_s } }));
        // One LATA now equals 397 GR, so the 600 GR of the recipe become 600 / 397 = 1.511335
        // LATA, shown with six decimals.
        QCOMPARE(row(u"Lechera"_s).value(u"aviso"_s).toString(), QString());
        QCOMPARE(row(u"Lechera"_s).value(u"cantidadText"_s).toString(), u"-600 GR · -1.511335 LATA"_s);

        QSignalSpy messages(&model, &OrderDetailScreenModel::messageRequested);
        // "Gamba Entera" and "Crema de Leche" still have no conversion, while "Lechera" got one
        // above; hence 2 in the message. The delivery goes through all the same.
        model.deliver();
        QCOMPARE(order->status(), OrderStatus::entregado);
        QCOMPARE(messages.takeFirst().at(0).toString(),
            u"Pedido entregado — inventario actualizado · 2 ingredientes sin descontar (unidad distinta)"_s);
    }

    void detailOfTheWorkedExample()
    {
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 5), QTime(9, 7)));
        RestaurantOrder *order = m_repo->createOrder(u"prueba2"_s,
            { line(*m_repo, 6, 2, u"sin cebolla"_s), line(*m_repo, 4, 1) }, u"12"_s,
            InventorySede::quintalva);
        OrderDetailScreenModel model;
        QAbstractItemModelTester linesTester(
            model.lines(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester tester(
            model.ingredients(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRepository(m_repo.get());
        model.setAuth(m_auth.get());
        model.setOrderId(order->id());
        QVERIFY(model.found());
        QCOMPARE(model.title(), u"Mesa 12"_s);
        QCOMPARE(model.pillText(), u"En preparación"_s);
        QCOMPARE(model.orderStatus(), OrderState::of(OrderStatus::enPreparacion));
        QCOMPARE(model.takenLine(), u"Tomado por prueba2 · 05/03 · 09:07"_s);
        QCOMPARE(model.deliveredLine(), QString());
        QCOMPARE(model.cancelledLine(), QString());
        QVERIFY(model.canAct());
        QCOMPARE(model.ingredientHeading(), u"Ingredientes que se descontarán al entregar"_s);
        QCOMPARE(model.linkedSummary(), u"9 de 15 ingredientes vinculados a inventario"_s);
        QCOMPARE(column(*model.lines(), u"cantidadText"_s), (QStringList { u"2x"_s, u"1x"_s }));
        QCOMPARE(column(*model.lines(), u"notas"_s), (QStringList { u"sin cebolla"_s, QString() }));

        const QStringList kinds = ingredientKinds(*model.ingredients());
        // 15 ingredients and one heading make 16 rows: linked ones at 0 to 8, the heading at 9,
        // the unlinked ones at 10 to 15.
        QCOMPARE(kinds.size(), 16);
        QCOMPARE(kinds.count(u"linked"_s), 9);
        QCOMPARE(kinds.at(9), u"heading"_s);
        QCOMPARE(kinds.count(u"unlinked"_s), 6);
        QCOMPARE(model.ingredients()->get(9).value(u"nombre"_s).toString(),
            u"Sin vínculo directo en inventario (preparaciones/sub-recetas)"_s);
        const QStringList names = column(*model.ingredients(), u"nombre"_s);
        const QStringList amounts = column(*model.ingredients(), u"cantidadText"_s);
        // This is the order of character codes, in which the capital "O" of "COCHINITA" comes
        // before the small "e" of "Cebolla". A sort that ignores case would swap the two.
        QCOMPARE(names.mid(0, 3),
            (QStringList { u"Aguacate hass"_s, u"COCHINITA PIBIL"_s, u"Cebolla Blanca"_s }));
        QCOMPARE(amounts.at(names.indexOf(u"COCHINITA PIBIL"_s)), u"-240 GR"_s);
        QCOMPARE(amounts.at(names.indexOf(u"Cilantro"_s)), u"-7 GR"_s);
        QCOMPARE(amounts.at(names.indexOf(u"BASE SOPA DE PIEDRA"_s)), u"-400 LT"_s);
        QVERIFY(names.indexOf(u"BASE SOPA DE PIEDRA"_s) > 9);

        QSignalSpy messages(&model, &OrderDetailScreenModel::messageRequested);
        QSignalSpy clicks(&model, &OrderDetailScreenModel::clickPlayed);
        // Moved on from 09:07, so that the delivery time can't be confused with the time the order
        // was taken.
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 5), QTime(10, 30)));
        model.deliver();
        QCOMPARE(order->status(), OrderStatus::entregado);
        QCOMPARE(clicks.count(), 1);
        // The soup's "Gamba Entera" is taken in GR and counted in PZA: not deducted.
        QCOMPARE(messages.takeFirst().at(0).toString(),
            u"Pedido entregado — inventario actualizado · 1 ingrediente sin descontar (unidad distinta)"_s);
        QCOMPARE(model.pillText(), u"Entregado"_s);
        QCOMPARE(model.deliveredLine(), u"Entregado 05/03 · 10:30"_s);
        QCOMPARE(model.ingredientHeading(), u"Ingredientes descontados del inventario"_s);
        QVERIFY(!model.canAct());
        // Already delivered: neither action does anything any more.
        model.cancel();
        model.deliver();
        QCOMPARE(order->status(), OrderStatus::entregado);
        QCOMPARE(messages.count(), 0);
        QCOMPARE(clicks.count(), 1);
    }

    void detailOfACancelledUnlinkedOrder()
    {
        // Find a dish none of whose ingredients is stocked in this branch.
        const Dish *unlinkedDish = nullptr;
        for (const Dish *dish : m_repo->menu()) {
            bool anyLinked = false;
            // One match is enough to rule the dish out; after it, the || no longer calls
            // findMatchingItem() for the remaining ingredients.
            for (const DishIngredient &ingredient : dish->ingredientes())
                anyLinked = anyLinked
                    || m_repo->findMatchingItem(InventorySede::quintalva, ingredient.nombre());
            if (!anyLinked) {
                unlinkedDish = dish;
                break;
            }
        }
        if (!unlinkedDish)
            QSKIP("every dish of the seed menu has a stocked ingredient");
        RestaurantOrder *order = m_repo->createOrder(u"velmiro"_s,
            { line(*m_repo, unlinkedDish->id(), 1) }, u"5"_s, InventorySede::quintalva);
        OrderDetailScreenModel model;
        model.setRepository(m_repo.get());
        model.setAuth(m_auth.get());
        model.setOrderId(order->id());
        const QStringList kinds = ingredientKinds(*model.ingredients());
        // With nothing linked there are no rows above the heading, so it becomes the first row.
        QCOMPARE(kinds.first(), u"heading"_s);
        QCOMPARE(kinds.count(u"linked"_s), 0);
        QVERIFY(model.linkedSummary().startsWith(u"0 de "_s));

        QSignalSpy messages(&model, &OrderDetailScreenModel::messageRequested);
        // Pinned only after the order was created, since this test checks just the time of the
        // cancellation.
        Clock::setNowForTesting(QDateTime(QDate(2026, 1, 1), QTime(0, 5)));
        model.cancel();
        QCOMPARE(messages.first().at(0).toString(), u"Pedido de mesa 5 cancelado"_s);
        QCOMPARE(model.pillText(), u"Cancelado"_s);
        QCOMPARE(model.cancelledLine(), u"Cancelado 01/01 · 00:05"_s);
        QCOMPARE(model.deliveredLine(), QString());
        QCOMPARE(model.ingredientHeading(),
            u"Ingredientes que se habrían descontado (pedido cancelado)"_s);
        QVERIFY(!model.canAct());
    }

    void fullyLinkedOrderHasNoSubHeading()
    {
        // Stock every ingredient of the churros that the branch does not carry yet.
        const Dish *churros = m_repo->dishById(26);
        for (const DishIngredient &ingredient : churros->ingredientes()) {
            // Only missing products are added, with the recipe's own name and unit, so that the
            // lines match by name and need no conversion.
            if (!m_repo->findMatchingItem(InventorySede::quintalva, ingredient.nombre()))
                m_repo->addItem(InventorySede::quintalva, InventoryArea::cocina, u"POSTRES"_s,
                    ingredient.nombre(), ingredient.unidad(), 1, 5, 3, std::nullopt, u"velmiro"_s);
        }
        RestaurantOrder *order = m_repo->createOrder(
            u"velmiro"_s, { line(*m_repo, 26, 3) }, u"1"_s, InventorySede::quintalva);
        OrderDetailScreenModel model;
        model.setRepository(m_repo.get());
        model.setAuth(m_auth.get());
        model.setOrderId(order->id());
        const QStringList kinds = ingredientKinds(*model.ingredients());
        const int total = int(churros->ingredientes().size());
        // The list holds one "linked" for each ingredient and nothing else, which also proves that
        // no heading row was added.
        QCOMPARE(kinds, QStringList(total, u"linked"_s));
        QCOMPARE(
            model.linkedSummary(), u"%1 de %1 ingredientes vinculados a inventario"_s.arg(total));
        const QStringList names = column(*model.ingredients(), u"nombre"_s);
        // Three portions of 200 GR of dough.
        QCOMPARE(model.ingredients()
                     ->get(int(names.indexOf(u"MASA CHURROS"_s)))
                     .value(u"cantidadText"_s)
                     .toString(),
            u"-600 GR"_s);
    }

    void detailOnlyForTheSignedInBranch()
    {
        RestaurantOrder *foreign = m_repo->createOrder(
            u"velmiro"_s, { line(*m_repo, 4, 1) }, u"8"_s, InventorySede::mallTorrenzaPlaza);
        OrderDetailScreenModel model;
        model.setRepository(m_repo.get());
        model.setAuth(m_auth.get());
        model.setOrderId(foreign->id());
        QVERIFY(!model.found());
        // To this session the order of the other branch looks like one that doesn't exist: not
        // found, no lines, and deliver() does nothing.
        QVERIFY(!model.canAct());
        QCOMPARE(model.lines()->count(), 0);
        model.deliver();
        QCOMPARE(foreign->status(), OrderStatus::enPreparacion);
    }

    void linkAppearsWhenAProductIsAdded()
    {
        RestaurantOrder *order = m_repo->createOrder(
            u"velmiro"_s, { line(*m_repo, 4, 1) }, u"2"_s, InventorySede::quintalva);
        OrderDetailScreenModel model;
        QAbstractItemModelTester tester(
            model.ingredients(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRepository(m_repo.get());
        model.setAuth(m_auth.get());
        model.setOrderId(order->id());
        // Counted before the product exists, so the test doesn't depend on how many of the soup's
        // ingredients the branch stocks.
        const int linkedBefore = int(ingredientKinds(*model.ingredients()).count(u"linked"_s));
        m_repo->addItem(InventorySede::quintalva, InventoryArea::cocina, u"PREPARACIONES"_s,
            u"Base Sopa de Piedra"_s, u"LT"_s, 1, 5, 2, std::nullopt, u"velmiro"_s);
        const QStringList kinds = ingredientKinds(*model.ingredients());
        QCOMPARE(int(kinds.count(u"linked"_s)), linkedBefore + 1);
        // Searched again because a row that becomes linked moves to the part above the heading.
        // The product was added as "Base Sopa de Piedra", so matching ignores case, while the row
        // keeps the recipe's spelling.
        const int row
            = int(column(*model.ingredients(), u"nombre"_s).indexOf(u"BASE SOPA DE PIEDRA"_s));
        QCOMPARE(kinds.at(row), u"linked"_s);
        QCOMPARE(model.ingredients()->get(row).value(u"cantidadText"_s).toString(), u"-400 LT"_s);
    }

    // A section's count is a count of things: grouped in thousands ("Cancelados · 1.000").
    void sectionCountsGroupThousands()
    {
        // 1000 is the smallest count that shows the separator. The orders are made before the
        // model exists, so the list is filled once and not after each change.
        for (int i = 0; i < 1000; ++i) {
            RestaurantOrder *order = m_repo->createOrder(u"velmiro"_s, { line(*m_repo, 6, 1) },
                QString::number(i), InventorySede::quintalva);
            // The && keeps a failed createOrder() from reaching cancelOrder() with a null order.
            QVERIFY(order && m_repo->cancelOrder(order));
        }
        OrdersScreenModel model;
        model.setRepository(m_repo.get());
        model.setAuth(m_auth.get());
        QCOMPARE(outline(model).first(), u"Cancelados · 1.000"_s);
    }
};

// The .moc include has to follow the class: the class with Q_OBJECT is defined in this source
// file, so the code moc generates for it must be compiled here.
FOGAREL_TEST_GUILESS_MAIN(TestOrderScreensModel)
#include "tst_order_screens_model.moc"
