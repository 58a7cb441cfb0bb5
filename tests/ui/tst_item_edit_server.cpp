#include "test_main.h"

#include "harness.h"
#include "pg_test_server.h"
#include "state/inventory_repository.h"
#include "state/store_setting.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCocinaTab = 2;
constexpr int kPollo = 6;

// The window takes the keys, as the one a person turns to.
bool activate(AppHarness &h)
{
    h.window()->requestActivate();
    return QTest::qWaitForWindowActive(h.window());
}

bool openEdit(AppHarness &h)
{
    if (!activate(h) || !h.openItemDetail(kPollo, kCocinaTab, u"Pollo Entero"_s))
        return false;
    return h.clickInView(u"detailEdit"_s) && h.waitFor(u"itemEditScreen"_s) && h.waitStill();
}

} // namespace

// Product corrections between two windows (two terminals) on one base of a real PostgreSQL
// server: a correction saved over one made meanwhile on the other is refused beside the form,
// which keeps what was typed; a retired product leaves the other window's lists by itself.
class TestItemEditServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<PgTestServer> m_server;

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<PgTestServer>();
        QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
    }
    // Each test on a base of its own.
    void init()
    {
        const QString uri = m_server->newNumberedBase(u"edicion"_s);
        QVERIFY(!uri.isEmpty());
        StoreSetting::setCurrent({uri, QString()});
    }
    void cleanup() { StoreSetting::setCurrent({}); }

    void correctionOverAnotherIsRefused()
    {
        AppHarness office;
        QVERIFY(office.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        AppHarness kitchen;
        QVERIFY(kitchen.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(openEdit(office));
        QVERIFY(openEdit(kitchen));

        // The kitchen corrects the price first.
        QVERIFY(activate(kitchen));
        QVERIFY(kitchen.reveal(u"editPrecio"_s));
        kitchen.clear(kitchen.find(u"editPrecio"_s));
        QVERIFY(kitchen.type(u"editPrecio"_s, u"18,5"_s));
        QVERIFY(kitchen.clickInView(u"editSave"_s));
        QCOMPARE(kitchen.messageText(), u"Producto actualizado"_s);
        QTRY_COMPARE_WITH_TIMEOUT(office.repository()->itemById(kPollo)->precioUnitario(),
                                  std::optional<double>(18.5), 2000);

        // The office, with the page made before, renames it.
        QVERIFY(activate(office));
        QVERIFY(office.reveal(u"editNombre"_s));
        office.clear(office.find(u"editNombre"_s));
        QVERIFY(office.type(u"editNombre"_s, u"Pollo campesino"_s));
        QVERIFY(office.clickInView(u"editSave"_s));
        QCOMPARE(office.messageText(), u"Otro usuario cambió este producto; revisa las cifras"_s);
        QVERIFY(office.isShown(u"itemEditScreen"_s));
        QCOMPARE(office.text(u"editNombre"_s), u"Pollo campesino"_s);
        QCOMPARE(office.text(u"editCurrentFigures"_s),
                 u"Ahora: Pollo Entero · CARNES · GR · mínimo 10000 · máximo 50000 · $18,5"_s);
        QCOMPARE(office.repository()->itemById(kPollo)->nombre(), u"Pollo Entero"_s);
        // Seen, the save goes through: the office's price text still says $18.500, which it
        // then saves too.
        QVERIFY(office.clickInView(u"editSave"_s));
        QCOMPARE(office.messageText(), u"Producto actualizado"_s);
        QTRY_COMPARE_WITH_TIMEOUT(kitchen.repository()->itemById(kPollo)->nombre(), u"Pollo campesino"_s, 2000);
        QCOMPARE(kitchen.repository()->movementsForItem(kPollo).first()->motivo(),
                 u"Nombre: Pollo Entero → Pollo campesino · Precio: $18,5 → $18.500"_s);
        FOGAREL_VERIFY_NO_WARNINGS(office);
        FOGAREL_VERIFY_NO_WARNINGS(kitchen);
    }

    void retiredLeavesTheOtherWindow()
    {
        AppHarness office;
        QVERIFY(office.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        AppHarness kitchen;
        QVERIFY(kitchen.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(office.openTab(kCocinaTab));
        const QString tile = u"itemTile_%1"_s.arg(kPollo);
        QVERIFY(office.reveal(tile));
        QVERIFY(office.isShown(tile));

        QVERIFY(openEdit(kitchen));
        QVERIFY(kitchen.clickInView(u"editRetire"_s));
        QVERIFY(kitchen.waitFor(u"confirmDialogConfirm"_s));
        QVERIFY(kitchen.click(u"confirmDialogConfirm"_s));
        QTRY_VERIFY(kitchen.repository()->itemById(kPollo)->retirado());
        QTRY_VERIFY_WITH_TIMEOUT(!office.find(tile) || !office.isShown(tile), 2000);
        QVERIFY(office.repository()->itemById(kPollo)->retirado());
        FOGAREL_VERIFY_NO_WARNINGS(office);
        FOGAREL_VERIFY_NO_WARNINGS(kitchen);
    }
};

FOGAREL_TEST_MAIN(TestItemEditServer)
#include "tst_item_edit_server.moc"
