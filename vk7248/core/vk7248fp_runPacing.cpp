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

int capacityScans(int fifoSize, int pairs)
{
    if (fifoSize <= 0 || pairs <= 0)
        return 0;
    return fifoSize / pairs;
}

int64_t heldScans(int fifoSize, int pairs, int fifoLevel, int64_t written, int64_t played)
{
    const int64_t capacity = capacityScans(fifoSize, pairs);
    if (capacity == 0 || fifoLevel <= 0)
        return 0;
    // Not a level the card gives: nothing is known.
    if (fifoLevel > 4)
        return capacity;
    // Level q holds more than q - 1 and at most q quarters of the words;
    // its most is rounded up, the side that never lets a refill overfill.
    const int64_t parts = 4 * int64_t(pairs);
    const int64_t most =
        std::min<int64_t>((fifoLevel * int64_t(fifoSize) + parts - 1) / parts, capacity);
    const int64_t left = written - played;
    const bool agrees = left <= most && left * parts > (fifoLevel - 1) * int64_t(fifoSize);
    return agrees ? left : most;
}

int refillScans(int fifoSize, int pairs, int fifoLevel, int64_t written, int64_t played)
{
    if (fifoLevel <= 0)
        return 0;
    const int64_t room =
        capacityScans(fifoSize, pairs) - heldScans(fifoSize, pairs, fifoLevel, written, played);
    return int(std::max<int64_t>(room, 0));
}

int64_t scansBetween(int32_t before, int32_t after)
{
    return int64_t(uint32_t(after) - uint32_t(before));
}

int64_t infinitePollIntervalNs(int fifoSize, int pairs, double scanRateHz)
{
    const double rate = scanRateHz > 0.0 && std::isfinite(scanRateHz) ? scanRateHz : topScanRateHz;
    const double scans = double(std::max(fifoSize, 0)) / std::max(pairs, 1);
    return heldInterval(scans / rate * 1e9 / 3.0);
}

int64_t standbyDueNs(int64_t nextLookNs, int64_t waitNs)
{
    return nextLookNs + std::max<int64_t>(waitNs, 0) / 2;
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
