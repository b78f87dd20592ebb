#ifndef VK7248FP_RUNPACING_H
#define VK7248FP_RUNPACING_H

#include <cstdint>

// The pace of a pattern run: how long the run may wait between two looks at
// the card, and how much of the pattern a refill of an infinite generation
// writes. The card's FIFO level comes in quarters (0 empty, else 1 to 4, each
// the quarter of the FIFO it has reached): a refill trusts the run's own
// count of what it wrote and what the card played only while the level
// agrees with it, and else assumes the worst the level allows. Every
// function takes whatever the caller has (unknown rates, odd FIFO sizes, no
// pairs) and returns a usable value.
namespace vk7248fp_runPacing {

// Longest wait between two looks, about one screen refresh: labels and a
// user's "Stop" need no more.
constexpr int64_t maxPollIntervalNs = 16'000'000;
// Shortest wait: below this the run would only spin.
constexpr int64_t minPollIntervalNs = 100'000;
// The card's top scan rate, assumed for a clock whose rate is not known.
constexpr double topScanRateHz = 833333.333333;

// Scans a FIFO of `fifoSize` words holds when each scan takes one word per
// pair of groups in use; 0 for an unusable FIFO.
int capacityScans(int fifoSize, int pairs);

// The most scans the FIFO may hold after a look that found it at
// `fifoLevel`, when the run has written `written` scans and the card says it
// has played `played`: what is left of the writes when that agrees with the
// level, else the most the level allows (a card whose count means something
// else, or stopped counting, costs only room, never an overfull write).
int64_t heldScans(int fifoSize, int pairs, int fifoLevel, int64_t written, int64_t played);

// Scans a refill of an infinite generation writes after such a look: the
// room the FIFO surely has, so every look tops it up to full and the run
// rides out a late wake-up of most of what a full FIFO plays. The pattern is
// continued where the last write ended, so the card plays the same sequence
// whatever the pattern's length. 0 at level 0 (an underrun) and when the
// FIFO may be full.
int refillScans(int fifoSize, int pairs, int fifoLevel, int64_t written, int64_t played);

// Scans the card played between two counts: the difference modulo 2^32, as
// a count of 32 bits passes its top after 43 minutes at the top rate. A
// count that stopped gives 0; one that went back gives a huge value, which
// heldScans() then refuses.
int64_t scansBetween(int32_t before, int32_t after);

// Wait between looks at an infinite generation: a third of the time the
// full FIFO takes to drain at `scanRateHz` (the top rate when the rate is
// not known, 0 or less), held to minPollIntervalNs .. maxPollIntervalNs.
// Each look tops the FIFO up, so a wake-up may come late by two thirds of a
// full FIFO's time before the card runs dry, and a look the machine keeps
// from coming is taken by the standby (standbyDueNs()).
int64_t infinitePollIntervalNs(int fifoSize, int pairs, double scanRateHz);

// When the standby looker of an infinite generation takes a look the first
// looker has not taken: half a wait (`waitNs`) after it fell due at
// `nextLookNs`. The machine may hold the first looker's core for longer than
// the FIFO lasts (other work, a virtual machine's host); the standby, on
// another core, then keeps the FIFO topped up, at the cost of one idle
// wake-up per look while the first keeps pace.
int64_t standbyDueNs(int64_t nextLookNs, int64_t waitNs);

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
