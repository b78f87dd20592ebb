// The simulated bench behind the stand-in libraries (filled in by the bench work).
#ifndef SIMBENCH_H
#define SIMBENCH_H

namespace simbench {
class SimBench
{
public:
    static SimBench &instance();
};
} // namespace simbench

#endif
