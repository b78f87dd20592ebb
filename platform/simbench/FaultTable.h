// Injected failures: a named call returns a given status once, a number of
// times, or always, optionally only for one resource.
#ifndef SIMBENCH_FAULTTABLE_H
#define SIMBENCH_FAULTTABLE_H

#include "BenchDescription.h"

#include <string>
#include <vector>

namespace simbench {

class FaultTable
{
public:
    void clear() { m_faults.clear(); }
    void add(const FaultSpec &fault);
    // The status a call must return instead of running, consuming one use of
    // the fault; false when no fault applies.  `names` are the canonical
    // descriptors of the resource the call concerns (empty if none).
    bool take(const char *call, const std::vector<std::string> &names, int32_t &status);

    // Whether `call` names a call of the bench's libraries.
    static bool isCall(const std::string &call);
    // Why a fault could never fire, or empty text when it can: an unknown
    // call, or a resource named for a call that concerns none.
    static std::string problem(const FaultSpec &fault);

private:
    std::vector<FaultSpec> m_faults; // resource held in canonical form
};

} // namespace simbench

#endif
