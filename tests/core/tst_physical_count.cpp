#include "test_main.h"

#include "base/clock.h"
#include "pg_test_server.h"
#include "raw_connection.h"
#include "repository_snapshot.h"
#include "state/inventory_repository.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kQuintalva = InventorySede::quintalva;
constexpr auto kCocina = InventoryArea::cocina;

bool sameBits(double a, double b)
{
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}

QList<const InventoryMovement *> adjustmentsOf(InventoryRepository &repo, int itemId)
{
    QList<const InventoryMovement *> out;
    for (const InventoryMovement *m : repo.movementsForItem(itemId)) {
        if (m->kind() == MovementKind::ajusteConteo)
            out.append(m);
    }
    return out;
}

// Gives the product a price, or takes it away.
bool setPrice(InventoryRepository &repo, InventoryItem *item, std::optional<double> precio)
{
    InventoryRepository::ItemEdit edit{item->nombre(), item->categoria(), item->unidad(), item->minimo(),
                                       item->maximo(), precio, item->proveedor(), item->observaciones(),
                                       std::nullopt};
    return repo.updateItem(item, edit, UserRole::admin, u"velmiro"_s);
}

// A product with stock to take from: the first of Quintalva's kitchen holding more than 10.
InventoryItem *withStock(InventoryRepository &repo)
{
    for (InventoryItem *candidate : repo.itemsForArea(kQuintalva, kCocina)) {
        if (candidate->stockActual() > 10)
            return candidate;
    }
    return nullptr;
}

} // namespace

// Physical counts of an area: typed line by line and kept as typed, resumed after a restart or
// on another terminal, applied by an administrator as one adjustment per product that differs
// (relative to the stock when each product was counted), or discarded.
class TestPhysicalCount : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<PgTestServer> m_server;
    int m_files = 0;

    QString newFile() { return m_dir.filePath(u"c%1.db"_s.arg(++m_files)); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<PgTestServer>();
        QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
    }

    // What applying does to one product counted above, below or equal to the system, with
    // stock that moved after it was counted, with and without a price, or retired since.
    void adjustment_data()
    {
        QTest::addColumn<double>("offset");    // counted less the system's figure
        QTest::addColumn<double>("usedAfter"); // used after it was counted
        QTest::addColumn<double>("receivedAfter");
        QTest::addColumn<bool>("priced");
        QTest::addColumn<bool>("retired");
        QTest::newRow("above") << 3.5 << 0.0 << 0.0 << true << false;
        QTest::newRow("below") << -2.25 << 0.0 << 0.0 << true << false;
        QTest::newRow("equal") << 0.0 << 0.0 << 0.0 << true << false;
        QTest::newRow("below, used after") << -4.0 << 1.5 << 0.0 << true << false;
        QTest::newRow("above, received after") << 2.0 << 0.0 << 7.25 << true << false;
        QTest::newRow("equal, used after") << 0.0 << 1.0 << 0.0 << true << false;
        QTest::newRow("above, no price") << 1.0 << 0.0 << 0.0 << false << false;
        QTest::newRow("below, retired") << -1.0 << 0.0 << 0.0 << true << true;
    }

    void adjustment()
    {
        QFETCH(double, offset);
        QFETCH(double, usedAfter);
        QFETCH(double, receivedAfter);
        QFETCH(bool, priced);
        QFETCH(bool, retired);
        const QString file = newFile();
        int itemId = 0;
        double contado = 0;
        double before = 0;
        {
            InventoryRepository repo(file);
            QVERIFY2(repo.openProblem().isEmpty(), qPrintable(repo.openProblem()));
            const QList<InventoryItem *> area = repo.itemsForArea(kQuintalva, kCocina);
            QVERIFY(area.size() > 3);
            InventoryItem *item = withStock(repo);
            QVERIFY(item);
            itemId = item->id();
            QVERIFY(setPrice(repo, item, priced ? std::optional(1250.5) : std::nullopt));
            contado = item->stockActual() + offset;
            const std::optional<int> count = repo.recordCount(item, contado, u"prueba2"_s);
            QVERIFY2(count, qPrintable(repo.lastError()));
            QVERIFY(sameBits(repo.countById(*count)->lineOf(itemId)->sistema, contado - offset));
            // What moves after the product was counted stays in its stock.
            if (usedAfter > 0)
                QVERIFY(repo.recordUse(item, kQuintalva, usedAfter, u"prueba2"_s));
            if (receivedAfter > 0) {
                InventoryRepository::Receipt receipt;
                receipt.proveedor = u"Proveedor"_s;
                receipt.lineas = {{itemId, receivedAfter, QString(), std::nullopt, std::nullopt}};
                QVERIFY(repo.receiveGoods(receipt, kQuintalva, UserRole::admin, u"velmiro"_s));
            }
            if (retired)
                QVERIFY(repo.retireItem(item, UserRole::admin, u"velmiro"_s));
            before = item->stockActual();

            const InventoryRepository::CountReview review = repo.reviewCount(*count);
            const bool differs = offset != 0 && !retired;
            QCOMPARE(review.diferencias.size(), differs ? 1 : 0);
            QCOMPARE(review.iguales, offset == 0 && !retired ? 1 : 0);
            QCOMPARE(review.retirados, retired ? 1 : 0);
            QCOMPARE(review.sinContar, int(repo.itemsForArea(kQuintalva, kCocina).size()) - (retired ? 0 : 1));
            if (differs) {
                const InventoryRepository::CountDifference &d = review.diferencias.first();
                QCOMPARE(d.item, item);
                QCOMPARE(d.diferencia, offset);
                QCOMPARE(d.valor.has_value(), priced);
                if (priced)
                    QCOMPARE(*d.valor, 1250.5 * offset);
            }

            const std::optional<InventoryRepository::CountOutcome> outcome
                = repo.applyCount(*count, UserRole::admin, u"velmiro"_s);
            QVERIFY2(outcome, qPrintable(repo.lastError()));
            QCOMPARE(outcome->ajustes, differs ? 1 : 0);
            QCOMPARE(outcome->sinContar, review.sinContar);
            QVERIFY(!outcome->releido);
            QCOMPARE(repo.countById(*count)->estado, CountState::aplicado);
            QCOMPARE(repo.countById(*count)->cerradoPor, u"velmiro"_s);
            QVERIFY(!repo.countInProgress(kQuintalva, kCocina));
        }
        // Read back from the file: the stock is what was counted and what moved after.
        InventoryRepository again(file);
        const InventoryItem *item = again.itemById(itemId);
        const QList<const InventoryMovement *> adjustments = adjustmentsOf(again, itemId);
        if (offset == 0 || retired) {
            QCOMPARE(item->stockActual(), before);
            QVERIFY(adjustments.isEmpty());
            return;
        }
        QVERIFY(std::fabs(item->stockActual() - (contado - usedAfter + receivedAfter)) < 1e-9);
        QCOMPARE(adjustments.size(), 1);
        const InventoryMovement *m = adjustments.first();
        QCOMPARE(m->entradas(), offset > 0 ? offset : 0.0);
        QCOMPARE(m->salidas(), offset < 0 ? -offset : 0.0);
        QCOMPARE(m->empleado(), u"velmiro"_s);
        QVERIFY(m->stockDespues());
        QCOMPARE(*m->stockDespues(), item->stockActual());
    }

    // The differences come largest in money first, whatever their sign; those without a price
    // after, the largest in units first.
    void differencesByMoney()
    {
        InventoryRepository repo;
        const QList<InventoryItem *> area = repo.itemsForArea(kQuintalva, kCocina);
        QVERIFY(area.size() >= 5);
        const QList<std::optional<double>> prices{100.0, 10.0, std::nullopt, 1000.0, std::nullopt};
        const QList<double> offsets{2, -30, 1, -0.5, -4};
        std::optional<int> count;
        for (qsizetype i = 0; i < prices.size(); ++i) {
            QVERIFY(setPrice(repo, area[i], prices[i]));
            count = repo.recordCount(area[i], std::max(0.0, area[i]->stockActual() + offsets[i]), u"prueba2"_s,
                                     count);
            QVERIFY(count);
        }
        // Each product's own difference (a stock below a taken offset counts down to 0).
        QList<double> valued;
        for (const auto &d : repo.reviewCount(*count).diferencias)
            valued.append(d.valor ? std::fabs(*d.valor) : -std::fabs(d.diferencia));
        QCOMPARE(valued.size(), prices.size());
        for (qsizetype i = 1; i < valued.size(); ++i) {
            const bool bothPriced = valued[i - 1] >= 0 && valued[i] >= 0;
            const bool bothUnpriced = valued[i - 1] < 0 && valued[i] < 0;
            if (bothPriced)
                QVERIFY(valued[i - 1] >= valued[i]);
            else if (bothUnpriced)
                QVERIFY(valued[i - 1] <= valued[i]);
            else
                QVERIFY(valued[i - 1] >= 0); // priced before unpriced
        }
    }

    // A figure that is not a count stores nothing, nor does a retired product; applying and
    // discarding are an administrator's.
    void badInput_data()
    {
        QTest::addColumn<double>("contado");
        QTest::newRow("negative") << -0.5;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        QTest::newRow("beyond the largest") << 1e9 * (1 + 1e-15);
    }

    void badInput()
    {
        QFETCH(double, contado);
        const QString file = newFile();
        {
            InventoryRepository repo(file);
            InventoryItem *item = repo.itemsForArea(kQuintalva, kCocina).first();
            QVERIFY(!repo.recordCount(item, contado, u"prueba2"_s));
            QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::invalidQuantity));
            QVERIFY(!repo.countInProgress(kQuintalva, kCocina));
        }
        RawConnection raw(file);
        QCOMPARE(raw.value(u"SELECT COUNT(*) FROM counts"_s).toInt(), 0);
        QCOMPARE(raw.value(u"SELECT COUNT(*) FROM count_lines"_s).toInt(), 0);
    }

    void refusals()
    {
        InventoryRepository repo(newFile());
        QList<InventoryItem *> area = repo.itemsForArea(kQuintalva, kCocina);
        InventoryItem *retired = area.takeLast();
        QVERIFY(repo.retireItem(retired, UserRole::admin, u"velmiro"_s));
        QVERIFY(!repo.recordCount(retired, 1, u"prueba2"_s));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::retiredProduct));
        QVERIFY(!repo.countInProgress(kQuintalva, kCocina));

        // The largest figure is a count.
        const std::optional<int> count = repo.recordCount(area[0], 1e9, u"prueba2"_s);
        QVERIFY(count);
        const double stock = area[0]->stockActual();
        QVERIFY(!repo.applyCount(*count, UserRole::user, u"prueba2"_s));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::notPermitted));
        QVERIFY(!repo.discardCount(*count, UserRole::user, u"prueba2"_s));
        QCOMPARE(repo.countById(*count)->estado, CountState::enCurso);

        // Discarded: the stock stays, and nothing more goes into that count.
        QVERIFY(repo.discardCount(*count, UserRole::admin, u"velmiro"_s));
        QCOMPARE(repo.countById(*count)->estado, CountState::descartado);
        QCOMPARE(area[0]->stockActual(), stock);
        QVERIFY(adjustmentsOf(repo, area[0]->id()).isEmpty());
        QVERIFY(!repo.recordCount(area[1], 2, u"prueba2"_s, count));
        QCOMPARE(repo.lastError(), u"El conteo ya fue descartado"_s);
        QVERIFY(!repo.applyCount(*count, UserRole::admin, u"velmiro"_s));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::countDiscarded));
        // A new count of the area starts afresh.
        const std::optional<int> next = repo.recordCount(area[1], 2, u"prueba2"_s);
        QVERIFY(next);
        QVERIFY(*next != *count);
        QCOMPARE(repo.countInProgress(kQuintalva, kCocina)->lineas.size(), 1);
    }

    // A count typed on a file is there, line by line and bit for bit, when the file is opened
    // again, and goes on from where it was; a line typed again keeps the later figure.
    void keptAndResumedOnReopenedFile()
    {
        const QString file = newFile();
        PhysicalCount typed;
        QList<int> ids;
        {
            InventoryRepository repo(file);
            const QList<InventoryItem *> area = repo.itemsForArea(kQuintalva, kCocina);
            for (qsizetype i = 0; i < 3; ++i)
                ids.append(area[i]->id());
            std::optional<int> count = repo.recordCount(area[0], 0.1 + 0.2, u"prueba2"_s);
            QVERIFY(count);
            QVERIFY(repo.recordCount(area[1], -0.0, u"Ana \"María\"\n"_s, count));
            QVERIFY(repo.recordCount(area[0], 1e-7, u"velmiro"_s, count));
            typed = *repo.countById(*count);
        }
        QCOMPARE(typed.lineas.size(), 2);
        QVERIFY(sameBits(typed.lineas[0].contado, 1e-7));
        QCOMPARE(typed.lineas[0].contadoPor, u"velmiro"_s);
        {
            InventoryRepository repo(file);
            const PhysicalCount *resumed = repo.countInProgress(kQuintalva, kCocina);
            QVERIFY(resumed);
            QCOMPARE(resumed->id, typed.id);
            QCOMPARE(resumed->iniciadoPor, u"prueba2"_s);
            QCOMPARE(resumed->lineas.size(), typed.lineas.size());
            for (qsizetype i = 0; i < typed.lineas.size(); ++i) {
                QCOMPARE(resumed->lineas[i].itemId, typed.lineas[i].itemId);
                QVERIFY(sameBits(resumed->lineas[i].contado, typed.lineas[i].contado));
                QVERIFY(sameBits(resumed->lineas[i].sistema, typed.lineas[i].sistema));
                QCOMPARE(resumed->lineas[i].contadoPor, typed.lineas[i].contadoPor);
                QCOMPARE(resumed->lineas[i].contadoEn.toMSecsSinceEpoch(),
                         typed.lineas[i].contadoEn.toMSecsSinceEpoch());
            }
            // Typed on without naming the count: it goes into the one in progress.
            QCOMPARE(repo.recordCount(repo.itemById(ids[2]), 5, u"prueba2"_s), std::optional(typed.id));
            QVERIFY(repo.applyCount(typed.id, UserRole::admin, u"velmiro"_s));
        }
        InventoryRepository repo(file);
        QVERIFY(!repo.countInProgress(kQuintalva, kCocina));
        QCOMPARE(repo.countById(typed.id)->estado, CountState::aplicado);
        QCOMPARE(repo.countById(typed.id)->lineas.size(), 3);
        QVERIFY(std::fabs(repo.itemById(ids[2])->stockActual() - 5) < 1e-9);
    }

    // A program killed while typing a count, or just after applying it, leaves in the file what
    // it had saved: the lines typed, resumed by the next program, or the count applied.
    void killedMidCountIsResumed_data()
    {
        QTest::addColumn<bool>("applied");
        QTest::newRow("typing") << false;
        QTest::newRow("applied") << true;
    }

    void killedMidCountIsResumed()
    {
        QFETCH(bool, applied);
        const QString file = newFile();
        QList<double> stocks;
        {
            InventoryRepository before(file);
            for (qsizetype i = 0; i < 3; ++i)
                stocks.append(before.itemsForArea(kQuintalva, kCocina)[i]->stockActual());
        }
        QProcess child;
        child.setProgram(QStringLiteral(FOGAREL_STORE_CHILD));
        child.setArguments(applied ? QStringList{file, u"conteo"_s, u"aplicar"_s} : QStringList{file, u"conteo"_s});
        child.start();
        QVERIFY(child.waitForStarted());
        QByteArray said;
        while (!said.contains('\n') && child.waitForReadyRead(20000))
            said += child.readAllStandardOutput();
        QCOMPARE(said.trimmed(), QByteArray("saved"));
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        InventoryRepository after(file);
        QVERIFY2(after.openProblem().isEmpty(), qPrintable(after.openProblem()));
        const QList<InventoryItem *> area = after.itemsForArea(kQuintalva, kCocina);
        const PhysicalCount *open = after.countInProgress(kQuintalva, kCocina);
        if (applied) {
            QVERIFY(!open);
            for (qsizetype i = 0; i < 3; ++i)
                QVERIFY(std::fabs(area[i]->stockActual() - (stocks[i] + 1.5)) < 1e-9);
            return;
        }
        QVERIFY(open);
        QCOMPARE(open->lineas.size(), 3);
        for (qsizetype i = 0; i < 3; ++i) {
            QCOMPARE(open->lineas[i].itemId, area[i]->id());
            QCOMPARE(open->lineas[i].contado, stocks[i] + 1.5);
            QCOMPARE(area[i]->stockActual(), stocks[i]);
        }
        const int id = open->id;
        const bool fourthDiffers = area[3]->stockActual() != 0;
        QCOMPARE(after.recordCount(area[3], 0, u"velmiro"_s, id), std::optional(id));
        const auto outcome = after.applyCount(id, UserRole::admin, u"velmiro"_s);
        QVERIFY(outcome);
        QCOMPARE(outcome->ajustes, fourthDiffers ? 4 : 3);
        QVERIFY(std::fabs(area[0]->stockActual() - (stocks[0] + 1.5)) < 1e-9);
    }

    // On a server: a count typed on one terminal shows on the other, which goes on with it (a
    // line typed on both keeps the later figure); two terminals starting the area's count at
    // once make one count.
    void sharedBetweenTerminals()
    {
        const QString uri = m_server->newNumberedBase(u"conteo"_s);
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        QVERIFY2(a.openProblem().isEmpty(), qPrintable(a.openProblem()));
        const QList<InventoryItem *> area = a.itemsForArea(kQuintalva, kCocina);
        const int first = area[0]->id();
        const int second = area[1]->id();
        // Both start before either hears of the other: one count.
        const std::optional<int> onA = a.recordCount(a.itemById(first), 4, u"prueba2"_s);
        const std::optional<int> onB = b.recordCount(b.itemById(second), 6, u"velmiro"_s);
        QVERIFY(onA && onB);
        QCOMPARE(*onB, *onA);
        QTRY_COMPARE_WITH_TIMEOUT(a.countById(*onA)->lineas.size(), 2, 5000);
        QCOMPARE(b.countById(*onA)->lineas.size(), 2);
        QCOMPARE(b.countById(*onA)->iniciadoPor, u"prueba2"_s);
        // The same line typed on both: the later figure stays, on both.
        QVERIFY(b.recordCount(b.itemById(first), 7.5, u"velmiro"_s, onA));
        QVERIFY(a.recordCount(a.itemById(first), 8.25, u"prueba2"_s, onA));
        QTRY_COMPARE_WITH_TIMEOUT(b.countById(*onA)->lineOf(first)->contado, 8.25, 5000);
        QCOMPARE(a.countById(*onA)->lineOf(first)->contado, 8.25);
        InventoryRepository reader(uri);
        const QString difference = FogarelTest::differenceBetween(FogarelTest::snapshotOf(reader),
                                                                  FogarelTest::snapshotOf(b));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Two administrators applying one count before either hears of the other: one wins, the
    // other is told and changes nothing; the stock takes the count once.
    void appliedAtOnceByTwo()
    {
        const QString uri = m_server->newNumberedBase(u"aplicar"_s);
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        InventoryItem *item = a.itemsForArea(kQuintalva, kCocina).first();
        const int itemId = item->id();
        const double stock = item->stockActual();
        const std::optional<int> count = a.recordCount(item, stock + 2, u"prueba2"_s);
        QVERIFY(count);
        QTRY_VERIFY_WITH_TIMEOUT(b.countById(*count), 5000);
        QVERIFY(a.applyCount(*count, UserRole::admin, u"velmiro"_s));
        QVERIFY(!b.applyCount(*count, UserRole::admin, u"otro"_s));
        QCOMPARE(b.lastErrorKind(), std::optional(StoreError::Kind::countApplied));
        QCOMPARE(b.lastError(), u"El conteo ya fue aplicado"_s);
        QCOMPARE(b.countById(*count)->estado, CountState::aplicado);
        QCOMPARE(b.itemById(itemId)->stockActual(), stock + 2);
        InventoryRepository reader(uri);
        QCOMPARE(reader.itemById(itemId)->stockActual(), stock + 2);
        QCOMPARE(adjustmentsOf(reader, itemId).size(), 1);
        QCOMPARE(reader.countById(*count)->cerradoPor, u"velmiro"_s);
        const QString difference = FogarelTest::differenceBetween(FogarelTest::snapshotOf(reader),
                                                                  FogarelTest::snapshotOf(b));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // A product another terminal changed after it was counted and before this one heard of it:
    // the count is applied on the figures read again, and says so.
    void appliedOverFiguresChangedElsewhere()
    {
        const QString uri = m_server->newNumberedBase(u"releer"_s);
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        InventoryItem *item = withStock(a);
        QVERIFY(item);
        const int itemId = item->id();
        const double stock = item->stockActual();
        const std::optional<int> count = a.recordCount(item, stock - 1, u"prueba2"_s);
        QVERIFY(count);
        // b uses some after the count; a applies before it hears of that.
        QVERIFY(b.recordUse(b.itemById(itemId), kQuintalva, 2, u"velmiro"_s));
        const auto outcome = a.applyCount(*count, UserRole::admin, u"velmiro"_s);
        QVERIFY2(outcome, qPrintable(a.lastError()));
        QVERIFY(outcome->releido);
        QCOMPARE(outcome->ajustes, 1);
        InventoryRepository reader(uri);
        QCOMPARE(reader.itemById(itemId)->stockActual(), stock - 3);
        QCOMPARE(a.itemById(itemId)->stockActual(), stock - 3);
    }
};

FOGAREL_TEST_MAIN(TestPhysicalCount)
#include "tst_physical_count.moc"
