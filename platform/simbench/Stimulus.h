// The signal that drives an input group's eight lines: a sequence that steps
// once per period of the bench clock.
#ifndef SIMBENCH_STIMULUS_H
#define SIMBENCH_STIMULUS_H

#include "BenchDescription.h"

#include <cstdint>

namespace simbench {

class Stimulus
{
public:
    explicit Stimulus(const StimulusSpec &spec = StimulusSpec());

    bool isLoopback() const { return m_spec.kind == StimulusSpec::Kind::Loopback; }
    // Group (1..6) whose lines a loopback follows.
    int loopbackSource() const { return m_spec.source; }
    // The value at bench time `t`; a loopback has none of its own (0).
    uint8_t valueAt(int64_t t) const;

private:
    StimulusSpec m_spec;
};

} // namespace simbench

#endif
