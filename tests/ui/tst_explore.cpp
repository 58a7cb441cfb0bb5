#include "test_main.h"
#include "explorer.h"
#include "harness.h"
#include "state/inventory_repository.h"
#include "repository_snapshot.h"
#include "state/store_setting.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The seeded random exploration of the real app, for a fixed set of seeds: every action through
// the window, the repository's invariants and the shown counts checked after each one. A walk
// with a store ends with the window closed and the file read again by a new repository: it holds
// exactly what the window's repository held.
class TestExplore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { StoreSetting::setCurrent({}); }

    // tests/CMakeLists.txt runs each row as a test of its own and names them there too.
    void explore_data()
    {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<QString>("startAs");
        QTest::addColumn<int>("actions");
        QTest::addColumn<bool>("withStore");
        QTest::newRow("from the login") << quint64(1) << QString() << 400 << false;
        QTest::newRow("administrator") << quint64(20261215) << u"velmiro"_s << 600 << false;
        QTest::newRow("staff") << quint64(7391) << u"prueba2"_s << 500 << false;
        QTest::newRow("administrator, other seed") << quint64(48213) << u"velmiro"_s << 500 << false;
        QTest::newRow("administrator with a store") << quint64(5150) << u"velmiro"_s << 900 << true;
    }
    void explore()
    {
        QFETCH(quint64, seed);
        QFETCH(QString, startAs);
        QFETCH(int, actions);
        QFETCH(bool, withStore);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"explore.db"_s);
        if (withStore) {
            QVERIFY(dir.isValid());
            StoreSetting::setCurrent({ file, QString() });
        }
        auto h = std::make_unique<AppHarness>();
        if (!startAs.isEmpty())
            QVERIFY(h->signIn(startAs,
                startAs == u"velmiro"_s ? AppHarness::adminPassword() : AppHarness::userPassword()));
        h->clearWarnings();
        FogarelTest::RepositorySnapshot started;
        if (withStore)
            started = FogarelTest::snapshotOf(*h->repository());
        Explorer explorer(*h, seed);
        const bool held = explorer.run(actions);
        QVERIFY2(held, qPrintable(explorer.failure()));
        QCOMPARE(explorer.stepsDone(), actions);
        if (!withStore)
            return;

        const FogarelTest::RepositorySnapshot walked = FogarelTest::snapshotOf(*h->repository());
        // The walk saved something, or reading the file back would prove little.
        QVERIFY2(!FogarelTest::differenceBetween(started, walked).isEmpty(),
                 qPrintable(u"the walk saved nothing; its last actions:\n"_s + explorer.lastActions()));
        // The window's repository lets go of the file with its engine.
        h.reset();
        InventoryRepository reopened(file);
        QVERIFY2(reopened.openProblem().isEmpty(), qPrintable(reopened.openProblem()));
        const QString difference
            = FogarelTest::differenceBetween(walked, FogarelTest::snapshotOf(reopened));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

FOGAREL_TEST_MAIN(TestExplore)
#include "tst_explore.moc"
