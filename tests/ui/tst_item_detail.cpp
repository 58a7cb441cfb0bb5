#include "test_main.h"
#include "state/auth_state.h"
#include "harness.h"
#include "state/inventory_repository.h"
#include "widgets/item_tile.h"
#include "base/text_format.h"

#include <QTest>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

// The item detail page through the real window: what each role sees and may record, the
// messages, and the form keeping what was typed.
class TestItemDetail : public QObject {
    Q_OBJECT

    // Opens the first product of "Cocina" from its tile; returns it.
    static InventoryItem *openFirstCocinaItem(AppHarness &h)
    {
        constexpr int kCocinaTab = 2;
        InventoryItem *item
            = h.repository()->itemsForArea(InventorySede::quintalva, InventoryArea::cocina).first();
        return h.openItemDetail(item->id(), kCocinaTab) ? item : nullptr;
    }

    static bool hasFocus(AppHarness &h, const QString &field)
    {
        return h.find(field)->property("inputItem").value<QQuickItem *>()->hasActiveFocus();
    }

private Q_SLOTS:
    // Left with the back arrow and then signed out while it slides away, the page takes no
    // more clicks or keys: its "Guardar movimiento", still on screen, records nothing.
    void aPageOnItsWayOutSavesNothing()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        InventoryItem *item = openFirstCocinaItem(h);
        QVERIFY(item);
        QVERIFY(h.reveal(u"detailSave"_s));
        h.clear(h.find(u"detailSalidas"_s));
        QVERIFY(h.type(u"detailSalidas"_s, u"3"_s));
        QQuickItem *save = h.find(u"detailSave"_s);
        const qsizetype before = h.repository()->movementsForItem(item->id()).size();
        QVERIFY(h.click(u"appBarBack"_s));
        h.auth()->logout();
        QVERIFY(AppHarness::isShown(save));
        // As Shift+Tab from the sign-in page's first field reaches it (the page sliding away is
        // last in the tab chain).
        // (At once, before the sign-in page takes the focus.)
        save->forceActiveFocus(Qt::BacktabFocusReason);
        QTest::keyClick(h.window(), Qt::Key_Space);
        QVERIFY(h.waitFor(u"loginScreen"_s));
        QVERIFY(h.waitStill());
        QCOMPARE(h.repository()->movementsForItem(item->id()).size(), before);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void administratorRecordsEntriesAndOutputs()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        InventoryItem *item = openFirstCocinaItem(h);
        QVERIFY(item);
        QCOMPARE(h.text(u"appBarTitle"_s), item->nombre());
        QCOMPARE(
            h.text(u"detailStock"_s), ItemTileText::formatQty(item->stockActual(), item->unidad()));
        QCOMPARE(h.text(u"detailHistoryTitle"_s), u"Historial de movimientos"_s);
        QCOMPARE(h.text(u"detailFormTitle"_s), u"Registrar movimiento"_s);
        QCOMPARE(h.find(u"detailPriceRow"_s)->isVisible(), item->precioUnitario().has_value());
        QVERIFY(h.find(u"detailEntradas"_s)->isVisible());
        QCOMPARE(h.text(u"detailEntradas"_s), TextFormat::exact(item->entradas()));
        QCOMPARE(h.text(u"detailSave"_s), u"Guardar movimiento"_s);
        h.screenshot(u"detail-admin-wide"_s);

        const int before = int(h.repository()->movementsForItem(item->id()).size());
        QVERIFY(h.reveal(u"detailSave"_s));
        h.clear(h.find(u"detailEntradas"_s));
        QVERIFY(h.type(u"detailEntradas"_s, u"2,5"_s));
        h.clear(h.find(u"detailObservaciones"_s));
        QVERIFY(h.type(u"detailObservaciones"_s, u"primera"_s));
        h.pressKey(Qt::Key_Return); // a line break, not a save
        for (const char ch : "segunda ")
            if (ch)
                QTest::keyClick(h.window(), ch);
        QCOMPARE(int(h.repository()->movementsForItem(item->id()).size()), before);
        const qreal formTop = AppHarness::sceneRect(h.find(u"detailFormTitle"_s)).top();
        const qreal contentY = h.find(u"detailScroll"_s)->property("contentY").toReal();
        QVERIFY(h.click(u"detailSave"_s));

        QTRY_VERIFY(h.messageShown());
        // The history above grows with the movement; the form stays where it was in view, but
        // for the room the message bar takes at the bottom when the button just pressed would
        // be under it.
        QTRY_VERIFY(h.find(u"detailScroll"_s)->property("contentY").toReal() > contentY);
        const qreal barRoom = h.find(u"messageBar"_s)->height() + 12;
        const qreal formMoved = formTop - AppHarness::sceneRect(h.find(u"detailFormTitle"_s)).top();
        QVERIFY2(formMoved >= 0 && formMoved <= barRoom + 0.5, qPrintable(QString::number(formMoved)));
        QVERIFY(AppHarness::sceneRect(h.find(u"detailSave"_s)).bottom() <= AppHarness::sceneRect(h.find(u"messageBar"_s)).top());
        QCOMPARE(h.messageText(), u"Movimiento guardado"_s);
        QCOMPARE(item->entradas(), 2.5);
        QCOMPARE(item->observaciones(), u"primera\nsegunda "_s);
        QCOMPARE(int(h.repository()->movementsForItem(item->id()).size()), before + 1);
        // The page shows the new figures at once and keeps the texts as typed, without focus.
        QCOMPARE(
            h.text(u"detailStock"_s), ItemTileText::formatQty(item->stockActual(), item->unidad()));
        QCOMPARE(h.text(u"historyRowIn0"_s), u"+2.5 "_s + item->unidad());
        QCOMPARE(h.text(u"historyRowEmpleado0"_s), u"velmiro"_s);
        QCOMPARE(h.text(u"detailEntradas"_s), u"2,5"_s);
        QCOMPARE(h.text(u"detailObservacionesInput"_s), u"primera\nsegunda "_s);
        QVERIFY(!hasFocus(h, u"detailEntradas"_s));
        QVERIFY(!h.find(u"detailObservacionesInput"_s)->hasActiveFocus());
        // At most eight rows, then the line of those left out.
        const int total = int(h.repository()->movementsForItem(item->id()).size());
        QVERIFY(h.find(u"historyRow%1"_s.arg(qMin(total, 8) - 1)));
        QVERIFY(!h.find(u"historyRow%1"_s.arg(qMin(total, 8))));
        QCOMPARE(h.find(u"detailHistoryMore"_s)->isVisible(), total > 8);
        if (total > 8)
            QCOMPARE(h.text(u"detailHistoryMore"_s), u"y %1 más..."_s.arg(total - 8));
        h.resize(420, 760);
        h.screenshot(u"detail-admin-narrow"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void userRecordsOutputsOnly()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"prueba2"_s, AppHarness::userPassword()));
        InventoryItem *item = openFirstCocinaItem(h);
        QVERIFY(item);
        QCOMPARE(h.text(u"detailHistoryTitle"_s), u"Mis movimientos de este producto"_s);
        QCOMPARE(h.text(u"detailFormTitle"_s), u"Registrar salida"_s);
        QCOMPARE(h.text(u"detailSave"_s), u"Registrar salida"_s);
        QVERIFY(!h.find(u"detailEntradas"_s)->isVisible());
        QVERIFY(h.find(u"detailSalidas"_s)->isVisible());
        QVERIFY(!h.find(u"detailPriceRow"_s)->isVisible());

        // Only the user's own movements, without the employee line.
        int own = 0;
        for (const InventoryMovement *m : h.repository()->movementsForItem(item->id()))
            own += m->empleado() == u"prueba2"_s;
        if (own == 0)
            QVERIFY(h.find(u"detailHistoryEmpty"_s)->isVisible());
        for (int i = 0; i < qMin(own, 8); ++i)
            QVERIFY(!h.find(u"historyRowEmpleado%1"_s.arg(i))->isVisible());
        QVERIFY(!h.find(u"historyRow%1"_s.arg(qMin(own, 8))));

        // A text that is not a number is refused under its field: nothing is recorded.
        const double entradas = item->entradas();
        const double salidas = item->salidas();
        const qsizetype movements = h.repository()->movementsForItem(item->id()).size();
        QVERIFY(h.reveal(u"detailSave"_s));
        h.clear(h.find(u"detailSalidas"_s));
        QVERIFY(h.type(u"detailSalidas"_s, u"muchas"_s));
        QVERIFY(h.click(u"detailSave"_s));
        QCOMPARE(h.text(u"detailSalidasMessage"_s), u"Escribe solo el número, por ejemplo 12,5"_s);
        QVERIFY(!h.messageShown());
        QCOMPARE(item->entradas(), entradas);
        QCOMPARE(item->salidas(), salidas);
        QCOMPARE(h.repository()->movementsForItem(item->id()).size(), movements);
        QCOMPARE(h.text(u"detailSalidas"_s), u"muchas"_s);

        h.clear(h.find(u"detailSalidas"_s));
        QVERIFY(h.type(u"detailSalidas"_s, u" 1,5 "_s));
        QVERIFY(h.click(u"detailSave"_s));
        QTRY_COMPARE(item->salidas(), 1.5);
        QCOMPARE(h.messageText(), u"Salida registrada"_s);
        QCOMPARE(item->entradas(), entradas);
        const InventoryMovement *latest = h.repository()->movementsForItem(item->id()).first();
        QCOMPARE(latest->empleado(), u"prueba2"_s);
        QCOMPARE(latest->entradas(), 0.0);
        QVERIFY(!h.find(u"detailHistoryEmpty"_s)->isVisible());
        QVERIFY(h.find(u"historyRow0"_s)->isVisible());
        QCOMPARE(h.text(u"detailSalidasMessage"_s), u"Sin cambio"_s);
        QCOMPARE(h.text(u"historyRowOut0"_s), u"-1.5 "_s + item->unidad());
        QVERIFY(!h.find(u"historyRowIn0"_s)->isVisible());
        h.screenshot(u"detail-user"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // The count form says what the save will do, live as the figures are typed: the stock
    // after it beside the stock now, and under each field the change to its total.
    void formShowsItsEffect()
    {
        constexpr int kCocinaTab = 2;
        constexpr int kPolloEntero = 6; // 15096 + 2228 - 1105 = 16219 GR
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(h.openItemDetail(kPolloEntero, kCocinaTab));
        InventoryItem *item = h.repository()->itemById(kPolloEntero);
        QCOMPARE(h.text(u"detailEntradasLabel"_s), u"Entradas del periodo"_s);
        QCOMPARE(h.text(u"detailSalidasLabel"_s), u"Salidas del periodo"_s);
        QCOMPARE(h.text(u"detailPreview"_s),
                 u"Stock después de guardar: 16.219 GR (ahora 16.219 GR)"_s);
        QCOMPARE(h.text(u"detailEntradasMessage"_s), u"Sin cambio"_s);
        QCOMPARE(h.text(u"detailSalidasMessage"_s), u"Sin cambio"_s);

        QVERIFY(h.reveal(u"detailSave"_s));
        // Where the button lies in the page's content (the page may scroll to a focused field).
        const auto inContent = [&h] {
            QQuickItem *save = h.find(u"detailSave"_s);
            QQuickItem *content = h.find(u"detailScroll"_s)->property("contentItem").value<QQuickItem *>();
            return save->mapRectToItem(content, save->boundingRect());
        };
        const QRectF save = inContent();
        h.clear(h.find(u"detailEntradas"_s));
        h.keys(u"5000"_s);
        QCOMPARE(h.text(u"detailEntradasMessage"_s), u"+2.772"_s);
        QCOMPARE(h.text(u"detailPreview"_s),
                 u"Stock después de guardar: 18.991 GR (ahora 16.219 GR)"_s);
        // Tab on to the outputs, typed over.
        h.pressKey(Qt::Key_Tab);
        QVERIFY(h.focusIsIn(h.find(u"detailSalidas"_s)));
        QTest::keyClick(h.window(), Qt::Key_A, Qt::ControlModifier);
        h.keys(u"1200"_s);
        QCOMPARE(h.text(u"detailSalidasMessage"_s), u"+95"_s);
        QCOMPARE(h.text(u"detailPreview"_s),
                 u"Stock después de guardar: 18.896 GR (ahora 16.219 GR)"_s);
        // Typing moved nothing a person is about to press.
        QCOMPARE(inContent(), save);
        QCOMPARE(item->entradas(), 2228.0);
        h.screenshot(u"detail-preview-wide"_s);
        h.resize(420, 760);
        QVERIFY(h.reveal(u"detailSave"_s));
        h.screenshot(u"detail-preview-narrow"_s);

        // Enter saves: the figures are the new totals, the preview shows the stock as it is now.
        h.pressKey(Qt::Key_Return);
        QTRY_VERIFY(h.messageShown());
        QCOMPARE(h.messageText(), u"Movimiento guardado"_s);
        QCOMPARE(item->stockActual(), 18896.0);
        QCOMPARE(h.text(u"detailPreview"_s),
                 u"Stock después de guardar: 18.896 GR (ahora 18.896 GR)"_s);
        QCOMPARE(h.text(u"detailEntradasMessage"_s), u"Sin cambio"_s);
        QCOMPARE(h.text(u"historyRowIn0"_s), u"+5000 GR"_s);
        QCOMPARE(h.text(u"historyRowOut0"_s), u"-1200 GR"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // A text that is not a number is refused under its field, with the focus put there to
    // correct it, by mouse and by keyboard; nothing is saved and no success is reported.
    void unreadableFigureIsRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("byKeyboard");
        for (const char *text : {"12,5kg", "1.234,5", "doce"}) {
            QTest::addRow("entries %s", text) << u"detailEntradas"_s << QString::fromUtf8(text) << false;
            QTest::addRow("outputs %s", text) << u"detailSalidas"_s << QString::fromUtf8(text) << true;
        }
    }
    void unreadableFigureIsRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, byKeyboard);
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        InventoryItem *item = openFirstCocinaItem(h);
        QVERIFY(item);
        const qsizetype movements = h.repository()->movementsForItem(item->id()).size();
        QVERIFY(h.reveal(u"detailSave"_s));
        h.clear(h.find(field));
        h.keys(text);
        QCOMPARE(h.text(u"detailPreview"_s).left(40), u"Stock después de guardar: revisa las cif"_s);
        if (byKeyboard)
            h.pressKey(Qt::Key_Return);
        else
            QVERIFY(h.click(u"detailSave"_s));
        QCOMPARE(h.text(field + u"Message"_s), u"Escribe solo el número, por ejemplo 12,5"_s);
        QVERIFY(hasFocus(h, field));
        QVERIFY(!h.messageShown());
        QCOMPARE(h.repository()->movementsForItem(item->id()).size(), movements);
        QCOMPARE(h.text(field), text);
        if (!byKeyboard)
            h.screenshot(u"detail-refused"_s);

        // Corrected (the text selected and typed over), the save goes through.
        QTest::keyClick(h.window(), Qt::Key_A, Qt::ControlModifier);
        h.keys(u"12,5"_s);
        h.pressKey(Qt::Key_Return);
        QTRY_VERIFY(h.messageShown());
        QCOMPARE(h.messageText(), u"Movimiento guardado"_s);
        QCOMPARE(field == u"detailEntradas"_s ? item->entradas() : item->salidas(), 12.5);
        QCOMPARE(h.text(field + u"Message"_s), u"Sin cambio"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // A user may only add outputs: lowering the total is refused under the field.
    void userCannotLowerOutputs()
    {
        constexpr int kCocinaTab = 2;
        constexpr int kCordero = 2; // outputs 7719 GR
        AppHarness h;
        QVERIFY(h.signIn(u"prueba2"_s, AppHarness::userPassword()));
        QVERIFY(h.openItemDetail(kCordero, kCocinaTab));
        InventoryItem *item = h.repository()->itemById(kCordero);
        const double stock = item->stockActual();
        QVERIFY(h.reveal(u"detailSave"_s));
        h.clear(h.find(u"detailSalidas"_s));
        h.keys(u"0"_s);
        QCOMPARE(h.text(u"detailSalidasMessage"_s), u"-7.719"_s);
        QVERIFY(h.click(u"detailSave"_s));
        QCOMPARE(h.text(u"detailSalidasMessage"_s),
                 u"Solo puedes sumar salidas: el total actual es 7.719"_s);
        QVERIFY(!h.messageShown());
        QCOMPARE(item->salidas(), 7719.0);
        QCOMPARE(item->stockActual(), stock);
        h.screenshot(u"detail-user-refused"_s);

        // Raised, it is recorded.
        QVERIFY(hasFocus(h, u"detailSalidas"_s));
        QTest::keyClick(h.window(), Qt::Key_A, Qt::ControlModifier);
        h.keys(u"7800"_s);
        h.pressKey(Qt::Key_Return);
        QTRY_VERIFY(h.messageShown());
        QCOMPARE(h.messageText(), u"Salida registrada"_s);
        QCOMPARE(item->salidas(), 7800.0);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // Saved from the end of the page, the message bar that comes covers nothing of
    // "Guardar movimiento", also when the new history row makes the page longer.
    void saveFromThePageEndKeepsTheButtonClear_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("itemId");
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("1100, a few movements") << 1100 << 760 << 6 << false;
        QTest::newRow("1100, more than eight") << 1100 << 760 << 2 << false;
        QTest::newRow("1100, Enter in the outputs") << 1100 << 760 << 6 << true;
        QTest::newRow("1100 x 880, the page just fits") << 1100 << 880 << 6 << false;
        QTest::newRow("420") << 420 << 760 << 6 << false;
    }
    void saveFromThePageEndKeepsTheButtonClear()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, itemId);
        QFETCH(bool, byKeyboard);
        constexpr int kCocinaTab = 2;
        AppHarness h;
        h.resize(width, height);
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(h.openItemDetail(itemId, kCocinaTab));
        QQuickItem *scroll = h.find(u"detailScroll"_s);
        for (int round = 0; round < 2; ++round) {
            // To the very end with the wheel.
            const QPointF middle = AppHarness::sceneRect(scroll).center();
            for (int turn = 0; turn < 20; ++turn) {
                QWheelEvent wheel(middle, h.window()->mapToGlobal(middle), QPoint(), QPoint(0, -240),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(h.window(), &wheel);
            }
            QTRY_VERIFY(!scroll->property("moving").toBool());
            QTest::qWait(50);
            if (byKeyboard) {
                h.click(h.find(u"detailSalidas"_s));
                h.pressKey(Qt::Key_Return);
            } else {
                QVERIFY(h.click(u"detailSave"_s));
            }
            QTRY_VERIFY(h.messageShown());
            AppHarness::waitAnimation(300);
            const QRectF button = AppHarness::sceneRect(h.find(u"detailSave"_s));
            const QRectF bar = AppHarness::sceneRect(h.find(u"messageBar"_s));
            QVERIFY2(button.bottom() <= bar.top(), qPrintable(u"button %1, bar %2 (round %3)"_s
                                                                 .arg(button.bottom()).arg(bar.top()).arg(round)));
            QVERIFY(AppHarness::visibleRect(h.find(u"detailSave"_s)).height() >= button.height() - 0.5);
            QTRY_VERIFY(!h.messageShown());
        }
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestItemDetail)
#include "tst_item_detail.moc"
