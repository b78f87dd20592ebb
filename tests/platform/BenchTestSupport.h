// Helpers shared by the platform tests: load a small bench and run it on the
// manual clock, so nothing depends on wall-clock time.
#ifndef BENCHTESTSUPPORT_H
#define BENCHTESTSUPPORT_H

#include "SimBench.h"

#include <QtTest>

#include <string>

namespace benchtest {

constexpr int64_t kUs = 1000;
constexpr int64_t kMs = 1000000;

inline simbench::SimBench &bench()
{
    return simbench::SimBench::instance();
}

// Loads `json` and starts the manual clock at `startNs`.
inline bool useBench(const char *json, int64_t startNs = kMs)
{
    std::string error;
    if (!bench().loadJson(json, &error)) {
        qWarning("bench description refused: %s", error.c_str());
        return false;
    }
    bench().useManualClock(startNs);
    return true;
}

inline bool useBuiltInBench(int64_t startNs = kMs)
{
    bench().loadBuiltIn();
    bench().useManualClock(startNs);
    return true;
}

} // namespace benchtest

#endif
