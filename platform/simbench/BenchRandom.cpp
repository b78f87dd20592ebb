/*
 * next() adds a fixed constant to the state and scrambles the sum. So at(seed, i) equals the
 * (i+1)th next() of BenchRandom(seed), without stepping through the earlier values.
 */
#include "BenchRandom.h"

namespace simbench {

namespace {
constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ULL;
}

uint64_t BenchRandom::mix(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

uint64_t BenchRandom::next()
{
    m_state += kGolden;
    return mix(m_state);
}

uint64_t BenchRandom::at(uint64_t seed, uint64_t index)
{
    return mix(seed + (index + 1) * kGolden);
}

} // namespace simbench
