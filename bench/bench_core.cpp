// Cost of the repository queries that screens make on every rebuild, and of building the
// generated history.

#include "state/inventory_repository.h"
#include "seed/seed_movements.h"

#include <QTest>

class BenchCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Everything the dashboard asks on one rebuild for one branch.
    void dashboardRebuild()
    {
        InventoryRepository repo;
        const InventorySede sede = InventorySede::quintalva;
        qsizetype sink = 0;
        QBENCHMARK {
            sink += repo.itemsForSede(sede).size();
            sink += repo.itemsByStatus(sede, std::nullopt, StockStatus::pedir).size();
            sink += repo.countByStatus(sede, std::nullopt, StockStatus::revisar);
            sink += repo.totalValue(sede).has_value() ? 1 : 0;
            for (InventoryArea area : kAllAreas) {
                sink += repo.itemsForArea(sede, area).size();
                for (StockStatus status : kAllStatuses)
                    sink += repo.countByStatus(sede, area, status);
            }
        }
        QVERIFY(sink > 0);
    }

    void buildSeedMovements()
    {
        InventoryRepository repo;
        const auto items = repo.allItems();
        std::size_t count = 0;
        QBENCHMARK {
            count += ::buildSeedMovements(items).size();
        }
        QVERIFY(count > 0);
    }

    void categoriesForArea()
    {
        InventoryRepository repo;
        qsizetype sink = 0;
        QBENCHMARK {
            sink += repo.categoriesForArea(InventorySede::quintalva, InventoryArea::barra).size();
        }
        QVERIFY(sink > 0);
    }
};

QTEST_GUILESS_MAIN(BenchCore)
#include "bench_core.moc"
