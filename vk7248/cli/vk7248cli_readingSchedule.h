#ifndef VK7248CLI_READINGSCHEDULE_H
#define VK7248CLI_READINGSCHEDULE_H

#include <cstdint>
#include <limits>

// When `log` and `wait` read the card: reading k is due at start + k x
// interval, a deadline of its own, so a late reading moves none of the ones
// after it and the schedule never drifts. A reading that comes so late that
// later ones are due too is made at once, in place of the latest one due;
// the ones between are skipped, not made in a burst of readings of one
// moment. Times in nanoseconds on one monotonic clock; every function takes
// any numbers (an interval of 0 or less counts as 1 ns) and never overflows.
namespace vk7248cli_readingSchedule {

// When reading `k` (from 0) is due.
int64_t dueNs(int64_t startNs, int64_t intervalNs, int64_t k);

struct Next {
    int64_t reading = 0; // the next reading's number
    int64_t dueNs = 0;   // when it is due; at or before now when it is late
    int64_t skipped = 0; // readings passed over since `last`
};
// The reading to make after reading `last` (-1 before the first), now being
// `nowNs`. Readings from `end` on are never made: a late one then takes the
// last before it; when `last` was that one, the answer is at or beyond `end`
// (the schedule is over).
Next next(int64_t startNs, int64_t intervalNs, int64_t last, int64_t nowNs,
          int64_t end = std::numeric_limits<int64_t>::max());

// How many readings are due within `durationNs` of the start (the start
// included, the end not): the readings of `log --seconds`.
int64_t readingsWithin(int64_t durationNs, int64_t intervalNs);

} // namespace vk7248cli_readingSchedule

#endif
