/*
 * Gives the eight-bit value an input group sees at a bench time, by counting whole periods since
 * time zero and picking that step's value by kind.
 */
#include "Stimulus.h"

#include "BenchRandom.h"

namespace simbench {

Stimulus::Stimulus(const StimulusSpec &spec) : m_spec(spec)
{
    // A zero or negative period becomes 1 ns, so valueAt never divides by zero.
    if (m_spec.periodNs <= 0)
        m_spec.periodNs = 1;
}

uint8_t Stimulus::valueAt(int64_t t) const
{
    // Floor division, so that times before the origin step as regularly.
    int64_t step = t / m_spec.periodNs;
    // With a period of 10, t = -1 gives step -1 instead of 0, so step 0 covers only 0 to 9.
    if (t < 0 && t % m_spec.periodNs != 0)
        --step;
    uint64_t k = uint64_t(step);
    switch (m_spec.kind) {
    case StimulusSpec::Kind::Counter: return uint8_t(k & 0xFF);
    case StimulusSpec::Kind::WalkingOne: return uint8_t(1u << (k % 8));
    case StimulusSpec::Kind::WalkingZero: return uint8_t(~(1u << (k % 8)));
    case StimulusSpec::Kind::Alternating: return (k % 2) == 0 ? m_spec.first : m_spec.second;
    case StimulusSpec::Kind::Random: return uint8_t(BenchRandom::at(m_spec.seed, k) & 0xFF);
    case StimulusSpec::Kind::Constant: return m_spec.first;
    case StimulusSpec::Kind::Loopback: return 0;
    }
    return 0;
}

} // namespace simbench
