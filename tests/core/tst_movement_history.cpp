#include "test_main.h"
#include "base/clock.h"
#include "state/inventory_repository.h"
#include "seed/seed_inventory.h"
#include "seed/seed_movements.h"
#include "base/random_generator.h"

#include <QTest>

#include <tuple>

namespace {

using Row = std::tuple<int, double, double, QString, QString, QDateTime>;

template<typename Movements>
QList<Row> rows(const Movements &list)
{
    QList<Row> out;
    for (const auto &m : list)
        out.append({m->itemId(), m->entradas(), m->salidas(), m->motivo(), m->empleado(), m->fecha()});
    return out;
}

QList<InventoryItem *> pointers(const std::vector<std::unique_ptr<InventoryItem>> &items)
{
    QList<InventoryItem *> out;
    for (const auto &i : items)
        out.append(i.get());
    return out;
}

} // namespace

// The generated history: the generator's steps, reproducibility, ranges and order, and that it
// draws from the repository's items as they are when the history is first needed.
class TestMovementHistory : public QObject
{
    Q_OBJECT

    const QDateTime m_base{QDate(2026, 12, 15), QTime(9, 41, 0)};

private Q_SLOTS:
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void generatorDraws()
    {
        RandomGenerator a(7), b(7), c(8);
        QList<quint32> seqA, seqB, seqC;
        for (quint32 n : {2u, 20u, 15u, 9u, 24u, 60u, 6u, 1u, 4294967295u}) {
            for (int k = 0; k < 50; ++k) {
                const quint32 v = a.nextBelow(n);
                QVERIFY(v < n);
                seqA.append(v);
                seqB.append(b.nextBelow(n));
                seqC.append(c.nextBelow(n));
            }
        }
        QCOMPARE(seqA, seqB);
        QVERIFY(seqA != seqC);
    }

    void multiplyWithCarryStep()
    {
        // A power-of-two draw is the low bits of one multiply-with-carry step.
        RandomGenerator g(7);
        const quint64 s = g.state();
        const quint64 next = 0xFFFFDA61ULL * (s & 0xFFFFFFFFULL) + (s >> 32);
        QCOMPARE(g.nextBelow(2), quint32(next & 1));
        QCOMPARE(g.state(), next);
    }

    void shuffleIsAPermutation()
    {
        RandomGenerator g(7);
        QList<int> values;
        for (int i = 0; i < 100; ++i)
            values.append(i);
        QList<int> shuffled = values;
        g.shuffle(shuffled);
        QVERIFY(shuffled != values);
        std::sort(shuffled.begin(), shuffled.end());
        QCOMPARE(shuffled, values);
    }

    void reproducibleRangesAndOrder()
    {
        const auto items = buildSeedInventory();
        RandomGenerator r1(7), r2(7);
        const auto first = buildSeedMovements(pointers(items), r1, m_base);
        const auto second = buildSeedMovements(pointers(items), r2, m_base);
        QCOMPARE(rows(first), rows(second));

        QVERIFY(first.size() > 120 && first.size() < 210);
        const QDateTime oldest = m_base.addSecs(-(8 * 86400 + 23 * 3600 + 59 * 60));
        int emptyReasons = 0;
        QSet<int> ids;
        for (std::size_t i = 0; i < first.size(); ++i) {
            const InventoryMovement &m = *first[i];
            QVERIFY(m.entradas() != 0 || m.salidas() != 0);
            QVERIFY(m.entradas() == 0 || (m.entradas() >= 1 && m.entradas() <= 20));
            QVERIFY(m.salidas() == 0 || (m.salidas() >= 1 && m.salidas() <= 15));
            QCOMPARE(m.entradas(), std::floor(m.entradas()));
            QVERIFY(m.fecha() <= m_base && m.fecha() >= oldest);
            QCOMPARE(m.fecha().time().second(), m_base.time().second());
            if (i > 0)
                QVERIFY(first[i - 1]->fecha() >= m.fecha());
            if (m.motivo().isEmpty())
                ++emptyReasons;
            ids.insert(m.itemId());
        }
        QCOMPARE(ids.size(), qsizetype(first.size())); // each taken item gives at most one
        const double share = double(emptyReasons) / double(first.size());
        QVERIFY2(share > 0.2 && share < 0.47, qPrintable(QString::number(share)));
    }

    void changesNoItem()
    {
        const auto reference = buildSeedInventory();
        Clock::setNowForTesting(m_base);
        InventoryRepository repo;
        QVERIFY(!repo.movementsForSede(InventorySede::quintalva).isEmpty());
        const auto items = repo.allItems();
        QCOMPARE(items.size(), qsizetype(reference.size()));
        for (qsizetype i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i]->entradas(), reference[std::size_t(i)]->entradas());
            QCOMPARE(items[i]->salidas(), reference[std::size_t(i)]->salidas());
            QCOMPARE(items[i]->observaciones(), QString());
        }
    }

    void repositoryUsesTheSeededHistory()
    {
        Clock::setNowForTesting(m_base);
        InventoryRepository repo;
        const auto built = buildSeedMovements(repo.allItems());
        QList<Row> both = rows(repo.movementsForSede(InventorySede::quintalva));
        both += rows(repo.movementsForSede(InventorySede::mallTorrenzaPlaza));
        QList<Row> expected = rows(built);
        std::sort(both.begin(), both.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(both, expected);
    }

    void addItemAsFirstUseDrawsFromTheNewList()
    {
        Clock::setNowForTesting(m_base);
        InventoryRepository repo;
        const QList<InventoryItem *> before = repo.allItems();
        InventoryItem *added = repo.addItem(InventorySede::quintalva, InventoryArea::cocina,
                                            QStringLiteral("CARNES"), QStringLiteral("Arrachera"),
                                            QStringLiteral("GR"), 1000, 5000, 2000, 40000.0,
                                            QStringLiteral("velmiro"));
        QList<Row> held;
        for (InventorySede s : kAllSedes)
            held += rows(repo.movementsForSede(s));
        held.removeOne(Row{added->id(), 2000.0, 0.0, QStringLiteral("Alta de producto"),
                           QStringLiteral("velmiro"), m_base});
        std::sort(held.begin(), held.end());

        QList<Row> withNew = rows(buildSeedMovements(repo.allItems()));
        QList<Row> withoutNew = rows(buildSeedMovements(before));
        std::sort(withNew.begin(), withNew.end());
        std::sort(withoutNew.begin(), withoutNew.end());
        QCOMPARE(held, withNew);
        QVERIFY(held != withoutNew);
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestMovementHistory)
#include "tst_movement_history.moc"
