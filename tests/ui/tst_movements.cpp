#include "test_main.h"
#include "base/clock.h"
#include "harness.h"
#include "state/inventory_repository.h"
#include "services/keyboard_focus.h"

#include <QCoreApplication>
#include <QTest>

namespace {

constexpr int kMovementsTab = 6;

// The shown items with this objectName, top to bottom (list delegates are not kept in row
// order among the scene's children).
QList<QQuickItem *> shownInOrder(AppHarness &h, const QString &name)
{
    // A list applies model changes when it is next polished, and the delegates of removed rows
    // linger until their deferred deletion.
    QTest::qWait(100);
    // A null receiver means all objects. Delegates waiting for deletion are destroyed here, so a
    // pointer to a row obtained before this call must not be used after it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QQuickItem *> out;
    for (QQuickItem *item : h.findAll(name)) {
        if (KeyboardFocus::isShown(item))
            out.append(item);
    }
    // Compares heights in the scene, so rows with different parents sort correctly. Items at the
    // same height come out in no particular order, which makes this unsuitable for a horizontal
    // strip such as the chips.
    std::sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
    });
    return out;
}

// Waits through shownInOrder on each call, so a series of calls reads the list anew each time and
// not one common snapshot.
QStringList texts(AppHarness &h, const QString &name)
{
    QStringList out;
    for (QQuickItem *item : shownInOrder(h, name))
        out.append(item->property("text").toString());
    return out;
}

// Scrolls the chip strip to the chip, then taps it.
bool tapChip(AppHarness &h, const QString &name)
{
    QQuickItem *chip = h.find(name);
    QQuickItem *strip = h.find(QStringLiteral("movementsChips"));
    if (!chip || !strip)
        return false;
    // The furthest the strip can scroll, or 0 when all chips fit. With 900 of content in a width
    // of 400 it is 500: a chip at 300 scrolls the strip to 284, leaving 16 pixels before it, while
    // a chip at 800 is held at 500 instead of 784.
    const double largest = std::max(0.0, strip->property("contentWidth").toDouble() - strip->width());
    strip->setProperty("contentX", std::min(largest, std::max(0.0, chip->x() - 16)));
    h.click(chip);
    // True says that the chip and the strip were found and the chip was clicked. Whether the
    // selection changed is for the caller to check.
    return true;
}

} // namespace

// The movement history driven through the real window.
class TestMovements : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Clock::setNowForTesting(QDateTime(QDate(2026, 3, 9), QTime(10, 30))); }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void chipsAndSearchNarrowTheList()
    {
        AppHarness h;
        QVERIFY(h.signIn("velmiro", AppHarness::adminPassword()));
        QVERIFY(h.openTab(kMovementsTab));
        QCOMPARE(h.text("appBarTitle"), QStringLiteral("Movimientos"));
        // With no heading at all, value(0) gives an empty string, so the comparison fails cleanly
        // instead of stopping on a bad index.
        QCOMPARE(texts(h, "movementsDay").value(0), QStringLiteral("Hoy"));
        QVERIFY(h.find("movementsDivider")->isVisible());
        QCOMPARE(h.find("movementsEmployeeAll")->property("label").toString(),
                 QStringLiteral("Todo el equipo"));
        // The employee chips are numbered in the order of this list, which the index lookup
        // further down relies on.
        const QStringList employees
            = h.repository()->employeesForSede(InventorySede::quintalva);
        QCOMPARE(h.find("movementsEmployee0")->property("label").toString(), employees.first());
        h.screenshot("movements-wide");

        // Every area at first.
        QVERIFY(h.find("movementsAreaAll")->property("selected").toBool());
        QVERIFY(!h.find("movementsArea0")->property("selected").toBool());

        // Barra and one employee: only that employee's bar movements; tapping again keeps it.
        QVERIFY(tapChip(h, "movementsArea1"));
        QVERIFY(tapChip(h, "movementsArea1"));
        QVERIFY(h.find("movementsArea1")->property("selected").toBool());
        QVERIFY(!h.find("movementsAreaAll")->property("selected").toBool());
        const int ruso = int(employees.indexOf("Ruso Talquen"));
        // indexOf gives -1 for an absent name; this stops the test before that number ends up in a
        // chip's object name.
        QVERIFY(ruso >= 0);
        QVERIFY(tapChip(h, QStringLiteral("movementsEmployee%1").arg(ruso)));
        QVERIFY(tapChip(h, QStringLiteral("movementsEmployee%1").arg(ruso)));
        QVERIFY(!h.find("movementsEmployeeAll")->property("selected").toBool());
        const QStringList areas = texts(h, "movementArea");
        // The loops below would pass on an empty list, so the filter must first be shown to leave
        // some rows.
        QVERIFY(!areas.isEmpty());
        for (const QString &area : areas)
            QVERIFY2(area.startsWith(QStringLiteral("Barra · ")), qPrintable(area));
        for (const QString &employee : texts(h, "movementEmployee"))
            QCOMPARE(employee, QStringLiteral("Ruso Talquen"));
        // The chip with the highest index is still there, so the strip is built from the branch's
        // employees and not from the rows that the filter left.
        QCOMPARE(h.find(QStringLiteral("movementsEmployee%1").arg(employees.size() - 1))
                     ->property("label")
                     .toString(),
                 employees.last()); // the employee chips stay

        // A search with no match leaves only "Sin movimientos"; clearing it brings all back.
        h.type("movementsSearch", "zzz");
        QTRY_VERIFY(h.find("movementsEmpty")->isVisible());
        QVERIFY(!h.find("movementsList")->isVisible());
        h.screenshot("movements-empty");
        QVERIFY(h.click("movementsSearchClear"));
        // Clearing the search does not touch the chips, so the area and the employee are reset one
        // by one.
        QVERIFY(tapChip(h, "movementsAreaAll"));
        QVERIFY(tapChip(h, "movementsEmployeeAll"));
        QVERIFY(!h.find("movementsEmpty")->isVisible());

        h.resize(420, 760);
        h.screenshot("movements-narrow");
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // A span of time narrows the list: a preset chip, then two dates typed in the dialog (by
    // keyboard, a wrong date answered in place), and back to the whole history.
    void aSpanOfTimeNarrowsTheList()
    {
        AppHarness h;
        QVERIFY(h.signIn("velmiro", AppHarness::adminPassword()));
        QVERIFY(h.openTab(kMovementsTab));
        QVERIFY(h.find("movementsPeriodAll")->property("selected").toBool());
        QCOMPARE(texts(h, "movementsDay").value(0), QStringLiteral("Hoy"));

        QVERIFY(tapChip(h, "movementsPeriod1")); // "Ayer"
        QCOMPARE(texts(h, "movementsDay"), QStringList{QStringLiteral("Ayer")});
        QVERIFY(!h.find("movementsPeriodAll")->property("selected").toBool());

        // Two dates by keyboard: the chip is reached with Tab, Enter opens the dialog.
        QVERIFY(h.reveal("movementsPeriodRange"));
        QVERIFY(h.tabTo("movementsPeriodRange"));
        h.pressKey(Qt::Key_Return);
        QTRY_VERIFY(h.isShown("movementsRangeDialog"));
        QVERIFY(h.focusIsIn(h.find("movementsRangeFrom")));
        h.keys("5/3/2026");
        h.pressKey(Qt::Key_Return);
        QVERIFY(h.focusIsIn(h.find("movementsRangeUntil")));
        h.keys("31/02/2026");
        h.pressKey(Qt::Key_Return);
        // Not a date: said under the field, the dialog stays with what was typed.
        QVERIFY(h.isShown("movementsRangeDialog"));
        QCOMPARE(h.find("movementsRangeUntil")->property("errorText").toString(),
                 QStringLiteral("Escribe la fecha final como 12/03/2026"));
        h.clear(h.find("movementsRangeUntil"));
        h.keys("07/03/2026");
        h.pressKey(Qt::Key_Return);
        QTRY_VERIFY(!h.isShown("movementsRangeDialog"));
        QTRY_VERIFY(h.focusIsIn(h.find("movementsPeriodRange")));
        QCOMPARE(h.find("movementsPeriodRange")->property("label").toString(),
                 QStringLiteral("05/03/2026 – 07/03/2026"));
        QVERIFY(h.find("movementsPeriodRange")->property("selected").toBool());
        const QStringList days = texts(h, "movementsDay");
        QVERIFY(!days.isEmpty());
        for (const QString &day : days)
            QVERIFY2(day == u"5 de marzo" || day == u"6 de marzo" || day == u"7 de marzo", qPrintable(day));

        // Escape closes the dialog with nothing changed.
        h.pressKey(Qt::Key_Return);
        QTRY_VERIFY(h.isShown("movementsRangeDialog"));
        QCOMPARE(h.find("movementsRangeFrom")->property("text").toString(), QStringLiteral("05/03/2026"));
        h.pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!h.isShown("movementsRangeDialog"));
        QCOMPARE(texts(h, "movementsDay"), days);
        h.resize(420, 760);
        h.screenshot("movements-range-narrow");

        QVERIFY(tapChip(h, "movementsPeriodAll"));
        QCOMPARE(texts(h, "movementsDay").value(0), QStringLiteral("Hoy"));
        QVERIFY(h.find("movementsPeriodAll")->property("selected").toBool());
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void aSavedCountShowsAtOnceOnTheHiddenTab()
    {
        AppHarness h;
        QVERIFY(h.signIn("velmiro", AppHarness::adminPassword()));
        QVERIFY(h.openTab(kMovementsTab));
        // Typed before leaving the tab, to see that the search text is still in place and in force
        // after coming back.
        h.type("movementsSearch", "a");
        QVERIFY(h.openTab(0));
        InventoryRepository *repo = h.repository();
        InventoryItem *item = nullptr;
        for (InventoryItem *i : repo->itemsForSede(InventorySede::quintalva)) {
            // The item's name must contain the searched letter in either case; otherwise the new
            // movement would be filtered out of the list.
            if (i->nombre().contains(QLatin1Char('a'), Qt::CaseInsensitive)) {
                item = i;
                break;
            }
        }
        QVERIFY(item);
        // 37 minutes after the time set in init, so the new movement comes first and can be told
        // from the earlier ones by its 11:07.
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 9), QTime(11, 7)));
        repo->registerMovement(item, std::nullopt, 2, QString(), QStringLiteral("velmiro"));

        QVERIFY(h.openTab(kMovementsTab));
        QCOMPARE(h.find("movementsSearch")->property("text").toString(), QStringLiteral("a"));
        QCOMPARE(texts(h, "movementsDay").value(0), QStringLiteral("Hoy"));
        QCOMPARE(texts(h, "movementName").value(0), item->nombre());
        QCOMPARE(texts(h, "movementTime").value(0), QStringLiteral("11:07"));
        // The outgoing quantity is shown with a minus sign and followed by the item's own unit.
        QCOMPARE(texts(h, "movementOut").value(0), QStringLiteral("-2 ") + item->unidad());
        QCOMPARE(shownInOrder(h, "movementIcon").value(0)->property("name").toString(),
                 QStringLiteral("arrow_upward"));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestMovements)
#include "tst_movements.moc"
