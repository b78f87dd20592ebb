#ifndef BENCHTIMING_H
#define BENCHTIMING_H

// Timing helpers shared by the benchmarks.

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

// Medians of `runs` timings of each of `works`, in milliseconds. The works
// take turns run by run, so a machine busy with other work weighs on all of
// them alike and their ratios hold. Each work is given the run's number.
inline std::vector<double> mediansMs(int runs, const std::vector<std::function<void(int)>> &works)
{
    std::vector<std::vector<double>> t(works.size());
    for (int i = 0; i < runs; ++i) {
        for (size_t w = 0; w < works.size(); ++w) {
            QElapsedTimer clock;
            clock.start();
            works[w](i);
            t[w].push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    std::vector<double> medians;
    for (std::vector<double> &times : t) {
        std::sort(times.begin(), times.end());
        medians.push_back(times[times.size() / 2]);
    }
    return medians;
}

inline double medianMs(int runs, const std::function<void(int)> &work)
{
    return mediansMs(runs, {work}).front();
}

#endif
