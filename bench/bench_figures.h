#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// The benchmarks' figures: each printed as "FIGURE name value" for scripts/bench-summary.
namespace BenchFigures {

// The median of `runs` timings of `body` in milliseconds; `prepare` runs untimed before each.
inline double medianMs(int runs, const std::function<void()> &body, const std::function<void()> &prepare = {})
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        body();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

inline void report(const char *what, double value)
{
    std::printf("FIGURE %s %.4f\n", what, value);
    std::fflush(stdout);
}

} // namespace BenchFigures
