// The bench's sense of time: a monotonic clock for the panel, or a manual clock
// that tests step, so that runs and waits are deterministic.
#ifndef SIMBENCH_BENCHCLOCK_H
#define SIMBENCH_BENCHCLOCK_H

#include <atomic>
#include <chrono>
#include <cstdint>

namespace simbench {

class BenchClock
{
public:
    BenchClock();

    // Nanoseconds; only differences mean anything.
    int64_t now() const;

    bool isManual() const { return m_manual.load(); }
    void useManual(int64_t startNs);
    void useReal();
    // Steps a manual clock; ignored on the real clock.
    void advance(int64_t ns);
    // A bounded wait: sleeps on the real clock, steps a manual one.
    void wait(int64_t ns);
    // The time a call itself takes: sleeps on the real clock, free on a manual
    // one, so that tests stay deterministic.  A thread's calls in a row take
    // the sum of their times: what the system oversleeps in one is taken off
    // the next (at most kCatchUpNs of it, and only when the next follows
    // within kCatchUpNs), or short calls would cost the system timer's
    // resolution instead of their own time.
    void spend(int64_t ns) const;

    static constexpr int64_t kCatchUpNs = 1000000;

private:
    std::chrono::steady_clock::time_point m_origin;
    std::atomic<bool> m_manual{false};
    std::atomic<int64_t> m_manualNow{0};
};

} // namespace simbench

#endif
