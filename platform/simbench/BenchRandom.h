// The bench's own pseudo-random numbers.  The panel's rand() sequence must not
// be disturbed by the simulation, and a stimulus must give the same value for
// the same step however often and in whatever order it is asked.
#ifndef SIMBENCH_BENCHRANDOM_H
#define SIMBENCH_BENCHRANDOM_H

#include <cstdint>

namespace simbench {

class BenchRandom
{
public:
    explicit BenchRandom(uint64_t seed = 0) : m_state(seed) {}

    uint64_t next();
    // The value a generator seeded with `seed` yields at `index`, without the
    // steps before it.
    static uint64_t at(uint64_t seed, uint64_t index);

private:
    static uint64_t mix(uint64_t z);
    uint64_t m_state;
};

} // namespace simbench

#endif
