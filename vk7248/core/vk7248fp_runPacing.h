#ifndef VK7248FP_RUNPACING_H
#define VK7248FP_RUNPACING_H

#include <cstdint>
#include <optional>

// The pace of a pattern run: how long the run may wait between two looks at
// the card, and how much of the pattern a refill of an infinite generation
// writes. The card's FIFO level comes in quarters (0 empty, else 1 to 4, each
// the quarter of the FIFO it has reached, rounded up). The run knows the
// FIFO's size only as bounds: at most what the card reported (the largest
// FIFO a card has when it said nothing), and surely what the card has been
// seen to hold; it writes only into room it surely has, and learns the size
// from the levels as it goes, so a card that reports no size, or too large
// a one, still plays. A refill trusts the run's own count of what it wrote
// and what the card played only while the level agrees with it, and else
// assumes the worst the level allows. Every function takes whatever the
// caller has (unknown rates, odd FIFO sizes, no pairs) and returns a usable
// value.
namespace vk7248fp_runPacing {

// Longest wait between two looks, about one screen refresh: labels and a
// user's "Stop" need no more.
constexpr int64_t maxPollIntervalNs = 16'000'000;
// Shortest wait: below this the run would only spin.
constexpr int64_t minPollIntervalNs = 100'000;
// The card's top scan rate, assumed for a clock whose rate is not known.
constexpr double topScanRateHz = 833333.333333;
// FIFO sizes cards come with, in words.
constexpr int smallestFifoWords = 64;
constexpr int largestFifoWords = 65536;
// An infinite generation looks at its card this many times while a full
// FIFO plays: a look kept from coming for four fifths of that finds scans
// still playing.
constexpr int looksPerFifo = 5;

// What the run knows of the FIFO's size, in words.
struct FifoBounds {
    int surely = 0; // it holds at least this many
    int atMost = 0; // and no more than this
    int told = 0;   // what the card reported (0: nothing)
};

// Scans a FIFO of `fifoWords` words holds when each scan takes one word per
// pair of groups in use; 0 for an unusable FIFO.
int capacityScans(int fifoWords, int pairs);

// Before a run: at most what the card reported (none: the largest FIFO);
// nothing proven yet.
FifoBounds initialBounds(std::optional<int> reportedWords);

// The scans an infinite generation of `length` scans starts with: what
// surely fits, yet lasts until the first look has topped it up. Half the
// FIFO the card reported (so a card that reports up to twice its size still
// takes it), or the smallest FIFO's worth when it reported none; at least
// the pattern once, and never more than the reported FIFO holds.
int startScans(std::optional<int> reportedWords, int pairs, int length);

// The bounds once the card took a start of `scans`: it holds them.
FifoBounds provenByStart(FifoBounds bounds, int pairs, int scans);

// The most scans the FIFO may hold after a look that found it at
// `fifoLevel`, when the run has written `written` scans and the card says it
// has played `played`: what is left of the writes when that agrees with the
// level, else the most the level allows (a card whose count means something
// else, or stopped counting, costs only room, never an overfull write).
// `trusted` (if given) says which it was.
int64_t heldScans(FifoBounds bounds, int pairs, int fifoLevel, int64_t written, int64_t played,
                  bool *trusted = nullptr);

// The bounds after a look found `held` scans (a count the level agreed
// with) at `fifoLevel`: a FIFO holding them at that level holds at least
// four quarters of them over the level's quarters, and less than four over
// the quarters below. While nothing contradicts what the card reported, the
// FIFO surely holds that.
FifoBounds learnedBounds(FifoBounds bounds, int pairs, int fifoLevel, int64_t held);

// Scans a refill of an infinite generation writes after such a look: the
// room the FIFO surely has, so every look tops it up to full and the run
// rides out a late wake-up of most of what a full FIFO plays. The pattern is
// continued where the last write ended, so the card plays the same sequence
// whatever the pattern's length. 0 at level 0 (an underrun) and when the
// FIFO may be full.
int refillScans(FifoBounds bounds, int pairs, int fifoLevel, int64_t written, int64_t played);

// Scans the card played between two counts: the difference modulo 2^32, as
// a count of 32 bits passes its top after 43 minutes at the top rate. A
// count that stopped gives 0; one that went back gives a huge value, which
// heldScans() then refuses.
int64_t scansBetween(int32_t before, int32_t after);

// Wait between looks at an infinite generation whose FIFO holds
// `fifoWords`: 1 / looksPerFifo of the time it takes to drain at
// `scanRateHz` (the top rate when the rate is not known, 0 or less), held
// to minPollIntervalNs .. maxPollIntervalNs.
int64_t infinitePollIntervalNs(int fifoWords, int pairs, double scanRateHz);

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

// How long a run waits for the card to take a stop it refused, trying again
// at every look, before it ends its watch without it.
constexpr int64_t stopGraceNs = 1'000'000'000;

} // namespace vk7248fp_runPacing

#endif
