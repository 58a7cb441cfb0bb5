// A second program on a store, for the tests that need one: opens the store named by its
// argument, saves a count of item 11, says "saved" and waits to be killed. With "conteo" after
// the store, it types instead the first three products of Quintalva's kitchen into a physical
// count (each at its stock plus 1.5), and with "aplicar" after that it applies the count.
#include "state/inventory_repository.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 4)
        return 2;
    InventoryRepository repo(QString::fromLocal8Bit(argv[1]));
    if (!repo.openProblem().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(repo.openProblem()));
        return 1;
    }
    if (argc >= 3 && qstrcmp(argv[2], "conteo") == 0) {
        std::optional<int> count;
        const QList<InventoryItem *> items = repo.itemsForArea(InventorySede::quintalva, InventoryArea::cocina);
        for (qsizetype i = 0; i < 3 && i < items.size(); ++i) {
            count = repo.recordCount(items[i], items[i]->stockActual() + 1.5, QStringLiteral("prueba2"), count);
            if (!count) {
                std::fprintf(stderr, "%s\n", qPrintable(repo.lastError()));
                return 1;
            }
        }
        if (argc == 4 && qstrcmp(argv[3], "aplicar") == 0
            && !repo.applyCount(*count, UserRole::admin, QStringLiteral("velmiro"))) {
            std::fprintf(stderr, "%s\n", qPrintable(repo.lastError()));
            return 1;
        }
    } else if (argc != 2) {
        return 2;
    } else if (!repo.registerMovement(repo.itemById(11), 12, 4321.5, QStringLiteral("antes del corte"),
                               QStringLiteral("velmiro"))) {
        std::fprintf(stderr, "%s\n", qPrintable(repo.lastError()));
        return 1;
    }
    std::printf("saved\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(60);
}
