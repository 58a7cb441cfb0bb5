#include "test_main.h"
#include "state/auth_state.h"
#include "base/clock.h"
#include "harness.h"
#include "state/inventory_repository.h"
#include "services/keyboard_focus.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Tab positions for an administrator.
constexpr int kOrdersTab = 1;
constexpr int kCocinaTab = 2;
constexpr int kBarraTab = 3;
constexpr int kStockTab = 5;
constexpr int kMovementsTab = 6;
constexpr int kAnalyticsTab = 7;
constexpr int kTabCount = 8;

int currentTab(AppHarness &h)
{
    QQuickItem *tabs = h.find(u"homeTabs"_s);
    return tabs ? tabs->property("currentIndex").toInt() : -1;
}

// Ctrl+n selects the n-th tab (counted from 1).
bool keyTab(AppHarness &h, int index)
{
    h.pressKey(Qt::Key(Qt::Key_1 + index), Qt::ControlModifier);
    return QTest::qWaitFor([&] { return currentTab(h) == index && h.focused() && AppHarness::isShown(h.focused()); });
}

// The page pushed last (item detail, new order, order detail), once it has arrived.
QQuickItem *page(AppHarness &h, const QString &name)
{
    QQuickItem *item = h.waitFor(name);
    AppHarness::waitAnimation(400); // the push transition
    return item;
}

bool signInByKeyboard(AppHarness &h, const QString &user, const QString &password)
{
    h.keys(user);
    h.pressKey(Qt::Key_Return);
    h.keys(password);
    h.pressKey(Qt::Key_Return);
    return h.waitFor(u"homeShell"_s, 5000) != nullptr;
}

// A focused item lies inside the window's visible area and inside every clipping parent.
bool focusedIsInView(AppHarness &h)
{
    QQuickItem *item = h.focused();
    if (!item || !AppHarness::isShown(item))
        return false;
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (!p->clip())
            continue;
        const QRectF clipRect = p->mapRectToScene(QRectF(0, 0, p->width(), p->height()));
        if (!clipRect.intersects(rect.adjusted(0.5, 0.5, -0.5, -0.5)) && rect.height() > 0)
            return false;
    }
    return rect.bottom() > 0 && rect.top() < h.window()->height();
}

} // namespace

// Every task of the app done with the keyboard alone, through the real window.
class TestKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Clock::setNowForTesting(QDateTime(QDate(2026, 3, 9), QTime(10, 30))); }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void signIn()
    {
        AppHarness h;
        // Typing starts in "Usuario".
        QTRY_VERIFY(h.focusIsIn(h.find(u"loginUser"_s)));
        // The eye button, clicked and reached with Tab, never keeps Enter from the password.
        QVERIFY(h.click(u"loginEye"_s));
        QVERIFY(h.focusIsIn(h.find(u"loginUser"_s)));
        QVERIFY(h.tabTo(u"loginEye"_s));
        // Shift+Tab from the eye goes back into the password, not past it.
        h.pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(qvariant_cast<QQuickItem *>(h.find(u"loginPassword"_s)->property("inputItem"))->hasActiveFocus());
        QVERIFY(h.tabTo(u"loginUser"_s, 20, false));
        h.keys(u"velmiro"_s);
        h.pressKey(Qt::Key_Return);
        QQuickItem *password = qvariant_cast<QQuickItem *>(h.find(u"loginPassword"_s)->property("inputItem"));
        QVERIFY(password->hasActiveFocus());
        h.keys(AppHarness::adminPassword());
        QCOMPARE(password->property("text").toString(), AppHarness::adminPassword());
        h.pressKey(Qt::Key_Return);
        QVERIFY(h.waitFor(u"homeShell"_s, 5000));
        QVERIFY(h.auth()->isLoggedIn());
        QTRY_VERIFY(focusedIsInView(h));
        // "Inicio" has no field to type in: its tab button has the focus, with its ring, and
        // so has the button of a tab chosen with Ctrl+n.
        QTRY_COMPARE(h.focused(), h.find(u"navCellButton0"_s));
        QVERIFY(h.focused()->property("visualFocus").toBool());
        QVERIFY(keyTab(h, kOrdersTab));
        QTRY_COMPARE(h.focused(), h.find(u"navCellButton1"_s));
        QVERIFY(h.focused()->property("visualFocus").toBool());
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // A focused chip or card shows its ring whole, inside whatever clips it, and white on a
    // filled (selected) chip.
    void focusRingsAreWhole_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("onInk");
        QTest::newRow("area card") << 0 << u"areaCard_1"_s << false;
        QTest::newRow("selected chip") << kCocinaTab << u"areaFilter_Todos"_s << true;
        QTest::newRow("chip") << kCocinaTab << u"areaFilter_Pedir"_s << false;
        QTest::newRow("history chip") << kMovementsTab << u"movementsArea1"_s << false;
    }
    void focusRingsAreWhole()
    {
        QFETCH(int, tab);
        QFETCH(QString, target);
        QFETCH(bool, onInk);
        AppHarness h;
        h.resize(420, 800);
        QVERIFY(signInByKeyboard(h, u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(keyTab(h, tab));
        QVERIFY(h.tabTo(target));
        h.screenshot(u"ring-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        QVERIFY(AppHarness::showsFocus(h.focused()));
        QQuickItem *ring = nullptr;
        h.walk([&](QQuickItem *item) {
            if (QByteArray(item->metaObject()->className()).startsWith("FocusRing")
                && AppHarness::isShown(item) && KeyboardFocus::isInside(item, h.find(target)))
                ring = item;
            return !ring;
        });
        QVERIFY(ring);
        QCOMPARE(ring->property("dark").toBool(), onInk);
        const QRectF rect = AppHarness::sceneRect(ring);
        for (QQuickItem *p = ring->parentItem(); p; p = p->parentItem()) {
            if (p->clip())
                QVERIFY2(AppHarness::sceneRect(p).contains(rect), qPrintable(p->objectName()));
        }
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // Tab into a list starts at its first row unless the person was just there: straight back
    // from where the focus went when it left, with the rows unchanged, or back from a row's page.
    void tabIntoAListStartsAtItsFirstRow()
    {
        AppHarness h;
        QVERIFY(signInByKeyboard(h, u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(keyTab(h, kCocinaTab));
        QQuickItem *list = h.find(u"areaList"_s);
        QVERIFY(list);
        const auto current = [&] { return list->property("currentIndex").toInt(); };
        QVERIFY(h.tabTo(u"areaList"_s));
        const int first = current();
        const auto moveDown = [&] {
            for (int i = 0; i < 5; ++i)
                h.pressKey(Qt::Key_Down);
            return current() != first;
        };
        QVERIFY(moveDown());
        const int row = current();

        // Out and straight back: the same row.
        h.pressKey(Qt::Key_Tab);
        QVERIFY(!h.focusIsIn(list));
        h.pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(h.focusIsIn(list));
        QCOMPARE(current(), row);
        h.pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        h.pressKey(Qt::Key_Tab);
        QCOMPARE(current(), row);

        // Somewhere else first: the first row.
        h.pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        h.pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        h.pressKey(Qt::Key_Tab);
        h.pressKey(Qt::Key_Tab);
        QVERIFY(h.focusIsIn(list));
        QCOMPARE(current(), first);

        // The rows changed meanwhile (a product added at another terminal): the first row.
        QVERIFY(moveDown());
        h.pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(h.repository()->addItem(InventorySede::quintalva, InventoryArea::cocina, u"Carnes"_s,
                                        u"Aaa primero"_s, u"GR"_s, 1, 2, 1, std::nullopt, u"velmiro"_s));
        QTest::qWait(50);
        h.pressKey(Qt::Key_Tab);
        QVERIFY(h.focusIsIn(list));
        QCOMPARE(current(), first);

        // A search typed and cleared: the first row.
        QVERIFY(moveDown());
        QVERIFY(h.tabTo(u"areaSearch"_s, 20, false));
        h.keys(u"x"_s);
        h.pressKey(Qt::Key_Backspace);
        QVERIFY(h.tabTo(u"areaList"_s));
        QCOMPARE(current(), first);

        // Back from a row's page: that row.
        QVERIFY(moveDown());
        const int opened = current();
        h.pressKey(Qt::Key_Return);
        QVERIFY(page(h, u"itemDetailScreen"_s));
        h.pressKey(Qt::Key_Escape);
        QTRY_VERIFY(h.focusIsIn(list));
        QCOMPARE(current(), opened);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void countFromTheAreaList()
    {
        AppHarness h;
        QVERIFY(signInByKeyboard(h, u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(keyTab(h, kCocinaTab));
        QVERIFY(h.focusIsIn(h.find(u"areaSearch"_s)));
        InventoryItem *wanted = h.repository()->itemsForArea(InventorySede::quintalva, InventoryArea::cocina).at(3);
        h.keys(wanted->nombre());
        QVERIFY(h.tabTo(u"areaList"_s));
        h.pressKey(Qt::Key_Down);
        h.pressKey(Qt::Key_Up);
        h.pressKey(Qt::Key_Return);
        QQuickItem *detail = page(h, u"itemDetailScreen"_s);
        QVERIFY(detail);
        InventoryItem *item = h.repository()->itemById(detail->property("itemId").toInt());
        QVERIFY(item);
        QVERIFY(item->nombre().contains(wanted->nombre()));
        const double salidas = item->salidas();
        QVERIFY(h.tabTo(u"detailSalidas"_s));
        h.pressKey(Qt::Key_A, Qt::ControlModifier);
        h.keys(u"1"_s);
        QVERIFY(h.tabTo(u"detailObservaciones"_s));
        h.keys(u"conteo"_s);
        h.pressKey(Qt::Key_Tab); // leaves the notes, types nothing
        QVERIFY(!h.focusIsIn(h.find(u"detailObservaciones"_s)));
        QVERIFY(h.tabTo(u"detailSalidas"_s, 20, false));
        h.pressKey(Qt::Key_Return);
        QTRY_VERIFY(h.messageShown());
        QCOMPARE(item->salidas(), salidas + 1);
        bool noted = false;
        for (const InventoryMovement *m : h.repository()->movementsForItem(item->id()))
            noted = noted || m->motivo() == u"conteo"_s;
        QVERIFY(noted);

        h.pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!h.isShown(u"itemDetailScreen"_s));
        QTRY_VERIFY(h.focusIsIn(h.find(u"areaList"_s)));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void takeAnOrderAndCancelIt()
    {
        AppHarness h;
        QVERIFY(signInByKeyboard(h, u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(keyTab(h, kOrdersTab));
        const qsizetype before = h.repository()->ordersForSede(InventorySede::quintalva).size();
        QVERIFY(h.tabTo(u"newOrderButton"_s));
        h.pressKey(Qt::Key_Return);
        QVERIFY(page(h, u"newOrderScreen"_s));
        QVERIFY(h.focusIsIn(h.find(u"newOrderMesa"_s)));
        h.keys(u"Terraza 9"_s);
        h.pressKey(Qt::Key_Return);
        QVERIFY(h.focusIsIn(h.find(u"newOrderSearch"_s)));
        const Dish *dish = h.repository()->menu().at(5);
        h.keys(dish->nombre());
        QTest::qWait(50);
        QVERIFY(h.tabTo(u"dishAdd_%1"_s.arg(dish->id()), 10));
        QVERIFY(focusedIsInView(h));
        h.pressKey(Qt::Key_Space);
        h.pressKey(Qt::Key_Return);
        QTRY_COMPARE(h.text(u"dishQty_%1"_s.arg(dish->id())), u"2"_s);
        QVERIFY(h.tabTo(u"newOrderConfirm"_s));
        h.pressKey(Qt::Key_Return);
        QTRY_VERIFY(!h.isShown(u"newOrderScreen"_s));
        const auto orders = h.repository()->ordersForSede(InventorySede::quintalva);
        QCOMPARE(orders.size(), before + 1);
        RestaurantOrder *created = nullptr;
        for (RestaurantOrder *o : orders)
            created = o->mesa() == u"Terraza 9"_s ? o : created;
        QVERIFY(created);
        QCOMPARE(created->lineas().size(), 1);

        // Back on the list, the button that opened the order has the focus again, with its
        // ring; Shift+Tab into the list starts at its first row: the new order, in preparation.
        QTRY_VERIFY(h.focusIsIn(h.find(u"newOrderButton"_s)));
        QVERIFY(h.focused()->property("visualFocus").toBool());
        QQuickItem *card = h.find(u"orderCard_%1"_s.arg(created->id()));
        QVERIFY(card);
        QVERIFY(h.tabTo(u"ordersList"_s, 10, false));
        QVERIFY(KeyboardFocus::isInside(card, qvariant_cast<QQuickItem *>(h.find(u"ordersList"_s)->property("currentItem"))));
        // Tab goes through the card's "Entregar" and "Cancelar" before it leaves the list, and
        // Shift+Tab back.
        for (const int part : { 1, 2 }) {
            h.pressKey(Qt::Key_Tab);
            QCOMPARE(card->property("keyboardPart").toInt(), part);
            QVERIFY(h.focusIsIn(h.find(u"ordersList"_s)));
        }
        h.pressKey(Qt::Key_Tab);
        QVERIFY(!h.focusIsIn(h.find(u"ordersList"_s)));
        QVERIFY(h.tabTo(u"ordersList"_s, 10, false));
        h.pressKey(Qt::Key_Home);
        h.pressKey(Qt::Key_Tab);
        h.pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(card->property("keyboardPart").toInt(), 0);
        QVERIFY(h.focusIsIn(h.find(u"ordersList"_s)));
        h.pressKey(Qt::Key_Return);
        QQuickItem *detail = page(h, u"orderDetailScreen"_s);
        QVERIFY(detail);
        QCOMPARE(detail->property("orderId").toInt(), created->id());

        // "Volver" has the focus each time the question opens.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY(h.tabTo(u"orderDetailCancel"_s));
            h.pressKey(Qt::Key_Return);
            QVERIFY(h.waitFor(u"confirmDialogBack"_s));
            AppHarness::waitAnimation(300);
            // "Volver" shows its ring from the start.
            QCOMPARE(h.focused(), h.find(u"confirmDialogBack"_s));
            QVERIFY(h.focused()->property("visualFocus").toBool());
            h.screenshot(u"ring-dialog"_s);
            if (attempt == 0) {
                h.pressKey(Qt::Key_Tab); // moves to "Cancelar pedido", then back
                h.pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
            }
            h.pressKey(Qt::Key_Return);
            QTRY_VERIFY(!h.isShown(u"confirmDialogBack"_s));
            QCOMPARE(created->status(), OrderStatus::enPreparacion);
        }
        QVERIFY(h.tabTo(u"orderDetailCancel"_s));
        h.pressKey(Qt::Key_Space);
        QVERIFY(h.waitFor(u"confirmDialogConfirm"_s));
        AppHarness::waitAnimation(300);
        h.pressKey(Qt::Key_Tab);
        h.pressKey(Qt::Key_Space);
        QTRY_COMPARE(created->status(), OrderStatus::cancelado);
        // The buttons are gone: the focus goes on, with its ring, to the page's scroll area (or
        // to the back arrow where the page does not scroll).
        QTRY_VERIFY(h.focused() == h.find(u"orderDetailScroll"_s) || h.focused() == h.find(u"appBarBack"_s));
        QVERIFY(AppHarness::showsFocus(h.focused()));
        h.screenshot(u"ring-after-cancel"_s);
        h.pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!h.isShown(u"orderDetailScreen"_s));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void addAProduct()
    {
        AppHarness h;
        QVERIFY(signInByKeyboard(h, u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(keyTab(h, kStockTab));
        QVERIFY(h.focusIsIn(h.find(u"stockNombre"_s)));
        const qsizetype before = h.repository()->allItems().size();
        h.keys(u"Pulpo"_s);
        h.pressKey(Qt::Key_Return);
        h.keys(u"Mariscos"_s);
        h.pressKey(Qt::Key_Return); // unidad keeps "UND"
        h.pressKey(Qt::Key_Return); // stock inicial keeps "0"
        h.pressKey(Qt::Key_Return);
        h.keys(u"1"_s);
        h.pressKey(Qt::Key_Return);
        h.keys(u"5"_s);
        h.pressKey(Qt::Key_Return);
        h.keys(u"12,5"_s);
        h.pressKey(Qt::Key_Return);
        QTRY_VERIFY(h.messageShown());
        QCOMPARE(h.repository()->allItems().size(), before + 1);
        InventoryItem *item = h.repository()->allItems().last();
        QCOMPARE(item->nombre(), u"Pulpo"_s);
        QCOMPARE(item->categoria(), u"Mariscos"_s);
        QCOMPARE(item->minimo(), 1.0);
        QCOMPARE(item->maximo(), 5.0);
        QCOMPARE(item->precioUnitario().value_or(0), 12.5);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // Typing after a tab switch lands in the shown tab only, and the focus is always in view.
    void focusFollowsTheShownTab()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(keyTab(h, kStockTab));
        h.keys(u"Ace"_s);
        QVERIFY(keyTab(h, kBarraTab));
        h.keys(u"agua"_s);
        QCOMPARE(h.text(u"stockNombre"_s), u"Ace"_s);
        const auto searches = h.findAll(u"areaSearch"_s);
        QStringList texts;
        for (QQuickItem *s : searches)
            texts.append(s->property("text").toString());
        QVERIFY2(texts.count(u"agua"_s) == 1, qPrintable(texts.join(u'|')));
        for (int tab = 0; tab < kTabCount; ++tab) {
            QVERIFY(keyTab(h, tab));
            QVERIFY2(focusedIsInView(h), qPrintable(QString::number(tab)));
        }
        // Ctrl+PgDown / Ctrl+PgUp step through the tabs.
        QVERIFY(keyTab(h, 3));
        h.pressKey(Qt::Key_PageDown, Qt::ControlModifier);
        QTRY_COMPARE(currentTab(h), 4);
        h.pressKey(Qt::Key_PageUp, Qt::ControlModifier);
        h.pressKey(Qt::Key_PageUp, Qt::ControlModifier);
        QTRY_COMPARE(currentTab(h), 2);
        QTRY_VERIFY(focusedIsInView(h));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // A page pushed from a control takes the focus where it says once it has slid in (its first
    // field, or the page itself), and leaving it gives the focus back to that control.
    void aPageTakesTheFocusAndGivesItBack_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("entry");
        QTest::newRow("new order") << kOrdersTab << u"newOrderButton"_s << u"newOrderScreen"_s << u"newOrderMesa"_s;
        QTest::newRow("item detail") << kCocinaTab << u"areaList"_s << u"itemDetailScreen"_s << u"itemDetailScreen"_s;
        QTest::newRow("shopping list") << 0 << u"dashboardShoppingList"_s << u"shoppingListScreen"_s
                                       << u"shoppingScroll"_s;
        QTest::newRow("purchase orders") << 0 << u"dashboardPurchaseOrders"_s << u"purchaseOrdersScreen"_s
                                         << u"purchaseOrdersScroll"_s;
        QTest::newRow("suppliers") << 0 << u"dashboardSuppliers"_s << u"suppliersScreen"_s << u"supplierNombre"_s;
    }
    void aPageTakesTheFocusAndGivesItBack()
    {
        QFETCH(int, tab);
        QFETCH(QString, opener);
        QFETCH(QString, page);
        QFETCH(QString, entry);
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(keyTab(h, tab));
        QVERIFY(h.tabTo(opener));
        QQuickItem *openerItem = h.focused();
        h.pressKey(Qt::Key_Return);
        QVERIFY(h.waitFor(page));
        QVERIFY(h.waitStill());
        QQuickItem *entryItem = h.find(entry);
        QTRY_VERIFY(h.focusIsIn(entryItem));
        if (entry == page)
            QCOMPARE(h.focused(), entryItem);
        h.pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!h.isShown(page));
        QVERIFY(h.waitStill());
        QTRY_COMPARE(h.focused(), openerItem);
        QVERIFY(focusedIsInView(h));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // Every scrolling screen can be read to its end with the keyboard alone, in a small window:
    // its scroll area (or list) is reached with Tab, End goes to the end, Home back, and PgDown
    // scrolls a page.
    void everyScrollingScreenReadsToItsEnd_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("deliveredOrder");
        QTest::addColumn<QString>("scroller");
        QTest::newRow("Panel") << kAnalyticsTab << false << u"analyticsScroll"_s;
        QTest::newRow("Movimientos") << kMovementsTab << false << u"movementsList"_s;
        QTest::newRow("delivered order") << kOrdersTab << true << u"orderDetailScroll"_s;
    }
    void everyScrollingScreenReadsToItsEnd()
    {
        QFETCH(int, tab);
        QFETCH(bool, deliveredOrder);
        QFETCH(QString, scroller);
        AppHarness h;
        h.resize(420, 560);
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        if (deliveredOrder) {
            InventoryRepository *repo = h.repository();
            QList<OrderLine> lines;
            for (int dish = 1; dish <= 6; ++dish)
                lines.append({ dish, repo->dishById(dish)->nombre(), 1, u"bien dorado"_s });
            RestaurantOrder *order = repo->createOrder(u"velmiro"_s, lines, u"7"_s, InventorySede::quintalva);
            QVERIFY(order);
            QVERIFY(keyTab(h, tab));
            QVERIFY(h.waitFor(u"orderCard_%1Tap"_s.arg(order->id())));
            QVERIFY(h.clickInView(u"orderCard_%1Tap"_s.arg(order->id())));
            QVERIFY(page(h, u"orderDetailScreen"_s));
            // Delivered (from another terminal) while it is open: only the back arrow is left.
            QVERIFY(repo->markDelivered(order, u"velmiro"_s));
            QTRY_VERIFY(!h.isShown(u"orderDetailDeliver"_s));
        } else {
            QVERIFY(keyTab(h, tab));
        }
        QQuickItem *scroll = h.waitFor(scroller);
        QVERIFY(scroll);
        // A list read after its screen is shown fills a few frames later.
        QTRY_VERIFY2(scroll->property("contentHeight").toReal() > scroll->height(), "nothing to scroll");
        QVERIFY(h.tabTo(scroller));
        QVERIFY(focusedIsInView(h));
        h.screenshot(u"scroll-focus-"_s + QString::fromLatin1(QTest::currentDataTag()));
        // A list's height is an estimate from the rows made so far: at its end, its last row is
        // the current one and wholly in view.
        const auto atEnd = [&] {
            if (!scroll->property("count").isValid())
                return scroll->property("atYEnd").toBool();
            const auto *last = qvariant_cast<QQuickItem *>(scroll->property("currentItem"));
            if (!last || scroll->property("currentIndex").toInt() != scroll->property("count").toInt() - 1)
                return false;
            const QRectF rect = last->mapRectToItem(scroll, QRectF(0, 0, last->width(), last->height()));
            return rect.top() >= 0 && rect.bottom() <= scroll->height();
        };
        h.pressKey(Qt::Key_End);
        QTRY_VERIFY(atEnd());
        h.pressKey(Qt::Key_Home);
        QTRY_VERIFY(scroll->property("atYBeginning").toBool());
        h.pressKey(Qt::Key_PageDown);
        QTRY_VERIFY(!scroll->property("atYBeginning").toBool());
        QVERIFY(h.focusIsIn(scroll));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // Faults the seeded explorer found: each left the keyboard focus on something hidden.
    void focusNeverStaysOnSomethingHidden()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        const auto focusShown = [&] { return h.focused() && KeyboardFocus::isShown(h.focused()); };

        // The search's clear button goes away with the text it clears.
        QVERIFY(keyTab(h, kCocinaTab));
        h.keys(u"x"_s);
        QVERIFY(h.click(u"areaSearchClear"_s));
        QVERIFY(focusShown());
        QVERIFY(h.focusIsIn(h.find(u"areaSearch"_s)));

        // A second tap while a page slides in opens nothing more, and the focus ends in the page.
        const auto items = h.repository()->itemsForArea(InventorySede::quintalva, InventoryArea::cocina);
        h.click(h.waitFor(u"itemTile_%1"_s.arg(items.at(0)->id())));
        if (QQuickItem *second = h.find(u"itemTile_%1"_s.arg(items.at(1)->id())); second && AppHarness::isShown(second))
            h.click(second);
        QVERIFY(h.waitStill());
        QCOMPARE(h.find(u"pageStack"_s)->property("depth").toInt(), 2);
        QTRY_VERIFY(h.focusIsIn(h.find(u"itemDetailScreen"_s)));

        // Under a page, the tab shortcuts change nothing behind it.
        h.pressKey(Qt::Key_7, Qt::ControlModifier);
        QCOMPARE(currentTab(h), kCocinaTab);
        QVERIFY(h.focusIsIn(h.find(u"itemDetailScreen"_s)));
        h.pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!h.isShown(u"itemDetailScreen"_s));
        QTRY_VERIFY(focusShown());

        // A dish taken off the order takes its notes field, and the typing there, with it.
        QVERIFY(keyTab(h, kOrdersTab));
        QVERIFY(h.click(u"newOrderButton"_s));
        QVERIFY(page(h, u"newOrderScreen"_s));
        const int dish = h.repository()->menu().first()->id();
        QVERIFY(h.click(u"dishAdd_%1"_s.arg(dish)));
        QQuickItem *notes = h.waitFor(u"dishNotes_%1"_s.arg(dish));
        QVERIFY(notes);
        h.type(notes, u"sin sal"_s);
        QVERIFY(h.focusIsIn(notes));
        QVERIFY(h.click(u"dishRemove_%1"_s.arg(dish)));
        QTRY_VERIFY(!h.find(u"dishNotes_%1"_s.arg(dish)) || !AppHarness::isShown(h.find(u"dishNotes_%1"_s.arg(dish))));
        QVERIFY(focusShown());
        QVERIFY(h.focusIsIn(h.find(u"dishAdd_%1"_s.arg(dish))));

        // A refusal on a page goes with the page: leaving the new order with Escape does not
        // leave "Indica el número…" over the orders list.
        QVERIFY(h.click(u"newOrderConfirm"_s));
        QTRY_COMPARE(h.messageText(), u"Indica el número o nombre de la mesa"_s);
        h.pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!h.isShown(u"newOrderScreen"_s));
        QTRY_VERIFY(!h.messageShown());

        // Signing out with a page open, then Ctrl+3 while the home shell fades out: the focus
        // ends in the sign-in page, never on the hidden dashboard.
        QVERIFY(keyTab(h, kCocinaTab));
        QVERIFY(h.openItemDetail(items.at(2)->id(), kCocinaTab));
        h.auth()->logout();
        h.pressKey(Qt::Key_3, Qt::ControlModifier);
        QVERIFY(h.waitFor(u"loginScreen"_s));
        QVERIFY(h.waitStill());
        QTRY_VERIFY(h.focusIsIn(h.find(u"loginUser"_s)));
        QVERIFY(focusShown());

        // Qt hands a focus scope's remembered item the focus back even where that item is
        // hidden now (an area card of the dashboard after a switch to another tab): the focus
        // goes on at once to the shown tab.
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(keyTab(h, kOrdersTab));
        QQuickItem *hiddenCard = h.find(u"areaCard_1Button"_s);
        QVERIFY(hiddenCard && !KeyboardFocus::isShown(hiddenCard));
        hiddenCard->forceActiveFocus(Qt::OtherFocusReason);
        QTest::qWait(5);
        QVERIFY(focusShown());
        QVERIFY(h.focusIsIn(h.find(u"tab_orders"_s)) || h.focused() == h.find(u"navCellButton1"_s));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
