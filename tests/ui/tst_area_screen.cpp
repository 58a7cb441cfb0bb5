/*
 * Works the kitchen tab as a user and as an administrator, and checks the list against what the
 * repository holds. Expected counts are mostly worked out at run time by filtering the
 * repository's items, while the actual ones come from the view model read off the screen item.
 * Repository changes made through the detail page or directly must reach the list without losing
 * search text, filter or scroll position; a hidden tab may lag until it is shown. Each test has
 * its own harness and signs in before touching a tab.
 */
#include "test_main.h"
#include "screens/area_screen.h"
#include "state/auth_state.h"
#include "harness.h"
#include "state/inventory_repository.h"
#include "widgets/item_tile.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The area tabs through the real window: search and filter together, the clear button, and a
// count saved on the detail page reaching the list and the dashboard.
class TestAreaScreen : public QObject {
    Q_OBJECT

    static AreaScreenModel *shownModel(AppHarness &h)
    {
        // Gives null when the screen is not found or its property holds another type.
        QQuickItem *screen = h.find(u"areaScreen"_s);
        return screen ? screen->property("viewModel").value<AreaScreenModel *>() : nullptr;
    }

    // The expected side of the comparisons, filtered here independently of the screen. Status is
    // read at the time of the call, so call it again after a change instead of keeping an old
    // list; without a status it returns the whole area.
    static QList<InventoryItem *> cocina(AppHarness &h, std::optional<StockStatus> status = {})
    {
        QList<InventoryItem *> out;
        for (InventoryItem *item :
            h.repository()->itemsForArea(InventorySede::quintalva, InventoryArea::cocina)) {
            if (!status || item->status() == *status)
                out.append(item);
        }
        return out;
    }

private Q_SLOTS:
    void searchAndFilterTogether()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"prueba2"_s, AppHarness::userPassword()));
        QVERIFY(h.click(u"navCell2"_s));
        QTRY_COMPARE(h.text(u"appBarTitle"_s), u"Cocina"_s);
        AreaScreenModel *model = shownModel(h);
        QVERIFY(model);
        QVERIFY(!h.find(u"areaSearchClear"_s)->isVisible());
        QVERIFY(h.find(u"areaFilter_Todos"_s)->property("selected").toBool());

        QVERIFY(h.click(u"areaFilter_Pedir"_s));
        QVERIFY(h.find(u"areaFilter_Pedir"_s)->property("selected").toBool());
        QVERIFY(!h.find(u"areaFilter_Todos"_s)->property("selected").toBool());
        const int pedir = int(cocina(h, StockStatus::pedir).size());
        QCOMPARE(model->itemCount(), pedir);

        // Typed in capitals while the expected list matches "cerdo" in any case, so the search has
        // to ignore case. The filter is still on, so both conditions apply.
        QVERIFY(h.type(u"areaSearchInput"_s, u"CERDO"_s));
        QList<InventoryItem *> both;
        for (InventoryItem *item : cocina(h, StockStatus::pedir)) {
            if (item->nombre().contains(u"cerdo"_s, Qt::CaseInsensitive))
                both.append(item);
        }
        // With no match the count comparison would prove little and first() below would have no
        // item to return.
        QVERIFY(!both.isEmpty());
        QCOMPARE(model->itemCount(), int(both.size()));
        QVERIFY(h.waitFor(u"itemTile_%1"_s.arg(both.first()->id())));
        QCOMPARE(h.text(u"itemTileStock_%1"_s.arg(both.first()->id())),
            ItemTileText::stockLine(*both.first()));
        QCOMPARE(h.text(u"itemTileChip_%1Label"_s.arg(both.first()->id())), u"Pedir"_s);
        h.screenshot(u"area-search-filter"_s);

        // Clearing the search keeps the filter; tapping the selected chip keeps it selected.
        QVERIFY(h.find(u"areaSearchClear"_s)->isVisible());
        QVERIFY(h.click(u"areaSearchClear"_s));
        QCOMPARE(h.text(u"areaSearchInput"_s), QString());
        QCOMPARE(model->itemCount(), pedir);
        QVERIFY(h.click(u"areaFilter_Pedir"_s));
        QVERIFY(h.find(u"areaFilter_Pedir"_s)->property("selected").toBool());
        QCOMPARE(model->itemCount(), pedir);

        // Only spaces: the clear button shows, nothing is filtered.
        QVERIFY(h.type(u"areaSearchInput"_s, u"   "_s));
        // The button goes by the text as typed, whereas the search treats blanks alone as no
        // search.
        QVERIFY(h.find(u"areaSearchClear"_s)->isVisible());
        QCOMPARE(model->itemCount(), pedir);

        // Typed behind the three spaces still in the field, so it now holds "   zzz", the exact
        // text expected after the tab change below.
        QVERIFY(h.type(u"areaSearchInput"_s, u"zzz"_s));
        QVERIFY(h.waitFor(u"areaNoResults"_s));
        QCOMPARE(h.text(u"areaNoResults"_s), u"Sin resultados"_s);
        h.screenshot(u"area-no-results"_s);

        // Another tab and back: search text and filter are still there.
        QVERIFY(h.click(u"navCell0"_s));
        QVERIFY(h.click(u"navCell2"_s));
        QTRY_COMPARE(h.text(u"areaSearchInput"_s), u"   zzz"_s);
        QVERIFY(h.find(u"areaFilter_Pedir"_s)->property("selected").toBool());
        QVERIFY(h.click(u"areaFilter_Todos"_s));
        QVERIFY(h.click(u"areaSearchClear"_s));
        // With filter and search both off, this is the whole area. The model pointer dates from
        // the start of the test, so the screen must have kept the same model while another tab was
        // shown.
        QCOMPARE(model->itemCount(), 159);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void savedCountReachesTheListAndTheDashboard()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        // Read from the dashboard, which is on show after signing in, before anything changes; the
        // end of the test compares against these two numbers.
        const int porPedir = h.text(u"statPorPedirValue"_s).toInt();
        // The card reads like "12 pedir", so the first word is the number. Text that is no number
        // becomes 0 and is caught by the next check.
        const int cocinaPedir = h.text(u"areaCardPedir_0Text"_s).split(u' ').first().toInt();
        QVERIFY(porPedir > 0 && cocinaPedir > 0);

        QVERIFY(h.click(u"navCell2"_s));
        QVERIFY(h.click(u"areaFilter_Pedir"_s));
        InventoryItem *item = cocina(h, StockStatus::pedir).first();
        QQuickItem *tile = h.waitFor(u"itemTile_%1"_s.arg(item->id()));
        QVERIFY(tile);
        h.click(tile);
        QVERIFY(h.waitFor(u"itemDetailScreen"_s));
        QVERIFY(h.waitStill());
        QQuickItem *entradas = h.find(u"detailEntradas"_s);
        h.clear(entradas);
        // Large enough to end above the maximum whatever has gone out: with a maximum of 20 and 5
        // out, 35 is typed, and taking off the 5 still leaves 30.
        h.type(entradas, QString::number(item->maximo() + item->salidas() + 10));
        QVERIFY(h.clickInView(u"detailSave"_s));
        QTRY_VERIFY(h.messageShown());
        QCOMPARE(h.messageText(), u"Movimiento guardado"_s);
        QCOMPARE(item->status(), StockStatus::ok);
        QVERIFY(h.click(u"appBarBack"_s));
        QTRY_VERIFY(!h.find(u"itemDetailScreen"_s));

        // The item no longer matches "Pedir" and is gone from the list.
        QVERIFY(!h.find(u"itemTile_%1"_s.arg(item->id()))
            || !h.find(u"itemTile_%1"_s.arg(item->id()))->isVisible());
        QCOMPARE(shownModel(h)->itemCount(), int(cocina(h, StockStatus::pedir).size()));
        // Under "OK", searched by name, the tile shows the new stock and status.
        QVERIFY(h.click(u"areaFilter_OK"_s));
        QVERIFY(h.type(u"areaSearchInput"_s, item->nombre()));
        QTRY_COMPARE(h.text(u"itemTileStock_%1"_s.arg(item->id())), ItemTileText::stockLine(*item));
        QCOMPARE(h.text(u"itemTileChip_%1Label"_s.arg(item->id())), u"OK"_s);

        // The dashboard, a hidden tab all along, shows it as soon as it is shown.
        QVERIFY(h.openTab(0));
        // Exactly one item left "Pedir", so both figures drop by one, for instance from 14 to 13.
        QCOMPARE(h.text(u"statPorPedirValue"_s), QString::number(porPedir - 1));
        QCOMPARE(h.text(u"areaCardPedir_0Text"_s), u"%1 pedir"_s.arg(cocinaPedir - 1));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // A hidden tab does not rebuild on every change; shown again it has caught up, with its
    // search kept.
    void hiddenTabCatchesUpWhenShown()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(h.openTab(2));
        QVERIFY(h.type(u"areaSearch"_s, u"especial"_s));
        AreaScreenModel *vm = shownModel(h);
        QVERIFY(vm);
        // The count below must be taken with the search already in force, or the later "one more"
        // would not hold.
        QTRY_COMPARE(vm->searchText(), u"especial"_s);
        const int before = vm->itemCount();

        QVERIFY(h.openTab(0));
        // The name contains "especial", so the new product passes the search kept in the hidden
        // tab and raises its count by one.
        InventoryItem *added = h.repository()->addItem(InventorySede::quintalva,
            InventoryArea::cocina, u"General"_s, u"Chorizo especial"_s, u"UND"_s, 1, 5, 3,
            std::nullopt, u"velmiro"_s);
        QCOMPARE(vm->itemCount(), before); // hidden: not rebuilt yet

        QVERIFY(h.openTab(2));
        // No waiting here: the list must have caught up by the time openTab returns.
        QCOMPARE(vm->itemCount(), before + 1);
        QCOMPARE(h.text(u"areaSearch"_s), u"especial"_s);
        QVERIFY(h.waitFor(u"itemTile_%1"_s.arg(added->id())));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void changesKeepTheScrollPosition()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(h.click(u"navCell2"_s));
        QQuickItem *list = h.waitFor(u"areaList"_s);
        QVERIFY(list);
        QTest::qWait(50);
        list->setProperty("contentY", 900.0);
        QTest::qWait(50);
        // Read back instead of assuming 900, since the list may settle elsewhere. It has to be
        // above 0, as a list still at the top would not show whether the position is kept.
        const double y = list->property("contentY").toDouble();
        QVERIFY(y > 0);
        // Counts saved elsewhere (on items above and below the view) and a new product.
        const auto items = cocina(h);
        h.repository()->registerMovement(items.first(), 500, 0, QString(), u"velmiro"_s);
        h.repository()->registerMovement(items.last(), 0, 500, QString(), u"velmiro"_s);
        h.repository()->addItem(InventorySede::quintalva, InventoryArea::cocina, u"General"_s,
            u"Producto nuevo"_s, u"UND"_s, 1, 5, 3, std::nullopt, u"velmiro"_s);
        // Gives a delayed rebuild time to happen; comparing at once could pass before the list had
        // reacted.
        QTest::qWait(50);
        QCOMPARE(list->property("contentY").toDouble(), y);
        h.screenshot(u"area-wide"_s);
        // Only after the comparison, because a new window size may itself move the list.
        h.resize(420, 760);
        h.screenshot(u"area-narrow"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestAreaScreen)
#include "tst_area_screen.moc"
