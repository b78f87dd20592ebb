#include "SimBench.h"

namespace simbench {
SimBench &SimBench::instance()
{
    static SimBench bench;
    return bench;
}
} // namespace simbench
