// A second program on a store, for the tests that need one: opens the store named by its
// argument, saves a count of item 11, says "saved" and waits to be killed.
#include "state/inventory_repository.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    InventoryRepository repo(QString::fromLocal8Bit(argv[1]));
    if (!repo.openProblem().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(repo.openProblem()));
        return 1;
    }
    if (!repo.registerMovement(repo.itemById(11), 12, 4321.5, QStringLiteral("antes del corte"),
                               QStringLiteral("velmiro"))) {
        std::fprintf(stderr, "%s\n", qPrintable(repo.lastError()));
        return 1;
    }
    std::printf("saved\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(60);
}
