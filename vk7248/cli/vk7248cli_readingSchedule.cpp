#include "vk7248cli_readingSchedule.h"

#include <algorithm>
#include <limits>

namespace vk7248cli_readingSchedule {

namespace {
constexpr int64_t most = std::numeric_limits<int64_t>::max();

int64_t positive(int64_t intervalNs)
{
    return std::max<int64_t>(intervalNs, 1);
}
} // namespace

int64_t dueNs(int64_t startNs, int64_t intervalNs, int64_t k)
{
    const int64_t interval = positive(intervalNs);
    if (k <= 0)
        return startNs;
    // Saturates instead of wrapping: a reading that far ahead is never due.
    if (k > most / interval)
        return most;
    const int64_t offset = k * interval;
    if (startNs > 0 && offset > most - startNs)
        return most;
    return startNs + offset;
}

Next next(int64_t startNs, int64_t intervalNs, int64_t last, int64_t nowNs, int64_t end)
{
    const int64_t interval = positive(intervalNs);
    const int64_t following = last < 0 ? 0 : (last == most ? most : last + 1);
    // The latest reading already due; -1 before the start. Computed apart
    // from the subtraction, which could overflow for far-apart times.
    int64_t latestDue = -1;
    if (nowNs >= startNs) {
        const uint64_t elapsed = uint64_t(nowNs) - uint64_t(startNs);
        latestDue = int64_t(std::min<uint64_t>(elapsed / uint64_t(interval), uint64_t(most)));
    }
    Next n;
    n.reading = following >= end ? following : std::min(std::max(following, latestDue), end - 1);
    n.skipped = n.reading - following;
    n.dueNs = dueNs(startNs, interval, n.reading);
    return n;
}

int64_t readingsWithin(int64_t durationNs, int64_t intervalNs)
{
    const int64_t interval = positive(intervalNs);
    if (durationNs <= 0)
        return 0;
    return durationNs / interval + (durationNs % interval != 0 ? 1 : 0);
}

} // namespace vk7248cli_readingSchedule
