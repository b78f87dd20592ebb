// The time one bench call takes.  Declared before the call's lock, it spends
// that time when the call returns, after the lock is released, so that other
// threads' calls go on meanwhile, as they would with a real instrument.
#ifndef SIMBENCH_CALLDURATION_H
#define SIMBENCH_CALLDURATION_H

#include "BenchClock.h"

#include <cstdint>

namespace simbench {

class CallDuration
{
public:
    explicit CallDuration(const BenchClock &clock) : m_clock(clock) {}
    ~CallDuration() { m_clock.spend(m_ns); }
    CallDuration(const CallDuration &) = delete;
    CallDuration &operator=(const CallDuration &) = delete;

    // Set as soon as the call knows its resource, so that a failing call
    // takes its time too.
    void set(int64_t ns) { m_ns = ns; }

private:
    const BenchClock &m_clock;
    int64_t m_ns = 0;
};

} // namespace simbench

#endif
