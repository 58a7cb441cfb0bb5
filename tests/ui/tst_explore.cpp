#include "test_main.h"
#include "explorer.h"
#include "harness.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The seeded random exploration of the real app, for a fixed set of seeds: every action through
// the window, the repository's invariants and the shown counts checked after each one.
class TestExplore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // tests/CMakeLists.txt runs each row as a test of its own and names them there too.
    void explore_data()
    {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<QString>("startAs");
        QTest::addColumn<int>("actions");
        QTest::newRow("from the login") << quint64(1) << QString() << 400;
        QTest::newRow("administrator") << quint64(20261215) << u"velmiro"_s << 600;
        QTest::newRow("staff") << quint64(7391) << u"prueba2"_s << 500;
        QTest::newRow("administrator, other seed") << quint64(48213) << u"velmiro"_s << 500;
    }
    void explore()
    {
        QFETCH(quint64, seed);
        QFETCH(QString, startAs);
        QFETCH(int, actions);
        AppHarness h;
        if (!startAs.isEmpty())
            QVERIFY(h.signIn(startAs, startAs == u"velmiro"_s ? AppHarness::adminPassword() : AppHarness::userPassword()));
        h.clearWarnings();
        Explorer explorer(h, seed);
        const bool held = explorer.run(actions);
        QVERIFY2(held, qPrintable(explorer.failure()));
        QCOMPARE(explorer.stepsDone(), actions);
    }
};

FOGAREL_TEST_MAIN(TestExplore)
#include "tst_explore.moc"
