#include "test_main.h"
#include "state/inventory_repository.h"
#include "store/store_connection.h"
#include "store/store_dialect.h"
#include "pause_guard.h"
#include "pg_test_server.h"
#include "repository_snapshot.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// What the process writes on stderr while it lives (the client library writes there by
// itself, past Qt's message handler).
class StderrCapture
{
public:
    StderrCapture()
    {
        if (!m_file.open())
            return;
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { (void)take(); }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Ends the capture; what was written.
    QString take()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
        QFile read(m_file.fileName());
        return read.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(read.readAll()) : QString();
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

// A server that stops answering without closing its connections (its processes stopped, as a
// hung server or a network that drops packets looks): no call of the terminal waits for it
// without end, saves are refused meanwhile, the terminal shows what the server really holds once
// it answers again, and nothing is written on stderr.
class TestServerPause : public QObject
{
    Q_OBJECT

    std::unique_ptr<PgTestServer> m_server;
    bool m_paused = false;
    bool m_stopped = false;

    QString freshBase()
    {
        const QString uri = m_server->newNumberedBase(u"pausa"_s);
        [&] { QVERIFY2(!uri.isEmpty(), "could not create a base"); }();
        return uri;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<PgTestServer>();
        QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
    }

    void cleanup()
    {
        // A failed check leaves no server stopped for the next test.
        if (m_paused)
            QVERIFY(m_server->resume());
        m_paused = false;
        if (m_stopped)
            QVERIFY(m_server->start());
        m_stopped = false;
    }

    // A save sent to a paused server is refused as not answered, and so is every save after it
    // while the pause lasts. Once the server answers, the terminal holds what the server holds:
    // a save the server did commit after all shows as saved, one it did not as not saved.
    void saveDuringAPauseIsNeverGuessed_data()
    {
        QTest::addColumn<int>("mutation");
        QTest::newRow("count") << 0;
        QTest::newRow("new product") << 1;
        QTest::newRow("new order") << 2;
        QTest::newRow("purchase order") << 3;
    }

    void saveDuringAPauseIsNeverGuessed()
    {
        QFETCH(int, mutation);
        const QString uri = freshBase();
        InventoryRepository a(uri);
        QVERIFY2(a.openProblem().isEmpty(), qPrintable(a.openProblem()));
        const FogarelTest::RepositorySnapshot before = FogarelTest::snapshotOf(a);
        const auto save = [&] {
            switch (mutation) {
            case 0:
                return a.registerMovement(a.itemById(14), 1, 2, u"durante la pausa"_s, u"velmiro"_s);
            case 1:
                return a.addItem(InventorySede::quintalva, InventoryArea::cocina, u"Carnes"_s, u"Arrachera"_s,
                                 u"KG"_s, 1, 5, 3, std::nullopt, u"velmiro"_s)
                       != nullptr;
            case 2:
                return a.createOrder(u"velmiro"_s, {{1, u"Plato"_s, 1, QString()}}, u"1"_s, InventorySede::quintalva)
                       != nullptr;
            default:
                return a.createPurchaseOrders(InventorySede::quintalva, {{std::nullopt, u"Carnes del Sur"_s, {{14, 1}}}},
                                              UserRole::admin, u"velmiro"_s)
                    .has_value();
            }
        };
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        StderrCapture stderrLines;

        QVERIFY(m_server->pause());
        m_paused = true;
        QVERIFY(!save());
        QCOMPARE(a.lastError(), u"No se pudo guardar: el servidor de datos no responde (si el cambio "
                                "llegó a guardarse, se verá cuando vuelva la conexión)"_s);
        QVERIFY(!a.isConnected());
        QVERIFY(!save());
        QCOMPARE(a.lastError(), u"No se pudo guardar: no hay conexión con el servidor de datos"_s);
        const QString difference = FogarelTest::differenceBetween(before, FogarelTest::snapshotOf(a));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));

        QVERIFY(m_server->resume());
        m_paused = false;
        QTRY_VERIFY_WITH_TIMEOUT(a.isConnected(), 15000);
        // What the server holds, seen from a terminal that starts now.
        const auto matchesTheServer = [&] {
            InventoryRepository fresh(uri);
            return FogarelTest::differenceBetween(FogarelTest::snapshotOf(fresh), FogarelTest::snapshotOf(a));
        };
        QTRY_VERIFY_WITH_TIMEOUT(matchesTheServer().isEmpty(), 5000);
        QVERIFY(save());
        const QString lines = stderrLines.take();
        QVERIFY2(lines.isEmpty(), qPrintable(lines));
    }

    // A save reported not saved because the server gave no answer in time, found committed
    // once it answers again: the terminal says so once (storedAfterAll), and only then. Whether
    // the server committed it is the server's to say: both ways are checked against it.
    void storedAfterAllIsToldOnce_data() { saveDuringAPauseIsNeverGuessed_data(); }

    void storedAfterAllIsToldOnce()
    {
        QFETCH(int, mutation);
        const QString uri = freshBase();
        InventoryRepository a(uri);
        QVERIFY2(a.openProblem().isEmpty(), qPrintable(a.openProblem()));
        QString why = u"antes %1"_s.arg(mutation);
        const auto save = [&] {
            switch (mutation) {
            case 0:
                return a.registerMovement(a.itemById(14), 1, 2, why, u"velmiro"_s);
            case 1:
                return a.addItem(InventorySede::quintalva, InventoryArea::cocina, u"Carnes"_s, why, u"KG"_s, 1, 5, 3,
                                 std::nullopt, u"velmiro"_s)
                       != nullptr;
            case 2:
                return a.createOrder(u"velmiro"_s, {{1, u"Plato"_s, 1, QString()}}, why, InventorySede::quintalva)
                       != nullptr;
            default:
                return a.createPurchaseOrders(InventorySede::quintalva, {{std::nullopt, u"Carnes del Sur"_s, {{14, 1}}}},
                                              UserRole::admin, why)
                    .has_value();
            }
        };
        // What the server holds of that save, seen from a terminal that starts now.
        const auto committed = [&] {
            InventoryRepository fresh(uri);
            const auto &movements = fresh.movementsForSede(InventorySede::quintalva);
            const bool movement = std::any_of(movements.cbegin(), movements.cend(), [&](const InventoryMovement *m) {
                return m->motivo() == why || m->nombre() == why;
            });
            const auto orders = fresh.ordersForSede(InventorySede::quintalva);
            const auto purchases = fresh.purchaseOrdersOf(InventorySede::quintalva);
            return movement || std::any_of(orders.cbegin(), orders.cend(), [&](const RestaurantOrder *o) {
                return o->mesa() == why;
            }) || std::any_of(purchases.cbegin(), purchases.cend(), [&](const PurchaseOrder *o) {
                return o->creadoPor == why;
            });
        };
        QSignalSpy told(&a, &InventoryRepository::storedAfterAll);
        // The same save once before: its statements are prepared, so that the one during the
        // pause reaches the server whole (and may be committed when it goes on).
        QVERIFY(save());
        why = u"sin respuesta %1"_s.arg(mutation);

        QVERIFY(m_server->pause());
        m_paused = true;
        QVERIFY(!save());
        QCOMPARE(a.lastErrorKind(), StoreError::Kind::notAnswering);
        QVERIFY(m_server->resume());
        m_paused = false;
        QTRY_VERIFY_WITH_TIMEOUT(a.isConnected(), 15000);
        const auto matchesTheServer = [&] {
            InventoryRepository fresh(uri);
            return FogarelTest::differenceBetween(FogarelTest::snapshotOf(fresh), FogarelTest::snapshotOf(a));
        };
        QTRY_VERIFY_WITH_TIMEOUT(matchesTheServer().isEmpty(), 5000);
        QCOMPARE(told.count(), committed() ? 1 : 0);
        // Read again (another terminal's save after it): not told again.
        InventoryRepository b(uri);
        QVERIFY(b.registerMovement(b.itemById(15), 1, 0, u"después"_s, u"velmiro"_s));
        QTRY_VERIFY_WITH_TIMEOUT(matchesTheServer().isEmpty(), 5000);
        QVERIFY(a.refreshFromStore());
        QCOMPARE(told.count(), committed() ? 1 : 0);
    }

    // Nothing asked: the heartbeat finds the server paused (the message bar's "Sin conexión"),
    // without waiting on it, and connects again when it answers.
    void idleTerminalSeesThePause()
    {
        const QString uri = freshBase();
        InventoryRepository a(uri);
        QVERIFY2(a.openProblem().isEmpty(), qPrintable(a.openProblem()));
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        StderrCapture stderrLines;
        QVERIFY(m_server->pause());
        m_paused = true;
        QTRY_VERIFY_WITH_TIMEOUT(!a.isConnected(), 3000);
        QVERIFY(!a.registerMovement(a.itemById(14), 1, 2, u"sin respuesta"_s, u"velmiro"_s));
        QVERIFY(m_server->resume());
        m_paused = false;
        QTRY_VERIFY_WITH_TIMEOUT(a.isConnected(), 15000);
        QVERIFY(a.registerMovement(a.itemById(14), 1, 2, u"de vuelta"_s, u"velmiro"_s));
        const QString lines = stderrLines.take();
        QVERIFY2(lines.isEmpty(), qPrintable(lines));
    }

    // A reading of what another terminal saved, asked while the server does not answer, comes
    // back without it and leaves the window's thread free; it is read once the server answers.
    void catchUpDuringAPause()
    {
        const QString uri = freshBase();
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        QVERIFY2(a.openProblem().isEmpty() && b.openProblem().isEmpty(), qPrintable(a.openProblem()));
        const auto held = a.movementsForItem(14).size();
        QVERIFY(b.registerMovement(b.itemById(14), 1, 2, u"del otro"_s, u"velmiro"_s));
        QVERIFY(m_server->pause());
        m_paused = true;
        bool read = true;
        {
            PauseGuard guard(*m_server);
            read = a.refreshFromStore();
            guard.release();
            QVERIFY2(!guard.fired(), "the window's thread waited on the paused server");
        }
        QVERIFY(!read);
        QCOMPARE(a.movementsForItem(14).size(), held);
        QVERIFY(m_server->resume());
        m_paused = false;
        QTRY_VERIFY_WITH_TIMEOUT(a.isConnected(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(a.movementsForItem(14).size(), held + 1, 5000);
        QCOMPARE(a.movementsForItem(14).first()->motivo(), u"del otro"_s);
    }

    // The server stopped at once (its connections ended with "terminating connection") and
    // started again: nothing of it reaches stderr or Qt's warnings.
    void lostServerIsQuiet()
    {
        const QString uri = freshBase();
        InventoryRepository a(uri);
        QVERIFY2(a.openProblem().isEmpty(), qPrintable(a.openProblem()));
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        StderrCapture stderrLines;
        QVERIFY(m_server->stop());
        QTRY_VERIFY_WITH_TIMEOUT(!a.isConnected(), 3000);
        QVERIFY(m_server->start());
        QTRY_VERIFY_WITH_TIMEOUT(a.isConnected(), 15000);
        QVERIFY(a.registerMovement(a.itemById(14), 1, 2, u"de vuelta"_s, u"velmiro"_s));
        const QString lines = stderrLines.take();
        QVERIFY2(lines.isEmpty(), qPrintable(lines));
    }

    // A password file libpq would pass over with a warning (not a plain file, or readable by
    // others): the terminal connects as it would have, and nothing reaches stderr, also when it
    // connects again.
    void passedOverPasswordFileIsQuiet_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("a device") << u"/dev/zero"_s;
        QTest::newRow("readable by others") << u"open"_s;
    }

    void passedOverPasswordFileIsQuiet()
    {
        QFETCH(QString, file);
        QTemporaryFile open;
        if (file == u"open"_s) {
            QVERIFY(open.open());
            open.write("*:*:*:*:clave\n");
            open.flush();
            QVERIFY(open.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
            file = open.fileName();
        }
        const QString uri = freshBase() + u"&passfile="_s + file;
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        StderrCapture stderrLines;
        InventoryRepository a(uri);
        QVERIFY2(a.openProblem().isEmpty(), qPrintable(a.openProblem()));
        QVERIFY(a.registerMovement(a.itemById(14), 1, 2, u"con la dirección"_s, u"velmiro"_s));
        QVERIFY(m_server->stop());
        QTRY_VERIFY_WITH_TIMEOUT(!a.isConnected(), 3000);
        QVERIFY(m_server->start());
        QTRY_VERIFY_WITH_TIMEOUT(a.isConnected(), 15000);
        const QString lines = stderrLines.take();
        QVERIFY2(lines.isEmpty(), qPrintable(lines));
    }

    // A connection that could not be made again while the server was away: each kind of
    // statement (one read, one unbound, one with values) is refused as not connected, with
    // nothing said on stderr, and runs again once the connection is back.
    void statementOnAConnectionNotMadeAgainIsQuiet_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("read");
        QTest::newRow("read") << u"SELECT COUNT(*) FROM items"_s << QVariantList{} << true;
        QTest::newRow("unbound") << u"SELECT 1"_s << QVariantList{} << false;
        QTest::newRow("with values") << u"UPDATE items SET observaciones = observaciones WHERE id = ?"_s
                                     << QVariantList{14} << false;
    }

    void statementOnAConnectionNotMadeAgainIsQuiet()
    {
        QFETCH(QString, statement);
        QFETCH(QVariantList, values);
        QFETCH(bool, read);
        const QString uri = freshBase();
        {
            // The base gets its tables.
            InventoryRepository a(uri);
            QVERIFY2(a.openProblem().isEmpty(), qPrintable(a.openProblem()));
        }
        StoreError problem;
        const std::shared_ptr<const StoreDialect> dialect = StoreDialect::forLocation(uri, &problem);
        QVERIFY(dialect);
        StoreConnection db(dialect);
        QVERIFY(!db.open(StoreConnection::Access::write));
        QSqlQuery rows;
        QVERIFY(!db.run(statement, values, read ? &rows : nullptr));
        rows.finish();

        QTest::failOnWarning(QRegularExpression(u".*"_s));
        StderrCapture stderrLines;
        QVERIFY(m_server->stop());
        m_stopped = true;
        QVERIFY(db.reopen());
        const std::optional<StoreError> failed = db.run(statement, values, read ? &rows : nullptr);
        QVERIFY(failed);
        QCOMPARE(failed->kind, StoreError::Kind::notConnected);
        QVERIFY(m_server->start());
        m_stopped = false;
        QVERIFY(!db.reopen());
        QVERIFY(!db.run(statement, values, read ? &rows : nullptr));
        rows.finish();
        const QString lines = stderrLines.take();
        QVERIFY2(lines.isEmpty(), qPrintable(lines));
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestServerPause)
#include "tst_server_pause.moc"
