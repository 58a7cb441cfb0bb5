#include "test_main.h"
#include "detail_form.h"
#include "harness.h"
#include "state/inventory_repository.h"
#include "pg_test_server.h"
#include "state/store_setting.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Two windows (two engines, as two terminals) on one base of a real PostgreSQL server: what one
// saves, the other shows by itself; a count over figures saved meanwhile is refused and the
// form keeps what was typed; the server's loss and return are said in the message bar.
class TestServerWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<PgTestServer> m_server;

    QString useNewBase()
    {
        const QString uri = m_server->newNumberedBase(u"ventanas"_s);
        StoreSetting::setCurrent({uri, QString()});
        return uri;
    }

    // A product of "Cocina" of the first branch with stock to spare (a count shows on its tile).
    static int stockedCocinaItem(AppHarness &h)
    {
        for (const InventoryItem *item : h.repository()->itemsForArea(InventorySede::quintalva, InventoryArea::cocina)) {
            if (item->stockActual() > 20)
                return item->id();
        }
        return -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<PgTestServer>();
        QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
    }
    void cleanup() { StoreSetting::setCurrent({}); }

    void countIsShownInTheOtherWindow()
    {
        QVERIFY(!useNewBase().isEmpty());
        AppHarness office;
        QVERIFY(office.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(office.window()->title().startsWith(u"Fogarel · Inventario — ventanas_"_s));
        AppHarness kitchen;
        QVERIFY(kitchen.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        const int itemId = stockedCocinaItem(kitchen);

        // The office looks at "Cocina"; the kitchen counts.
        QVERIFY(office.openTab(2));
        const QString tile = u"itemTileStock_%1"_s.arg(itemId);
        QVERIFY(office.waitFor(tile));
        const QString before = office.text(tile);
        QVERIFY(kitchen.openItemDetail(itemId, 2));
        QCOMPARE(DetailForm::saveOutputs(kitchen, u"3"_s), u"Movimiento guardado"_s);
        QTRY_VERIFY_WITH_TIMEOUT(office.text(tile) != before, 1000);
        QCOMPARE(office.repository()->itemById(itemId)->salidas(), 3.0);

        // Now the office's dashboard is open, and the kitchen counts again.
        QVERIFY(office.openTab(0));
        const QString value = office.text(u"statThirdValue"_s);
        QCOMPARE(DetailForm::saveOutputs(kitchen, u"9"_s), u"Movimiento guardado"_s);
        QTRY_VERIFY_WITH_TIMEOUT(office.text(u"statThirdValue"_s) != value, 1000);
        QCOMPARE(office.repository()->itemById(itemId)->salidas(), 9.0);
        FOGAREL_VERIFY_NO_WARNINGS(office);
        FOGAREL_VERIFY_NO_WARNINGS(kitchen);
    }

    // Both open the same product; one saves; the other's save is refused and shows the new
    // figures next to what was typed, which stays.
    void countOverAnotherIsRefused()
    {
        QVERIFY(!useNewBase().isEmpty());
        AppHarness bar;
        QVERIFY(bar.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        AppHarness kitchen;
        QVERIFY(kitchen.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        const int itemId = stockedCocinaItem(kitchen);
        QVERIFY(bar.openItemDetail(itemId, 2));
        QVERIFY(kitchen.openItemDetail(itemId, 2));
        QCOMPARE(DetailForm::saveOutputs(kitchen, u"4"_s), u"Movimiento guardado"_s);
        QTRY_COMPARE_WITH_TIMEOUT(bar.repository()->itemById(itemId)->salidas(), 4.0, 1000);

        QCOMPARE(DetailForm::saveOutputs(bar, u"6"_s), u"Otro usuario cambió este producto; revisa las cifras"_s);
        QCOMPARE(bar.text(u"detailSalidas"_s), u"6"_s);
        QVERIFY(bar.isShown(u"detailCurrentFigures"_s));
        QVERIFY2(bar.text(u"detailCurrentFigures"_s).contains(u"salidas 4"_s),
                 qPrintable(bar.text(u"detailCurrentFigures"_s)));
        // Brought into view, above the message bar.
        QVERIFY(bar.messageShown());
        QTRY_VERIFY(AppHarness::visibleRect(bar.find(u"detailCurrentFigures"_s)).height()
                    >= bar.find(u"detailCurrentFigures"_s)->height() - 0.5);
        QVERIFY(bar.messageShown());
        bar.screenshot(u"count-refused-wide"_s);
        bar.resize(420, 760);
        QVERIFY(bar.isShown(u"detailCurrentFigures"_s));
        bar.screenshot(u"count-refused-narrow"_s);
        QCOMPARE(kitchen.repository()->itemById(itemId)->salidas(), 4.0);
        // Seen: the second save goes through, and the note goes away.
        QTRY_VERIFY_WITH_TIMEOUT(!bar.messageShown(), 10000); // a message stays 4 s
        QCOMPARE(DetailForm::saveOutputs(bar, u"6"_s), u"Movimiento guardado"_s);
        QVERIFY(!bar.isShown(u"detailCurrentFigures"_s));
        QTRY_COMPARE_WITH_TIMEOUT(kitchen.repository()->itemById(itemId)->salidas(), 6.0, 1000);
        FOGAREL_VERIFY_NO_WARNINGS(bar);
        FOGAREL_VERIFY_NO_WARNINGS(kitchen);
    }

    // The server goes away: the message bar says so and a save is refused, keeping the form;
    // it comes back: the bar says so and the save goes through.
    void lostServerIsSaid()
    {
        QVERIFY(!useNewBase().isEmpty());
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        const int itemId = stockedCocinaItem(h);
        QVERIFY(h.openItemDetail(itemId, 2));
        const double before = h.repository()->itemById(itemId)->salidas();
        QVERIFY(m_server->stop());
        QTRY_COMPARE_WITH_TIMEOUT(h.messageText(),
            u"Sin conexión con el servidor de datos: no se guarda nada hasta que vuelva"_s, 5000);
        QCOMPARE(DetailForm::saveOutputs(h, u"5"_s), u"No se pudo guardar: no hay conexión con el servidor de datos"_s);
        QCOMPARE(h.text(u"detailSalidas"_s), u"5"_s);
        QCOMPARE(h.repository()->itemById(itemId)->salidas(), before);
        h.screenshot(u"server-lost-wide"_s);
        h.resize(420, 760);
        h.screenshot(u"server-lost-narrow"_s);
        QVERIFY(m_server->start());
        QTRY_COMPARE_WITH_TIMEOUT(h.messageText(), u"Conexión restablecida con el servidor de datos"_s, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(!h.messageShown(), 10000); // a message stays 4 s
        QCOMPARE(DetailForm::saveOutputs(h, u"5"_s), u"Movimiento guardado"_s);
        QCOMPARE(h.repository()->itemById(itemId)->salidas(), 5.0);
        // Qt's own word that the old connection's socket is gone is no fault of the window's.
        QStringList warnings = h.warnings();
        warnings.removeIf([](const QString &w) { return w.startsWith(u"QSocketNotifier: Invalid socket"_s); });
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }
};

FOGAREL_TEST_MAIN(TestServerWindow)
#include "tst_server_window.moc"
