#include "test_main.h"

#include "base/clock.h"
#include "base/text_format.h"
#include "pg_test_server.h"
#include "repository_snapshot.h"
#include "state/inventory_repository.h"
#include "store/sql_store.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2026, 3, 12), QTime(14, 5));

enum class Backend { memory, file, server };

// What is done to the product.
enum class Action { use, listedWaste, ownWordsWaste };

// The first product of Quintalva with stock, and one of the other branch.
InventoryItem *quintalvaItem(InventoryRepository &repo)
{
    return repo.itemsForArea(InventorySede::quintalva, InventoryArea::cocina).first();
}

InventoryItem *otherBranchItem(InventoryRepository &repo)
{
    return repo.itemsForSede(InventorySede::mallTorrenzaPlaza).first();
}

} // namespace

// What happens to a product's stock that adds to its running totals: uses, waste and their
// undoing, each with its movement (kind, reason, stock after, number), in memory, on an SQLite
// file and on a PostgreSQL server shared by two terminals; and every refusal, which changes
// nothing.
class TestStockChanges : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<PgTestServer> m_server;
    int m_files = 0;

    // A new store of the backend (empty for memory).
    QString location(Backend backend)
    {
        switch (backend) {
        case Backend::memory:
            return {};
        case Backend::file:
            return m_dir.filePath(u"stock-%1.db"_s.arg(++m_files));
        case Backend::server:
            return m_server->newNumberedBase(u"stock"_s);
        }
        return {};
    }

    bool serverMissing(Backend backend) const
    {
        return backend == Backend::server && !m_server->problem().isEmpty();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<PgTestServer>();
    }
    void init() { Clock::setNowForTesting(kNow); }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void recorded_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<Action>("action");
        QTest::addColumn<double>("cantidad");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("motivo");
        const struct
        {
            const char *name;
            Backend backend;
        } backends[] = {{"memory", Backend::memory}, {"file", Backend::file}, {"server", Backend::server}};
        for (const auto &b : backends) {
            QTest::addRow("use, %s", b.name) << b.backend << Action::use << 2.5 << QString()
                                              << int(MovementKind::uso) << QString();
            QTest::addRow("a tiny use, %s", b.name) << b.backend << Action::use << 1e-7 << QString()
                                                     << int(MovementKind::uso) << QString();
            QTest::addRow("expired, %s", b.name) << b.backend << Action::listedWaste << 0.1 + 0.2
                                                  << u"Vencido"_s << int(MovementKind::merma)
                                                  << u"Merma: Vencido"_s;
            QTest::addRow("badly prepared, %s", b.name)
                << b.backend << Action::listedWaste << 3.0 << u"Error de preparación"_s
                << int(MovementKind::merma) << u"Merma: Error de preparación"_s;
            QTest::addRow("own words, %s", b.name) << b.backend << Action::ownWordsWaste << 1.0
                                                    << u"  Se cayó \"todo\" 🥩  "_s
                                                    << int(MovementKind::merma) << u"Se cayó \"todo\" 🥩"_s;
        }
    }
    void recorded()
    {
        QFETCH(Backend, backend);
        QFETCH(Action, action);
        QFETCH(double, cantidad);
        QFETCH(QString, reason);
        QFETCH(int, kind);
        QFETCH(QString, motivo);
        if (serverMissing(backend))
            QSKIP(qPrintable(m_server->problem()));
        const QString where = location(backend);
        FogarelTest::RepositorySnapshot held;
        double salidas = 0;
        int id = 0;
        {
            InventoryRepository repo(where);
            QVERIFY2(repo.openProblem().isEmpty(), qPrintable(repo.openProblem()));
            InventoryItem *item = quintalvaItem(repo);
            id = item->id();
            const double entradasBefore = item->entradas();
            const double salidasBefore = item->salidas();
            const qint64 newest = repo.movementsForSede(InventorySede::quintalva).first()->numero();
            QSignalSpy changed(&repo, &InventoryRepository::changed);
            const bool done = action == Action::use
                ? repo.recordUse(item, InventorySede::quintalva, cantidad, u"prueba2"_s)
                : repo.recordWaste(item, InventorySede::quintalva, cantidad, reason, u"prueba2"_s);
            QVERIFY2(done, qPrintable(repo.lastError()));
            QCOMPARE(changed.count(), 1);
            // What happened is added to the outputs; the entries stay.
            QCOMPARE(item->entradas(), entradasBefore);
            QCOMPARE(item->salidas(), salidasBefore + cantidad);
            salidas = item->salidas();
            const InventoryMovement *m = repo.movementsForItem(id).first();
            QCOMPARE(int(m->kind()), kind);
            QCOMPARE(m->motivo(), motivo);
            QCOMPARE(m->entradas(), 0.0);
            QCOMPARE(m->salidas(), cantidad);
            QCOMPARE(m->empleado(), u"prueba2"_s);
            QCOMPARE(m->stockDespues(), std::optional<double>(item->stockActual()));
            QVERIFY(m->numero() > newest);
            QCOMPARE(repo.movementByNumber(m->numero()), m);
            QVERIFY(!repo.isReversed(*m));
            held = FogarelTest::snapshotOf(repo);
        }
        if (backend == Backend::memory)
            return;
        // Read back whole, numbers too.
        InventoryRepository again(where);
        QCOMPARE(again.itemById(id)->salidas(), salidas);
        const QString difference = FogarelTest::differenceBetween(held, FogarelTest::snapshotOf(again));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void refused_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("what"); // a quantity, or "other branch", "retired", "no reason", "server gone"
        QTest::addColumn<int>("kind");
        const int quantity = int(StoreError::Kind::invalidQuantity);
        const struct
        {
            const char *what;
            int kind;
        } cases[] = {{"0", quantity},
                     {"-0", quantity},
                     {"-2", quantity},
                     {"1e308", quantity},
                     {"nan", quantity},
                     {"inf", quantity},
                     {"other branch", int(StoreError::Kind::otherBranch)},
                     {"retired", int(StoreError::Kind::retiredProduct)}};
        for (const Backend backend : {Backend::memory, Backend::file}) {
            const char *b = backend == Backend::memory ? "memory" : "file";
            for (const auto &c : cases) {
                QTest::addRow("use, %s, %s", c.what, b) << backend << Action::use << QString::fromUtf8(c.what) << c.kind;
                QTest::addRow("waste, %s, %s", c.what, b)
                    << backend << Action::listedWaste << QString::fromUtf8(c.what) << c.kind;
            }
            QTest::addRow("waste, no reason, %s", b) << backend << Action::ownWordsWaste << u"no reason"_s
                                                     << int(StoreError::Kind::missingReason);
        }
        // The first write finds the connection gone, in the driver's words: any kind of failure.
        QTest::newRow("use, server gone") << Backend::server << Action::use << u"server gone"_s << -1;
        QTest::newRow("waste, server gone") << Backend::server << Action::listedWaste << u"server gone"_s << -1;
    }
    void refused()
    {
        QFETCH(Backend, backend);
        QFETCH(Action, action);
        QFETCH(QString, what);
        QFETCH(int, kind);
        if (serverMissing(backend))
            QSKIP(qPrintable(m_server->problem()));
        InventoryRepository repo(location(backend));
        QVERIFY2(repo.openProblem().isEmpty(), qPrintable(repo.openProblem()));
        InventoryItem *item = quintalvaItem(repo);
        double cantidad = 1;
        if (what == u"other branch"_s) {
            item = otherBranchItem(repo);
        } else if (what == u"retired"_s) {
            QVERIFY(repo.retireItem(item, UserRole::admin, u"velmiro"_s));
        } else if (what == u"server gone"_s) {
            QVERIFY(repo.isConnected());
            QVERIFY(m_server->stop());
        } else if (what != u"no reason"_s) {
            bool ok = false;
            cantidad = what == u"nan"_s ? std::numeric_limits<double>::quiet_NaN()
                : what == u"inf"_s      ? std::numeric_limits<double>::infinity()
                                        : what.toDouble(&ok);
            QVERIFY(ok || !std::isfinite(cantidad));
        }
        const FogarelTest::RepositorySnapshot before = FogarelTest::snapshotOf(repo);
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        const QString reason = action == Action::ownWordsWaste ? u"   "_s : u"Dañado"_s;
        const bool done = action == Action::use
            ? repo.recordUse(item, InventorySede::quintalva, cantidad, u"velmiro"_s)
            : repo.recordWaste(item, InventorySede::quintalva, cantidad, reason, u"velmiro"_s);
        if (what == u"server gone"_s) {
            QVERIFY(m_server->start());
            QVERIFY(!repo.isConnected());
        }
        QVERIFY(!done);
        QVERIFY(repo.lastErrorKind());
        if (kind >= 0)
            QCOMPARE(int(*repo.lastErrorKind()), kind);
        QVERIFY2(repo.lastError().startsWith(u"No se pudo guardar: "_s), qPrintable(repo.lastError()));
        QCOMPARE(changed.count(), 0);
        const QString difference = FogarelTest::differenceBetween(before, FogarelTest::snapshotOf(repo));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Outputs that a use would take past the largest figure are refused, not rounded.
    void outputsPastTheLargestFigure()
    {
        InventoryRepository repo{QString()};
        InventoryItem *item = quintalvaItem(repo);
        const double room = TextFormat::kMaxFieldMagnitude - item->salidas();
        QVERIFY(!repo.recordUse(item, InventorySede::quintalva, room * 2, u"velmiro"_s));
        QCOMPARE(repo.lastErrorKind(), StoreError::Kind::invalidQuantity);
        QVERIFY2(repo.recordUse(item, InventorySede::quintalva, room, u"velmiro"_s), qPrintable(repo.lastError()));
    }

    // A count read at a version another terminal has moved on from is refused; a use likewise.
    void staleVersionIsRefused()
    {
        InventoryRepository repo(location(Backend::file));
        InventoryItem *item = quintalvaItem(repo);
        const qint64 read = item->version();
        QVERIFY(repo.recordUse(item, InventorySede::quintalva, 1, u"velmiro"_s, read));
        const double salidas = item->salidas();
        QVERIFY(!repo.recordWaste(item, InventorySede::quintalva, 1, u"Dañado"_s, u"velmiro"_s, read));
        QCOMPARE(repo.lastErrorKind(), StoreError::Kind::changedByOther);
        QCOMPARE(item->salidas(), salidas);
    }

    void undone_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<int>("kind");
        for (const Backend backend : {Backend::memory, Backend::file, Backend::server}) {
            const char *b = backend == Backend::memory ? "memory" : backend == Backend::file ? "file" : "server";
            QTest::addRow("use, %s", b) << backend << int(MovementKind::uso);
            QTest::addRow("waste, %s", b) << backend << int(MovementKind::merma);
            if (backend != Backend::memory)
                QTest::addRow("supplier's receipt, %s", b) << backend << int(MovementKind::entradaProveedor);
        }
    }
    void undone()
    {
        QFETCH(Backend, backend);
        QFETCH(int, kind);
        if (serverMissing(backend))
            QSKIP(qPrintable(m_server->problem()));
        const QString where = location(backend);
        int id = 0;
        if (kind == int(MovementKind::entradaProveedor)) {
            // A receipt of 5 written to the store by hand, as a receipt is: entries grow.
            InventoryRepository seeded(where);
            id = quintalvaItem(seeded)->id();
        }
        if (kind == int(MovementKind::entradaProveedor)) {
            SqlStore::Opened opened = SqlStore::open(where, [] { return StoreContents{}; });
            QVERIFY(opened.store);
            StoreContents read;
            QVERIFY(!opened.store->load(&read));
            const InventoryItem *item = nullptr;
            for (const auto &i : read.items) {
                if (i->id() == id)
                    item = i.get();
            }
            QVERIFY(item);
            const InventoryMovement receipt(*item, 5, 0, u"Proveedor: Granja Sur · Factura 77"_s, u"velmiro"_s,
                                            kNow.addSecs(-600),
                                            MovementDetail::of(MovementKind::entradaProveedor,
                                                               item->stockActual() + 5));
            SqlStore::Written written;
            QVERIFY(!opened.store->saveStockChange(id, item->entradas() + 5, item->salidas(), receipt,
                                                   item->version(), &written));
        }
        FogarelTest::RepositorySnapshot held;
        {
            InventoryRepository repo(where);
            QVERIFY2(repo.openProblem().isEmpty(), qPrintable(repo.openProblem()));
            InventoryItem *item = id ? repo.itemById(id) : quintalvaItem(repo);
            id = item->id();
            Clock::setNowForTesting(kNow.addSecs(-600));
            if (kind == int(MovementKind::uso))
                QVERIFY(repo.recordUse(item, InventorySede::quintalva, 2, u"prueba2"_s));
            else if (kind == int(MovementKind::merma))
                QVERIFY(repo.recordWaste(item, InventorySede::quintalva, 2, u"Vencido"_s, u"prueba2"_s));
            Clock::setNowForTesting(kNow);
            const InventoryMovement *original = repo.movementsForItem(id).first();
            QCOMPARE(int(original->kind()), kind);
            const double entradas = item->entradas() - original->entradas();
            const double salidas = item->salidas() - original->salidas();

            // A user may not; an administrator at the other branch may not.
            QVERIFY(!repo.reverseMovement(original->numero(), InventorySede::quintalva, UserRole::user, u"prueba2"_s));
            QCOMPARE(repo.lastErrorKind(), StoreError::Kind::notPermitted);
            QVERIFY(!repo.reverseMovement(original->numero(), InventorySede::mallTorrenzaPlaza, UserRole::admin,
                                          u"velmiro"_s));
            QCOMPARE(repo.lastErrorKind(), StoreError::Kind::otherBranch);

            QSignalSpy changed(&repo, &InventoryRepository::changed);
            QVERIFY2(repo.reverseMovement(original->numero(), InventorySede::quintalva, UserRole::admin, u"velmiro"_s),
                     qPrintable(repo.lastError()));
            QCOMPARE(changed.count(), 1);
            QCOMPARE(item->entradas(), entradas);
            QCOMPARE(item->salidas(), salidas);
            const InventoryMovement *undo = repo.movementsForItem(id).first();
            QCOMPARE(undo->kind(), MovementKind::anulacion);
            QCOMPARE(undo->anula(), std::optional<qint64>(original->numero()));
            QCOMPARE(undo->motivo(), u"Anulación de %1 12/03 13:55 · %2 %3"_s.arg(
                                         label(MovementKind(kind)), kind == int(MovementKind::entradaProveedor) ? u"5"_s : u"2"_s,
                                         item->unidad()));
            QCOMPARE(undo->stockDespues(), std::optional<double>(item->stockActual()));
            QCOMPARE(undo->entradas(), -original->entradas() + 0.0);
            QCOMPARE(undo->salidas(), -original->salidas() + 0.0);
            // The original stays as it was, now undone.
            QCOMPARE(repo.movementsForItem(id).at(1), original);
            QCOMPARE(int(original->kind()), kind);
            QVERIFY(repo.isReversed(*original));
            QVERIFY(!repo.isReversed(*undo));

            // Not twice, and an undo is not undone.
            QVERIFY(!repo.reverseMovement(original->numero(), InventorySede::quintalva, UserRole::admin, u"velmiro"_s));
            QCOMPARE(repo.lastErrorKind(), StoreError::Kind::alreadyReversed);
            QVERIFY(!repo.reverseMovement(undo->numero(), InventorySede::quintalva, UserRole::admin, u"velmiro"_s));
            QCOMPARE(repo.lastErrorKind(), StoreError::Kind::notReversible);
            QCOMPARE(changed.count(), 1);
            held = FogarelTest::snapshotOf(repo);
        }
        if (backend == Backend::memory)
            return;
        InventoryRepository again(where);
        const QString difference = FogarelTest::differenceBetween(held, FogarelTest::snapshotOf(again));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        const InventoryMovement *undo = again.movementsForItem(id).first();
        QVERIFY(again.isReversed(*again.movementByNumber(*undo->anula())));
    }

    // A count, a delivered order, a new product's entry, a correction: not undone this way.
    void notUndone_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("count") << int(MovementKind::conteo);
        QTest::newRow("delivered order") << int(MovementKind::pedidoEntregado);
        QTest::newRow("new product") << int(MovementKind::altaProducto);
        QTest::newRow("correction") << int(MovementKind::correccion);
    }
    void notUndone()
    {
        QFETCH(int, kind);
        InventoryRepository repo{QString()};
        InventoryItem *item = repo.addItem(InventorySede::quintalva, InventoryArea::cocina, u"CARNES"_s,
                                           u"Osobuco"_s, u"KG"_s, 1, 5, 9, 100, u"velmiro"_s);
        QVERIFY(item);
        switch (MovementKind(kind)) {
        case MovementKind::conteo:
            QVERIFY(repo.registerMovement(item, 3, 1, QString(), u"velmiro"_s));
            break;
        case MovementKind::pedidoEntregado: {
            const Dish *dish = repo.menu().first();
            QVERIFY(repo.linkIngredient(InventorySede::quintalva, dish->ingredientes().front().nombre(), item->id()));
            RestaurantOrder *order = repo.createOrder(u"velmiro"_s, {{dish->id(), dish->nombre(), 1, {}}}, u"2"_s,
                                                      InventorySede::quintalva);
            QVERIFY(order && repo.markDelivered(order, u"velmiro"_s));
            break;
        }
        case MovementKind::correccion:
            QVERIFY(repo.retireItem(item, UserRole::admin, u"velmiro"_s));
            QVERIFY(repo.restoreItem(item, UserRole::admin, u"velmiro"_s));
            break;
        default:
            break;
        }
        const InventoryMovement *m = repo.movementsForItem(item->id()).first();
        QCOMPARE(int(m->kind()), kind);
        QVERIFY(!InventoryRepository::isReversible(m->kind()));
        const FogarelTest::RepositorySnapshot before = FogarelTest::snapshotOf(repo);
        QVERIFY(!repo.reverseMovement(m->numero(), InventorySede::quintalva, UserRole::admin, u"velmiro"_s));
        QCOMPARE(repo.lastErrorKind(), StoreError::Kind::notReversible);
        QVERIFY(!repo.reverseMovement(0, InventorySede::quintalva, UserRole::admin, u"velmiro"_s));
        QCOMPARE(repo.lastErrorKind(), StoreError::Kind::notReversible);
        const QString difference = FogarelTest::differenceBetween(before, FogarelTest::snapshotOf(repo));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Two terminals of one server: each sees the other's uses and waste at once, with the same
    // numbers; both undo one waste at once, and one of them wins.
    void twoTerminals()
    {
        if (serverMissing(Backend::server))
            QSKIP(qPrintable(m_server->problem()));
        const QString uri = location(Backend::server);
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        QVERIFY2(a.openProblem().isEmpty() && b.openProblem().isEmpty(), qPrintable(a.openProblem()));
        const int id = quintalvaItem(a)->id();
        QVERIFY(a.recordUse(a.itemById(id), InventorySede::quintalva, 1.5, u"prueba2"_s));
        QTRY_COMPARE_WITH_TIMEOUT(b.itemById(id)->version(), a.itemById(id)->version(), 2000);
        QCOMPARE(b.movementsForItem(id).first()->kind(), MovementKind::uso);
        QVERIFY2(b.recordWaste(b.itemById(id), InventorySede::quintalva, 0.5, u"Dañado"_s, u"velmiro"_s),
                 qPrintable(b.lastError()));
        QTRY_COMPARE_WITH_TIMEOUT(a.itemById(id)->version(), b.itemById(id)->version(), 2000);
        QCOMPARE(a.itemById(id)->salidas(), b.itemById(id)->salidas());
        const InventoryMovement *waste = a.movementsForItem(id).first();
        QCOMPARE(waste->kind(), MovementKind::merma);
        QCOMPARE(waste->numero(), b.movementsForItem(id).first()->numero());

        // Both undo it from what they hold: one wins, the other is told and changes nothing more.
        const qint64 numero = waste->numero();
        const bool onA = a.reverseMovement(numero, InventorySede::quintalva, UserRole::admin, u"velmiro"_s);
        const bool onB = b.reverseMovement(numero, InventorySede::quintalva, UserRole::admin, u"velmiro"_s);
        QVERIFY(onA);
        QVERIFY(!onB);
        QVERIFY(b.lastErrorKind() == StoreError::Kind::changedByOther
                || b.lastErrorKind() == StoreError::Kind::alreadyReversed);
        QTRY_VERIFY_WITH_TIMEOUT(b.isReversed(*b.movementByNumber(numero)), 2000);
        QVERIFY(!b.reverseMovement(numero, InventorySede::quintalva, UserRole::admin, u"velmiro"_s));
        QCOMPARE(b.lastErrorKind(), StoreError::Kind::alreadyReversed);
        QCOMPARE(a.itemById(id)->salidas(), b.itemById(id)->salidas());

        // Every terminal numbers every movement as the store does.
        InventoryRepository reader(uri);
        const QString ab = FogarelTest::differenceBetween(FogarelTest::snapshotOf(a), FogarelTest::snapshotOf(b));
        QVERIFY2(ab.isEmpty(), qPrintable(ab));
        const QString ar = FogarelTest::differenceBetween(FogarelTest::snapshotOf(a), FogarelTest::snapshotOf(reader));
        QVERIFY2(ar.isEmpty(), qPrintable(ar));
    }
};

FOGAREL_TEST_MAIN(TestStockChanges)
#include "tst_stock_changes.moc"
