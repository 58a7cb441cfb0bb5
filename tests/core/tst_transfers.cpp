/*
 * Drives InventoryRepository through the life of a transfer between two branches, comparing stock
 * figures, movements, states and error kinds after the calls. The single-terminal tests each build
 * a repository of their own, on a new file or in memory, so none leans on what another left
 * behind. The two-terminal tests open several repositories on one base of the server started in
 * initTestCase and wait for news to pass between them. The product ids and quantities depend on
 * the stock a new repository starts with, so changing that starting data means changing the
 * numbers here.
 */
#include "test_main.h"

#include "pg_test_server.h"
#include "repository_snapshot.h"
#include "state/inventory_repository.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

using TransferSend = InventoryRepository::TransferSend;
using TransferArrival = InventoryRepository::TransferArrival;
using TransferProblem = InventoryRepository::TransferProblem;

// The data tables carry these types as columns, which pass through QVariant. The macro specialises
// a Qt template, so it has to stay outside the anonymous namespace and ahead of the code that uses
// the columns.
Q_DECLARE_METATYPE(QList<TransferSend>)
Q_DECLARE_METATYPE(TransferProblem)

namespace {

constexpr auto kQuintalva = InventorySede::quintalva;
constexpr auto kMall = InventorySede::mallTorrenzaPlaza;
// Costilla de Cordero (GR; stock 202 at Quintalva), Cabezas de pescado (GR), and their copies
// at the Mall.
constexpr int kCostilla = 11;
constexpr int kCabezas = 13;
constexpr int kCostillaMall = 348;
// Picked by hand as the receiving product in retiredMatchIsNotTaken. In sentAndReceivedShort it is
// only counted in the total, because that test asks for a new product instead.
constexpr int kCabezasMall = 350;

// Leaves the third field of the line empty, as it is in every transfer these tests send.
TransferSend send(int itemId, double cantidad)
{
    return {itemId, cantidad, std::nullopt};
}

} // namespace

// Stock sent from one branch to the other: out of the sender's outputs when sent, in transit in
// neither branch, into the receiver's entries when received (what is short stays on the
// transfer), or back when undone; refusals change nothing; one terminal wins a transfer closed
// on two.
class TestTransfers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Null until initTestCase makes it. One server serves the whole run, and each run of a
    // two-terminal test asks it for a base of its own.
    std::unique_ptr<PgTestServer> m_server;
    // Counts the names handed out, so that no two tests or data rows open the same file.
    int m_files = 0;

    // Only makes up a path (t1.db, then t2.db and so on) inside the temporary directory; creating
    // the file is left to the repository that opens it.
    QString newFile() { return m_dir.filePath(u"t%1.db"_s.arg(++m_files)); }

    // The stock a product holds plus what of it is in transit: what a transfer never changes.
    static double heldAndInTransit(InventoryRepository &repo, const QList<int> &items)
    {
        // Each id must exist in the repository, since the pointer from itemById is used unchecked.
        double total = 0;
        for (int id : items)
            total += repo.itemById(id)->stockActual();
        // Adds every line in transit, whatever its product, so the sum stays level only when the
        // products being sent are all in the given list.
        for (InventorySede sede : kAllSedes) {
            for (const StockTransfer *t : repo.transfersOf(sede)) {
                // A transfer is listed under both of its branches, so it is counted only under the
                // one it left; otherwise 150 in transit would add 300. Closed transfers are
                // skipped because what arrived or came back is already in a product's stock.
                if (t->desde != sede || t->estado != TransferState::enTransito)
                    continue;
                for (const TransferLine &line : t->lineas)
                    total += line.cantidad;
            }
        }
        return total;
    }

private Q_SLOTS:
    // Runs once before the tests. A failure here makes Qt Test skip all of them, including those
    // that need only a file or memory.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<PgTestServer>();
        QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
    }

    // Sent, in transit, received short: every figure, movement and state on the way, and the
    // stock of both branches plus what is in transit the same at every step.
    void sentAndReceivedShort_data()
    {
        QTest::addColumn<bool>("onFile");
        QTest::newRow("memory") << false;
        QTest::newRow("file") << true;
    }

    void sentAndReceivedShort()
    {
        QFETCH(bool, onFile);
        // An empty name asks for a repository in memory, which is what the "memory" row tests; the
        // "file" row also gets the reopening at the end.
        const QString file = onFile ? newFile() : QString();
        // Held by pointer so that the file row can destroy it before opening the same file again.
        auto repo = std::make_unique<InventoryRepository>(file);
        const QList<int> involved{kCostilla, kCabezas, kCostillaMall, kCabezasMall};
        const double total = heldAndInTransit(*repo, involved);
        // Copied out as plain numbers before anything is sent, so the later checks measure the
        // change and not an absolute stock.
        const double costillaSalidas = repo->itemById(kCostilla)->salidas();
        const double mallEntradas = repo->itemById(kCostillaMall)->entradas();

        QSignalSpy changed(repo.get(), &InventoryRepository::changed);
        const std::optional<int> id = repo->sendTransfer(kQuintalva, {send(kCostilla, 150), send(kCabezas, 1000)},
                                                         UserRole::admin, u"velmiro"_s);
        QVERIFY2(id, qPrintable(repo->lastError()));
        // One signal for the whole transfer, though its two lines touch two products.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(repo->itemById(kCostilla)->salidas(), costillaSalidas + 150);
        // The newest movement is expected first, so this is the one the transfer has just written.
        const InventoryMovement *sent = repo->movementsForItem(kCostilla).first();
        QCOMPARE(sent->kind(), MovementKind::trasladoEnviado);
        QCOMPARE(sent->motivo(), u"Traslado enviado a Mall Torrenza Plaza"_s);
        QCOMPARE(sent->salidas(), 150.0);
        QCOMPARE(sent->stockDespues(), std::optional(repo->itemById(kCostilla)->stockActual()));
        // The two products lost 150 + 1000 of stock and the transfer now holds the same 1150, so
        // the sum has not moved.
        QCOMPARE(heldAndInTransit(*repo, involved), total);
        // In transit: the receiving branch has it to receive, the sending one does not.
        QCOMPARE(repo->transfersToReceive(kMall).size(), 1);
        QVERIFY(repo->transfersToReceive(kQuintalva).isEmpty());
        QCOMPARE(repo->transfersOf(kQuintalva).size(), 1);
        const StockTransfer *transfer = repo->transferById(*id);
        QCOMPARE(transfer->estado, TransferState::enTransito);
        // This is the product an arrival goes into when it names none, as the first arrival below
        // does.
        QCOMPARE(repo->matchingProduct(kMall, transfer->lineas.at(0)), repo->itemById(kCostillaMall));

        // 130 of 150 arrive into the matching product; the second line into a new product.
        QVERIFY2(repo->receiveTransfer(*id, {{130, std::nullopt, false}, {1000, std::nullopt, true}}, kMall,
                                       UserRole::admin, u"prueba2"_s),
                 qPrintable(repo->lastError()));
        QCOMPARE(changed.size(), 2);
        // Only what arrived is entered: 130, not the 150 that were sent.
        QCOMPARE(repo->itemById(kCostillaMall)->entradas(), mallEntradas + 130);
        const InventoryMovement *arrived = repo->movementsForItem(kCostillaMall).first();
        QCOMPARE(arrived->kind(), MovementKind::trasladoRecibido);
        // The shortfall, 150 - 130 = 20, is written into the movement's reason along with the
        // unit.
        QCOMPARE(arrived->motivo(), u"Traslado recibido de Quintalva · faltaron 20 GR"_s);
        QCOMPARE(arrived->entradas(), 130.0);
        // Looked up again after the change, so the checks do not rely on the earlier pointer
        // outliving the receipt.
        transfer = repo->transferById(*id);
        QCOMPARE(transfer->estado, TransferState::recibido);
        QCOMPARE(transfer->cerradoPor, u"prueba2"_s);
        QCOMPARE(InventoryRepository::shortText(transfer->lineas.at(0)), u"faltaron 20 GR"_s);
        // A line that arrived whole, 1000 of 1000, has no text about a shortfall.
        QCOMPARE(InventoryRepository::shortText(transfer->lineas.at(1)), QString());
        // The line records which product it went into, and that is the only way the test learns
        // the id of the new one.
        const InventoryItem *made = repo->itemById(*transfer->lineas.at(1).recibidoItem);
        QVERIFY(made);
        // The new product belongs to the receiving branch but has the name and unit of the one
        // sent. Its stock is exactly the 1000 received, so it began with nothing.
        QCOMPARE(made->sede(), kMall);
        QCOMPARE(made->nombre(), u"Cabezas de pescado"_s);
        QCOMPARE(made->categoria(), u"PESCADOS Y MARISCOS"_s);
        QCOMPARE(made->unidad(), u"GR"_s);
        QCOMPARE(made->stockActual(), 1000.0);
        QCOMPARE(made->precioUnitario(), std::optional(9000.0));
        QVERIFY(repo->transfersToReceive(kMall).isEmpty());
        // Both branches see what was short.
        QCOMPARE(repo->transfersOf(kQuintalva).first()->lineas.at(0).faltante(), 20.0);
        // The same line is read through the receiving branch's list; the sender's list above must
        // give the same 20.
        QCOMPARE(repo->transfersOf(kMall).first()->lineas.at(0).faltante(), 20.0);

        if (onFile) {
            // Taken while the first repository is still alive. That one is closed before the file
            // is opened again, so the comparison is between what was in memory and what can be
            // read back from the file.
            const FogarelTest::RepositorySnapshot written = FogarelTest::snapshotOf(*repo);
            repo.reset();
            InventoryRepository again(file);
            const QString difference = FogarelTest::differenceBetween(written, FogarelTest::snapshotOf(again));
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }
    }

    // Undone before it is received: the outputs come back with a movement naming the transfer,
    // the transfer is marked so and can no longer be received (nor undone again).
    void undone()
    {
        InventoryRepository repo(newFile());
        // The figure to which the undoing must return exactly.
        const double salidas = repo.itemById(kCostilla)->salidas();
        const std::optional<int> id = repo.sendTransfer(kQuintalva, {send(kCostilla, 40)}, UserRole::admin, u"velmiro"_s);
        QVERIFY(id);
        // Only the sending branch undoes it, and only an administrator.
        QVERIFY(!repo.cancelTransfer(*id, kMall, UserRole::admin, u"prueba2"_s));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::notPermitted));
        QVERIFY(!repo.cancelTransfer(*id, kQuintalva, UserRole::user, u"prueba2"_s));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::notPermitted));
        QVERIFY(repo.cancelTransfer(*id, kQuintalva, UserRole::admin, u"velmiro"_s));
        QCOMPARE(repo.itemById(kCostilla)->salidas(), salidas);
        const InventoryMovement *back = repo.movementsForItem(kCostilla).first();
        QCOMPARE(back->kind(), MovementKind::anulacion);
        QCOMPARE(back->motivo(), u"Anulación del traslado n.º %1 enviado a Mall Torrenza Plaza"_s.arg(*id));
        // Undoing is booked as a negative output and not as an entry, so salidas goes back to its
        // old figure (+40, then -40).
        QCOMPARE(back->salidas(), -40.0);
        QCOMPARE(back->stockDespues(), std::optional(repo.itemById(kCostilla)->stockActual()));
        QCOMPARE(repo.transferById(*id)->estado, TransferState::anulado);
        QVERIFY(repo.transfersToReceive(kMall).isEmpty());
        // Both ways of closing are tried on the undone transfer. The arguments would be good for
        // one in transit, so its state is the only thing left to refuse.
        for (const bool receive : {true, false}) {
            const bool done = receive ? repo.receiveTransfer(*id, {{40, std::nullopt, false}}, kMall, UserRole::admin,
                                                             u"prueba2"_s)
                                      : repo.cancelTransfer(*id, kQuintalva, UserRole::admin, u"velmiro"_s);
            QVERIFY(!done);
            QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::transferClosed));
        }
    }

    // Lines that cannot be sent: the whole transfer is refused and nothing changes.
    void refusedSend_data()
    {
        QTest::addColumn<QList<TransferSend>>("lines");
        // Position of the offending line in the list, counted from 0.
        QTest::addColumn<int>("badLine");
        QTest::addColumn<TransferProblem>("problem");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The first line is good and the second is not, which shows that one bad line refuses the
        // whole transfer and that the problem is tied to its own position.
        QTest::newRow("zero") << QList{send(kCabezas, 1), send(kCostilla, 0)} << 1 << TransferProblem::badQuantity;
        QTest::newRow("negative") << QList{send(kCostilla, -3)} << 0 << TransferProblem::badQuantity;
        // Every ordered comparison with NaN is false, so a check written only as "not above zero"
        // or "above the stock" can let it through; it needs a row of its own.
        QTest::newRow("not a number") << QList{send(kCostilla, nan)} << 0 << TransferProblem::badQuantity;
        // Finite and far above the stock, yet expected as a bad quantity: the size of the number
        // is judged before the stock is.
        QTest::newRow("1e308") << QList{send(kCostilla, 1e308)} << 0 << TransferProblem::badQuantity;
        // One more than the 202 in stock, the smallest whole quantity that must fail.
        QTest::newRow("more than the stock") << QList{send(kCostilla, 203)} << 0 << TransferProblem::aboveStock;
        QTest::newRow("the other branch's product")
            << QList{send(kCostillaMall, 5)} << 0 << TransferProblem::otherBranch;
        QTest::newRow("no such product") << QList{send(123456, 5)} << 0 << TransferProblem::unknownProduct;
        // The second mention is the one blamed. Together the lines ask for 10 of 202, so stock
        // cannot be the reason.
        QTest::newRow("a product twice")
            << QList{send(kCostilla, 5), send(kCostilla, 5)} << 1 << TransferProblem::repeated;
    }

    void refusedSend()
    {
        QFETCH(QList<TransferSend>, lines);
        QFETCH(int, badLine);
        QFETCH(TransferProblem, problem);
        InventoryRepository repo(newFile());
        // transferLineProblem names the exact problem of one line without sending anything;
        // sendTransfer below reports each of these rows as the same invalidChange.
        QCOMPARE(repo.transferLineProblem(lines, badLine, kQuintalva), std::optional(problem));
        const FogarelTest::RepositorySnapshot before = FogarelTest::snapshotOf(repo);
        // A refusal must stay silent as well, so the count is expected to remain 0.
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        QVERIFY(!repo.sendTransfer(kQuintalva, lines, UserRole::admin, u"velmiro"_s));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::invalidChange));
        QCOMPARE(changed.size(), 0);
        QVERIFY(repo.transfersOf(kQuintalva).isEmpty());
        const QString difference = FogarelTest::differenceBetween(before, FogarelTest::snapshotOf(repo));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // A retired product, a user, and a transfer without lines are refused too.
    void refusedSendWhole()
    {
        InventoryRepository repo(newFile());
        QVERIFY(repo.retireItem(repo.itemById(kCabezas), UserRole::admin, u"velmiro"_s));
        QCOMPARE(repo.transferLineProblem({send(kCabezas, 1)}, 0, kQuintalva), std::optional(TransferProblem::retired));
        // Taken after the product is retired, so that change does not show up as a difference
        // later.
        const FogarelTest::RepositorySnapshot before = FogarelTest::snapshotOf(repo);
        QVERIFY(!repo.sendTransfer(kQuintalva, {send(kCabezas, 1)}, UserRole::admin, u"velmiro"_s));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::invalidChange));
        QVERIFY(!repo.sendTransfer(kQuintalva, {}, UserRole::admin, u"velmiro"_s));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::invalidChange));
        // The line itself is good, which leaves the role as the only ground for refusal and
        // explains the different error kind.
        QVERIFY(!repo.sendTransfer(kQuintalva, {send(kCostilla, 1)}, UserRole::user, u"prueba2"_s));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::notPermitted));
        QVERIFY(FogarelTest::differenceBetween(before, FogarelTest::snapshotOf(repo)).isEmpty());
    }

    // Arrivals that cannot be: refused whole, the transfer still in transit.
    void refusedArrival_data()
    {
        QTest::addColumn<double>("recibido");
        // The product picked to receive the goods; -1 stands for none, since an int column cannot
        // be empty.
        QTest::addColumn<int>("into");
        QTest::addColumn<InventorySede>("at");
        QTest::addColumn<StoreError::Kind>("kind");
        // The test sends 50, so 51 is just over what can arrive.
        QTest::newRow("more than sent") << 51.0 << -1 << kMall << StoreError::Kind::invalidChange;
        QTest::newRow("negative") << -1.0 << -1 << kMall << StoreError::Kind::invalidChange;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << -1 << kMall
                                      << StoreError::Kind::invalidChange;
        QTest::newRow("into the sending branch's product") << 50.0 << kCostilla << kMall
                                                           << StoreError::Kind::invalidChange;
        // Quantity and product are fine here; only the branch is wrong, so the kind is
        // notPermitted and not invalidChange.
        QTest::newRow("at the sending branch") << 50.0 << -1 << kQuintalva << StoreError::Kind::notPermitted;
    }

    void refusedArrival()
    {
        QFETCH(double, recibido);
        QFETCH(int, into);
        QFETCH(InventorySede, at);
        QFETCH(StoreError::Kind, kind);
        InventoryRepository repo(newFile());
        const std::optional<int> id = repo.sendTransfer(kQuintalva, {send(kCostilla, 50)}, UserRole::admin, u"velmiro"_s);
        QVERIFY(id);
        const FogarelTest::RepositorySnapshot before = FogarelTest::snapshotOf(repo);
        const TransferArrival arrival{recibido, into < 0 ? std::nullopt : std::optional(into), false};
        QVERIFY(!repo.receiveTransfer(*id, {arrival}, at, UserRole::admin, u"prueba2"_s));
        QCOMPARE(repo.lastErrorKind(), std::optional(kind));
        // A refused arrival must not close the transfer, or the goods could no longer be received
        // properly.
        QCOMPARE(repo.transferById(*id)->estado, TransferState::enTransito);
        QVERIFY(FogarelTest::differenceBetween(before, FogarelTest::snapshotOf(repo)).isEmpty());
    }

    // A retired receiving product with no other to go into: refused until one is picked.
    void retiredMatchIsNotTaken()
    {
        // The braces matter: with parentheses, repo(QString()) would be read as the declaration of
        // a function. The empty name keeps this repository in memory.
        InventoryRepository repo{QString()};
        const std::optional<int> id = repo.sendTransfer(kQuintalva, {send(kCostilla, 10)}, UserRole::admin, u"velmiro"_s);
        QVERIFY(id);
        // Retired while the goods are on their way, so the match that existed at sending is gone
        // at receipt.
        QVERIFY(repo.retireItem(repo.itemById(kCostillaMall), UserRole::admin, u"velmiro"_s));
        QCOMPARE(repo.matchingProduct(kMall, repo.transferById(*id)->lineas.at(0)), nullptr);
        QVERIFY(!repo.receiveTransfer(*id, {{10, std::nullopt, false}}, kMall, UserRole::admin, u"prueba2"_s));
        // Naming the retired product outright does not get round the rule; it is refused just as
        // when no product is named.
        QVERIFY(!repo.receiveTransfer(*id, {{10, kCostillaMall, false}}, kMall, UserRole::admin, u"prueba2"_s));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::invalidChange));
        // Works only because the two refusals left the transfer in transit. A product with another
        // name is accepted once it is picked explicitly.
        QVERIFY(repo.receiveTransfer(*id, {{10, kCabezasMall, false}}, kMall, UserRole::admin, u"prueba2"_s));
        QCOMPARE(repo.transferById(*id)->lineas.at(0).recibidoItem, std::optional(kCabezasMall));
    }

    // Two terminals of a server, one at each branch: the transfer sent on one is shown to be
    // received on the other, received short there, and both show it received with what was
    // short, each with the same figures as the server.
    void acrossTwoTerminals()
    {
        const QString uri = m_server->newNumberedBase(u"traslado"_s);
        InventoryRepository quintalva(uri);
        InventoryRepository mall(uri);
        QVERIFY(quintalva.hasStore() && mall.hasStore());
        const std::optional<int> id = quintalva.sendTransfer(kQuintalva, {send(kCostilla, 150), send(kCabezas, 500)},
                                                             UserRole::admin, u"velmiro"_s);
        QVERIFY2(id, qPrintable(quintalva.lastError()));
        // News of the other terminal's change arrives through the event loop, so the check is
        // repeated for up to two seconds instead of being made once.
        QTRY_COMPARE_WITH_TIMEOUT(mall.transfersToReceive(kMall).size(), 1, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(mall.itemById(kCostilla)->salidas(), quintalva.itemById(kCostilla)->salidas(), 2000);
        // Received on the terminal that did not send it: 130 of 150 into the matching product, and
        // all 500 of the second line into a new one.
        QVERIFY2(mall.receiveTransfer(*id, {{130, std::nullopt, false}, {500, std::nullopt, true}}, kMall,
                                      UserRole::admin, u"prueba2"_s),
                 qPrintable(mall.lastError()));
        QTRY_COMPARE_WITH_TIMEOUT(quintalva.transferById(*id)->estado, TransferState::recibido, 2000);
        QCOMPARE(quintalva.transferById(*id)->lineas.at(0).faltante(), 20.0);
        QCOMPARE(quintalva.transfersOf(kQuintalva).first()->lineas.at(0).faltante(), 20.0);
        // Read from the terminal that did the receiving, which knows the new id at once; the other
        // must then come to know a product it has never held.
        const int made = *mall.transferById(*id)->lineas.at(1).recibidoItem;
        QTRY_VERIFY_WITH_TIMEOUT(quintalva.itemById(made), 2000);
        // A third repository, opened after everything is done, reads its figures from the server
        // and so serves as the reference for both terminals.
        InventoryRepository reader(uri);
        const FogarelTest::RepositorySnapshot server = FogarelTest::snapshotOf(reader);
        // The terminal's snapshot is taken anew at each try, so it can catch up while the
        // reference stays fixed.
        QTRY_VERIFY_WITH_TIMEOUT(FogarelTest::differenceBetween(server, FogarelTest::snapshotOf(quintalva)).isEmpty(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(FogarelTest::differenceBetween(server, FogarelTest::snapshotOf(mall)).isEmpty(), 2000);
    }

    // One transfer received on two terminals, or received on one and undone on the other,
    // before either hears of the other: one wins, the other is told and changes nothing.
    void closedOnTwoTerminals_data()
    {
        QTest::addColumn<bool>("secondUndoes");
        QTest::newRow("received twice") << false;
        QTest::newRow("received and undone") << true;
    }

    void closedOnTwoTerminals()
    {
        QFETCH(bool, secondUndoes);
        const QString uri = m_server->newNumberedBase(u"traslado"_s);
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        const std::optional<int> id = a.sendTransfer(kQuintalva, {send(kCostilla, 60)}, UserRole::admin, u"velmiro"_s);
        QVERIFY(id);
        // The second terminal must know the transfer first; otherwise it could refuse merely
        // because the id is unknown to it.
        QTRY_VERIFY_WITH_TIMEOUT(b.transferById(*id), 2000);
        const double mallEntradas = a.itemById(kCostillaMall)->entradas();
        // a receives; b closes the same transfer before it hears of it.
        QVERIFY(a.receiveTransfer(*id, {{60, std::nullopt, false}}, kMall, UserRole::admin, u"prueba2"_s));
        // No waiting macro may be put between the two closings: it would let b process the news
        // from a, and the late terminal would no longer be tested.
        const bool second = secondUndoes
            ? b.cancelTransfer(*id, kQuintalva, UserRole::admin, u"velmiro"_s)
            : b.receiveTransfer(*id, {{60, std::nullopt, false}}, kMall, UserRole::admin, u"otro"_s);
        QVERIFY(!second);
        QCOMPARE(b.lastErrorKind(), std::optional(StoreError::Kind::transferClosed));
        // Checked without waiting, so b must already show the winner's result when its refused
        // call returns.
        QCOMPARE(b.transferById(*id)->estado, TransferState::recibido);
        InventoryRepository reader(uri);
        // 60 and not 120: the goods are entered once, and the name below is that of the first to
        // close, not "otro".
        QCOMPARE(reader.itemById(kCostillaMall)->entradas(), mallEntradas + 60);
        QCOMPARE(reader.transferById(*id)->cerradoPor, u"prueba2"_s);
        const QString difference = FogarelTest::differenceBetween(FogarelTest::snapshotOf(reader),
                                                                  FogarelTest::snapshotOf(b));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after it
// for the program to link.
FOGAREL_TEST_MAIN(TestTransfers)
#include "tst_transfers.moc"
