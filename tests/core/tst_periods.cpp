#include "test_main.h"

#include "base/clock.h"
#include "pg_test_server.h"
#include "state/inventory_repository.h"
#include "state/period_variance.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2026, 3, 9), QTime(10, 30));
constexpr auto kSede = InventorySede::quintalva;

// A small day of one new product, worked out by hand: 10 KG to start, 5 KG received, 1 KG
// wasted, 0.5 KG used, three portions of a dish of 0.2 KG each delivered (0.6 KG), and a count
// that finds 0.4 KG fewer than the system says.
struct Day
{
    int itemId = 0;
};

Day makeDay(InventoryRepository &repo)
{
    Day day;
    InventoryItem *item = repo.addItem(kSede, InventoryArea::cocina, u"PROTEINAS"_s, u"Pulpo del día"_s, u"KG"_s,
                                       1, 20, 10, 1000.0, u"velmiro"_s);
    if (!item)
        return day;
    day.itemId = item->id();
    InventoryRepository::Receipt receipt;
    receipt.proveedor = u"Mar Azul"_s;
    receipt.lineas.append({item->id(), 5, u"KG"_s, std::nullopt, std::nullopt});
    if (!repo.receiveGoods(receipt, kSede, UserRole::admin, u"velmiro"_s)
        || !repo.recordWaste(item, kSede, 1, u"Vencido"_s, u"velmiro"_s)
        || !repo.recordUse(item, kSede, 0.5, u"velmiro"_s)) {
        day.itemId = 0;
        return day;
    }
    InventoryRepository::DishEdit dish;
    dish.nombre = u"Pulpo a la brasa"_s;
    dish.precio = 9000.0;
    dish.ingredientes.emplace_back(u"Pulpo del día"_s, 0.2, u"KG"_s);
    const Dish *made = repo.createDish(dish, UserRole::admin);
    RestaurantOrder *order
        = made ? repo.createOrder(u"velmiro"_s, {{made->id(), made->nombre(), 3, QString()}}, u"4"_s, kSede) : nullptr;
    if (!order || !repo.markDelivered(order, u"velmiro"_s)) {
        day.itemId = 0;
        return day;
    }
    item = repo.itemById(day.itemId);
    if (!repo.registerMovement(item, std::nullopt, item->salidas() + 0.4, u"conteo de la noche"_s, u"velmiro"_s))
        day.itemId = 0;
    return day;
}

const PeriodLine *lineOf(const StockPeriod &period, int itemId)
{
    for (const PeriodLine &line : period.lineas) {
        if (line.itemId == itemId)
            return &line;
    }
    return nullptr;
}

bool near(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

} // namespace

// A branch's period: what each product's figures were over it, what the recipes say was used
// against what was, and a close that starts the next period at the stock.
class TestPeriods : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<PgTestServer> m_server;

    QString location(const QString &engine)
    {
        static int made = 0;
        if (engine == u"file"_s)
            return m_dir.filePath(u"periods-%1.db"_s.arg(++made));
        if (engine == u"server"_s)
            return m_server->newNumberedBase(u"periods"_s);
        return {};
    }

    static void engines()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("memory") << u"memory"_s;
        QTest::newRow("file") << u"file"_s;
        QTest::newRow("server") << u"server"_s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_server = std::make_unique<PgTestServer>();
        QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
    }
    void init() { Clock::setNowForTesting(kNow); }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void theDayAddsUp_data() { engines(); }
    // The hand-made day's figures, the period closed, the next one starting at the stock, and
    // the closed period read back unchanged after the store is opened again.
    void theDayAddsUp()
    {
        QFETCH(QString, engine);
        const QString store = location(engine);
        auto repo = engine == u"memory"_s ? std::make_unique<InventoryRepository>()
                                         : std::make_unique<InventoryRepository>(store);
        QVERIFY2(repo->openProblem().isEmpty(), qPrintable(repo->openProblem()));
        const Day day = makeDay(*repo);
        QVERIFY2(day.itemId != 0, qPrintable(repo->lastError()));

        std::optional<StockPeriod> open = repo->periodFigures(kSede, 0);
        QVERIFY(open);
        QCOMPARE(open->numero, 1);
        QVERIFY(!open->desde);
        const PeriodLine *line = lineOf(*open, day.itemId);
        QVERIFY(line);
        QCOMPARE(line->inicial, 10.0);
        QCOMPARE(line->entradas, 5.0);
        QVERIFY(near(line->salidas, 2.5));
        QVERIFY(near(line->final, 12.5));
        QCOMPARE(line->porTipo.entradasOf(MovementKind::entradaProveedor), 5.0);
        QCOMPARE(line->merma(), 1.0);
        QCOMPARE(line->uso(), 0.5);
        QVERIFY(near(line->teorico(), 0.6));
        QVERIFY(near(line->real(), 2.5));
        QVERIFY(near(line->brecha(), 0.9));

        // The same as theoretical against actual use: 0.9 KG not explained, $900 at $1000 a KG,
        // one and a half times what the recipes took; rows by the gap in money, largest first.
        const PeriodVariance variance = PeriodVariance::of(*open);
        const auto found = std::find_if(variance.rows.cbegin(), variance.rows.cend(),
                                        [&](const PeriodVariance::Row &row) { return row.line.itemId == day.itemId; });
        QVERIFY(found != variance.rows.cend());
        QVERIFY(near(found->brecha, 0.9));
        QVERIFY(found->brechaValor && near(*found->brechaValor, 900));
        QVERIFY(found->share && near(*found->share, 1.5));
        double previous = std::numeric_limits<double>::infinity();
        double sum = 0;
        for (const PeriodVariance::Row &row : variance.rows) {
            if (!row.brechaValor)
                continue;
            QVERIFY(std::abs(*row.brechaValor) <= previous);
            previous = std::abs(*row.brechaValor);
            sum += *row.brechaValor;
        }
        QVERIFY(near(sum, variance.sede.brechaValor));
        double byArea = 0;
        for (const PeriodVariance::Totals &area : variance.porArea)
            byArea += area.brechaValor;
        QVERIFY(near(byArea, variance.sede.brechaValor));
        QVERIFY(variance.rows.first().marked == (variance.rows.first().brechaValor.value_or(0) != 0));

        // A user does not close.
        QVERIFY(!repo->closePeriod(kSede, UserRole::user, u"prueba2"_s));
        QCOMPARE(repo->lastErrorKind(), StoreError::Kind::notPermitted);
        QVERIFY(repo->closedPeriods(kSede).isEmpty());

        QVERIFY2(repo->closePeriod(kSede, UserRole::admin, u"velmiro"_s), qPrintable(repo->lastError()));
        const QList<StockPeriod> closed = repo->closedPeriods(kSede);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.first().cerradoPor, u"velmiro"_s);
        QVERIFY(repo->closedPeriods(InventorySede::mallTorrenzaPlaza).isEmpty());
        const InventoryItem *item = repo->itemById(day.itemId);
        QVERIFY(near(item->inventarioInicial(), 12.5));
        QCOMPARE(item->entradas(), 0.0);
        QCOMPARE(item->salidas(), 0.0);
        QCOMPARE(repo->movementsForItem(day.itemId).first()->kind(), MovementKind::cierrePeriodo);
        // Every product of the branch was carried over; the other branch was not touched.
        for (const InventoryItem *other : repo->allItems()) {
            if (other->sede() == kSede)
                QVERIFY2(other->entradas() == 0 && other->salidas() == 0, qPrintable(other->nombre()));
        }

        // The next period starts at the stock, with nothing moved yet.
        Clock::setNowForTesting(kNow.addSecs(600));
        const std::optional<StockPeriod> next = repo->periodFigures(kSede, 0);
        QVERIFY(next);
        QCOMPARE(next->numero, 2);
        QCOMPARE(next->desde, closed.first().hasta);
        const PeriodLine *carried = lineOf(*next, day.itemId);
        QVERIFY(near(carried->inicial, 12.5));
        QCOMPARE(carried->porTipo, KindSums{});
        QCOMPARE(carried->teorico(), 0.0);

        // The closed period is what it was, also read again from the store.
        const std::optional<StockPeriod> first = repo->periodFigures(kSede, 1);
        QVERIFY(first);
        QCOMPARE(*lineOf(*first, day.itemId), *line);
        if (engine != u"memory"_s) {
            repo.reset();
            InventoryRepository again(store);
            QVERIFY(again.openProblem().isEmpty());
            const std::optional<StockPeriod> read = again.periodFigures(kSede, 1);
            QVERIFY(read);
            QCOMPARE(read->lineas.size(), first->lineas.size());
            QCOMPARE(*lineOf(*read, day.itemId), *line);
            QCOMPARE(read->hastaSeq, first->hastaSeq);
            QVERIFY(near(again.itemById(day.itemId)->inventarioInicial(), 12.5));
        }
    }

    void everyProductIsClosed_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("file") << u"file"_s;
        QTest::newRow("server") << u"server"_s;
    }
    // Every product of the branch received something and every fourth one wasted some (more
    // lines, kinds and products than one statement of the close writes): the period read back
    // from the store opened again is, line by line and in order, what it was before the close,
    // and every product starts the next one at its stock with a movement that says so.
    void everyProductIsClosed()
    {
        QFETCH(QString, engine);
        const QString store = location(engine);
        auto repo = std::make_unique<InventoryRepository>(store);
        QVERIFY2(repo->openProblem().isEmpty(), qPrintable(repo->openProblem()));
        const QList<InventoryItem *> items = repo->itemsForSede(kSede);
        QVERIFY(items.size() > 100);
        InventoryRepository::Receipt receipt;
        receipt.proveedor = u"Mar Azul"_s;
        for (const InventoryItem *item : items)
            receipt.lineas.append({item->id(), 2, item->unidad(), std::nullopt, std::nullopt});
        QVERIFY2(repo->receiveGoods(receipt, kSede, UserRole::admin, u"velmiro"_s), qPrintable(repo->lastError()));
        for (qsizetype i = 0; i < items.size(); i += 4)
            QVERIFY2(repo->recordWaste(items[i], kSede, 0.5, u"Vencido"_s, u"velmiro"_s), qPrintable(repo->lastError()));

        Clock::setNowForTesting(kNow.addSecs(600));
        const std::optional<StockPeriod> open = repo->periodFigures(kSede, 0);
        QVERIFY(open);
        QCOMPARE(open->lineas.size(), std::size_t(items.size()));
        QVERIFY2(repo->closePeriod(kSede, UserRole::admin, u"velmiro"_s), qPrintable(repo->lastError()));
        repo.reset();

        InventoryRepository again(store);
        QVERIFY(again.openProblem().isEmpty());
        const std::optional<StockPeriod> read = again.periodFigures(kSede, 1);
        QVERIFY(read);
        QCOMPARE(read->lineas.size(), open->lineas.size());
        for (std::size_t i = 0; i < open->lineas.size(); ++i) {
            const PeriodLine &before = open->lineas[i];
            QVERIFY2(read->lineas[i] == before, qPrintable(before.nombre));
            QCOMPARE(before.porTipo.entradasOf(MovementKind::entradaProveedor), 2.0);
            QCOMPARE(before.porTipo.salidasOf(MovementKind::merma), i % 4 == 0 ? 0.5 : 0.0);
            const InventoryItem *item = again.itemById(before.itemId);
            QVERIFY(item);
            QVERIFY2(near(item->inventarioInicial(), before.final), qPrintable(before.nombre));
            QCOMPARE(item->entradas(), 0.0);
            QCOMPARE(item->salidas(), 0.0);
            const InventoryMovement *newest = again.movementsForItem(before.itemId).first();
            QCOMPARE(newest->kind(), MovementKind::cierrePeriodo);
            QVERIFY(newest->stockDespues() && near(*newest->stockDespues(), before.final));
        }
        qsizetype closes = 0;
        for (const InventoryMovement *movement : again.movementsForSede(kSede))
            closes += movement->kind() == MovementKind::cierrePeriodo ? 1 : 0;
        QCOMPARE(closes, items.size());
    }

    void aPreparedCloseAddsUpTheSame_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("file") << u"file"_s;
        QTest::newRow("server") << u"server"_s;
    }
    // The open period's sums read off the window's thread (as the close page does), then more
    // movements: a waste, a use, and the undo of a waste from before the reading. The figures
    // and the close count both sides of the reading once each (on a server, as another
    // terminal that holds nothing reads them), and the next period starts with nothing summed.
    void aPreparedCloseAddsUpTheSame()
    {
        QFETCH(QString, engine);
        const QString store = location(engine);
        auto repo = std::make_unique<InventoryRepository>(store);
        QVERIFY2(repo->openProblem().isEmpty(), qPrintable(repo->openProblem()));
        const Day day = makeDay(*repo);
        QVERIFY2(day.itemId != 0, qPrintable(repo->lastError()));
        qint64 wasteNumber = 0;
        for (const InventoryMovement *movement : repo->movementsForItem(day.itemId)) {
            if (movement->kind() == MovementKind::merma)
                wasteNumber = movement->numero();
        }
        QVERIFY(wasteNumber > 0);

        QSignalSpy prepared(repo.get(), &InventoryRepository::openPeriodPrepared);
        repo->prepareOpenPeriod(kSede);
        repo->prepareOpenPeriod(kSede); // while the first is read: nothing more
        QVERIFY(prepared.wait(10000));
        repo->prepareOpenPeriod(kSede); // held already: nothing more
        QTest::qWait(50);
        QCOMPARE(prepared.count(), 1);

        InventoryItem *item = repo->itemById(day.itemId);
        QVERIFY(repo->recordWaste(item, kSede, 0.25, u"Roto"_s, u"velmiro"_s));
        QVERIFY(repo->recordUse(item, kSede, 0.5, u"velmiro"_s));
        QVERIFY2(repo->reverseMovement(wasteNumber, kSede, UserRole::admin, u"velmiro"_s), qPrintable(repo->lastError()));
        const std::optional<StockPeriod> open = repo->periodFigures(kSede, 0);
        QVERIFY(open);
        const PeriodLine *line = lineOf(*open, day.itemId);
        QVERIFY(line);
        QCOMPARE(line->porTipo.entradasOf(MovementKind::entradaProveedor), 5.0);
        QVERIFY(near(line->merma(), 0.25));
        QVERIFY(near(line->uso(), 1.0));
        QVERIFY(near(line->teorico(), 0.6));
        if (engine == u"server"_s) {
            InventoryRepository other(store);
            QVERIFY(other.openProblem().isEmpty());
            const std::optional<StockPeriod> whole = other.periodFigures(kSede, 0);
            QVERIFY(whole);
            QCOMPARE(whole->lineas.size(), open->lineas.size());
            for (std::size_t i = 0; i < whole->lineas.size(); ++i)
                QVERIFY2(whole->lineas[i].porTipo == open->lineas[i].porTipo, qPrintable(whole->lineas[i].nombre));
        }

        Clock::setNowForTesting(kNow.addSecs(600));
        QVERIFY2(repo->closePeriod(kSede, UserRole::admin, u"velmiro"_s), qPrintable(repo->lastError()));
        const std::optional<StockPeriod> next = repo->periodFigures(kSede, 0);
        QVERIFY(next);
        QCOMPARE(next->numero, 2);
        for (const PeriodLine &carried : next->lineas)
            QVERIFY2(carried.porTipo == KindSums{}, qPrintable(carried.nombre));
        // The next period's first waste is all it sums.
        Clock::setNowForTesting(kNow.addSecs(1200));
        QVERIFY(repo->recordWaste(repo->itemById(day.itemId), kSede, 0.5, u"Vencido"_s, u"velmiro"_s));
        QCOMPARE(lineOf(*repo->periodFigures(kSede, 0), day.itemId)->merma(), 0.5);

        repo.reset();
        InventoryRepository again(store);
        QVERIFY(again.openProblem().isEmpty());
        const std::optional<StockPeriod> read = again.periodFigures(kSede, 1);
        QVERIFY(read);
        QCOMPARE(read->lineas.size(), open->lineas.size());
        QCOMPARE(*lineOf(*read, day.itemId), *line);
        QCOMPARE(lineOf(*again.periodFigures(kSede, 0), day.itemId)->merma(), 0.5);
    }

    // On a server, another terminal moves the branch's last product just before the close: the
    // close is refused (the products before it were at their versions) and leaves nothing of
    // itself in the base, whichever statement of the close met the change.
    void aCloseMeetingAChangeLeavesNothing()
    {
        const QString store = location(u"server"_s);
        InventoryRepository a(store);
        InventoryRepository b(store);
        QVERIFY(a.openProblem().isEmpty() && b.openProblem().isEmpty());
        const QList<InventoryItem *> items = a.itemsForSede(kSede);
        QVERIFY(items.size() > 100);
        InventoryItem *last = b.itemById(items.last()->id());
        QVERIFY(last);
        QVERIFY2(b.recordWaste(last, kSede, 0.5, u"Vencido"_s, u"Ruso Talquen"_s), qPrintable(b.lastError()));
        const qsizetype movementsBefore = b.movementsForSede(kSede).size();
        // Without a turn of the event loop: `a` has not heard of the waste yet.
        QVERIFY(!a.closePeriod(kSede, UserRole::admin, u"velmiro"_s));
        QCOMPARE(a.lastErrorKind(), StoreError::Kind::changedByOther);

        InventoryRepository fresh(store);
        QVERIFY(fresh.openProblem().isEmpty());
        QVERIFY(fresh.closedPeriods(kSede).isEmpty());
        QVERIFY(!fresh.periodFigures(kSede, 1));
        QCOMPARE(fresh.movementsForSede(kSede).size(), movementsBefore);
        for (const InventoryItem *item : fresh.itemsForSede(kSede)) {
            const InventoryItem *seen = b.itemById(item->id());
            QCOMPARE(item->version(), seen->version());
            QCOMPARE(item->salidas(), seen->salidas());
        }
    }

    // Two administrators closing the same period at once on two terminals: one closes it, the
    // other is told and ends up showing the one close.
    void twoClosingAtOnce()
    {
        const QString store = location(u"server"_s);
        InventoryRepository a(store);
        InventoryRepository b(store);
        QVERIFY(a.openProblem().isEmpty() && b.openProblem().isEmpty());
        QVERIFY(a.closePeriod(kSede, UserRole::admin, u"velmiro"_s));
        QVERIFY(!b.closePeriod(kSede, UserRole::admin, u"Ruso Talquen"_s));
        QVERIFY(b.lastErrorKind() == StoreError::Kind::periodClosed
                || b.lastErrorKind() == StoreError::Kind::changedByOther);
        QTRY_COMPARE_WITH_TIMEOUT(b.closedPeriods(kSede).size(), 1, 2000);
        QCOMPARE(b.closedPeriods(kSede).first().cerradoPor, u"velmiro"_s);
        QTRY_COMPARE_WITH_TIMEOUT(b.itemById(11)->entradas(), 0.0, 2000);
        // The next close on the other terminal is the second period.
        QVERIFY2(b.closePeriod(kSede, UserRole::admin, u"Ruso Talquen"_s), qPrintable(b.lastError()));
        QTRY_COMPARE_WITH_TIMEOUT(a.closedPeriods(kSede).size(), 2, 2000);
        QCOMPARE(a.closedPeriods(kSede).last().numero, 2);
    }
};

FOGAREL_TEST_MAIN(TestPeriods)
#include "tst_periods.moc"
