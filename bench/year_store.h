#pragma once

#include <QString>

// A store with `years` years of a restaurant's work, for the benchmarks: the seed, then about
// 200,000 counts and 70,000 table orders (with their lines) a year, spread over the years
// before now, every day's orders delivered but for a few of today's. Written straight into
// the file in one transaction. Returns an empty text, or why it failed.
QString makeYearStore(const QString &path, int years = 1);
