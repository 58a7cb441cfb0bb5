#include "test_main.h"

#include "harness.h"
#include "state/inventory_repository.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Costilla de Cordero (GR, 202 in stock at Quintalva) and Cabezas de pescado (GR), and the
// Mall's Costilla de Cordero.
constexpr int kCostilla = 11;
constexpr int kCabezas = 13;
constexpr int kCostillaMall = 348;
constexpr int kMallSede = 1;

} // namespace

// "Traslado a la otra sede" and receiving it through the real window, by mouse and by keyboard,
// wide and narrow: sent from the dashboard, refused under its fields, shown in transit, received
// short at the other branch into the matching product and a new one, seen received on both
// branches, and undone.
class TestTransferScreens : public QObject
{
    Q_OBJECT

    // Finds the product by search on the transfer page, adds it by clicking its row and types
    // the quantity into the new line's quantity, which has the focus then.
    static void addByMouse(AppHarness &h, const QString &search, int itemId, int lineKey, const QString &cantidad)
    {
        QVERIFY(h.reveal(u"transferSearch"_s));
        h.clear(h.find(u"transferSearchInput"_s));
        QVERIFY(h.type(u"transferSearchInput"_s, search));
        const QString row = u"transferResult_%1"_s.arg(itemId);
        QTRY_VERIFY(h.isShown(row));
        QVERIFY(h.clickInView(row));
        QTRY_VERIFY(h.focusIsIn(h.find(u"transferCantidad_%1"_s.arg(lineKey))));
        h.keys(cantidad);
    }

    static void retype(AppHarness &h, const QString &field, const QString &text)
    {
        QVERIFY(h.reveal(field));
        h.clear(h.find(field));
        QVERIFY(h.type(field, text));
    }

    static bool signInAt(AppHarness &h, int sede)
    {
        if (h.isShown(u"signOutButton"_s)) {
            if (!h.waitStill() || !h.click(u"signOutButton"_s) || !h.waitFor(u"loginScreen"_s))
                return false;
        }
        return h.signIn(u"velmiro"_s, AppHarness::adminPassword(), sede);
    }

private Q_SLOTS:
    // A user is offered no transfer, nor its receiving or undoing.
    void notForAUser()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"prueba2"_s, AppHarness::userPassword()));
        QVERIFY(h.find(u"dashboardTransfer"_s));
        QVERIFY(!h.isShown(u"dashboardTransfer"_s));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void sentAndReceived_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1100;
        QTest::newRow("narrow") << 420;
    }

    // Sent by mouse from Quintalva (a quantity above the stock and one that is no number
    // refused under their fields first), shown in transit; received at the Mall with 130 of 150
    // into the matching product and the rest into a new one; both branches show it received
    // with what was short.
    void sentAndReceived()
    {
        QFETCH(int, width);
        AppHarness h;
        h.resize(width, 760);
        QVERIFY(signInAt(h, 0));
        InventoryRepository *repo = h.repository();
        const double salidas = repo->itemById(kCostilla)->salidas();
        const double mallEntradas = repo->itemById(kCostillaMall)->entradas();

        QVERIFY(h.clickInView(u"dashboardTransfer"_s));
        QVERIFY(h.waitFor(u"transferScreen"_s) && h.waitStill());
        QCOMPARE(h.text(u"transferDestino"_s), u"A Mall Torrenza Plaza"_s);
        QVERIFY(h.clickInView(u"transferSend"_s));
        QCOMPARE(h.text(u"transferLinesError"_s), u"Agrega al menos un producto"_s);
        addByMouse(h, u"costilla de cor"_s, kCostilla, 1, u"500"_s);
        QCOMPARE(h.text(u"transferLineStock_1"_s), u"202 GR en stock"_s);
        addByMouse(h, u"cabezas de"_s, kCabezas, 2, u"mil"_s);
        QVERIFY(h.clickInView(u"transferSend"_s));
        QCOMPARE(h.text(u"transferCantidad_1Message"_s), u"Hay solo 202 GR en stock"_s);
        QCOMPARE(h.text(u"transferCantidad_2Message"_s), u"Escribe solo el número, por ejemplo 12,5"_s);
        QVERIFY(repo->transfersOf(InventorySede::quintalva).isEmpty());
        h.screenshot(u"transfer-refused-%1"_s.arg(width));
        const QRectF page = AppHarness::sceneRect(h.find(u"transferScreen"_s));
        for (const char *name : {"transferCantidad_1", "transferRemove_1", "transferSearch", "transferSend"}) {
            const QRectF r = AppHarness::sceneRect(h.find(QString::fromLatin1(name)));
            QVERIFY2(r.left() >= page.left() && r.right() <= page.right() && r.width() > 0, name);
        }
        retype(h, u"transferCantidad_1"_s, u"150"_s);
        retype(h, u"transferCantidad_2"_s, u"1000"_s);
        QVERIFY(h.clickInView(u"transferSend"_s));
        QCOMPARE(h.messageText(), u"Traslado enviado a Mall Torrenza Plaza: 2 productos"_s);
        QCOMPARE(repo->itemById(kCostilla)->salidas(), salidas + 150);
        const int id = repo->transfersOf(InventorySede::quintalva).first()->id;
        QVERIFY(h.click(u"appBarBack"_s));
        QVERIFY(h.waitStill());
        QTRY_VERIFY(h.isShown(u"transferCard_%1"_s.arg(id)));
        QCOMPARE(h.text(u"transferTitle_%1"_s.arg(id)), u"A Mall Torrenza Plaza"_s);
        QCOMPARE(h.text(u"transferState_%1"_s.arg(id)), u"En tránsito"_s);
        QVERIFY(h.isShown(u"transferAction_%1"_s.arg(id)));

        // At the Mall: to receive.
        QVERIFY(signInAt(h, kMallSede));
        QTRY_VERIFY(h.isShown(u"toReceiveCard_%1"_s.arg(id)));
        QCOMPARE(h.text(u"toReceiveTitle_%1"_s.arg(id)), u"Desde Quintalva"_s);
        QCOMPARE(h.text(u"toReceiveDetail_%1"_s.arg(id)),
                 u"Costilla de Cordero 150 GR · Cabezas de pescado 1.000 GR"_s);
        h.screenshot(u"transfer-to-receive-%1"_s.arg(width));
        QVERIFY(h.clickInView(u"toReceiveAction_%1"_s.arg(id)));
        QVERIFY(h.waitFor(u"transferReceiveScreen"_s) && h.waitStill());
        QCOMPARE(h.text(u"receiveRecibido_0"_s), u"150"_s);
        QCOMPARE(h.text(u"receiveDestino_0"_s), u"Costilla de Cordero"_s);
        QCOMPARE(h.text(u"receiveDestinoNote_0"_s), u"Entra en Costilla de Cordero · Cocina · CARNES"_s);
        retype(h, u"receiveRecibido_0"_s, u"130"_s);
        // The Mall has its own Cabezas de pescado: emptied, the line makes a new product.
        QVERIFY(h.reveal(u"receiveDestino_1"_s));
        h.clear(h.find(u"receiveDestino_1"_s));
        QTRY_COMPARE(h.text(u"receiveDestinoNote_1"_s), u"Se creará Cabezas de pescado en Cocina · PESCADOS Y MARISCOS"_s);
        retype(h, u"receiveRecibido_1"_s, u"1001"_s);
        QVERIFY(h.clickInView(u"transferReceive"_s));
        QCOMPARE(h.text(u"receiveRecibido_1Message"_s), u"Se enviaron solo 1.000 GR"_s);
        h.screenshot(u"transfer-receive-%1"_s.arg(width));
        retype(h, u"receiveRecibido_1"_s, u"1000"_s);
        QVERIFY(h.clickInView(u"transferReceive"_s));
        QCOMPARE(h.messageText(), u"Traslado recibido de Quintalva"_s);
        QVERIFY(h.waitStill());
        QTRY_VERIFY(!h.find(u"transferReceiveScreen"_s));
        QCOMPARE(repo->itemById(kCostillaMall)->entradas(), mallEntradas + 130);
        const StockTransfer *transfer = repo->transferById(id);
        QCOMPARE(transfer->estado, TransferState::recibido);
        QVERIFY(*transfer->lineas.at(1).recibidoItem >= 900000);
        const QString received = u"Recibido · faltaron 20 GR de Costilla de Cordero"_s;
        QTRY_COMPARE(h.text(u"transferState_%1"_s.arg(id)), received);
        QVERIFY(!h.isShown(u"toReceiveCard_%1"_s.arg(id)));

        // Back at Quintalva, the same.
        QVERIFY(signInAt(h, 0));
        QTRY_COMPARE(h.text(u"transferState_%1"_s.arg(id)), received);
        QVERIFY(!h.isShown(u"transferAction_%1"_s.arg(id)));
        h.screenshot(u"transfer-received-%1"_s.arg(width));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // By keyboard: Enter in the search takes the first product, Enter in its quantity sends;
    // the transfer is undone from the dashboard after the question; Escape leaves a page.
    void byKeyboardAndUndone()
    {
        AppHarness h;
        h.resize(1100, 760);
        QVERIFY(signInAt(h, 0));
        InventoryRepository *repo = h.repository();
        const double salidas = repo->itemById(kCostilla)->salidas();
        QVERIFY(h.clickInView(u"dashboardTransfer"_s));
        QVERIFY(h.waitFor(u"transferScreen"_s) && h.waitStill());
        QTRY_VERIFY(h.focusIsIn(h.find(u"transferSearch"_s)));
        h.keys(u"costilla de cor"_s);
        QTRY_VERIFY(h.isShown(u"transferResult_%1"_s.arg(kCostilla)));
        h.pressKey(Qt::Key_Return);
        QTRY_VERIFY(h.focusIsIn(h.find(u"transferCantidad_1"_s)));
        for (const char *name : {"transferSearch", "transferSend", "transferRemove_1"}) {
            QVERIFY2(h.tabTo(QString::fromLatin1(name)), name);
            QVERIFY2(AppHarness::showsFocus(h.focused()), name);
        }
        QVERIFY(h.tabTo(u"transferCantidad_1"_s));
        h.keys(u"40"_s);
        h.pressKey(Qt::Key_Return);
        QCOMPARE(h.messageText(), u"Traslado enviado a Mall Torrenza Plaza: 1 producto"_s);
        QCOMPARE(repo->itemById(kCostilla)->salidas(), salidas + 40);
        h.pressKey(Qt::Key_Escape);
        QVERIFY(h.waitStill());
        QVERIFY(!h.find(u"transferScreen"_s));

        const int id = repo->transfersOf(InventorySede::quintalva).first()->id;
        QTRY_VERIFY(h.isShown(u"transferAction_%1"_s.arg(id)));
        QVERIFY(h.clickInView(u"transferAction_%1"_s.arg(id)));
        QVERIFY(h.waitFor(u"confirmDialogConfirm"_s));
        QCOMPARE(h.text(u"confirmDialogTitle"_s), u"Anular traslado"_s);
        QVERIFY(h.click(u"confirmDialogConfirm"_s));
        QTRY_COMPARE(h.messageText(), u"Traslado anulado: el stock vuelve a Quintalva"_s);
        QCOMPARE(repo->itemById(kCostilla)->salidas(), salidas);
        QCOMPARE(repo->transferById(id)->estado, TransferState::anulado);
        QTRY_COMPARE(h.text(u"transferState_%1"_s.arg(id)), u"Anulado"_s);
        QVERIFY(!h.isShown(u"transferAction_%1"_s.arg(id)));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestTransferScreens)
#include "tst_transfer_screens.moc"
