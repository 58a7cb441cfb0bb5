#pragma once

#include <QList>
#include <QString>

// A store with `years` years of a restaurant's work, for the benchmarks: the seed, then about
// 200,000 counts and 70,000 table orders (with their lines) a year, spread over the years
// before now, every day's orders delivered but for a few of today's. Written straight into
// the file in one transaction. Returns an empty text, or why it failed.
QString makeYearStore(const QString &path, int years = 1);

// The same years of work on the PostgreSQL base at `uri` (a postgresql:// address, the base
// empty): the program makes and seeds it, then the older movements and the orders are written
// by the server itself, one statement each, with choices taken from each row's number (the same
// base every time). Returns an empty text, or why it failed.
QString makeYearBase(const QString &uri, int years = 1);

// The years of history to try, from FOGAREL_BENCH_YEARS ("1 10" unless set).
QList<int> yearsToTry();
// A benchmark's table of cases, columns "engine" ("file" or "server") and "years": each engine
// for each of yearsToTry().
void addEngineAndYearRows();
