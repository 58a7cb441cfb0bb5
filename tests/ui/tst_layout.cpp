/*
 * Drives the real application window through AppHarness and judges the layout by comparing item
 * rectangles in scene coordinates. Each test builds its own harness, signs in as the
 * administrator, brings the items it measures on screen and then checks positions, sizes or the
 * scroll offset. The tests with a data function repeat this for each window width. Some states are
 * reached by clicks and typing, others by writing straight to the repository and waiting for the
 * window to follow. Order matters within a test: a rectangle means something only once transitions
 * have ended and the message it is compared with is up.
 */
#include "test_main.h"
#include "base/clock.h"
#include "harness.h"
#include "state/inventory_repository.h"

#include <QFont>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Tab positions counted from 0, for the administrator account that the tests here sign in with.
constexpr int kOrdersTab = 1;
constexpr int kCocinaTab = 2;
constexpr int kStockTab = 5;
constexpr int kMovementsTab = 6;

// Text for failure messages: a rectangle at 0,700 of 360 by 60 reads "(0,700 360×60)".
QString rectText(const QRectF &r)
{
    return u"(%1,%2 %3×%4)"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Whether the shown message bar leaves the item free.
bool barLeavesFree(AppHarness &h, const QString &objectName, QString *why)
{
    QQuickItem *bar = h.find(u"messageBar"_s);
    QQuickItem *item = h.find(objectName);
    // An item that is missing or hidden counts as a failure, so it can't pass as free. The bar
    // only has to exist, which is why callers first wait for the message itself.
    if (!bar || !item || !AppHarness::isShown(item)) {
        *why = objectName + u" not shown"_s;
        return false;
    }
    const QRectF barRect = AppHarness::sceneRect(bar);
    // Only the visible part of the item counts. When it is scrolled out completely this rectangle
    // is empty, intersects nothing and the result is true, so callers that need the item in view
    // check that separately.
    const QRectF itemRect = AppHarness::visibleRect(item);
    *why = objectName + rectText(itemRect) + u" under the bar "_s + rectText(barRect);
    // Touching edges don't intersect: a bar that ends at 700 leaves an item that starts at 700
    // free.
    return !barRect.intersects(itemRect);
}

// Allows half a pixel on each side for fractional positions: in an outer rectangle from 0 to 360,
// an inner right edge at 360.5 passes and one at 361 fails.
bool inside(const QRectF &outer, const QRectF &inner)
{
    return outer.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inner);
}

} // namespace

// The layout through the real window at a phone width and a desktop width: the message bar
// covers no button, nothing leaves its card, no figure is cut.
class TestLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the time before each data row; cleanup() releases it even after a failed check, so the
    // fixed time can't leak into a later test.
    void init() { Clock::setNowForTesting(QDateTime(QDate(2026, 3, 9), QTime(10, 30))); }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void messageBarCoversNoButton_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("360") << 360;
        QTest::newRow("420") << 420;
        QTest::newRow("1100") << 1100;
    }
    void messageBarCoversNoButton()
    {
        QFETCH(int, width);
        AppHarness h;
        // Sized before signing in, so that the screens are laid out at this width from the start.
        h.resize(width, 760);
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QString why;

        // A pushed page: the bar at the window's bottom, the page's action above it.
        QVERIFY(h.openTab(kOrdersTab));
        QVERIFY(h.click(u"newOrderButton"_s));
        QVERIFY(h.waitFor(u"newOrderScreen"_s));
        AppHarness::waitAnimation(400);
        // Nothing has been filled in, so the order is refused, and the refusal is what brings up
        // the bar.
        QVERIFY(h.click(u"newOrderConfirm"_s));
        QTRY_VERIFY(h.messageShown());
        QTRY_VERIFY2(barLeavesFree(h, u"newOrderConfirm"_s, &why), qPrintable(why));
        const QRectF pageBar = AppHarness::sceneRect(h.find(u"messageBar"_s));
        // In a window 760 high, the bar's lower edge has to be at 740 or below.
        QVERIFY(pageBar.bottom() >= h.window()->height() - 20);

        // The refusal goes with the page it was about.
        h.pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!h.isShown(u"newOrderScreen"_s));
        QTRY_VERIFY(!h.messageShown());

        // On the home shell: right above the bottom bar, the floating button above it.
        InventoryRepository *repo = h.repository();
        // Created in the repository rather than through the form: the test only needs a card whose
        // deliver button raises a message on the home shell.
        const RestaurantOrder *order = repo->createOrder(u"velmiro"_s,
            { { 4, repo->dishById(4)->nombre(), 1, QString() } }, u"5"_s, InventorySede::quintalva);
        QVERIFY(order);
        QVERIFY(h.waitFor(u"orderCard_%1Deliver"_s.arg(order->id())));
        QVERIFY(h.clickInView(u"orderCard_%1Deliver"_s.arg(order->id())));
        QTRY_VERIFY(h.messageShown());
        QTRY_VERIFY2(barLeavesFree(h, u"newOrderButton"_s, &why), qPrintable(why));
        QTRY_VERIFY2(barLeavesFree(h, u"bottomNav"_s, &why), qPrintable(why));

        // The stock form: "Agregar producto" stays clear of the bar after an add.
        QVERIFY(h.openTab(kStockTab));
        // Every label of the form whole ("Unidad (GR, ML, UND...)" among them).
        for (const QString &field : { u"stockNombre"_s, u"stockCategoria"_s, u"stockUnidad"_s, u"stockInicial"_s,
                 u"stockMinimo"_s, u"stockMaximo"_s, u"stockPrecio"_s }) {
            const QQuickItem *label = h.find(field + u"Label"_s);
            QVERIFY2(label && !label->property("truncated").toBool(), qPrintable(field));
        }
        // (The delivery's message is still shown: each field is brought into view above it.)
        for (const auto &[field, text] : { std::pair{ u"stockNombre"_s, u"Pulpo"_s }, { u"stockCategoria"_s, u"Mariscos"_s },
                 { u"stockMinimo"_s, u"1"_s }, { u"stockMaximo"_s, u"6"_s } }) {
            QVERIFY(h.reveal(field));
            h.type(h.find(field), text);
        }
        // Only four of the seven fields were typed; the others keep what the form gives them, and
        // the add is still expected to succeed.
        QVERIFY(h.clickInView(u"stockSubmit"_s));
        // Compares the text instead of asking whether a message is shown, because the delivery's
        // message may still be up and would satisfy that at once.
        QTRY_COMPARE(h.messageText(), u"Pulpo agregado al inventario"_s);
        AppHarness::waitAnimation(400);
        QVERIFY2(barLeavesFree(h, u"stockSubmit"_s, &why), qPrintable(why));
        // The check above looks at the visible part alone, so a button half hidden by its scroll
        // area would pass it. This one wants the full height, less one pixel for rounding.
        QVERIFY2(AppHarness::visibleRect(h.find(u"stockSubmit"_s)).height() >= h.find(u"stockSubmit"_s)->height() - 1,
            "the button is cut by its scroll area");

        // The count form: the save button stays clear of the bar after a save.
        InventoryItem *item = h.repository()->itemsForArea(InventorySede::quintalva, InventoryArea::cocina).first();
        QVERIFY(h.openItemDetail(item->id(), kCocinaTab, item->nombre().left(30)));
        QQuickItem *save = h.find(u"detailSave"_s);
        h.reveal(save);
        h.click(save);
        QTRY_VERIFY(h.messageShown());
        AppHarness::waitAnimation(400);
        // A button scrolled out of view is let through here so that the next check reports it with
        // its own message.
        QVERIFY2(barLeavesFree(h, u"detailSave"_s, &why) || AppHarness::visibleRect(save).isEmpty(), qPrintable(why));
        QVERIFY2(!AppHarness::visibleRect(save).isEmpty(), "the save button left the view after the save");
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void longTextsStayInTheirCards_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("360") << 360;
        QTest::newRow("1100") << 1100;
    }
    void longTextsStayInTheirCards()
    {
        QFETCH(int, width);
        AppHarness h;
        h.resize(width, 760);
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        InventoryRepository *repo = h.repository();
        // Neither this name nor the reason below has a space, so a layout that wraps only between
        // words would run out of its card.
        const QString name = QString(120, u'W');
        InventoryItem *item = repo->addItem(InventorySede::quintalva, InventoryArea::cocina,
            u"General"_s, name, u"UND"_s, 1, 5, 0, std::nullopt, u"velmiro"_s);
        repo->registerMovement(item, 999999999.0, 999999999.0, QString(150, u'x'), u"velmiro"_s);

        QVERIFY(h.openTab(kMovementsTab));
        QQuickItem *card = nullptr;
        // The search is repeated until the list has made the new movement's card, and card keeps
        // the item found for the measurements below.
        QTRY_VERIFY((card = [&]() -> QQuickItem * {
            for (QQuickItem *c : h.findAll(u"movementCard"_s)) {
                if (!AppHarness::isShown(c))
                    continue;
                // The text property holds the full name even where the label is elided, so
                // comparing it with all 120 letters works at each width.
                for (QQuickItem *n : c->findChildren<QQuickItem *>(u"movementName"_s))
                    if (n->property("text").toString() == name)
                        return c;
            }
            return nullptr;
        }()));
        const QRectF cardRect = AppHarness::sceneRect(card);
        for (const char *part : { "movementName", "movementTime", "movementIn", "movementOut", "movementReason", "movementArea" }) {
            for (QQuickItem *t : card->findChildren<QQuickItem *>(QString::fromLatin1(part))) {
                // A part the card doesn't show at this width is passed over, not failed.
                if (!AppHarness::isShown(t))
                    continue;
                QVERIFY2(inside(cardRect, AppHarness::sceneRect(t)), qPrintable(QString::fromLatin1(part) + rectText(AppHarness::sceneRect(t)) + u" out of "_s + rectText(cardRect)));
            }
        }

        QVERIFY(h.openItemDetail(item->id(), kCocinaTab, item->nombre().left(30)));
        QQuickItem *row = h.waitFor(u"historyRow0"_s);
        QVERIFY(row);
        const QRectF rowRect = AppHarness::sceneRect(row);
        // Unlike the card's parts above, each of these four has to be found.
        for (const QString &part : { u"historyRowIn0"_s, u"historyRowOut0"_s, u"historyRowMotivo0"_s, u"historyRowFecha0"_s }) {
            QQuickItem *t = h.find(part);
            QVERIFY2(t && inside(rowRect, AppHarness::sceneRect(t)), qPrintable(part + rectText(AppHarness::sceneRect(t)) + u" out of "_s + rectText(rowRect)));
        }
        // Nothing of the page is wider than the window.
        QVERIFY(AppHarness::sceneRect(h.find(u"detailStock"_s)).right() <= width + 0.5);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void statFiguresAreWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("360") << 360;
        QTest::newRow("420") << 420;
        QTest::newRow("1100") << 1100;
    }
    void statFiguresAreWhole()
    {
        QFETCH(int, width);
        AppHarness h;
        h.resize(width, 760);
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QTest::qWait(50);
        for (const QString &box : { u"statProductos"_s, u"statPorPedir"_s, u"statThird"_s }) {
            QQuickItem *value = h.find(box + u"Value"_s);
            QQuickItem *label = h.find(box + u"Label"_s);
            QVERIFY(value && label);
            for (QQuickItem *t : { value, label }) {
                QVERIFY2(!t->property("truncated").toBool(), qPrintable(t->objectName()));
                // Text that doesn't elide never reports truncation, yet can paint past its own
                // width. So the painted width is measured too: in a label 90 wide, 90.4 passes and
                // 95 fails.
                QVERIFY2(t->property("contentWidth").toReal() <= t->width() + 0.5, qPrintable(t->objectName()));
                QVERIFY2(inside(AppHarness::sceneRect(h.find(box)), AppHarness::sceneRect(t)), qPrintable(t->objectName()));
            }
        }
        QVERIFY(h.text(u"statThirdValue"_s).startsWith(u'$'));
        // One size for the three boxes and one type size for their figures: when one figure
        // must shrink, all three do.
        const QQuickItem *first = h.find(u"statProductos"_s);
        // The first box is the reference: if its figure shrinks from 24 to 20 pixels, the other
        // two must be 20 as well.
        const int figureSize = h.find(u"statProductosValue"_s)->property("font").value<QFont>().pixelSize();
        for (const QString &box : { u"statPorPedir"_s, u"statThird"_s }) {
            QCOMPARE(h.find(box)->height(), first->height());
            QCOMPARE(h.find(box)->width(), first->width());
            QCOMPARE(h.find(box + u"Value"_s)->property("font").value<QFont>().pixelSize(), figureSize);
        }
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void newFilterShowsTheFirstRow()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(h.openTab(kMovementsTab));
        QQuickItem *list = h.waitFor(u"movementsList"_s);
        QVERIFY(list);
        QTest::qWait(50);
        // Positions are counted from the list's origin, which moves as rows come and go.
        const auto scrollTo = [list](qreal offset) {
            list->setProperty("contentY", list->property("originY").toReal() + offset);
        };
        scrollTo(1500);
        QTest::qWait(50);
        // Proves that the list really left the top; otherwise the check after the filter click
        // would pass without the filter doing anything.
        QVERIFY(!list->property("atYBeginning").toBool());
        QVERIFY(h.click(u"movementsArea0"_s));
        QTRY_VERIFY(list->property("atYBeginning").toBool());
        QTest::qWait(50); // the list is brought up after the filter's rows are in
        // The retry above stops at the first moment the list is at the top; this second look
        // catches a list that moves away again once its rows are laid out.
        QVERIFY(list->property("atYBeginning").toBool());
        // A change of the data alone keeps the position.
        scrollTo(600);
        QTest::qWait(50);
        const qreal y = list->property("contentY").toReal();
        InventoryItem *item = h.repository()->itemsForArea(InventorySede::quintalva, InventoryArea::cocina).last();
        h.repository()->registerMovement(item, std::nullopt, item->salidas() + 1, QString(), u"velmiro"_s);
        QTest::qWait(100);
        QVERIFY(!list->property("atYBeginning").toBool());
        // A new movement can shift the rows a little, so some drift is accepted: from 600,
        // anything between 400 and 800. A jump to the top is caught by the check before.
        QVERIFY(qAbs(list->property("contentY").toReal() - y) < 200);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

// The moc include has to follow because the Q_OBJECT class is defined in this source file and not
// in a header.
FOGAREL_TEST_MAIN(TestLayout)
#include "tst_layout.moc"
