/*
 * The pacing functions are pure and keep no state between calls. FifoBounds is passed in and
 * returned by value: initialBounds starts it, and provenByStart and learnedBounds only raise
 * `surely` or lower `atMost` without letting the two cross. heldScans estimates the FIFO's fill
 * from the quarter level and the write and play counts, refillScans turns the room that surely
 * remains into a scan count, and the interval functions clamp waits through heldInterval.
 */
#include "vk7248fp_runPacing.h"

#include <algorithm>
#include <cmath>

namespace vk7248fp_runPacing {

namespace {
int64_t heldInterval(double ns)
{
    // The negated test also sends NaN to the shortest wait.
    if (!(ns > double(minPollIntervalNs)))
        return minPollIntervalNs;
    if (ns >= double(maxPollIntervalNs))
        return maxPollIntervalNs;
    return int64_t(ns);
}

// Rounds up for positive operands: ceilDiv(7, 4) is 2.
int64_t ceilDiv(int64_t a, int64_t b)
{
    return (a + b - 1) / b;
}
} // namespace

int capacityScans(int fifoWords, int pairs)
{
    if (fifoWords <= 0 || pairs <= 0)
        return 0;
    // A partial scan is dropped: 64 words with 3 pairs give 21 scans.
    return fifoWords / pairs;
}

FifoBounds initialBounds(std::optional<int> reportedWords)
{
    FifoBounds b;
    // A report of 0 or less counts as no report.
    const bool told = reportedWords && *reportedWords > 0;
    b.atMost = told ? *reportedWords : largestFifoWords;
    b.told = told ? *reportedWords : 0;
    return b;
}

int startScans(std::optional<int> reportedWords, int pairs, int length)
{
    pairs = std::max(pairs, 1);
    length = std::max(length, 1);
    if (reportedWords && *reportedWords > 0) {
        const int capacity = std::max(capacityScans(*reportedWords, pairs), 1);
        // A report of 4096 words with 2 pairs gives a capacity of 2048 scans; a 100-scan pattern
        // then starts with 1024 scans.
        return std::min(std::max(length, capacity / 2), std::max(length, capacity));
    }
    return std::max(length, capacityScans(smallestFifoWords, pairs));
}

FifoBounds provenByStart(FifoBounds bounds, int pairs, int scans)
{
    const int64_t words = int64_t(std::max(scans, 0)) * std::max(pairs, 1);
    const int held = int(std::min<int64_t>(words, largestFifoWords));
    bounds.surely = std::max(bounds.surely, held);
    // Keeps `atMost` from falling below `surely` after a start larger than the card reported.
    bounds.atMost = std::max(bounds.atMost, bounds.surely);
    return bounds;
}

int64_t heldScans(FifoBounds bounds, int pairs, int fifoLevel, int64_t written, int64_t played,
                  bool *trusted)
{
    if (trusted)
        *trusted = false;
    const int64_t capacity = capacityScans(bounds.atMost, pairs);
    if (capacity == 0 || fifoLevel <= 0)
        return 0;
    // Not a level the card gives: nothing is known.
    if (fifoLevel > 4)
        return capacity;
    // Level q holds more than q - 1 and at most q quarters of the words;
    // its most is rounded up, the side that never lets a refill overfill.
    const int64_t parts = 4 * int64_t(pairs);
    // With atMost 4096, 2 pairs (8 parts) and level 3, most is ceilDiv(12288, 8) = 1536 scans.
    const int64_t most =
        std::min<int64_t>(ceilDiv(fifoLevel * int64_t(bounds.atMost), parts), capacity);
    const int64_t left = written - played;
    // With surely 4096, level 3 also needs left * 8 > 8192, so the run's count is trusted only
    // between 1025 and 1536 scans.
    const bool agrees =
        left >= 0 && left <= most && left * parts > (fifoLevel - 1) * int64_t(bounds.surely);
    if (trusted)
        *trusted = agrees;
    return agrees ? left : most;
}

FifoBounds learnedBounds(FifoBounds bounds, int pairs, int fifoLevel, int64_t held)
{
    if (fifoLevel < 1 || fifoLevel > 4 || held <= 0 || pairs <= 0)
        return bounds;
    const int64_t words = held * pairs;
    // 1000 scans of 2 pairs (2000 words) at level 2 give at least ceil(8000 / 2) = 4000 words, and
    // at most ceil(8000 / 1) - 1 = 7999.
    const int64_t least = ceilDiv(4 * words, fifoLevel);
    bounds.surely = int(std::max<int64_t>(bounds.surely, std::min<int64_t>(least, bounds.atMost)));
    if (fifoLevel >= 2) {
        const int64_t most = ceilDiv(4 * words, fifoLevel - 1) - 1;
        bounds.atMost =
            int(std::max<int64_t>(std::min<int64_t>(bounds.atMost, most), bounds.surely));
    }
    // Once the learned upper bound still allows the reported size, the reported size is taken as
    // proven.
    if (bounds.told > 0 && bounds.atMost >= bounds.told)
        bounds.surely = std::max(bounds.surely, bounds.told);
    return bounds;
}

int refillScans(FifoBounds bounds, int pairs, int fifoLevel, int64_t written, int64_t played)
{
    if (fifoLevel <= 0)
        return 0;
    const int64_t room =
        capacityScans(bounds.surely, pairs) - heldScans(bounds, pairs, fifoLevel, written, played);
    return int(std::max<int64_t>(room, 0));
}

int64_t scansBetween(int32_t before, int32_t after)
{
    // Unsigned subtraction wraps: before 2147483600 and after -2147483596 give 100.
    return int64_t(uint32_t(after) - uint32_t(before));
}

int64_t infinitePollIntervalNs(int fifoWords, int pairs, double scanRateHz)
{
    const double rate = scanRateHz > 0.0 && std::isfinite(scanRateHz) ? scanRateHz : topScanRateHz;
    const double scans = double(std::max(fifoWords, 0)) / std::max(pairs, 1);
    // For example, 4096 words, 2 pairs and 100 kHz give 2048 scans lasting 20.48 ms; one fifth of
    // that is a wait of 4.096 ms.
    return heldInterval(scans / rate * 1e9 / looksPerFifo);
}

int64_t finitePollIntervalNs(int targetScans, int doneScans, double scanRateHz)
{
    if (!(scanRateHz > 0.0) || !std::isfinite(scanRateHz))
        return maxPollIntervalNs;
    // When nothing is left, the wait is 0 ns, which heldInterval raises to the shortest wait.
    const double rest = double(std::max(targetScans - doneScans, 0));
    return heldInterval(rest / scanRateHz * 1e9);
}

int64_t idleIntervalNs(int64_t lastWaitNs, int64_t pacedNs, bool changed)
{
    if (changed || lastWaitNs <= 0)
        return pacedNs;
    // A last wait of 10 ms with a paced wait of 4 ms gives 20 ms; a last wait of 100 ms gives the
    // 128 ms cap.
    return std::max(pacedNs, std::min(2 * lastWaitNs, maxIdleIntervalNs));
}

} // namespace vk7248fp_runPacing
