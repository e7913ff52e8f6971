#pragma once
// What every benchmark here reports: the median of several runs of the program's own path, timed
// turn about with a bare baseline doing the same work in the same run, and their ratio. Where a
// person meets the path first in a process, each run is a fresh process of its own, the
// baseline's too; the header of each benchmark says which it times and against what.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

inline double Milliseconds(const std::function<void()> &work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Runs the program's path and the baseline `runs` times each, turn about (the one that goes first
// alternates), so a warm cache or a trimmed heap favours neither. Each returns its time in ms.
struct Pair {
    double program = 0;
    double baseline = 0;
    double ratio() const { return baseline > 0 ? program / baseline : 0; }
};
inline Pair CompareTurnAbout(int runs, const std::function<double()> &program, const std::function<double()> &baseline) {
    std::vector<double> programTimes, baselineTimes;
    for (int run = 0; run < runs; ++run)
        for (int turn = 0; turn < 2; ++turn) {
            if ((run + turn) % 2 == 0)
                programTimes.push_back(program());
            else
                baselineTimes.push_back(baseline());
        }
    return {Median(programTimes), Median(baselineTimes)};
}

inline void PrintPair(const char *name, const Pair &pair, const char *unit = "ms") {
    std::printf("%-52s program %9.3f %s   baseline %9.3f %s   ratio %6.2f\n", name, pair.program, unit,
                pair.baseline, unit, pair.ratio());
    std::fflush(stdout);
}

}  // namespace bench
