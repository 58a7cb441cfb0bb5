// make_year_base YEARS...: starts a throw-away PostgreSQL server, makes on it one base with
// YEARS years of a restaurant's work for each figure given, prints "base YEARS URI SECONDS"
// for each, then keeps the server until its standard input is closed (the start-up probe's
// runs on a server, scripts/bench-startup).
#include "pg_test_server.h"
#include "year_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QList<int> years;
    for (int i = 1; i < argc; ++i) {
        bool ok = false;
        const int n = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || n < 1 || n > 50) {
            std::fprintf(stderr, "uso: make_year_base AÑOS...\n");
            return 2;
        }
        years.append(n);
    }
    if (years.isEmpty()) {
        std::fprintf(stderr, "uso: make_year_base AÑOS...\n");
        return 2;
    }
    PgTestServer server(true);
    if (!server.problem().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.problem()));
        return 1;
    }
    for (const int n : years) {
        const QString uri = server.newBase(QStringLiteral("year_%1").arg(n));
        if (uri.isEmpty()) {
            std::fprintf(stderr, "no se pudo crear la base de %d años\n", n);
            return 1;
        }
        QElapsedTimer made;
        made.start();
        const QString problem = makeYearBase(uri, n);
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(problem));
            return 1;
        }
        std::printf("base %d %s %.1f\n", n, qPrintable(uri), double(made.elapsed()) / 1000);
        std::fflush(stdout);
    }
    // The server lives as long as whoever reads the addresses keeps the pipe open.
    while (std::getchar() != EOF) {
    }
    return 0;
}
