/*
 * Keeps bench time in nanoseconds since construction or, after useManual(), as a stored value that
 * only advance() and wait() move. useReal() switches back without clearing that value, so a later
 * useManual() sets a new start. spend() sleeps per thread and carries what the system oversleeps
 * into that thread's next call.
 */
#include "BenchClock.h"

#include <algorithm>
#include <thread>

namespace simbench {

BenchClock::BenchClock() : m_origin(std::chrono::steady_clock::now()) {}

int64_t BenchClock::now() const
{
    if (m_manual.load())
        return m_manualNow.load();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                m_origin)
        .count();
}

void BenchClock::useManual(int64_t startNs)
{
    m_manualNow.store(startNs);
    m_manual.store(true);
}

void BenchClock::useReal()
{
    m_manual.store(false);
}

void BenchClock::advance(int64_t ns)
{
    if (ns > 0 && m_manual.load())
        m_manualNow.fetch_add(ns);
}

void BenchClock::wait(int64_t ns)
{
    if (ns <= 0)
        return;
    if (m_manual.load())
        m_manualNow.fetch_add(ns);
    else
        spend(ns);
}

void BenchClock::spend(int64_t ns) const
{
    if (ns <= 0 || m_manual.load())
        return;
    using Clock = std::chrono::steady_clock;
    // Per thread: how much the last sleep overran, and when it ended.
    thread_local int64_t overrun = 0;
    thread_local Clock::time_point lastEnd{};
    const Clock::time_point start = Clock::now();
    // A gap longer than kCatchUpNs since the last call drops the carried credit.
    if (start - lastEnd > std::chrono::nanoseconds(kCatchUpNs))
        overrun = 0;
    // A large enough credit covers the call without sleeping: with 300000 ns carried, a 200000 ns
    // call returns at once and leaves 100000.
    if (overrun >= ns) {
        overrun -= ns;
        lastEnd = start;
        return;
    }
    const Clock::time_point due = start + std::chrono::nanoseconds(ns - overrun);
    std::this_thread::sleep_until(due);
    lastEnd = Clock::now();
    // Capped so one long oversleep excuses at most kCatchUpNs of later calls.
    overrun = std::min<int64_t>(
        kCatchUpNs, std::chrono::duration_cast<std::chrono::nanoseconds>(lastEnd - due).count());
}

} // namespace simbench
