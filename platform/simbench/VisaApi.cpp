/*
 * Carries out the VISA calls against the bench. Each call locks m_mutex, checks its session, takes
 * any injected fault for its name, then validates arguments and reads or changes the bench's
 * sessions and resources. An injected error returns before any work; an injected warning replaces
 * a success status through outcome(). open() drops the lock for the open latency and afterwards
 * checks the epoch again.
 */
#include "VisaApi.h"

#include "CallDuration.h"
#include "Resource.h"
#include "ResourceName.h"
#include "SimBench.h"
#include "StatusCatalog.h"
#include "VisaExpression.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace simbench {

namespace {

using Lock = std::lock_guard<std::mutex>;

void copyText(ViChar *dest, const std::string &text)
{
    // Writes at most VI_FIND_BUFLEN bytes including the terminator, cutting longer text, so every
    // destination needs at least that much room.
    std::snprintf(dest, VI_FIND_BUFLEN, "%s", text.c_str());
}

// A warning injected into a call that then succeeded is what it returns.
ViStatus outcome(ViStatus status, int32_t injected)
{
    return status == VI_SUCCESS && injected > 0 ? injected : status;
}

} // namespace

ViStatus VisaApi::openDefaultRM(ViSession *session)
{
    if (!session)
        return VI_ERROR_INV_PARAMETER;
    *session = 0;
    Lock lock(m_bench.m_mutex);
    int32_t injected = 0;
    // A negative status means an error, so it returns before a session is made; a positive warning
    // is kept for the final status.
    if (m_bench.takeFault("viOpenDefaultRM", nullptr, injected) && injected < 0)
        return injected;
    SimBench::Session s;
    s.kind = SimBench::SessionKind::ResourceManager;
    *session = m_bench.addSession(s);
    return outcome(VI_SUCCESS, injected);
}

ViStatus VisaApi::findRsrc(ViSession rm, ViConstString expr, ViFindList *findList, ViUInt32 *count,
                           ViChar *desc)
{
    // Outputs are zeroed first, so every failure path leaves them at 0.
    if (findList)
        *findList = 0;
    if (count)
        *count = 0;
    Lock lock(m_bench.m_mutex);
    // The manager is checked before the fault is taken, so an invalid handle never uses up an
    // injected fault.
    if (!m_bench.session(rm, SimBench::SessionKind::ResourceManager))
        return VI_ERROR_INV_OBJECT;
    int32_t injected = 0;
    if (m_bench.takeFault("viFindRsrc", nullptr, injected) && injected < 0)
        return injected;
    if (!expr)
        return VI_ERROR_INV_EXPR;
    if (!desc)
        return VI_ERROR_INV_PARAMETER;
    desc[0] = '\0';
    VisaExpression pattern(expr);
    if (!pattern.isValid())
        return VI_ERROR_INV_EXPR;
    SimBench::Session list;
    list.kind = SimBench::SessionKind::FindList;
    list.rm = rm;
    // Every descriptor of every resource is tried in bench order, so a resource with several
    // matching descriptors appears once for each.
    for (const auto &r : m_bench.m_resources)
        for (const std::string &d : r->spec().descriptors)
            if (pattern.matches(d))
                list.found.push_back(d);
    if (list.found.empty())
        return VI_ERROR_RSRC_NFOUND;
    // The first match goes out now, so the list's cursor starts at the second.
    copyText(desc, list.found[0]);
    list.next = 1;
    if (count)
        *count = ViUInt32(list.found.size());
    // Without a place for the list nobody could close it, so none is made.
    if (findList)
        *findList = m_bench.addSession(list);
    return outcome(VI_SUCCESS, injected);
}

ViStatus VisaApi::findNext(ViFindList findList, ViChar *desc)
{
    Lock lock(m_bench.m_mutex);
    SimBench::Session *list = m_bench.session(findList, SimBench::SessionKind::FindList);
    if (!list)
        return VI_ERROR_INV_OBJECT;
    int32_t injected = 0;
    if (m_bench.takeFault("viFindNext", nullptr, injected) && injected < 0)
        return injected;
    if (!desc)
        return VI_ERROR_INV_PARAMETER;
    desc[0] = '\0';
    // Running past the end reports not found but leaves the list open.
    if (list->next >= list->found.size())
        return VI_ERROR_RSRC_NFOUND;
    copyText(desc, list->found[list->next++]);
    return outcome(VI_SUCCESS, injected);
}

ViStatus VisaApi::open(ViSession rm, ViConstRsrc name, ViAccessMode mode, ViUInt32, ViSession *vi)
{
    if (!vi)
        return VI_ERROR_INV_PARAMETER;
    *vi = 0;
    std::string canonical;
    int64_t latency = 0;
    uint64_t epoch = 0;
    int32_t injected = 0;
    CallDuration duration(m_bench.m_clock);
    {
        Lock lock(m_bench.m_mutex);
        if (!m_bench.session(rm, SimBench::SessionKind::ResourceManager))
            return VI_ERROR_INV_OBJECT;
        if (!name)
            return VI_ERROR_INV_RSRC_NAME;
        canonical = ResourceName::canonical(name);
        Resource *r = m_bench.findResource(canonical);
        if (r)
            duration.set(r->callLatencyNs());
        // A resolved resource matches faults by all its names; an unresolved name is matched by
        // its canonical text, so it can still be faulted.
        bool faulted = r ? m_bench.takeFault("viOpen", r, injected)
                         : m_bench.takeFault("viOpen", canonical, injected);
        if (faulted && injected < 0)
            return injected;
        if (canonical.empty())
            return VI_ERROR_INV_RSRC_NAME;
        // Any mode bit outside these three is refused.
        if (mode & ~ViAccessMode(VI_EXCLUSIVE_LOCK | VI_SHARED_LOCK | VI_LOAD_CONFIG))
            return VI_ERROR_INV_ACC_MODE;
        if (!r)
            return VI_ERROR_RSRC_NFOUND;
        latency = r->spec().openLatencyNs;
        // A slow open's latency is its whole time; a quick one takes a call's.
        duration.set(std::max<int64_t>(0, r->callLatencyNs() - latency));
        epoch = m_bench.m_epoch;
    }
    // A slow instrument: other threads go on meanwhile.
    m_bench.m_clock.wait(latency);
    Lock lock(m_bench.m_mutex);
    int alias = 0;
    Resource *r = m_bench.findResource(canonical, &alias);
    // The lock was dropped during the wait, so the resource is looked up again. A newer epoch
    // reports not found even if a resource of that name exists in the new bench.
    if (m_bench.m_epoch != epoch || !r)
        return VI_ERROR_RSRC_NFOUND;
    // The manager may have been closed while this call waited without the lock.
    if (!m_bench.session(rm, SimBench::SessionKind::ResourceManager))
        return VI_ERROR_INV_OBJECT;
    SimBench::Session s;
    s.kind = SimBench::SessionKind::Instrument;
    s.rm = rm;
    s.resource = r;
    s.alias = alias;
    *vi = m_bench.addSession(s);
    return outcome(VI_SUCCESS, injected);
}

ViStatus VisaApi::close(ViObject object)
{
    CallDuration duration(m_bench.m_clock);
    Lock lock(m_bench.m_mutex);
    SimBench::Session *s = m_bench.session(object);
    if (!s)
        return VI_ERROR_INV_OBJECT;
    if (s->resource)
        duration.set(s->resource->callLatencyNs());
    int32_t injected = 0;
    if (m_bench.takeFault("viClose", s->resource, injected) && injected < 0)
        return injected;
    // A card session belongs to the driver, which closes it itself.
    if (s->kind == SimBench::SessionKind::Driver)
        return VI_ERROR_NSUP_OPER;
    // Every session whose rm is this manager goes, instruments and find lists alike, before the
    // manager itself is erased below.
    if (s->kind == SimBench::SessionKind::ResourceManager) {
        // Closing a manager closes everything opened through it.
        for (auto it = m_bench.m_sessions.begin(); it != m_bench.m_sessions.end();) {
            if (it->second.rm == object)
                it = m_bench.m_sessions.erase(it);
            else
                ++it;
        }
    }
    m_bench.m_sessions.erase(object);
    return outcome(VI_SUCCESS, injected);
}

ViStatus VisaApi::getAttribute(ViObject object, ViAttr attribute, void *value)
{
    CallDuration duration(m_bench.m_clock);
    Lock lock(m_bench.m_mutex);
    SimBench::Session *s = m_bench.session(object);
    if (!s)
        return VI_ERROR_INV_OBJECT;
    if (s->resource)
        duration.set(s->resource->callLatencyNs());
    int32_t injected = 0;
    if (m_bench.takeFault("viGetAttribute", s->resource, injected) && injected < 0)
        return injected;
    if (!value)
        return VI_ERROR_INV_PARAMETER;
    const Resource *r = s->resource;
    if (!r)
        return VI_ERROR_NSUP_ATTR;
    // alias picks the descriptor the session was opened under, so the name and board number follow
    // that alias.
    const std::string &descriptor = r->spec().descriptors[size_t(s->alias)];
    int intf = r->interfaceType();
    ViStatus st = VI_SUCCESS;
    switch (attribute) {
    case VI_ATTR_INTF_TYPE: *static_cast<ViUInt16 *>(value) = ViUInt16(intf); break;
    case VI_ATTR_INTF_NUM:
        *static_cast<ViUInt16 *>(value) = ViUInt16(ResourceName::boardNumber(descriptor));
        break;
    case VI_ATTR_RSRC_NAME: copyText(static_cast<ViChar *>(value), descriptor); break;
    case VI_ATTR_SLOT:
        // A slot is answered only for VXI, GPIB-VXI and PXI interfaces.
        if (intf != VI_INTF_VXI && intf != VI_INTF_GPIB_VXI && intf != VI_INTF_PXI)
            st = VI_ERROR_NSUP_ATTR;
        else
            *static_cast<ViInt16 *>(value) = ViInt16(r->spec().slot);
        break;
    case VI_ATTR_TCPIP_ADDR:
    case VI_ATTR_TCPIP_HOSTNAME:
    case VI_ATTR_TCPIP_DEVICE_NAME:
        if (intf != VI_INTF_TCPIP) {
            st = VI_ERROR_NSUP_ATTR;
            break;
        }
        copyText(static_cast<ViChar *>(value), attribute == VI_ATTR_TCPIP_ADDR ? r->spec().address
                                               : attribute == VI_ATTR_TCPIP_HOSTNAME
                                                   ? r->spec().hostname
                                                   : ResourceName::tcpipDeviceName(descriptor));
        break;
    default: st = VI_ERROR_NSUP_ATTR;
    }
    return outcome(st, injected);
}

ViStatus VisaApi::statusDesc(ViObject, ViStatus status, ViChar *desc)
{
    if (!desc)
        return VI_ERROR_INV_PARAMETER;
    int32_t injected = 0;
    {
        // Only fault taking needs the lock; the catalog lookup below reads a fixed table.
        Lock lock(m_bench.m_mutex);
        if (m_bench.takeFault("viStatusDesc", nullptr, injected) && injected < 0)
            return injected;
    }
    std::string text;
    bool known = StatusCatalog::find(status, text);
    copyText(desc, known ? text : StatusCatalog::describe(status));
    // A status missing from the catalog still gets a numbered text, but returns
    // VI_WARN_UNKNOWN_STATUS, which an injected warning cannot replace.
    return outcome(known ? VI_SUCCESS : VI_WARN_UNKNOWN_STATUS, injected);
}

} // namespace simbench
