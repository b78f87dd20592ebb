/*
 * Carries out the common library's calls against the shared bench. Each call first checks its
 * pointer arguments, then takes the bench mutex and asks the fault table whether to inject a
 * status, and only then does its work. A negative injected status is returned at once in place of
 * the call's work; a positive one is returned instead of success after the work is done.
 * attachCarrier builds a CarrierAttachment and files it in the bench's attachment map under the
 * address of its record, and releaseCarrier erases it. The static lookup and readRegister are the
 * callbacks stored in that record: they reach the bench through SimBench::instance() and find the
 * attachment again by that handle.
 */
#include "CarrierApi.h"

#include "CallDuration.h"
#include "CarrierAttachment.h"
#include "Resource.h"
#include "SimBench.h"
#include "StatusCatalog.h"

#include <cstdio>
#include <mutex>

namespace simbench {

namespace {

using Lock = std::lock_guard<std::mutex>;

// A positive injected status replaces only a success. With status VI_SUCCESS and injected 5, the
// call returns 5; an error status passes through unchanged, and an injected value of 0 leaves the
// status as it is.
ViStatus outcome(ViStatus status, int32_t injected)
{
    return status == VI_SUCCESS && injected > 0 ? injected : status;
}

} // namespace

ViStatus CarrierApi::revisionQuery(ViChar *revision)
{
    if (!revision)
        return VK5927_ERROR_NULL_POINTER;
    // Starts at 0, so a call that matches no fault returns plain success through outcome.
    int32_t injected = 0;
    {
        // The lock covers only the fault lookup, because the copy below uses a constant string and
        // no bench state.
        Lock lock(m_bench.m_mutex);
        if (m_bench.takeFault("vk5927_revisionQuery", nullptr, injected) && injected < 0)
            return injected;
    }
    // Output is cut to VK5927_REVISION_BUFLEN bytes, terminator included.
    std::snprintf(revision, VK5927_REVISION_BUFLEN, "%s", kRevision);
    return outcome(VI_SUCCESS, injected);
}

ViStatus CarrierApi::attachCarrier(ViSession instrument, vk5927_carrierContext *context)
{
    if (!context)
        return VK5927_ERROR_NULL_POINTER;
    // Cleared first, so every failure path below leaves the caller with a null handle.
    context->handle = nullptr;
    CallDuration duration(m_bench.m_clock);
    Lock lock(m_bench.m_mutex);
    SimBench::Session *s = m_bench.session(instrument);
    if (!s || !s->resource)
        return VI_ERROR_INV_OBJECT;
    // Only a resolved resource gives the call its latency; the early returns above keep the
    // CallDuration's initial setting.
    duration.set(s->resource->callLatencyNs());
    int32_t injected = 0;
    // The fault is taken before the context and carrier checks, so an injected error wins over
    // VK5927_ERROR_INVALID_CONTEXT or VK5927_ERROR_NOT_A_CARRIER.
    if (m_bench.takeFault("vk5927_attachCarrier", s->resource, injected) && injected < 0)
        return injected;
    if (!m_bench.session(context->rmSession, SimBench::SessionKind::ResourceManager))
        return VK5927_ERROR_INVALID_CONTEXT;
    if (!s->resource->isCarrier())
        return VK5927_ERROR_NOT_A_CARRIER;
    // The attachment copies what it needs from the resource and stores the two static callbacks in
    // its record.
    auto attachment = std::make_unique<CarrierAttachment>(*s->resource, &CarrierApi::lookup,
                                                          &CarrierApi::readRegister);
    // The handle is the address of the record inside the heap-held attachment, so moving the
    // unique_ptr into the map does not change it.
    void *handle = attachment->handle();
    m_bench.m_attachments[handle] = std::move(attachment);
    context->handle = handle;
    return outcome(VI_SUCCESS, injected);
}

ViStatus CarrierApi::releaseCarrier(vk5927_carrierContext *context)
{
    if (!context)
        return VK5927_ERROR_NULL_POINTER;
    CallDuration duration(m_bench.m_clock);
    Lock lock(m_bench.m_mutex);
    auto it = m_bench.m_attachments.find(context->handle);
    // A null or unknown handle gives no attachment. The fault check below still runs, with an
    // empty name list, so a fault that names no resource can fire even for a bad handle.
    const CarrierAttachment *attachment =
        context->handle && it != m_bench.m_attachments.end() ? it->second.get() : nullptr;
    if (attachment)
        duration.set(attachment->callLatencyNs());
    int32_t injected = 0;
    // Static, so the conditional below can bind a reference to an object that outlives the call in
    // both branches.
    static const std::vector<std::string> none;
    if (m_bench.m_faults.take("vk5927_releaseCarrier",
                              attachment ? attachment->carrierNames() : none, injected) &&
        injected < 0)
        return injected;
    if (!attachment)
        return VK5927_ERROR_INVALID_HANDLE;
    // Erasing destroys the attachment, so the record, info block and tables handed out at attach
    // stop existing here.
    m_bench.m_attachments.erase(it);
    context->handle = nullptr;
    return outcome(VI_SUCCESS, injected);
}

ViStatus CarrierApi::statusText(ViStatus status, ViChar *text)
{
    if (!text)
        return VK5927_ERROR_NULL_POINTER;
    int32_t injected = 0;
    {
        Lock lock(m_bench.m_mutex);
        if (m_bench.takeFault("vk5927_statusText", nullptr, injected) && injected < 0)
            return injected;
    }
    // The catalog text is cut to VK5927_STATUS_BUFLEN bytes, terminator included.
    std::snprintf(text, VK5927_STATUS_BUFLEN, "%s", StatusCatalog::describe(status).c_str());
    return outcome(VI_SUCCESS, injected);
}

// Static, because it is stored as a plain function pointer in the carrier record. Only interface
// version 1 is served, and table() refuses any index other than 0 or 1.
const vk5927_interfaceTable *CarrierApi::lookup(void *handle, ViInt32 index, ViInt32 version)
{
    SimBench &bench = SimBench::instance();
    Lock lock(bench.m_mutex);
    auto it = bench.m_attachments.find(handle);
    if (it == bench.m_attachments.end() || version != 1)
        return nullptr;
    return it->second->table(index);
}

// The handle is checked before the fault, and the fault before the null check on value, so an
// injected error is returned even when value is null.
ViStatus CarrierApi::readRegister(void *handle, ViInt16 position, ViInt16 offset, ViUInt16 *value)
{
    SimBench &bench = SimBench::instance();
    CallDuration duration(bench.m_clock);
    Lock lock(bench.m_mutex);
    auto it = bench.m_attachments.find(handle);
    if (it == bench.m_attachments.end())
        return VK5927_ERROR_INVALID_HANDLE;
    duration.set(it->second->callLatencyNs());
    int32_t injected = 0;
    if (bench.m_faults.take("vk5927_readRegister", it->second->carrierNames(), injected) &&
        injected < 0)
        return injected;
    if (!value)
        return VK5927_ERROR_NULL_POINTER;
    return outcome(it->second->readRegister(position, offset, *value), injected);
}

} // namespace simbench
