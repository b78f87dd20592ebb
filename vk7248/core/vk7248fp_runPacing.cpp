#include "vk7248fp_runPacing.h"

#include <algorithm>
#include <cmath>

namespace vk7248fp_runPacing {

namespace {
int64_t heldInterval(double ns)
{
    if (!(ns > double(minPollIntervalNs)))
        return minPollIntervalNs;
    if (ns >= double(maxPollIntervalNs))
        return maxPollIntervalNs;
    return int64_t(ns);
}
} // namespace

int freeScans(int fifoSize, int pairs, int fifoLevel)
{
    if (fifoSize <= 0 || pairs <= 0 || fifoLevel >= 4)
        return 0;
    const int64_t capacity = fifoSize / pairs;
    // Level q holds at most q quarters of the words, that is this many scans.
    const int64_t held = int64_t(std::max(fifoLevel, 0)) * fifoSize / (4 * int64_t(pairs));
    return int(std::max<int64_t>(capacity - held, 0));
}

bool refillNeeded(int fifoSize, int pairs, int length, int fifoLevel)
{
    if (fifoLevel == 1 || fifoLevel == 2)
        return true;
    return fifoLevel == 3 && freeScans(fifoSize, pairs, 3) >= std::max(length, 1);
}

int refillRepetitions(int fifoSize, int pairs, int length, int fifoLevel)
{
    if (length <= 0)
        return 1;
    return std::max(freeScans(fifoSize, pairs, fifoLevel) / length, 1);
}

int64_t infinitePollIntervalNs(int fifoSize, int pairs, double scanRateHz, int fifoLevel)
{
    const double rate = scanRateHz > 0.0 && std::isfinite(scanRateHz) ? scanRateHz : topScanRateHz;
    const double halfScans = double(std::max(fifoSize, 0)) / std::max(pairs, 1) / 2.0;
    const double quarter = halfScans / rate * 1e9 / 4.0;
    return heldInterval(fifoLevel == 3 ? quarter / 4.0 : quarter);
}

int64_t finitePollIntervalNs(int targetScans, int doneScans, double scanRateHz)
{
    if (!(scanRateHz > 0.0) || !std::isfinite(scanRateHz))
        return maxPollIntervalNs;
    const double rest = double(std::max(targetScans - doneScans, 0));
    return heldInterval(rest / scanRateHz * 1e9);
}

int64_t idleIntervalNs(int64_t lastWaitNs, int64_t pacedNs, bool changed)
{
    if (changed || lastWaitNs <= 0)
        return pacedNs;
    return std::max(pacedNs, std::min(2 * lastWaitNs, maxIdleIntervalNs));
}

} // namespace vk7248fp_runPacing
