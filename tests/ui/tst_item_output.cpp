/*
 * Drives the application window to record product outputs, refuse bad ones and undo them, then
 * checks each result in the repository as well as on screen. Each test signs in on a fresh
 * harness, takes the first product of one area and keeps that pointer, since the object's figures
 * follow what is saved. Figures are read before an action and compared with a known difference
 * afterwards, so no test depends on the starting amounts. Saves and page changes may finish later,
 * so the first check after one usually polls, and the checks behind it read directly.
 */
#include "test_main.h"
#include "base/clock.h"
#include "base/text_format.h"
#include "harness.h"
#include "state/auth_state.h"
#include "state/inventory_repository.h"
#include "widgets/item_tile.h"

#include <QTest>

using namespace Qt::StringLiterals;

// "Registrar uso" and "Registrar merma" through the real window, by mouse and keyboard, for
// both roles: the quantity typed adds to the outputs, a waste takes its reason, a refusal keeps
// what was typed and says why; the new movement shows its kind in the history and on
// Movimientos.
class TestItemOutput : public QObject
{
    Q_OBJECT

    static constexpr int kCocinaTab = 2;
    static constexpr int kMovementsTab = 6;

    // Returns the repository's own object, which the tests reread after saving, or null if its
    // detail page did not open. The area must hold at least one product, because first() may not
    // be called on an empty list.
    static InventoryItem *openFirstCocinaItem(AppHarness &h)
    {
        InventoryItem *item = h.repository()->itemsForArea(InventorySede::quintalva, InventoryArea::cocina).first();
        return h.openItemDetail(item->id(), kCocinaTab) ? item : nullptr;
    }

    // Opens the page from the item detail's button.
    static bool openPage(AppHarness &h, const QString &button)
    {
        // Both buttons lead to the same screen, so the caller's choice of button decides whether
        // it records a use or a waste. The button is brought into view before the click.
        if (!h.reveal(button) || !h.click(button))
            return false;
        return h.waitFor(u"itemOutputScreen"_s) && h.waitStill();
    }

private Q_SLOTS:
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void recorded_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("waste");
        QTest::addColumn<bool>("byKeyboard");
        // The place counts from 0: 1 is the damaged entry and 4 is the one that asks for own
        // words. Uses carry -1, which is not read because each use of it is behind the waste flag.
        QTest::addColumn<int>("reason"); // for a waste: its place in the list
        QTest::addColumn<QString>("motivo");
        QTest::newRow("a cook's use, by mouse") << u"prueba2"_s << false << false << false << -1 << QString();
        QTest::newRow("an administrator's use, by keyboard")
            << u"velmiro"_s << true << false << true << -1 << QString();
        // A reason from the list is stored with "Merma: " in front of it, while own words are
        // stored exactly as typed.
        QTest::newRow("a cook's waste, damaged") << u"prueba2"_s << false << true << false << 1 << u"Merma: Dañado"_s;
        // The keyboard path types the motivo into the free text field, so a waste row by keyboard
        // has to choose reason 4. With another reason that field would not be expected to appear
        // and the row would fail waiting for it.
        QTest::newRow("an administrator's waste, in own words, by keyboard")
            << u"velmiro"_s << true << true << true << 4 << u"Se quemó la salsa"_s;
    }
    void recorded()
    {
        QFETCH(QString, user);
        QFETCH(bool, admin);
        QFETCH(bool, waste);
        QFETCH(bool, byKeyboard);
        QFETCH(int, reason);
        QFETCH(QString, motivo);
        AppHarness h;
        QVERIFY(h.signIn(user, admin ? AppHarness::adminPassword() : AppHarness::userPassword()));
        InventoryItem *item = openFirstCocinaItem(h);
        QVERIFY(item);
        // Taken before the page opens, because the item changes in place and the old totals could
        // not be read from it later.
        const double salidas = item->salidas();
        const double entradas = item->entradas();
        QVERIFY(openPage(h, waste ? u"detailRecordWaste"_s : u"detailRecordUse"_s));
        QCOMPARE(h.text(u"appBarTitle"_s), waste ? u"Registrar merma"_s : u"Registrar uso"_s);
        QCOMPARE(h.text(u"outputStock"_s),
                 u"Stock actual: "_s + ItemTileText::formatQty(item->stockActual(), item->unidad()));
        // The reasons exist on the page in both cases and are only hidden for a use, so visibility
        // is checked and not presence.
        QCOMPARE(h.find(u"outputReasons"_s)->isVisible(), waste);
        // The quantity field has the focus as the page opens.
        QTRY_VERIFY(h.focusIsIn(h.find(u"outputCantidad"_s)));

        if (byKeyboard) {
            // Keys go to whatever holds the focus, which is why the focus is awaited first. The
            // comma is the decimal sign, so this must be saved as 2.5.
            h.keys(u"2,5"_s);
            if (waste) {
                QVERIFY(h.tabTo(u"outputReason%1"_s.arg(reason)));
                h.pressKey(Qt::Key_Space);
                // Choosing this reason shows the text field and moves the focus into it. Both are
                // awaited, or the first letters could land on another control.
                QTRY_VERIFY(h.find(u"outputOtro"_s)->isVisible());
                QTRY_VERIFY(h.focusIsIn(h.find(u"outputOtro"_s)));
                h.keys(motivo);
            } else {
                QVERIFY(h.focusIsIn(h.find(u"outputCantidad"_s)));
            }
            // Return is pressed in the quantity field for a use and in the free text field for a
            // waste, so saving is covered from both.
            h.pressKey(Qt::Key_Return);
        } else {
            QVERIFY(h.type(u"outputCantidad"_s, u"2,5"_s));
            if (waste)
                QVERIFY(h.click(u"outputReason%1"_s.arg(reason)));
            h.screenshot(waste ? u"output-waste-wide"_s : u"output-use-wide"_s);
            QVERIFY(h.click(u"outputSave"_s));
        }
        // With outputs at 10 before, this waits for 12.5. The inputs must stay as they were, since
        // a use or a waste only adds to the outputs.
        QTRY_COMPARE(item->salidas(), salidas + 2.5);
        QCOMPARE(item->entradas(), entradas);
        QTRY_COMPARE(h.messageText(), waste ? u"Merma registrada"_s : u"Uso registrado"_s);
        // Back on the product, the history's newest row says what it was.
        QVERIFY(h.waitFor(u"itemDetailScreen"_s));
        QTRY_VERIFY(!h.isShown(u"itemOutputScreen"_s));
        QTRY_COMPARE(h.text(u"historyRowTipo0"_s), waste ? u"Merma"_s : u"Uso"_s);
        QCOMPARE(h.text(u"historyRowOut0"_s), u"-"_s + ItemTileText::formatQty(2.5, item->unidad()));
        const InventoryMovement *m = h.repository()->movementsForItem(item->id()).first();
        QCOMPARE(m->kind(), waste ? MovementKind::merma : MovementKind::uso);
        // A use has no reason: its row holds a null QString, which compares equal to an empty one.
        QCOMPARE(m->motivo(), motivo);
        QCOMPARE(m->empleado(), h.auth()->userNameText());
        // The count form, untouched, now holds the outputs with the use in them, and a count from
        // it is saved over them (not taken for another terminal's change).
        QCOMPARE(h.text(u"detailSalidas"_s), TextFormat::exact(item->salidas()));
        QVERIFY(h.reveal(u"detailSave"_s));
        // The form saves the outputs as a total and not as an addition. If they were 10, the use
        // made them 12.5, the form holds 12.5 and the count must leave 12.5, neither 10 nor 15.
        QVERIFY(h.click(u"detailSave"_s));
        QTRY_COMPARE(h.repository()->movementsForItem(item->id()).first()->kind(), MovementKind::conteo);
        QCOMPARE(item->salidas(), salidas + 2.5);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // Two refusals are told apart: text that reads as a number but is not above 0, and text
        // that is not accepted as a number.
        QTest::newRow("zero") << u"0"_s << u"Escribe una cantidad mayor que 0"_s;
        QTest::newRow("negative") << u"-2"_s << u"Escribe una cantidad mayor que 0"_s;
        QTest::newRow("text") << u"dos kilos"_s << u"Escribe solo el número, por ejemplo 12,5"_s;
        // 1e308 still fits in a double, so converting it without an error is not enough to accept
        // it.
        QTest::newRow("past the largest") << u"1e308"_s << u"Escribe solo el número, por ejemplo 12,5"_s;
        // NaN compares false with every number, so a check for "0 or less" alone would let it
        // pass.
        QTest::newRow("not a number") << u"NaN"_s << u"Escribe solo el número, por ejemplo 12,5"_s;
        QTest::newRow("empty") << QString() << u"Escribe solo el número, por ejemplo 12,5"_s;
    }
    void refused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        AppHarness h;
        QVERIFY(h.signIn(u"prueba2"_s, AppHarness::userPassword()));
        InventoryItem *item = openFirstCocinaItem(h);
        QVERIFY(item);
        const qsizetype movements = h.repository()->movementsForItem(item->id()).size();
        const double salidas = item->salidas();
        // The waste page is used because it needs both a quantity and a reason, so one click can
        // show two refusals together.
        QVERIFY(openPage(h, u"detailRecordWaste"_s));
        // The empty row types nothing, so the field keeps the empty text it opened with, which the
        // comparison with the typed text below relies on.
        if (!typed.isEmpty())
            QVERIFY(h.type(u"outputCantidad"_s, typed));
        // No reason chosen either: both fields say so; nothing is saved, the page stays.
        QVERIFY(h.click(u"outputSave"_s));
        QCOMPARE(h.find(u"outputCantidad"_s)->property("errorText").toString(), message);
        QCOMPARE(h.text(u"outputReasonError"_s), u"Elige el motivo de la merma"_s);
        QVERIFY(h.isShown(u"itemOutputScreen"_s));
        QCOMPARE(h.text(u"outputCantidad"_s), typed);
        // With both fields refused, the focus goes to the quantity.
        QVERIFY(h.focusIsIn(h.find(u"outputCantidad"_s)));
        // "Otro" without words is refused under its field.
        QVERIFY(h.click(u"outputReason4"_s));
        QVERIFY(h.type(u"outputCantidad"_s, u"1"_s));
        QVERIFY(h.click(u"outputSave"_s));
        QCOMPARE(h.find(u"outputOtro"_s)->property("errorText").toString(), u"Escribe el motivo"_s);
        // Checked after both refused saves, so neither of them may have added a movement or
        // changed the outputs.
        QCOMPARE(h.repository()->movementsForItem(item->id()).size(), movements);
        QCOMPARE(item->salidas(), salidas);
        h.resize(420, 760);
        h.screenshot(u"output-refused-narrow"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // A retired product, or one seen while signed in at the other branch, offers neither.
    void notOffered()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        InventoryItem *item = openFirstCocinaItem(h);
        QVERIFY(item);
        // Shows that the outputs were on offer first, so their absence below comes from the
        // retirement.
        QVERIFY(h.isShown(u"detailOutputs"_s) || h.reveal(u"detailRecordUse"_s));
        // Retired through the repository while the detail page is open, so the page has to notice
        // the change without being opened again.
        QVERIFY(h.repository()->retireItem(item, UserRole::admin, u"velmiro"_s));
        QTRY_VERIFY(!h.find(u"detailOutputs"_s)->isVisible());
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // An administrator undoes a waste from the product's history, after a question; the waste
    // stays, marked undone, on the history and on Movimientos. A count offers no undo, nor does
    // anything for a cook.
    void undo_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("confirm");
        // The keyboard path always confirms, so this may be true only in rows where confirm is
        // true as well.
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("an administrator undoes") << true << true << false;
        QTest::newRow("an administrator undoes by keyboard") << true << true << true;
        QTest::newRow("an administrator thinks again") << true << false << false;
        QTest::newRow("a cook is not offered it") << false << false << false;
    }
    void undo()
    {
        QFETCH(bool, admin);
        QFETCH(bool, confirm);
        QFETCH(bool, byKeyboard);
        AppHarness h;
        QVERIFY(h.signIn(admin ? u"velmiro"_s : u"prueba2"_s,
                         admin ? AppHarness::adminPassword() : AppHarness::userPassword()));
        InventoryRepository *repo = h.repository();
        InventoryItem *item = repo->itemsForArea(InventorySede::quintalva, InventoryArea::cocina).first();
        const QString who = h.auth()->userNameText();
        // The order matters: the count comes first and the waste second, which puts the waste in
        // history row 0 and the count in row 1. With outputs at 10, the count sets 11 and the
        // waste makes 13, the figure kept below; undoing must return to 11.
        QVERIFY(repo->registerMovement(item, std::nullopt, item->salidas() + 1, QString(), who,
                                       std::nullopt, admin ? UserRole::admin : UserRole::user));
        QVERIFY(repo->recordWaste(item, InventorySede::quintalva, 2, u"Vencido"_s, who));
        const double salidas = item->salidas();
        QVERIFY(h.openItemDetail(item->id(), kCocinaTab));
        QVERIFY(h.reveal(u"historyRow1"_s));
        QCOMPARE(h.text(u"historyRowTipo0"_s), u"Merma"_s);
        QCOMPARE(h.text(u"historyRowTipo1"_s), u"Conteo"_s);
        // The button exists in the count's row too and is only hidden, for an administrator as
        // well as for a cook.
        QVERIFY(!h.find(u"historyRowUndo1"_s)->isVisible());
        QCOMPARE(h.find(u"historyRowUndo0"_s)->isVisible(), admin);
        if (!admin) {
            FOGAREL_VERIFY_NO_WARNINGS(h);
            return;
        }
        if (byKeyboard) {
            QVERIFY(h.tabTo(u"historyRowUndo0"_s));
            h.pressKey(Qt::Key_Space);
        } else {
            QVERIFY(h.click(u"historyRowUndo0"_s));
        }
        QTRY_VERIFY(h.isShown(u"confirmDialog"_s));
        QVERIFY(h.text(u"confirmDialogMessage"_s).contains(u"Anulación de Merma"_s));
        h.screenshot(u"undo-question-wide"_s);
        if (byKeyboard) {
            QVERIFY(h.tabTo(u"confirmDialogConfirm"_s));
            h.pressKey(Qt::Key_Space);
        } else {
            QVERIFY(h.click(confirm ? u"confirmDialogConfirm"_s : u"confirmDialogBack"_s));
        }
        QTRY_VERIFY(!h.isShown(u"confirmDialog"_s));
        // Going back must leave the total alone and the waste as the newest row, with no new
        // movement above it.
        if (!confirm) {
            QCOMPARE(item->salidas(), salidas);
            QCOMPARE(h.text(u"historyRowTipo0"_s), u"Merma"_s);
            FOGAREL_VERIFY_NO_WARNINGS(h);
            return;
        }
        QTRY_COMPARE(h.messageText(), u"Movimiento anulado"_s);
        // Undoing takes the 2 off again by adding a movement of its own, so the waste moves from
        // row 0 down to row 1.
        QCOMPARE(item->salidas(), salidas - 2);
        QCOMPARE(h.text(u"detailSalidas"_s), TextFormat::exact(item->salidas()));
        QTRY_COMPARE(h.text(u"historyRowTipo0"_s), u"Anulación"_s);
        QCOMPARE(h.text(u"historyRowTipo1"_s), u"Merma · anulado"_s);
        // Neither the undoing nor the undone waste can be undone, so the same amount cannot be
        // taken off twice.
        QVERIFY(!h.find(u"historyRowUndo0"_s)->isVisible());
        QVERIFY(!h.find(u"historyRowUndo1"_s)->isVisible());
        // The focus is left on something shown, not on the button the undo took away.
        QVERIFY(h.focused());
        QVERIFY(AppHarness::isShown(h.focused()));
        h.resize(420, 760);
        h.screenshot(u"undo-done-narrow"_s);
        QVERIFY(h.click(u"appBarBack"_s));
        QVERIFY(h.waitStill());
        QVERIFY(h.openTab(kMovementsTab));
        // The list is laid out after the tab is shown: its cards are asked for until they are.
        const auto kinds = [&] {
            // Built anew at each poll. Cards that are not shown are skipped, and only the first
            // two are kept because older movements may follow. While fewer are laid out, mid()
            // returns a shorter list, which simply fails to match until the next poll.
            QStringList shown;
            for (QQuickItem *kind : h.findAll(u"movementKind"_s)) {
                if (AppHarness::isShown(kind))
                    shown.append(kind->property("text").toString());
            }
            return shown.mid(0, 2);
        };
        // The parentheses around the list keep the macro from reading its comma as one between
        // arguments.
        QTRY_COMPARE(kinds(), (QStringList{u"Anulación"_s, u"Merma · anulado"_s}));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // Movimientos: the chip of uses and waste shows the new movements with their kind.
    void kindChipsOnMovements()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        InventoryRepository *repo = h.repository();
        InventoryItem *item = repo->itemsForArea(InventorySede::quintalva, InventoryArea::cocina).first();
        // Gives the chip one waste to find, as the filtered list below is expected to hold exactly
        // one card.
        QVERIFY(repo->recordWaste(item, InventorySede::quintalva, 1, u"Vencido"_s, u"velmiro"_s));
        QVERIFY(h.openTab(kMovementsTab));
        QCOMPARE(h.find(u"movementsKindAll"_s)->property("label").toString(), u"Todos los tipos"_s);
        QVERIFY(h.find(u"movementsKindAll"_s)->property("selected").toBool());
        QVERIFY(h.reveal(u"movementsKind2"_s));
        QCOMPARE(h.find(u"movementsKind2"_s)->property("label").toString(), u"Usos y mermas"_s);
        QVERIFY(h.click(u"movementsKind2"_s));
        QTRY_VERIFY(h.find(u"movementsKind2"_s)->property("selected").toBool());
        QStringList kinds;
        for (QQuickItem *kind : h.findAll(u"movementKind"_s)) {
            if (AppHarness::isShown(kind))
                kinds.append(kind->property("text").toString());
        }
        // An exact match shows that the filter hides the other kinds. It also needs the starting
        // data to show no other use or waste here.
        QCOMPARE(kinds, QStringList{u"Merma"_s});
        h.screenshot(u"movements-kinds-wide"_s);
        h.resize(420, 760);
        h.screenshot(u"movements-kinds-narrow"_s);
        QVERIFY(h.reveal(u"movementsKindAll"_s));
        QVERIFY(h.click(u"movementsKindAll"_s));
        // More than one card again means that the movements the chip had left out are back.
        QTRY_VERIFY(h.findAll(u"movementKind"_s).size() > 1);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output must be included after it, or the
// test would not link.
FOGAREL_TEST_MAIN(TestItemOutput)
#include "tst_item_output.moc"
