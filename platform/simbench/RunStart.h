// What a card was last asked to start: the arguments of the last
// vk7248_startPatternAcq or vk7248_startPatternGen that reached it, and its
// answer, for tests to check what a panel passed on.
#ifndef SIMBENCH_RUNSTART_H
#define SIMBENCH_RUNSTART_H

#include <cstdint>

namespace simbench {

struct RunStart {
    enum class Kind { None, Acquisition, Generation };
    Kind kind = Kind::None; // None: no start since the bench was loaded
    int mask = 0;           // the groups argument (bit 0 = group 1)
    int clockSource = 0;
    double rate = 0.0;
    int32_t scans = 0;  // generation: the scans loaded; acquisition: 0
    int32_t status = 0; // what the call returned
};

} // namespace simbench

#endif
