#include "bench_figures.h"
#include "credentials/credential_table.h"
#include "export/inventory_export.h"
#include "pg_test_server.h"
#include "screens/movements_screen.h"
#include "screens/period_close_screen.h"
#include "screens/period_variance_screen.h"
#include "services/app_setup.h"
#include "state/auth_state.h"
#include "state/inventory_repository.h"
#include "state/store_setting.h"
#include "year_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using BenchFigures::report;

namespace {

constexpr int kRuns = 5;
constexpr InventorySede kSede = InventorySede::quintalva;

double median(std::vector<double> values)
{
    if (values.empty())
        return std::numeric_limits<double>::quiet_NaN();
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double worst(const std::vector<double> &values)
{
    return values.empty() ? std::numeric_limits<double>::quiet_NaN()
                          : *std::max_element(values.begin(), values.end());
}

// Runs the event loop until `done` holds (at most `limitMs`), waking as soon as an event
// arrives.
bool waitUntil(const std::function<bool()> &done, int limitMs = 20000)
{
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// Lets whatever is on its way arrive (frames, answers of a server), for about `ms`.
void settle(int ms)
{
    QElapsedTimer spent;
    spent.start();
    while (spent.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// The bytes the process holds on its heap now, the large blocks malloc maps apart included
// (a whole workbook's bytes would be one of them).
qint64 heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// A file that notes the most heap in use at each piece handed to it.
class SamplingFile : public QFile
{
public:
    using QFile::QFile;
    qint64 peakBytes = 0;

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        peakBytes = std::max(peakBytes, heapBytes());
        return QFile::writeData(data, len);
    }
};

// When each frame of a window was swapped, on one clock (the render thread may swap them).
class FrameClock
{
public:
    explicit FrameClock(QQuickWindow *window)
    {
        m_clock.start();
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] {
            const QMutexLocker lock(&m_mutex);
            m_frames.push_back(m_clock.nsecsElapsed());
        }, Qt::DirectConnection);
    }

    [[nodiscard]] qint64 now() const { return m_clock.nsecsElapsed(); }
    [[nodiscard]] int framesAfter(qint64 at) const
    {
        const QMutexLocker lock(&m_mutex);
        return int(std::count_if(m_frames.begin(), m_frames.end(), [at](qint64 t) { return t > at; }));
    }
    // The first frame swapped after `at`, or -1.
    [[nodiscard]] qint64 firstAfter(qint64 at) const
    {
        const QMutexLocker lock(&m_mutex);
        const auto found = std::find_if(m_frames.begin(), m_frames.end(), [at](qint64 t) { return t > at; });
        return found == m_frames.end() ? -1 : *found;
    }
    // The longest time without a frame from the last frame before `from` until the first after
    // `until`, in milliseconds.
    [[nodiscard]] double longestGap(qint64 from, qint64 until) const
    {
        const QMutexLocker lock(&m_mutex);
        qint64 previous = -1;
        qint64 longest = 0;
        for (const qint64 t : m_frames) {
            if (t <= from) {
                previous = t;
                continue;
            }
            if (previous >= 0)
                longest = std::max(longest, t - previous);
            previous = t;
            if (t > until)
                break;
        }
        return double(longest) / 1e6;
    }

private:
    QElapsedTimer m_clock;
    mutable QMutex m_mutex;
    std::vector<qint64> m_frames;
};

// A window that never stops animating (a square turning, driven on the window's thread), so
// that every frame missing while the thread is busy shows as a gap between frames.
constexpr auto kAnimatedQml = R"(
import QtQuick
Window {
    width: 320; height: 240; visible: true
    Rectangle {
        anchors.centerIn: parent; width: 80; height: 80; color: "#b84a2f"
        RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite }
    }
}
)";

// Movimientos as the app shows it, on the engine's repository and sign-in.
constexpr auto kMovementsQml = R"(
import QtQuick
import Fogarel
Window {
    width: 1000; height: 760; visible: true
    MovementsScreen { anchors.fill: parent }
}
)";

std::unique_ptr<QQuickWindow> loadWindow(QQmlEngine &engine, const char *qml)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(u"qrc:/bench/window.qml"_s));
    std::unique_ptr<QObject> made(component.create());
    if (!made)
        std::printf("%s\n", qPrintable(component.errorString()));
    auto *window = qobject_cast<QQuickWindow *>(made.get());
    if (!window)
        return nullptr;
    made.release();
    return std::unique_ptr<QQuickWindow>(window);
}

} // namespace

// The count-and-close work over a long open period, on a store file and on a server base of a
// year and of ten (or the years FOGAREL_BENCH_YEARS names): the variance of the open period,
// "Movimientos" for "Mes anterior" until its first frame, the branch's history as an .xlsx (time
// and heap on top of the data held), and the close itself until committed with a window
// animating meanwhile (its longest gap between frames, from the close page shown, which has the
// open period's figures read off the window's thread, until the close is committed). Medians of
// five runs; each close on a fresh copy of the store, since a close leaves the next period
// nearly empty.
class BenchPeriods : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PgTestServer> m_server;
    QString m_serverRoot; // a base's URI with %1 for its name

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        AppSetup::prepareApplication();
        // In the build folder: the same disk as the stores a person keeps, not a memory file system.
        m_dir = std::make_unique<QTemporaryDir>(QDir::currentPath() + u"/bench-periods-XXXXXX"_s);
        QVERIFY(m_dir->isValid());
        m_server = std::make_unique<PgTestServer>(true);
        QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
    }

    void periods_data()
    {
        addEngineAndYearRows();
    }

    void periods()
    {
        QFETCH(QString, engine);
        QFETCH(int, years);
        const bool server = engine == u"server"_s;
        const QString name = u"periods_%1y"_s.arg(years);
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
        const QByteArray prefix = "periods_" + engine.toLatin1() + "_" + QByteArray::number(years) + "y_";

        shown(location, prefix);
        if (QTest::currentTestFailed())
            return;

        for (int run = 0; run < kRuns; ++run) {
            const QString copyName = name + u"_close"_s;
            QString copy;
            if (server) {
                QVERIFY(m_server->admin(u"postgres"_s, u"CREATE DATABASE %1 TEMPLATE %2 OWNER fogarel"_s
                                                           .arg(copyName, name)));
                copy = QString(location).replace(u"/"_s + name + u"?"_s, u"/"_s + copyName + u"?"_s);
            } else {
                copy = m_dir->filePath(copyName + u".db"_s);
                for (const QString &suffix : {QString(), u"-wal"_s}) {
                    QFile::remove(copy + suffix);
                    if (QFile::exists(location + suffix))
                        QVERIFY(QFile::copy(location + suffix, copy + suffix));
                }
            }
            closeOnce(copy, run);
            if (server)
                (void)m_server->admin(u"postgres"_s, u"DROP DATABASE %1 WITH (FORCE)"_s.arg(copyName));
            else
                for (const QString &suffix : {QString(), u"-wal"_s, u"-shm"_s})
                    QFile::remove(copy + suffix);
            if (QTest::currentTestFailed())
                return;
        }
        report(prefix + "close_ms", median(m_closeMs));
        report(prefix + "close_ms_worst", worst(m_closeMs));
        report(prefix + "close_stall_ms", median(m_closeStallMs));
        report(prefix + "close_stall_ms_worst", worst(m_closeStallMs));
        report(prefix + "close_prepare_ms", median(m_prepareMs));
        m_prepareMs.clear();
        m_closeMs.clear();
        m_closeStallMs.clear();

        if (server) {
            if (!m_server->admin(u"postgres"_s, u"DROP DATABASE %1 WITH (FORCE)"_s.arg(name)))
                std::printf("the base %s could not be dropped\n", qPrintable(name));
        } else {
            for (const QString &suffix : {QString(), u"-wal"_s, u"-shm"_s})
                QFile::remove(location + suffix);
        }
    }

private:
    std::vector<double> m_closeMs;
    std::vector<double> m_closeStallMs;
    std::vector<double> m_prepareMs;

    // What reads the open period and the history, on the app's own engine on the store.
    void shown(const QString &location, const QByteArray &prefix)
    {
        StoreSetting::setCurrent({location, QString()});
        QQmlApplicationEngine engine;
        AppSetup::prepareEngine(engine);
        // The window first: it imports the app's module, which makes its singletons known.
        std::unique_ptr<QQuickWindow> window = loadWindow(engine, kMovementsQml);
        QVERIFY(window);
        FrameClock frames(window.get());
        InventoryRepository *repo = AppSetup::repositoryOf(engine);
        QVERIFY(repo);
        QVERIFY(waitUntil([&] { return !repo->isOpening(); }, 120000));
        QVERIFY2(repo->openProblem().isEmpty(), qPrintable(repo->openProblem()));
        auto *auth = engine.singletonInstance<AuthState *>(qmlTypeId("Fogarel", 1, 0, "AuthState"));
        QVERIFY(auth);
        QVERIFY(auth->login(u"velmiro"_s, u"48213"_s, kSede));
        QVERIFY(auth->isAdmin());

        // The open period (a year or ten since the start) as the variance page works it out:
        // the first time (the whole period read from the store), then again after each count
        // (what is held, and the movements since asked of the store).
        PeriodVarianceScreenModel variance;
        variance.setActive(false);
        variance.setRepository(repo);
        variance.setAuth(auth);
        QElapsedTimer timer;
        timer.start();
        variance.recompute();
        report(prefix + "variance_first_ms", double(timer.nsecsElapsed()) / 1e6);
        QVERIFY(variance.period().has_value());
        QVERIFY(variance.rows()->count() > 0);
        InventoryItem *counted = repo->itemsForArea(kSede, InventoryArea::cocina).first();
        std::vector<double> varianceMs;
        std::vector<double> figuresMs;
        for (int run = 0; run < kRuns; ++run) {
            QVERIFY(repo->recordUse(counted, kSede, 0.001, u"velmiro"_s));
            timer.start();
            variance.recompute();
            varianceMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            QVERIFY(variance.period().has_value());
            settle(20);
        }
        report(prefix + "variance_after_count_ms", median(varianceMs));
        report(prefix + "variance_rows", double(variance.rows()->count()));
        // "Mes anterior" chosen on Movimientos, until the frame that shows it is swapped.
        QVERIFY(waitUntil([&] { return frames.framesAfter(0) > 0; }));
        auto *movements = window->findChild<MovementsScreenModel *>();
        QVERIFY(movements);
        QVERIFY(waitUntil([&] { return movements->rows()->count() > 0; }));
        settle(300);
        std::vector<double> monthMs;
        std::vector<double> monthModelMs;
        for (int run = 0; run < kRuns; ++run) {
            movements->setPeriodFilter(-1);
            settle(300);
            const qint64 chosen = frames.now();
            movements->setPeriodFilter(MovementsScreenModel::mesAnterior);
            monthModelMs.push_back(double(frames.now() - chosen) / 1e6);
            window->requestUpdate();
            QVERIFY(waitUntil([&] { return frames.firstAfter(chosen) > 0; }));
            monthMs.push_back(double(frames.firstAfter(chosen) - chosen) / 1e6);
            QCOMPARE(movements->periodFilter(), int(MovementsScreenModel::mesAnterior));
            QVERIFY(movements->rows()->count() > 0);
        }
        report(prefix + "month_first_frame_ms", median(monthMs));
        report(prefix + "month_model_ms", median(monthModelMs));
        report(prefix + "month_rows", double(movements->rows()->count()));
        window.reset();

        // The branch's whole history as an .xlsx, and the heap it takes on top of what is held.
        const QString file = m_dir->filePath(u"movimientos.xlsx"_s);
        std::vector<double> xlsxMs;
        qsizetype rows = 0;
        for (int run = 0; run < kRuns; ++run) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QElapsedTimer timer;
            timer.start();
            QVERIFY(InventoryExport::writeMovementsXlsx(*repo, kSede, MovementFilter(), out, &rows));
            out.close();
            xlsxMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        report(prefix + "xlsx_rows", double(rows));
        report(prefix + "xlsx_ms", median(xlsxMs));
        report(prefix + "xlsx_mb", double(QFileInfo(file).size()) / (1024.0 * 1024.0));
        SamplingFile sink(file);
        QVERIFY(sink.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
        malloc_trim(0);
        const qint64 before = heapBytes();
        QVERIFY(InventoryExport::writeMovementsXlsx(*repo, kSede, MovementFilter(), sink));
        sink.close();
        report(prefix + "xlsx_heap_growth_mb", double(std::max<qint64>(0, sink.peakBytes - before)) / (1024.0 * 1024.0));
        QFile::remove(file);
    }

    // One close of the open period of the store at `location`, from the close page's model,
    // with a window animating meanwhile.
    void closeOnce(const QString &location, int run)
    {
        auto repo = std::make_unique<InventoryRepository>(location);
        QVERIFY2(repo->openProblem().isEmpty(), qPrintable(repo->openProblem()));
        AuthState auth(std::make_unique<CredentialTable>(CredentialTable::builtIn()));
        QVERIFY(auth.login(u"velmiro"_s, u"48213"_s, kSede));
        const qsizetype products = repo->itemsForSede(kSede).size();

        QQmlEngine engine;
        std::unique_ptr<QQuickWindow> window = loadWindow(engine, kAnimatedQml);
        QVERIFY(window);
        FrameClock frames(window.get());
        QVERIFY(waitUntil([&] { return frames.framesAfter(0) > 10; }));
        settle(200);

        // The close page shown: it has the open period's figures read meanwhile; a person reads
        // it and confirms the question before the close.
        bool prepared = false;
        connect(repo.get(), &InventoryRepository::openPeriodPrepared, this, [&] { prepared = true; });
        const qint64 shown = frames.now();
        PeriodCloseScreenModel page;
        page.setRepository(repo.get());
        page.setAuth(&auth);
        page.recompute();
        QCOMPARE(page.numero(), 1);
        QVERIFY(waitUntil([&] { return prepared; }, 120000));
        const double prepareMs = double(frames.now() - shown) / 1e6;
        settle(300);

        const qint64 start = frames.now();
        const QString done = page.close();
        const qint64 returned = frames.now();
        QCOMPARE(done, u"Periodo 1 cerrado"_s);
        // Until the window has drawn again after whatever the close set going.
        settle(300);
        QVERIFY(frames.framesAfter(returned) > 0);
        const double ms = double(returned - start) / 1e6;
        const double stall = frames.longestGap(shown, returned);
        m_closeMs.push_back(ms);
        m_closeStallMs.push_back(stall);
        m_prepareMs.push_back(prepareMs);
        QCOMPARE(repo->closedPeriods(kSede).size(), 1);
        std::printf("close %d: %lld products, figures read off the window's thread in %.1f ms, %.1f ms until"
                    " committed, longest gap between frames from the page shown until then %.1f ms\n",
                    run + 1, qlonglong(products), prepareMs, ms, stall);
        std::fflush(stdout);
    }
};

int main(int argc, char *argv[])
{
    // Making a store of ten years takes minutes: more than Qt Test gives a function by default.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "3600000");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    BenchPeriods bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_periods.moc"
