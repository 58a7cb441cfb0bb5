#pragma once

#include <QString>

// A store with a year of a restaurant's work, for the benchmarks: the seed, then about
// 200,000 counts and 70,000 table orders (with their lines) spread over the 365 days before
// now, every day's orders delivered but for a few of today's. Written straight into the file
// in one transaction. Returns an empty text, or why it failed.
QString makeYearStore(const QString &path, int movements = 200000, int orders = 70000);
