#ifndef VK7248FP_RUNPACING_H
#define VK7248FP_RUNPACING_H

#include <cstdint>

// The pace of a pattern run: how long the run may wait between two looks at
// the card, and how much of the pattern a refill of an infinite generation
// writes. The card's FIFO level comes in quarters (0 empty, else 1 to 4, each
// the quarter of the FIFO it has reached), so every rule here assumes the
// worst the level allows. Every function takes whatever the caller has
// (unknown rates, odd FIFO sizes, no pairs) and returns a usable value.
namespace vk7248fp_runPacing {

// Longest wait between two looks, about one screen refresh: labels and a
// user's "Stop" need no more.
constexpr int64_t maxPollIntervalNs = 16'000'000;
// Shortest wait: below this the run would only spin.
constexpr int64_t minPollIntervalNs = 100'000;
// The card's top scan rate, assumed for a clock whose rate is not known.
constexpr double topScanRateHz = 833333.333333;

// A FIFO of level 1 or 2 (at most half full) gets a refill, and so does one
// of level 3 when a whole repetition of the `length`-scan pattern surely
// fits the room that level leaves: a FIFO kept over half full rides out a
// late wake-up of several milliseconds even when it holds only a few
// milliseconds of scans (three pairs at the top rate). 0 is an underrun and
// 4 needs nothing yet.
bool refillNeeded(int fifoSize, int pairs, int length, int fifoLevel);

// Scans a FIFO of `fifoSize` words surely has room for at `fifoLevel`, when
// each scan takes one word per pair of groups in use: its capacity less the
// most that the level allows. 0 for a full or unusable FIFO.
int freeScans(int fifoSize, int pairs, int fifoLevel);

// Whole repetitions of a `length`-scan pattern a refill writes: as many as
// surely fit, and always at least one (at level 1 or 2 a pattern of at most
// half the FIFO always fits). Level 0, an empty FIFO, gives what fills it:
// the start of an infinite generation.
int refillRepetitions(int fifoSize, int pairs, int length, int fifoLevel);

// Wait between looks at an infinite generation after a look that found the
// FIFO at `fifoLevel`: a quarter of the time half the FIFO takes to drain at
// `scanRateHz` (the top rate when the rate is not known, 0 or less), held to
// minPollIntervalNs .. maxPollIntervalNs. At level 3 with nothing written
// (a pattern too long for the room that level leaves) the FIFO may be just
// above the refill level: the next look comes four times sooner, so that a
// wait the system oversleeps by milliseconds still finds the FIFO before it
// is empty. A caller that refilled at level 3 passes 4.
int64_t infinitePollIntervalNs(int fifoSize, int pairs, double scanRateHz, int fifoLevel = 4);

// Wait before the next look at a run that ends after `targetScans`, of which
// `doneScans` are done: until the rest is due at `scanRateHz`, held to
// minPollIntervalNs .. maxPollIntervalNs; maxPollIntervalNs when the rate is
// not known.
int64_t finitePollIntervalNs(int targetScans, int doneScans, double scanRateHz);

// Longest wait of a run that sees nothing happen, such as an acquisition on
// a clock that never ticks: it looks less and less often, up to this.
constexpr int64_t maxIdleIntervalNs = 128'000'000;

// The wait after a look that saw nothing change since the look before: twice
// the last wait, up to maxIdleIntervalNs, but never less than `paced`, the
// wait the run's pace asks for; after a change simply `paced`. A stop is
// never held up by it: a stop ends any wait at once.
int64_t idleIntervalNs(int64_t lastWaitNs, int64_t pacedNs, bool changed);

} // namespace vk7248fp_runPacing

#endif
