#pragma once

#include "bench_figures.h"
#include "state/inventory_repository.h"

#include <QString>

// A delivery of goods of 30 lines (30 products of one branch, one priced, one in another unit)
// until committed: the median of `runs` deliveries on the repository's store, in milliseconds.
inline double receiptOfThirty(InventoryRepository &repo, int runs)
{
    InventoryRepository::Receipt receipt;
    receipt.proveedor = QStringLiteral("Distribuidora del Puerto");
    receipt.documento = QStringLiteral("F-1001");
    for (const InventoryItem *item : repo.itemsForSede(InventorySede::quintalva)) {
        InventoryRepository::ReceiptLine line{item->id(), 2, QString(), std::nullopt, std::nullopt};
        if (receipt.lineas.isEmpty())
            line.precio = 1250.5;
        if (item->unidad() == QStringLiteral("GR") && receipt.lineas.size() == 1)
            line.unidad = QStringLiteral("KG");
        receipt.lineas.append(line);
        if (receipt.lineas.size() == 30)
            break;
    }
    bool allSaved = true;
    const double ms = BenchFigures::medianMs(runs, [&] {
        allSaved = repo.receiveGoods(receipt, InventorySede::quintalva, UserRole::admin,
                                     QStringLiteral("velmiro"))
            && allSaved;
    });
    if (!allSaved)
        std::printf("a delivery of goods was refused: %s\n", qPrintable(repo.lastError()));
    return ms;
}
