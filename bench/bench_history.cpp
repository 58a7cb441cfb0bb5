#include "bench_figures.h"
#include "credentials/credential_table.h"
#include "pg_test_server.h"
#include "screens/analytics_screen.h"
#include "screens/area_screen.h"
#include "screens/item_detail_screen.h"
#include "screens/movements_screen.h"
#include "state/auth_state.h"
#include "state/inventory_repository.h"
#include "year_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using BenchFigures::medianMs;
using BenchFigures::report;

namespace {

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return std::numeric_limits<double>::quiet_NaN();
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the event loop until `done` holds (at most `limitMs`), waking as soon as an event
// arrives.
bool waitUntil(const std::function<bool()> &done, int limitMs = 20000)
{
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// Lets whatever is on its way arrive (answers of a server), for about `ms`.
void settle(int ms)
{
    QElapsedTimer spent;
    spent.start();
    while (spent.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

// The key of the newest movement a movement list shows (its first row that is not a heading).
QString firstMovementKey(const KeyedRowsModel &rows)
{
    for (int i = 0; i < rows.count(); ++i) {
        if (!rows.isHeading(i))
            return rows.value(i, "key").toString();
    }
    return {};
}

QString movementKey(qint64 numero)
{
    return u"m:"_s + QString::number(numero);
}

} // namespace

// The history as the screens read it, on a store file and on a server base of one year and of
// ten (or the years FOGAREL_BENCH_YEARS names): the store read, each screen that shows history
// chosen, a key typed into the search, and a count while Movimientos and a product's page are
// shown; on a server also another terminal's count until it is shown here and a reading of a
// server with nothing new. Every figure should stay the same whatever the years.
class BenchHistory : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PgTestServer> m_server;
    std::unique_ptr<AuthState> m_auth;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // In the build folder: the same disk as the stores a person keeps, not a memory file system.
        m_dir = std::make_unique<QTemporaryDir>(QDir::currentPath() + u"/bench-history-XXXXXX"_s);
        QVERIFY(m_dir->isValid());
        m_server = std::make_unique<PgTestServer>(true);
        QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
        m_auth = std::make_unique<AuthState>(std::make_unique<CredentialTable>(CredentialTable::builtIn()));
        QVERIFY(m_auth->login(u"velmiro"_s, u"48213"_s, InventorySede::quintalva));
    }

    void shown_data()
    {
        addEngineAndYearRows();
    }

    void shown()
    {
        QFETCH(QString, engine);
        QFETCH(int, years);
        const bool server = engine == u"server"_s;
        const QString name = u"history_%1y"_s.arg(years);
        QString location;
        QElapsedTimer made;
        made.start();
        if (server) {
            location = m_server->newBase(name);
            QVERIFY(!location.isEmpty());
            QCOMPARE(makeYearBase(location, years), QString());
        } else {
            location = m_dir->filePath(name + u".db"_s);
            QCOMPARE(makeYearStore(location, years), QString());
        }
        std::printf("%s of %d year(s) made in %.1f s\n", server ? "server base" : "store file", years,
                    double(made.elapsed()) / 1000);
        std::fflush(stdout);
        const QByteArray prefix = "history_" + engine.toLatin1() + "_" + QByteArray::number(years) + "y_";

        measure(location, server, prefix);

        if (server) {
            if (!m_server->admin(u"postgres"_s, u"DROP DATABASE %1 WITH (FORCE)"_s.arg(name)))
                std::printf("the base %s could not be dropped\n", qPrintable(name));
        } else {
            for (const QString &suffix : {QString(), u"-wal"_s, u"-shm"_s})
                QFile::remove(location + suffix);
        }
    }

private:
    void measure(const QString &location, bool server, const QByteArray &prefix)
    {
        QElapsedTimer opening;
        opening.start();
        InventoryRepository repo(location);
        const double openMs = msSince(opening);
        QVERIFY2(repo.openProblem().isEmpty(), qPrintable(repo.openProblem()));
        QVERIFY(repo.hasStore() && !repo.isOpening());
        report(prefix + "open_ms", openMs);

        // What a change costs the screens: from the first slot the notification reaches (it is
        // connected before any screen's) to the last (connected after them all).
        QObject listening;
        QElapsedTimer change;
        bool timing = false;
        std::vector<double> changes;
        connect(&repo, &InventoryRepository::changed, &listening, [&] { change.start(); });

        // A tab as it is chosen: built hidden (nothing read), a change while hidden, then shown.
        const auto build = [&](ScreenModel &model) {
            model.setActive(false);
            model.setRepository(&repo);
            model.setAuth(m_auth.get());
            Q_EMIT repo.changed();
        };

        MovementsScreenModel movements;
        build(movements);
        const int before = repo.historyReadings();
        QElapsedTimer chosen;
        chosen.start();
        movements.setActive(true);
        const double tab = msSince(chosen);
        QVERIFY(repo.historyReadings() > before);
        QVERIFY(!firstMovementKey(*movements.rows()).isEmpty());
        report(prefix + "movements_tab_ms", tab);
        // The line of older movements comes with the count: over a long history it is counted off
        // the window's thread and arrives after the list.
        const auto hasOlder = [&] { return movements.rows()->indexOfKey(u"older"_s) >= 0; };
        QVERIFY(waitUntil(hasOlder));
        report(prefix + "movements_count_ms", msSince(chosen));

        // One key typed at a time, a word and back to nothing, about as fast as a person types.
        const QString word = u"cordero"_s;
        QStringList typed;
        for (qsizetype n = 1; n <= word.size(); ++n)
            typed.append(word.left(n));
        for (qsizetype n = word.size() - 1; n >= 0; --n)
            typed.append(word.left(n));
        int key = 0;
        const double search = medianMs(int(typed.size()), [&] { movements.setSearchText(typed.at(key++)); },
                                       [&] { settle(150); });
        QCOMPARE(movements.searchText(), QString());
        QVERIFY(!firstMovementKey(*movements.rows()).isEmpty());
        report(prefix + "search_key_ms", search);

        InventoryItem *item = repo.itemsForArea(InventorySede::quintalva, InventoryArea::cocina).first();
        ItemDetailScreenModel detail;
        detail.setRepository(&repo);
        detail.setAuth(m_auth.get());
        QElapsedTimer page;
        page.start();
        detail.setItemId(item->id());
        const double pageMs = msSince(page);
        QVERIFY(detail.found());
        QVERIFY(detail.history()->count() > 0);
        report(prefix + "item_page_ms", pageMs);

        AnalyticsScreenModel analytics;
        build(analytics);
        chosen.start();
        analytics.setActive(true);
        report(prefix + "analytics_tab_ms", msSince(chosen));
        analytics.setActive(false);
        settle(200);

        // Counts of the shown product while Movimientos and its page are shown, the panel hidden.
        connect(&repo, &InventoryRepository::changed, &listening, [&] {
            if (timing)
                changes.push_back(msSince(change));
        });
        constexpr int counts = 41;
        const int readingsBefore = repo.historyReadings();
        for (int n = 0; n < counts; ++n) {
            timing = true;
            QVERIFY(repo.registerMovement(item, std::nullopt, (n % 2) * 3.0, QString(), u"velmiro"_s));
            timing = false;
            QCOMPARE(firstMovementKey(*movements.rows()), movementKey(repo.newestNumber()));
            QCOMPARE(detail.history()->value(0, "key").toString().isEmpty(), false);
            settle(5);
        }
        QCOMPARE(int(changes.size()), counts);
        report(prefix + "change_shown_ms", median(changes));
        report(prefix + "readings_per_change", double(repo.historyReadings() - readingsBefore) / counts);

        if (!server)
            return;

        // Another terminal counts: from its save until this one's shown Movimientos has it on
        // top, with "Cocina" shown here too.
        AreaScreenModel cocina;
        cocina.setArea(int(InventoryArea::cocina));
        cocina.setRepository(&repo);
        cocina.setAuth(m_auth.get());
        InventoryRepository other(location);
        QVERIFY(other.hasStore());
        InventoryItem *otherItem = other.itemById(item->id());
        QVERIFY(otherItem);
        settle(300);
        constexpr int others = 21;
        std::vector<double> arrivals;
        const int readingsBeforeOthers = repo.historyReadings();
        for (int n = 0; n < others; ++n) {
            QVERIFY(other.registerMovement(otherItem, std::nullopt, (n % 2) * 5.0, QString(), u"velmiro"_s));
            QElapsedTimer arrival;
            arrival.start();
            const QString expected = movementKey(other.newestNumber());
            QVERIFY2(waitUntil([&] { return firstMovementKey(*movements.rows()) == expected; }),
                     qPrintable(u"%1 shown, %2 expected"_s.arg(firstMovementKey(*movements.rows()), expected)));
            arrivals.push_back(msSince(arrival));
            settle(20);
        }
        report(prefix + "other_count_shown_ms", median(arrivals));
        report(prefix + "readings_per_other_change", double(repo.historyReadings() - readingsBeforeOthers) / others);

        // A reading of the server when nothing changed.
        const double refresh = medianMs(41, [&] { QVERIFY(repo.refreshFromStore()); }, [&] { settle(5); });
        report(prefix + "refresh_nothing_ms", refresh);
    }
};

int main(int argc, char *argv[])
{
    // Making a store of ten years takes minutes: more than Qt Test gives a function by default.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "3600000");
    QCoreApplication app(argc, argv);
    BenchHistory bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_history.moc"
