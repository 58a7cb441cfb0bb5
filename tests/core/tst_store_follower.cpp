#include "test_main.h"

#include "pg_test_server.h"
#include "state/inventory_repository.h"
#include "store/sql_store.h"

#include <QMutex>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;
using Kind = StoreError::Kind;

namespace {

// The warnings the process logs while it lives, passed on to the handler before it.
class WarningLog
{
public:
    WarningLog() { s_previous = qInstallMessageHandler(&WarningLog::record); }
    ~WarningLog() { qInstallMessageHandler(s_previous); }
    WarningLog(const WarningLog &) = delete;
    WarningLog &operator=(const WarningLog &) = delete;

    [[nodiscard]] static QStringList taken()
    {
        const QMutexLocker lock(&s_mutex);
        return std::exchange(s_warnings, {});
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg) {
            const QMutexLocker lock(&s_mutex);
            s_warnings.append(message);
        }
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_warnings;
};

} // namespace

// Terminals following each other on a real throw-away PostgreSQL server: an empty base is set
// up once however many start together, notices are heard again after the server was lost, and
// the losers of a race are told its kind.
class TestStoreFollower : public QObject
{
    Q_OBJECT

    std::unique_ptr<PgTestServer> m_server;

    QString freshBase()
    {
        const QString uri = m_server->newNumberedBase(u"seguir"_s);
        [&] { QVERIFY2(!uri.isEmpty(), "could not create a base"); }();
        return uri;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<PgTestServer>();
        QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
    }

    // Four terminals open an empty base at once: one builds the seed and fills the base, the
    // others wait for their turn and find it filled.
    void emptyBaseIsSetUpOnce()
    {
        const QString uri = freshBase();
        std::atomic<int> built{0};
        std::atomic<int> seeded{0};
        std::atomic<int> opened{0};
        QStringList problems;
        QMutex problemsLock;
        std::vector<std::unique_ptr<QThread>> terminals;
        for (int i = 0; i < 4; ++i) {
            terminals.emplace_back(QThread::create([&] {
                SqlStore::Opened store = SqlStore::open(uri, [&] {
                    ++built;
                    StoreContents contents;
                    contents.items.push_back(std::make_unique<InventoryItem>(
                        1, u"Sal"_s, u"General"_s, InventoryArea::cocina, InventorySede::quintalva, u"GR"_s, 1,
                        5, 2.0, 10));
                    return contents;
                });
                if (!store.store) {
                    const QMutexLocker lock(&problemsLock);
                    problems.append(store.problem.message());
                    return;
                }
                ++opened;
                if (store.seeded)
                    ++seeded;
                StoreContents read;
                if (store.store->load(&read) || read.items.size() != 1) {
                    const QMutexLocker lock(&problemsLock);
                    problems.append(u"the base does not hold the seed"_s);
                }
            }));
        }
        for (auto &terminal : terminals)
            terminal->start();
        for (auto &terminal : terminals)
            QVERIFY(terminal->wait(60000));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QCOMPARE(opened.load(), 4);
        QCOMPARE(built.load(), 1);
        QCOMPARE(seeded.load(), 1);
    }

    // The server stops and starts again: each terminal connects anew by itself, without a word
    // about the statements the old session held, and hears the other's changes again.
    void noticesAreHeardAfterTheServerCameBack()
    {
        const QString uri = freshBase();
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        QVERIFY(a.hasStore() && b.hasStore());
        // Both have statements prepared on the server by now.
        QVERIFY(a.registerMovement(a.itemById(11), 1, 1, u"antes"_s, u"velmiro"_s));
        QTRY_COMPARE_WITH_TIMEOUT(b.itemById(11)->salidas(), 1.0, 5000);
        QVERIFY(b.registerMovement(b.itemById(12), 2, 2, u"antes"_s, u"prueba2"_s));
        QTRY_COMPARE_WITH_TIMEOUT(a.itemById(12)->salidas(), 2.0, 5000);

        const WarningLog log;
        QVERIFY(m_server->stop());
        QTRY_VERIFY_WITH_TIMEOUT(!a.isConnected() && !b.isConnected(), 10000);
        QVERIFY(!a.registerMovement(a.itemById(13), 1, 1, QString(), u"velmiro"_s));
        QVERIFY(a.lastErrorKind() == Kind::notConnected);
        QCOMPARE(a.lastError(), u"No se pudo guardar: no hay conexión con el servidor de datos"_s);
        QVERIFY(m_server->start());
        QTRY_VERIFY_WITH_TIMEOUT(a.isConnected() && b.isConnected(), 10000);

        // Only a notice brings this to a: nothing else reads the base while it is connected.
        QVERIFY(b.registerMovement(b.itemById(11), 3, 7.5, u"después"_s, u"prueba2"_s));
        QTRY_COMPARE_WITH_TIMEOUT(a.itemById(11)->salidas(), 7.5, 5000);
        QCOMPARE(a.movementsForItem(11).first()->motivo(), u"después"_s);
        QVERIFY(a.registerMovement(a.itemById(12), 4, 8.5, u"también"_s, u"velmiro"_s));
        QTRY_COMPARE_WITH_TIMEOUT(b.itemById(12)->salidas(), 8.5, 5000);
        for (const QString &warning : WarningLog::taken())
            QVERIFY2(!warning.contains(u"Unable to free statement"_s), qPrintable(warning));
    }

    // Two terminals race for the same thing; the loser is told the kind, in the usual words.
    void losersAreToldTheKind()
    {
        const QString uri = freshBase();
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        const qint64 readAt = b.itemVersion(12);
        QVERIFY(a.registerMovement(a.itemById(12), 20, 5, u"primero"_s, u"velmiro"_s));
        QVERIFY(!b.registerMovement(b.itemById(12), 30, 9, u"segundo"_s, u"prueba2"_s, readAt));
        QVERIFY(b.lastErrorKind() == Kind::changedByOther);
        // The other's figures are read at once, with the version they are at.
        QCOMPARE(b.itemById(12)->salidas(), 5.0);
        QCOMPARE(b.itemVersion(12), a.itemVersion(12));

        RestaurantOrder *order = a.createOrder(u"velmiro"_s, {{1, u"Plato"_s, 1, QString()}}, u"3"_s,
                                               InventorySede::quintalva);
        QVERIFY(order);
        QTRY_VERIFY_WITH_TIMEOUT(b.orderById(order->id()), 5000);
        RestaurantOrder *there = b.orderById(order->id());
        QVERIFY(a.cancelOrder(order));
        QVERIFY(!b.markDelivered(there, u"prueba2"_s));
        QVERIFY(b.lastErrorKind() == Kind::orderCancelled);
        QCOMPARE(b.lastError(), u"No se pudo guardar: Este pedido ya fue cancelado"_s);
        QCOMPARE(there->status(), OrderStatus::cancelado);
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestStoreFollower)
#include "tst_store_follower.moc"
