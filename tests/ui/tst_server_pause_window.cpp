#include "test_main.h"
#include "detail_form.h"
#include "harness.h"
#include "state/inventory_repository.h"
#include "pg_test_server.h"
#include "state/store_setting.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// A window on a server that stops answering without closing its connections (its processes
// stopped): the window keeps drawing, says "Sin conexión…" within the heartbeat's time, refuses
// the save with the form kept, and takes up again when the server answers.
class TestServerPauseWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<PgTestServer> m_server;
    bool m_paused = false;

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
    void cleanup()
    {
        if (m_paused)
            QVERIFY(m_server->resume());
        m_paused = false;
        StoreSetting::setCurrent({});
    }

    // Paused while a count form is open: the bar says so while it lasts, the save is refused
    // and the form keeps what was typed; once the server answers, the same save goes through.
    void pausedServerKeepsTheFormAndSaysSo()
    {
        const QString uri = m_server->newNumberedBase(u"pausa_ventana"_s);
        QVERIFY(!uri.isEmpty());
        StoreSetting::setCurrent({uri, QString()});
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        const int itemId = stockedCocinaItem(h);
        QVERIFY(itemId > 0);
        QVERIFY(h.openItemDetail(itemId, 2));
        const double before = h.repository()->itemById(itemId)->salidas();

        QVERIFY(m_server->pause());
        m_paused = true;
        QTRY_COMPARE_WITH_TIMEOUT(h.messageText(),
            u"Sin conexión con el servidor de datos: no se guarda nada hasta que vuelva"_s, 3000);
        QCOMPARE(DetailForm::saveOutputs(h, u"5"_s), u"No se pudo guardar: no hay conexión con el servidor de datos"_s);
        QCOMPARE(h.text(u"detailSalidas"_s), u"5"_s);
        QCOMPARE(h.repository()->itemById(itemId)->salidas(), before);

        QVERIFY(m_server->resume());
        m_paused = false;
        QTRY_COMPARE_WITH_TIMEOUT(h.messageText(), u"Conexión restablecida con el servidor de datos"_s, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!h.messageShown(), 10000);
        QCOMPARE(DetailForm::saveOutputs(h, u"5"_s), u"Movimiento guardado"_s);
        QCOMPARE(h.repository()->itemById(itemId)->salidas(), 5.0);
        QStringList warnings = h.warnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }
};

FOGAREL_TEST_MAIN(TestServerPauseWindow)
#include "tst_server_pause_window.moc"
