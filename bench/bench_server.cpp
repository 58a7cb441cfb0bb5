#include "screens/area_screen.h"
#include "bench_figures.h"
#include "bench_receipt.h"
#include "credentials/credential_table.h"
#include "pg_test_server.h"
#include "repository_snapshot.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using BenchFigures::medianMs;
using BenchFigures::report;

namespace {

// A plain Qt connection to the base an URI of the test server names.
QSqlDatabase openBase(const QString &uri, const QString &name)
{
    const QUrl url(uri);
    const QUrlQuery query(url);
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, name);
    db.setHostName(query.queryItemValue(u"host"_s));
    db.setPort(query.queryItemValue(u"port"_s).toInt());
    db.setUserName(query.queryItemValue(u"user"_s));
    db.setDatabaseName(url.path().mid(1));
    db.open();
    return db;
}

// Runs the event loop until `done` holds (at most five seconds), waking as soon as an event
// arrives.
bool waitFor(const bool &done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done && limit.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
    return done;
}

} // namespace

// The store on a PostgreSQL server (a throw-away one on this machine, each commit waiting for
// the disk): a count until committed next to a bare one-row commit; a change on one terminal
// until another terminal's shown screen is current, next to a bare notice's round trip; and
// twenty terminals counting for a minute.
class BenchServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<PgTestServer> m_server;
    std::unique_ptr<AuthState> m_auth;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_server = std::make_unique<PgTestServer>(true);
        QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
        m_auth = std::make_unique<AuthState>(std::make_unique<CredentialTable>(CredentialTable::builtIn()));
        QVERIFY(m_auth->login(u"velmiro"_s, u"48213"_s, InventorySede::quintalva));
    }

    void commits()
    {
        const QString uri = m_server->newBase(u"commits"_s);
        const QString bareUri = m_server->newBase(u"bare"_s);
        QVERIFY(!uri.isEmpty() && !bareUri.isEmpty());
        constexpr int runs = 150;
        double bare = 0;
        {
            QSqlDatabase db = openBase(bareUri, u"bare"_s);
            QVERIFY(db.isOpen());
            QSqlQuery q(db);
            QVERIFY(q.exec(u"CREATE TABLE t (a INTEGER, b TEXT)"_s));
            QSqlQuery insert(db);
            QVERIFY(insert.prepare(u"INSERT INTO t (a, b) VALUES (?, ?)"_s));
            int n = 0;
            bare = medianMs(runs, [&] {
                q.exec(u"BEGIN"_s);
                insert.addBindValue(++n);
                insert.addBindValue(u"conteo"_s);
                insert.exec();
                q.exec(u"COMMIT"_s);
            });
            insert.finish();
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(u"bare"_s);

        InventoryRepository repo(uri);
        QVERIFY(repo.hasStore());
        InventoryItem *item = repo.itemsForArea(InventorySede::quintalva, InventoryArea::cocina).first();
        int n = 0;
        const double count = medianMs(runs, [&] {
            repo.registerMovement(item, std::nullopt, (n++ % 2) * 3.0, QString(), u"velmiro"_s);
        });
        const double receipt = receiptOfThirty(repo, runs / 3);
        report("server_bare_commit_ms", bare);
        report("server_count_commit_ms", count);
        report("server_receipt30_commit_ms", receipt);
        report("server_receipt30_over_bare", receipt / bare);
    }

    void notices()
    {
        const QString uri = m_server->newBase(u"avisos"_s);
        QVERIFY(!uri.isEmpty());
        constexpr int runs = 60;
        double bare = 0;
        {
            QSqlDatabase sender = openBase(uri, u"sender"_s);
            QSqlDatabase listener = openBase(uri, u"listener"_s);
            QVERIFY(sender.isOpen() && listener.isOpen());
            bool heard = false;
            QObject::connect(listener.driver(), &QSqlDriver::notification, this,
                             [&](const QString &, QSqlDriver::NotificationSource, const QVariant &) { heard = true; });
            QVERIFY(listener.driver()->subscribeToNotification(u"eco"_s));
            QSqlQuery notify(sender);
            bare = medianMs(runs, [&] {
                heard = false;
                notify.exec(u"NOTIFY eco"_s);
                QVERIFY(waitFor(heard));
            });
            notify.finish();
            listener.close();
            sender.close();
        }
        QSqlDatabase::removeDatabase(u"sender"_s);
        QSqlDatabase::removeDatabase(u"listener"_s);

        InventoryRepository kitchen(uri);
        InventoryRepository office(uri);
        QVERIFY(kitchen.hasStore() && office.hasStore());
        // The office looks at "Cocina"; its screen is current when the repository's changed()
        // has reached it (this connection comes after the screen's own).
        AreaScreenModel shown;
        shown.setArea(int(InventoryArea::cocina));
        shown.setRepository(&office);
        shown.setAuth(m_auth.get());
        shown.setActive(true);
        bool current = false;
        connect(&office, &InventoryRepository::changed, this, [&] { current = true; });
        InventoryItem *item = kitchen.itemsForArea(InventorySede::quintalva, InventoryArea::cocina).first();
        int n = 0;
        const double shownMs = medianMs(runs, [&] { QVERIFY(waitFor(current)); }, [&] {
            current = false;
            QVERIFY(kitchen.registerMovement(item, std::nullopt, (n++ % 2) * 3.0, QString(), u"velmiro"_s));
        });
        report("server_notice_bare_ms", bare);
        report("server_change_shown_ms", shownMs);
        QCOMPARE(office.itemById(item->id())->salidas(), item->salidas());
    }

    // Twenty terminals, each counting its own products in turn as fast as it can for a minute:
    // every save kept once, and every terminal's view the server's at the end.
    void twentyTerminals()
    {
        const QString uri = m_server->newBase(u"veinte"_s);
        QVERIFY(!uri.isEmpty());
        constexpr int terminals = 20;
        std::vector<std::unique_ptr<InventoryRepository>> repos;
        for (int i = 0; i < terminals; ++i) {
            repos.push_back(std::make_unique<InventoryRepository>(uri));
            QVERIFY(repos.back()->hasStore());
        }
        const QList<InventoryItem *> items = repos.front()->allItems();
        const qsizetype before = repos.front()->movementsForSede(InventorySede::quintalva).size()
                                 + repos.front()->movementsForSede(InventorySede::mallTorrenzaPlaza).size();
        int saved = 0;
        int failed = 0;
        QElapsedTimer minute;
        minute.start();
        const qint64 lengthMs = qEnvironmentVariableIntValue("FOGAREL_BENCH_TERMINALS_MS") > 0
                                    ? qEnvironmentVariableIntValue("FOGAREL_BENCH_TERMINALS_MS")
                                    : 60000;
        for (int turn = 0; minute.elapsed() < lengthMs; ++turn) {
            const int t = turn % terminals;
            InventoryRepository &repo = *repos[std::size_t(t)];
            // Terminal t counts the products whose place in the catalogue is t modulo twenty.
            const int pick = t + terminals * ((turn / terminals) % int(items.size() / terminals));
            InventoryItem *item = repo.itemById(items[pick]->id());
            if (repo.registerMovement(item, std::nullopt, double(turn % 7), QString(), u"velmiro"_s))
                ++saved;
            else
                ++failed;
            QCoreApplication::processEvents();
        }
        const double seconds = double(minute.elapsed()) / 1000.0;
        // Every terminal has heard of everything.
        InventoryRepository reader(uri);
        const FogarelTest::RepositorySnapshot server = FogarelTest::snapshotOf(reader);
        int equal = 0;
        for (auto &repo : repos) {
            if (QTest::qWaitFor([&] { return FogarelTest::differenceBetween(server, FogarelTest::snapshotOf(*repo)).isEmpty(); }, 5000))
                ++equal;
        }
        const qsizetype after = reader.movementsForSede(InventorySede::quintalva).size()
                                + reader.movementsForSede(InventorySede::mallTorrenzaPlaza).size();
        report("server_twenty_commits_per_s", double(saved) / seconds);
        report("server_twenty_failed", failed);
        report("server_twenty_lost", double(before + saved - after));
        report("server_twenty_views_equal", equal);
        QCOMPARE(failed, 0);
        QCOMPARE(after, before + saved);
        QCOMPARE(equal, terminals);
    }
};

QTEST_GUILESS_MAIN(BenchServer)
#include "bench_server.moc"
