#include "BenchClock.h"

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
        std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

} // namespace simbench
