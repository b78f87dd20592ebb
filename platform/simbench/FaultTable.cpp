/*
 * Keeps the injected faults the bench consults before running a call. problem and isCall check a
 * fault's call name and resource against the fixed list of calls. add stores a fault with its
 * resource in canonical form. take, called at the start of a call, returns the status of the first
 * stored fault matching the call and resource, and uses up one use of it. A positive count is
 * decremented on each take and the fault is removed at zero; a negative count is never used up.
 */
#include "FaultTable.h"

#include "ResourceName.h"

namespace simbench {

namespace {

// Every call a fault can name, and whether it concerns a resource (so that a
// fault may name one).  vk5927_readRegister is entry 4 of interface table 1.
const std::pair<const char *, bool> kCalls[] = {
    {"viOpenDefaultRM", false},
    {"viFindRsrc", false},
    {"viFindNext", false},
    {"viOpen", true},
    {"viClose", true},
    {"viGetAttribute", true},
    {"viStatusDesc", false},
    {"vk5927_revisionQuery", false},
    {"vk5927_attachCarrier", true},
    {"vk5927_releaseCarrier", true},
    {"vk5927_readRegister", true},
    {"vk5927_statusText", false},
    {"vk7248_init", true},
    {"vk7248_close", true},
    {"vk7248_reset", true},
    {"vk7248_error_message", false},
    {"vk7248_revision_query", true},
    {"vk7248_readSerialNo", true},
    {"vk7248_getFifoSize", true},
    {"vk7248_getGroupsDirection", true},
    {"vk7248_setGroupsDirection", true},
    {"vk7248_readGroup", true},
    {"vk7248_writeGroup", true},
    {"vk7248_startPatternAcq", true},
    {"vk7248_startPatternGen", true},
    {"vk7248_checkAsyncIO", true},
    {"vk7248_readAsyncIO", true},
    {"vk7248_writeAsyncIO", true},
    {"vk7248_stopAsyncIO", true},
};

} // namespace

// Exact, case-sensitive comparison against the list.
bool FaultTable::isCall(const std::string &call)
{
    for (const auto &c : kCalls)
        if (call == c.first)
            return true;
    return false;
}

std::string FaultTable::problem(const FaultSpec &fault)
{
    // Empty text means the fault can fire; a call marked false in the list refuses a resource
    // name.
    for (const auto &c : kCalls) {
        if (fault.call != c.first)
            continue;
        if (!c.second && !fault.resource.empty())
            return fault.call + " concerns no resource, so a fault on it cannot name one";
        return std::string();
    }
    return "\"" + fault.call + "\" is no call of the bench's libraries";
}

void FaultTable::add(const FaultSpec &fault)
{
    FaultSpec f = fault;
    // A name that has no canonical form is kept as written.
    if (!f.resource.empty()) {
        std::string c = ResourceName::canonical(f.resource);
        f.resource = c.empty() ? f.resource : c;
    }
    // A count of 0 could never fire, so such a fault is not stored.
    if (f.count != 0)
        m_faults.push_back(f);
}

bool FaultTable::take(const char *call, const std::vector<std::string> &names, int32_t &status)
{
    // Faults are tried in the order added, so the first one matching the call and resource shadows
    // any later one for the same call.
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->call != call)
            continue;
        // A fault without a resource matches every call of that name, even one whose names list is
        // empty.
        if (!it->resource.empty()) {
            bool hit = false;
            for (const std::string &n : names)
                hit = hit || n == it->resource;
            if (!hit)
                continue;
        }
        status = it->status;
        // The iterator is not used after erase because the function returns at once; a negative
        // count is never decremented. A fault with count 2 fires on two takes and is then gone.
        if (it->count > 0 && --it->count == 0)
            m_faults.erase(it);
        return true;
    }
    return false;
}

} // namespace simbench
