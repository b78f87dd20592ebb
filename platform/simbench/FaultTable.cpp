#include "FaultTable.h"

#include "ResourceName.h"

namespace simbench {

void FaultTable::add(const FaultSpec &fault)
{
    FaultSpec f = fault;
    if (!f.resource.empty()) {
        std::string c = ResourceName::canonical(f.resource);
        f.resource = c.empty() ? f.resource : c;
    }
    if (f.count != 0)
        m_faults.push_back(f);
}

bool FaultTable::take(const char *call, const std::vector<std::string> &names, int32_t &status)
{
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->call != call)
            continue;
        if (!it->resource.empty()) {
            bool hit = false;
            for (const std::string &n : names)
                hit = hit || n == it->resource;
            if (!hit)
                continue;
        }
        status = it->status;
        if (it->count > 0 && --it->count == 0)
            m_faults.erase(it);
        return true;
    }
    return false;
}

} // namespace simbench
