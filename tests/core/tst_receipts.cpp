/*
 * Puts deliveries through InventoryRepository::receiveGoods and checks stock entries, prices,
 * movements, the changed() signal and the stored data afterwards. The helpers receiptOf() and
 * line() build a delivery, and locationFor() picks the kind of store by name. The refusal tests
 * compare a snapshot from before the call with one from after it, and received() opens a lasting
 * store again to compare what was written. initTestCase() must have started the server before a
 * row asks for one, and cleanup() undoes the fixed clock.
 */
#include "test_main.h"

#include "base/clock.h"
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

using Receipt = InventoryRepository::Receipt;
using ReceiptLine = InventoryRepository::ReceiptLine;
using ReceiptProblem = InventoryRepository::ReceiptProblem;

// addColumn and QFETCH carry values through Qt's meta-type system, so the column types of
// refusedLine_data() are declared here, at global scope and ahead of their first use.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(QList<ReceiptLine>)
Q_DECLARE_METATYPE(ReceiptProblem)

namespace {

constexpr int kCostilla = 11;   // GR, $50.000, Quintalva
constexpr int kChuleton = 12;   // PZA, no price, Quintalva
constexpr int kLechera = 33;    // LATA, Quintalva
// A product of the other branch: a Quintalva delivery that names it is refused as otherBranch.
constexpr int kCostillaMall = 348;

// actualizarPrecio is left at the default Receipt gives it, which received() relies on to see the
// price change; a test that wants the price kept turns it off.
Receipt receiptOf(QList<ReceiptLine> lines, QString proveedor = u"Carnes del Sur"_s,
                  QString documento = u"F-0042"_s)
{
    Receipt receipt;
    receipt.proveedor = std::move(proveedor);
    receipt.documento = std::move(documento);
    receipt.lineas = std::move(lines);
    return receipt;
}

// An empty `unidad` means the product's own unit, and no `precio` leaves the product's price as it
// is. Tests about stale figures set readAtVersion on the finished line.
ReceiptLine line(int itemId, double cantidad, const QString &unidad = {},
                 std::optional<double> precio = std::nullopt)
{
    return {itemId, cantidad, unidad, precio, std::nullopt};
}

} // namespace

// A delivery of goods from a supplier: each line's entries and price, its movement, one write
// and one changed(); what is refused changes nothing; the same on a file and on a server shared
// by two terminals.
class TestReceipts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Started in initTestCase() and kept for the whole run; tests that want a server ask it for a
    // new base, so they do not work on one another's data.
    std::unique_ptr<PgTestServer> m_server;
    // Numbers the database files of the whole class. It is raised before use, so rows sharing
    // m_dir do not reopen a file left by an earlier one.
    int m_files = 0;

    // Where a new repository of `store` lives: in memory (empty), on a new SQLite file, or on
    // a new base of the server.
    QString locationFor(const QString &store)
    {
        if (store == u"memory"_s)
            return {};
        if (store == u"file"_s)
            return m_dir.filePath(u"r%1.db"_s.arg(++m_files));
        return m_server->newNumberedBase(u"recepcion"_s);
    }

    std::unique_ptr<InventoryRepository> repositoryOn(const QString &store)
    {
        return std::make_unique<InventoryRepository>(locationFor(store));
    }

    static void addStores()
    {
        QTest::addColumn<QString>("store");
    }

private Q_SLOTS:
    // When a check here fails, Qt Test skips the test functions, so they use m_dir and m_server
    // without testing them again.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<PgTestServer>();
        QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
    }

    // Runs after each data row, also after a failed one, so the time fixed by received() does not
    // leak into the next test.
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    // Three lines: in the product's unit, in a fixed factor's unit with a price, and through
    // the product's own equivalence. Each product's entries grow by its quantity in its own
    // unit, the price paid becomes its price in its unit, one movement per line says what came.
    void received_data()
    {
        addStores();
        QTest::newRow("memory") << u"memory"_s;
        QTest::newRow("file") << u"file"_s;
        QTest::newRow("server") << u"server"_s;
    }

    void received()
    {
        QFETCH(QString, store);
        const QString location = locationFor(store);
        auto repo = std::make_unique<InventoryRepository>(location);
        QVERIFY2(repo->openProblem().isEmpty(), qPrintable(repo->openProblem()));
        // One LATA holds 397 GR, so the 1985 GR delivered below come to 1985 / 397 = 5 LATA.
        QVERIFY(repo->setEquivalences(kLechera, {{1, u"LATA"_s, 397, u"GR"_s}}));
        const QDateTime when(QDate(2026, 5, 4), QTime(7, 30));
        Clock::setNowForTesting(when);
        // These pointers lead into the repository. They are read again after the delivery, so the
        // test also needs the items to be updated in place, and they must not be used once `repo`
        // is reset.
        InventoryItem *costilla = repo->itemById(kCostilla);
        InventoryItem *chuleton = repo->itemById(kChuleton);
        InventoryItem *lechera = repo->itemById(kLechera);
        const double costillaEntradas = costilla->entradas();
        const double chuletonEntradas = chuleton->entradas();
        const double lecheraEntradas = lechera->entradas();
        const std::optional<double> lecheraPrecio = lechera->precioUnitario();
        const qsizetype history = repo->movementsForSede(InventorySede::quintalva).size();

        // Created after setEquivalences(), so that the count covers the delivery alone.
        QSignalSpy changed(repo.get(), &InventoryRepository::changed);
        const Receipt receipt = receiptOf({line(kChuleton, 6), line(kCostilla, 2.5, u"kg"_s, 42000),
                                           line(kLechera, 1985, u"GR"_s)});
        QVERIFY2(repo->receiveGoods(receipt, InventorySede::quintalva, UserRole::admin, u"velmiro"_s),
                 qPrintable(repo->lastError()));
        QCOMPARE(changed.size(), 1);

        QCOMPARE(chuleton->entradas(), chuletonEntradas + 6);
        QCOMPARE(costilla->entradas(), costillaEntradas + 2500);
        QCOMPARE(lechera->entradas(), lecheraEntradas + 5);
        // The line's price is per kg: 42000 / 1000 = 42 per GR, the product's own unit. The
        // quantity goes the other way, 2.5 × 1000 = 2500 GR.
        QCOMPARE(costilla->precioUnitario(), std::optional(42.0));
        // Lines without a price leave the product's as it was, be it empty or set.
        QCOMPARE(chuleton->precioUnitario(), std::optional<double>());
        QCOMPARE(lechera->precioUnitario(), lecheraPrecio);

        const QList<const InventoryMovement *> movements = repo->movementsForSede(InventorySede::quintalva);
        QCOMPARE(movements.size(), history + 3);
        // Holds what differs from line to line; kind, date, employee and supplier are the same for
        // the three and are checked directly in the loop. The motivo gains a conversion part when
        // the line's unit is not the product's, and a price part when a price was given.
        struct Expected
        {
            const InventoryItem *item;
            double entradas;
            QString motivo;
        };
        // Newest first: the last line is the newest movement.
        const Expected expected[] = {
            {lechera, 5, u"Carnes del Sur · Documento F-0042 · 1.985 GR = 5 LATA"_s},
            {costilla, 2500, u"Carnes del Sur · Documento F-0042 · 2,5 kg = 2.500 GR · $42.000 por kg"_s},
            {chuleton, 6, u"Carnes del Sur · Documento F-0042"_s},
        };
        for (int i = 0; i < 3; ++i) {
            const InventoryMovement &m = *movements.at(i);
            QCOMPARE(m.itemId(), expected[i].item->id());
            QCOMPARE(m.kind(), MovementKind::entradaProveedor);
            QCOMPARE(m.entradas(), expected[i].entradas);
            QCOMPARE(m.salidas(), 0.0);
            QCOMPARE(m.motivo(), expected[i].motivo);
            QCOMPARE(m.empleado(), u"velmiro"_s);
            QCOMPARE(m.fecha(), when);
            // Holds because a product appears once in a delivery, so its stock after the movement
            // is its stock now.
            QCOMPARE(m.stockDespues(), std::optional(expected[i].item->stockActual()));
            QCOMPARE(InventoryRepository::supplierOf(m), u"Carnes del Sur"_s);
        }
        QVERIFY(repo->suppliers(InventorySede::quintalva).contains(u"Carnes del Sur"_s));
        QVERIFY(!repo->suppliers(InventorySede::mallTorrenzaPlaza).contains(u"Carnes del Sur"_s));

        // What was written is what the store read anew holds.
        if (!location.isEmpty()) {
            // The snapshot is taken while the first repository is open, and that one is closed
            // before the second opens, so the comparison rests on stored data and not on what the
            // first still held.
            const FogarelTest::RepositorySnapshot written = FogarelTest::snapshotOf(*repo);
            repo.reset();
            InventoryRepository again(location);
            const QString difference = FogarelTest::differenceBetween(written, FogarelTest::snapshotOf(again));
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }
    }

    // The delivery's price stays off the product when "actualizar precio" is off; the price
    // still says what was paid in the movement.
    void priceKeptWhenNotUpdated()
    {
        // Braces matter: with parentheses, `repo(QString())` would declare a function. The empty
        // location keeps this repository in memory.
        InventoryRepository repo{QString()};
        Receipt receipt = receiptOf({line(kCostilla, 100, QString(), 45)});
        receipt.actualizarPrecio = false;
        QVERIFY(repo.receiveGoods(receipt, InventorySede::quintalva, UserRole::admin, u"velmiro"_s));
        QCOMPARE(repo.itemById(kCostilla)->precioUnitario(), std::optional(50000.0));
        // The line is in the product's own unit, so the text has no conversion part; the 45 paid
        // appears here though the product still says 50000.
        QCOMPARE(repo.movementsForItem(kCostilla).first()->motivo(), u"Carnes del Sur · Documento F-0042 · $45 por GR"_s);
    }

    // A line that cannot be received: the whole delivery is refused, nothing changes, nothing
    // is notified, and the line's problem is named.
    void refusedLine_data()
    {
        QTest::addColumn<QList<ReceiptLine>>("lines");
        QTest::addColumn<int>("badLine");
        QTest::addColumn<ReceiptProblem>("problem");

        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("zero") << QList{line(kChuleton, 1), line(kCostilla, 0)} << 1 << ReceiptProblem::badQuantity;
        QTest::newRow("negative") << QList{line(kCostilla, -5)} << 0 << ReceiptProblem::badQuantity;
        QTest::newRow("not a number") << QList{line(kCostilla, nan)} << 0 << ReceiptProblem::badQuantity;
        QTest::newRow("infinite") << QList{line(kCostilla, inf)} << 0 << ReceiptProblem::badQuantity;
        QTest::newRow("1e308") << QList{line(kCostilla, 1e308)} << 0 << ReceiptProblem::badQuantity;
        // 2,000,000 KG × 1000 = 2,000,000,000 GR, and it is this figure the bound is held against,
        // not the typed one.
        QTest::newRow("beyond the field's bound once converted")
            << QList{line(kCostilla, 2e6, u"KG"_s)} << 0 << ReceiptProblem::badQuantity;
        QTest::newRow("the other branch's product")
            << QList{line(kChuleton, 1), line(kCostillaMall, 5)} << 1 << ReceiptProblem::otherBranch;
        QTest::newRow("no such product") << QList{line(77777, 5)} << 0 << ReceiptProblem::unknownProduct;
        QTest::newRow("a unit that does not convert")
            << QList{line(kCostilla, 5, u"LT"_s)} << 0 << ReceiptProblem::noConversion;
        // The products are compared, not their units: KG on the third line still repeats the GR of
        // the first. The later line, index 2, carries the problem and the first stays without one.
        QTest::newRow("a product typed twice")
            << QList{line(kCostilla, 5), line(kChuleton, 1), line(kCostilla, 2, u"KG"_s)} << 2
            << ReceiptProblem::repeated;
        QTest::newRow("a negative price")
            << QList{line(kCostilla, 5, QString(), -1.0)} << 0 << ReceiptProblem::badPrice;
        QTest::newRow("a price of 1e308")
            << QList{line(kCostilla, 5, QString(), 1e308)} << 0 << ReceiptProblem::badPrice;
        // NaN answers false to both < and >, so range comparisons that look for a bad price do not
        // catch it by themselves.
        QTest::newRow("a price that is no number")
            << QList{line(kCostilla, 5, QString(), nan)} << 0 << ReceiptProblem::badPrice;
    }

    void refusedLine()
    {
        QFETCH(QList<ReceiptLine>, lines);
        QFETCH(int, badLine);
        QFETCH(ReceiptProblem, problem);
        InventoryRepository repo(m_dir.filePath(u"refused%1.db"_s.arg(++m_files)));
        QVERIFY(repo.hasStore());
        const Receipt receipt = receiptOf(lines);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const std::optional<ReceiptProblem> found
                = repo.receiptLineProblem(receipt, i, InventorySede::quintalva);
            if (i == badLine)
                QCOMPARE(found, std::optional(problem));
            else
                QCOMPARE(found, std::optional<ReceiptProblem>());
        }
        const FogarelTest::RepositorySnapshot before = FogarelTest::snapshotOf(repo);
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        QVERIFY(!repo.receiveGoods(receipt, InventorySede::quintalva, UserRole::admin, u"velmiro"_s));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::invalidChange));
        QCOMPARE(changed.size(), 0);
        const QString difference = FogarelTest::differenceBetween(before, FogarelTest::snapshotOf(repo));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // A retired product, a delivery without supplier or lines, and a user: refused whole.
    void refusedDelivery_data()
    {
        QTest::addColumn<QString>("proveedor");
        QTest::addColumn<bool>("withLines");
        QTest::addColumn<bool>("retire");
        QTest::addColumn<UserRole>("role");
        QTest::addColumn<StoreError::Kind>("kind");

        // The delivery itself is sound, so the role alone causes the refusal, and it has an error
        // kind of its own.
        QTest::newRow("a user") << u"Carnes del Sur"_s << true << false << UserRole::user
                                << StoreError::Kind::notPermitted;
        // Three spaces count as no supplier.
        QTest::newRow("no supplier") << u"   "_s << true << false << UserRole::admin
                                     << StoreError::Kind::invalidChange;
        QTest::newRow("no lines") << u"Carnes del Sur"_s << false << false << UserRole::admin
                                  << StoreError::Kind::invalidChange;
        QTest::newRow("a retired product") << u"Carnes del Sur"_s << true << true << UserRole::admin
                                           << StoreError::Kind::invalidChange;
    }

    void refusedDelivery()
    {
        QFETCH(QString, proveedor);
        QFETCH(bool, withLines);
        QFETCH(bool, retire);
        QFETCH(UserRole, role);
        QFETCH(StoreError::Kind, kind);
        InventoryRepository repo(m_dir.filePath(u"whole%1.db"_s.arg(++m_files)));
        // Retiring happens before the snapshot and the spy, so its own change is not taken for one
        // made by the refused delivery.
        if (retire) {
            QVERIFY(repo.retireItem(repo.itemById(kCostilla), UserRole::admin, u"velmiro"_s));
            QCOMPARE(repo.receiptLineProblem(receiptOf({line(kCostilla, 5)}), 0, InventorySede::quintalva),
                     std::optional(ReceiptProblem::retired));
        }
        // The first line is good on its own; with the second line's product retired, it must be
        // held back too.
        const Receipt receipt = receiptOf(withLines ? QList{line(kChuleton, 2), line(kCostilla, 5)} : QList<ReceiptLine>{},
                                          proveedor);
        const FogarelTest::RepositorySnapshot before = FogarelTest::snapshotOf(repo);
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        QVERIFY(!repo.receiveGoods(receipt, InventorySede::quintalva, role, u"velmiro"_s));
        QCOMPARE(repo.lastErrorKind(), std::optional(kind));
        QVERIFY(!repo.lastError().isEmpty());
        QCOMPARE(changed.size(), 0);
        const QString difference = FogarelTest::differenceBetween(before, FogarelTest::snapshotOf(repo));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The suppliers offered: the branch's products' usual ones and its earlier deliveries',
    // each once whatever its case, sorted; the other branch's stay there.
    void suppliersKnown()
    {
        InventoryRepository repo{QString()};
        // Gives a Quintalva product a usual supplier that has no delivery here, so the list must
        // take names from the products as well as from the movements.
        InventoryRepository::ItemEdit edit{u"Chuleton de Cerdo"_s, u"CARNES"_s, u"PZA"_s, 5, 30, std::nullopt,
                                           u"Avícola Norte"_s, QString(), std::nullopt};
        QVERIFY(repo.updateItem(repo.itemById(kChuleton), edit, UserRole::admin, u"velmiro"_s));
        edit = {u"Costilla de Cordero"_s, u"CARNES"_s, u"GR"_s, 2000, 5000, 50000.0, u"Ovinos Sur"_s, QString(),
                std::nullopt};
        QVERIFY(repo.updateItem(repo.itemById(kCostillaMall), edit, UserRole::admin, u"velmiro"_s));
        QVERIFY(repo.receiveGoods(receiptOf({line(kCostilla, 1)}, u"  Carnes del Sur "_s), InventorySede::quintalva,
                                  UserRole::admin, u"velmiro"_s));
        // The same supplier in lower case and without the spaces around it: the two become one
        // entry, and the spelling of this later delivery is the one expected below.
        QVERIFY(repo.receiveGoods(receiptOf({line(kCostilla, 1)}, u"carnes del sur"_s, QString()),
                                  InventorySede::quintalva, UserRole::admin, u"velmiro"_s));
        QVERIFY(repo.receiveGoods(receiptOf({line(kChuleton, 1)}, u"Bodega Central"_s), InventorySede::quintalva,
                                  UserRole::admin, u"velmiro"_s));
        QCOMPARE(repo.suppliers(InventorySede::quintalva),
                 (QStringList{u"Avícola Norte"_s, u"Bodega Central"_s, u"carnes del sur"_s}));
        QCOMPARE(repo.suppliers(InventorySede::mallTorrenzaPlaza), QStringList{u"Ovinos Sur"_s});
    }

    // A line made from figures another count changed since: the delivery is refused whole
    // (changedByOther) and nothing of it is written, on a file and on a server.
    void changedSinceRead_data()
    {
        addStores();
        QTest::newRow("file") << u"file"_s;
        QTest::newRow("server") << u"server"_s;
    }

    void changedSinceRead()
    {
        QFETCH(QString, store);
        auto repo = repositoryOn(store);
        QVERIFY(repo->hasStore());
        Receipt receipt = receiptOf({line(kChuleton, 2), line(kCostilla, 5)});
        // Ties the second line to the product's version at this point. The first line has no such
        // tie, yet it is refused along with the second.
        receipt.lineas[1].readAtVersion = repo->itemVersion(kCostilla);
        // The count moves the product on from the version just noted.
        QVERIFY(repo->registerMovement(repo->itemById(kCostilla), 100, 20, u"conteo"_s, u"velmiro"_s));
        const FogarelTest::RepositorySnapshot before = FogarelTest::snapshotOf(*repo);
        QVERIFY(!repo->receiveGoods(receipt, InventorySede::quintalva, UserRole::admin, u"velmiro"_s));
        QCOMPARE(repo->lastErrorKind(), std::optional(StoreError::Kind::changedByOther));
        const QString difference = FogarelTest::differenceBetween(before, FogarelTest::snapshotOf(*repo));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // Made again from what is held now, it goes through.
        receipt.lineas[1].readAtVersion = repo->itemVersion(kCostilla);
        QVERIFY(repo->receiveGoods(receipt, InventorySede::quintalva, UserRole::admin, u"velmiro"_s));
        // 100 from the count and 5 delivered. Had the refused attempt left its 5 behind, this
        // would be 110.
        QCOMPARE(repo->itemById(kCostilla)->entradas(), 105.0);
    }

    // Two terminals on one base: a delivery on one is shown on the other with one changed(),
    // figures, price and movements alike; a delivery made there from figures read before it
    // is refused whole.
    void deliveryReachesTheOtherTerminal()
    {
        const QString uri = m_server->newNumberedBase(u"recepcion"_s);
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        QVERIFY(a.hasStore() && b.hasStore());
        const qint64 readAt = b.itemVersion(kCostilla);
        int changes = 0;
        connect(&b, &InventoryRepository::changed, this, [&] { ++changes; });
        QVERIFY(a.receiveGoods(receiptOf({line(kCostilla, 3, u"KG"_s, 39000), line(kChuleton, 4)}),
                               InventorySede::quintalva, UserRole::admin, u"velmiro"_s));
        // Runs the event loop for up to a second so that news of the delivery can reach b. The
        // price is 39000 per KG, so 39000 / 1000 = 39 per GR.
        QTRY_COMPARE_WITH_TIMEOUT(b.itemById(kCostilla)->precioUnitario(), std::optional(39.0), 1000);
        // Checked once the price has arrived: one signal for a delivery of two lines, not one per
        // line.
        QCOMPARE(changes, 1);
        QCOMPARE(b.movementsForItem(kChuleton).first()->kind(), MovementKind::entradaProveedor);
        QCOMPARE(b.suppliers(InventorySede::quintalva), QStringList{u"Carnes del Sur"_s});

        Receipt late = receiptOf({line(kChuleton, 1), line(kCostilla, 1)}, u"Otro"_s);
        // By now b holds the new figures, so the refusal comes from the old version in the line
        // and not from b being behind.
        late.lineas[1].readAtVersion = readAt;
        QVERIFY(!b.receiveGoods(late, InventorySede::quintalva, UserRole::admin, u"prueba2"_s));
        QCOMPARE(b.lastErrorKind(), std::optional(StoreError::Kind::changedByOther));
        // A third repository reads the base afresh; with a and b both equal to it, neither
        // terminal shows something that is not stored.
        InventoryRepository reader(uri);
        const QString difference = FogarelTest::differenceBetween(FogarelTest::snapshotOf(a),
                                                                  FogarelTest::snapshotOf(reader));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QVERIFY(FogarelTest::differenceBetween(FogarelTest::snapshotOf(b), FogarelTest::snapshotOf(reader)).isEmpty());
    }
};

FOGAREL_TEST_MAIN(TestReceipts)
#include "tst_receipts.moc"
