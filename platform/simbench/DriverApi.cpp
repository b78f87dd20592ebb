/*
 * Answers each vk7248 driver call from the simulated bench. A call registers with the bench's call
 * watch and prepares a CallDuration from the resource's call latency. Then, under the bench mutex,
 * it looks up the driver session and consults the fault table before it touches the Card. A
 * negative injected status is returned without running the call, and a positive one replaces a
 * success. init creates the session and marks the card's owner, close stops the card and frees
 * both, and writeAsyncIO retries with the lock released while it waits for FIFO room.
 */
#include "DriverApi.h"

#include "CallDuration.h"
#include "Card.h"
#include "Resource.h"
#include "ResourceName.h"
#include "SimBench.h"
#include "StatusCatalog.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace simbench {

namespace {

using Lock = std::lock_guard<std::mutex>;

// Longest single wait on the real clock, so that a stop from another thread
// is noticed soon.
constexpr int64_t kRealWaitSliceNs = 5000000;

// Merges an injected status into a call's own result. Only a success is replaced, and only by a
// positive injected status: status 0 with injected 5 gives 5. A failing status passes through
// unchanged, as does any status when injected is 0, which means no fault.
ViStatus outcome(ViStatus status, int32_t injected)
{
    return status == VI_SUCCESS && injected > 0 ? injected : status;
}

} // namespace

// The status is computed in a lambda, so the lock is released when it returns and before passGate
// runs; every early return inside leaves through that path. Session and fault checks precede op,
// so an invalid session or an injected failure is reported before any pointer argument that op
// checks.
template <typename Op> ViStatus DriverApi::withCard(const char *call, ViSession vi, Op op)
{
    SessionCallWatch::Call watched(m_bench.m_callWatch, vi, call);
    CallDuration duration(m_bench.m_clock);
    const ViStatus status = [&] {
        Lock lock(m_bench.m_mutex);
        SimBench::Session *s = m_bench.session(vi, SimBench::SessionKind::Driver);
        if (!s)
            return ViStatus(vk7248_ERROR_INVALID_SESSION);
        // Set before the fault check, so a faulted call gets the same latency setting as one that
        // runs.
        duration.set(s->resource->callLatencyNs());
        Card *card = s->resource->card(s->position);
        int32_t injected = 0;
        // A negative injected status stops the call before op runs; a positive one lets op run and
        // is applied by outcome afterwards.
        if (m_bench.takeFault(call, s->resource, injected) && injected < 0)
            return ViStatus(injected);
        return ViStatus(outcome(op(*card, m_bench.m_clock.now()), injected));
    }();
    m_bench.passGate(call);
    return status;
}

ViStatus DriverApi::init(ViConstRsrc name, ViUInt16 fc, ViUInt16 idQuery, ViUInt16 reset,
                         ViSession *vi)
{
    // *vi is zeroed as soon as it can be written, so every later refusal leaves the caller holding
    // handle 0.
    if (!vi)
        return vk7248_ERROR_NULL_POINTER;
    *vi = 0;
    if (!name)
        return vk7248_ERROR_NULL_POINTER;
    int32_t injected = 0;
    int64_t latency = 0;
    ViSession handle = 0;
    SessionCallWatch::Call watched(m_bench.m_callWatch, 0, "vk7248_init");
    CallDuration duration(m_bench.m_clock);
    {
        Lock lock(m_bench.m_mutex);
        std::string canonical = ResourceName::canonical(name);
        int alias = 0;
        Resource *r = m_bench.findResource(canonical, &alias);
        if (r)
            duration.set(r->callLatencyNs());
        // The fault check comes before any name or parameter check. When no resource is found, the
        // fault is matched against the canonical text, so a fault can target a name the bench does
        // not know.
        bool faulted = r ? m_bench.takeFault("vk7248_init", r, injected)
                         : m_bench.takeFault("vk7248_init", canonical, injected);
        if (faulted && injected < 0)
            return injected;
        if (canonical.empty())
            return VI_ERROR_INV_RSRC_NAME;
        if (!r)
            return VI_ERROR_RSRC_NFOUND;
        // Only 0 and 1 are accepted for these flags.
        if (idQuery > 1 || reset > 1)
            return vk7248_ERROR_INVALID_PARAMETER;
        if (!r->isCarrier())
            return vk7248_ERROR_NOT_A_CARRIER;
        // Positions are numbered from 1: with 4 positions, fc 0 and fc 5 are both refused.
        if (fc < 1 || fc > r->positions())
            return vk7248_ERROR_INVALID_FC;
        Card *card = r->card(fc);
        if (!card)
            return vk7248_ERROR_NOT_A_CARD;
        // The identity is always checked: driving a card of another model as
        // this one could damage what is wired to it.
        if (card->spec().rawId != kCardId)
            return vk7248_ERROR_WRONG_MODEL;
        // Owner 0 means free, so one card serves one session at a time.
        if (card->owner() != 0)
            return vk7248_ERROR_CARD_IN_USE;
        // Reset happens only after every check has passed, so a refused init leaves the card
        // untouched.
        if (reset)
            card->reset();
        SimBench::Session s;
        s.kind = SimBench::SessionKind::Driver;
        s.resource = r;
        s.alias = alias;
        s.position = fc;
        handle = m_bench.addSession(s);
        // The card's owner becomes the new handle, which close later sets back to 0.
        card->setOwner(handle);
        latency = r->spec().openLatencyNs;
        // A slow open's latency is its whole time; a quick one takes a call's.
        duration.set(std::max<int64_t>(0, r->callLatencyNs() - latency));
    }
    // The open latency is waited out after the lock is released, so other threads keep working,
    // and the handle is handed out only after the wait.
    m_bench.m_clock.wait(latency);
    *vi = handle;
    m_bench.trace("vk7248_init %s %u -> session %u", name, unsigned(fc), unsigned(handle));
    return outcome(VI_SUCCESS, injected);
}

ViStatus DriverApi::close(ViSession vi)
{
    SessionCallWatch::Call watched(m_bench.m_callWatch, vi, "vk7248_close");
    CallDuration duration(m_bench.m_clock);
    // The lock is held for the whole call, so no other call can use the session between the stop
    // and its removal.
    Lock lock(m_bench.m_mutex);
    SimBench::Session *s = m_bench.session(vi, SimBench::SessionKind::Driver);
    if (!s)
        return vk7248_ERROR_INVALID_SESSION;
    duration.set(s->resource->callLatencyNs());
    int32_t injected = 0;
    if (m_bench.takeFault("vk7248_close", s->resource, injected) && injected < 0)
        return injected;
    Card *card = s->resource->card(s->position);
    // A running card is stopped before its owner is cleared, so the next init finds it idle.
    if (card->isRunning())
        card->stop(m_bench.m_clock.now());
    card->setOwner(0);
    // Once erased, the handle is refused by every later call.
    m_bench.m_sessions.erase(vi);
    m_bench.trace("vk7248_close session %u", unsigned(vi));
    return outcome(VI_SUCCESS, injected);
}

ViStatus DriverApi::reset(ViSession vi)
{
    return withCard("vk7248_reset", vi, [](Card &card, int64_t) {
        card.reset();
        return VI_SUCCESS;
    });
}

// The session argument is ignored; the message depends only on status.
ViStatus DriverApi::errorMessage(ViSession, ViStatus status, ViChar *message)
{
    if (!message)
        return vk7248_ERROR_NULL_POINTER;
    int32_t injected = 0;
    {
        Lock lock(m_bench.m_mutex);
        // The fault is checked with no resource, in line with the fault table listing this call as
        // concerning none.
        if (m_bench.takeFault("vk7248_error_message", nullptr, injected) && injected < 0)
            return injected;
    }
    // snprintf writes at most the buffer length including the terminator and truncates a longer
    // description; the text is built after the lock is released.
    std::snprintf(message, vk7248_ERROR_MESSAGE_BUFLEN, "%s",
                  StatusCatalog::describe(status).c_str());
    return outcome(VI_SUCCESS, injected);
}

ViStatus DriverApi::revisionQuery(ViSession vi, ViChar *driverRevision, ViChar *instrRevision)
{
    // Either output may be null, but not both.
    if (!driverRevision && !instrRevision)
        return vk7248_ERROR_NULL_POINTER;
    SessionCallWatch::Call watched(m_bench.m_callWatch, vi, "vk7248_revision_query");
    CallDuration duration(m_bench.m_clock);
    Lock lock(m_bench.m_mutex);
    int32_t injected = 0;
    SimBench::Session *s = m_bench.session(vi, SimBench::SessionKind::Driver);
    if (s)
        duration.set(s->resource->callLatencyNs());
    // The driver's own revision needs no card (session 0).
    if (m_bench.takeFault("vk7248_revision_query", s ? s->resource : nullptr, injected) &&
        injected < 0)
        return injected;
    // The session is needed only for the card's revision. It is checked after the fault, so a
    // negative injected status is returned even for an invalid session.
    if (instrRevision && !s)
        return vk7248_ERROR_INVALID_SESSION;
    if (driverRevision)
        std::snprintf(driverRevision, vk7248_DRIVER_REVISION_BUFLEN, "%s", kDriverRevision);
    if (instrRevision)
        std::snprintf(instrRevision, vk7248_INSTR_REVISION_BUFLEN, "%s",
                      s->resource->card(s->position)->spec().revision.c_str());
    return outcome(VI_SUCCESS, injected);
}

ViStatus DriverApi::readSerialNo(ViSession vi, ViUInt32 *serial, ViChar *subtype)
{
    return withCard("vk7248_readSerialNo", vi, [&](Card &card, int64_t) {
        // The null check runs inside op, after the session and fault checks, so an invalid session
        // is reported ahead of a null pointer.
        if (!serial || !subtype)
            return vk7248_ERROR_NULL_POINTER;
        *serial = card.spec().serial;
        std::snprintf(subtype, vk7248_SUBTYPE_BUFLEN, "%s", card.spec().subtype.c_str());
        return VI_SUCCESS;
    });
}

ViStatus DriverApi::getFifoSize(ViSession vi, ViInt16 *size)
{
    return withCard("vk7248_getFifoSize", vi, [&](Card &card, int64_t) {
        if (!size)
            return vk7248_ERROR_NULL_POINTER;
        const CardSpec &c = card.spec();
        // A 16-bit register: 32768 words read back as -32768.
        *size = ViInt16(uint16_t(c.reportFifoSize ? c.reportedFifoSize : c.fifoSize));
        return VI_SUCCESS;
    });
}

ViStatus DriverApi::getGroupsDirection(ViSession vi, ViInt16 *dir[6])
{
    return withCard("vk7248_getGroupsDirection", vi, [&](Card &card, int64_t) {
        // All six pointers are checked before any is written, so a null one leaves every output
        // unchanged.
        for (int g = 0; g < 6; ++g)
            if (!dir[g])
                return vk7248_ERROR_NULL_POINTER;
        int16_t d[6];
        card.directions(d);
        for (int g = 0; g < 6; ++g)
            *dir[g] = d[g];
        return VI_SUCCESS;
    });
}

ViStatus DriverApi::setGroupsDirection(ViSession vi, const ViInt16 dir[6])
{
    return withCard("vk7248_setGroupsDirection", vi,
                    [&](Card &card, int64_t now) { return card.setDirections(dir, now); });
}

ViStatus DriverApi::readGroup(ViSession vi, ViUInt16 group, ViInt16 *value)
{
    return withCard("vk7248_readGroup", vi, [&](Card &card, int64_t now) {
        if (!value)
            return vk7248_ERROR_NULL_POINTER;
        return card.readGroup(group, now, *value);
    });
}

ViStatus DriverApi::writeGroup(ViSession vi, ViUInt16 group, ViInt16 value)
{
    return withCard("vk7248_writeGroup", vi,
                    [&](Card &card, int64_t now) { return card.writeGroup(group, value, now); });
}

ViStatus DriverApi::startPatternAcq(ViSession vi, ViInt16 groups, ViUInt16 clock, ViReal64 rate)
{
    const ViStatus st = withCard("vk7248_startPatternAcq", vi, [&](Card &card, int64_t now) {
        const ViStatus st = card.startAcquisition(groups, clock, rate, now);
        // The attempt is recorded even when the start fails. It carries the card's own status,
        // before any positive injected status is merged in.
        card.setLastStart({RunStart::Kind::Acquisition, groups, clock, rate, 0, st});
        return st;
    });
    // Traced after withCard returns, with the final status, including session errors and injected
    // faults.
    m_bench.trace("vk7248_startPatternAcq session %u -> %d", unsigned(vi), int(st));
    return st;
}

ViStatus DriverApi::startPatternGen(ViSession vi, ViUInt16 mask, ViUInt16 clock, ViReal64 rate,
                                    ViInt32 scans, const ViUInt16 *buffer)
{
    const ViStatus st = withCard("vk7248_startPatternGen", vi, [&](Card &card, int64_t now) {
        const ViStatus st = card.startGeneration(mask, clock, rate, scans, buffer, now);
        card.setLastStart({RunStart::Kind::Generation, mask, clock, rate, scans, st});
        return st;
    });
    m_bench.trace("vk7248_startPatternGen session %u -> %d", unsigned(vi), int(st));
    return st;
}

ViStatus DriverApi::checkAsyncIO(ViSession vi, ViInt16 *state, ViInt16 *fifoState, ViInt32 *scans)
{
    return withCard("vk7248_checkAsyncIO", vi, [&](Card &card, int64_t now) {
        // Only state is required; fifoState and scans are filled when given.
        if (!state)
            return vk7248_ERROR_NULL_POINTER;
        int16_t st, level;
        int32_t n;
        card.check(now, st, level, n);
        *state = st;
        if (fifoState)
            *fifoState = level;
        if (scans)
            *scans = n;
        return VI_SUCCESS;
    });
}

ViStatus DriverApi::readAsyncIO(ViSession vi, ViInt32 scansWanted, ViInt16 mode, ViInt32 *scansRead,
                                ViUInt16 *buffer)
{
    return withCard("vk7248_readAsyncIO", vi, [&](Card &card, int64_t now) {
        if (!scansRead || !buffer)
            return vk7248_ERROR_NULL_POINTER;
        *scansRead = 0;
        // Only mode 1 is accepted.
        if (mode != 1)
            return vk7248_ERROR_INVALID_PARAMETER;
        int32_t read = 0;
        ViStatus st = card.readScans(scansWanted, read, buffer, now);
        *scansRead = read;
        return st;
    });
}

ViStatus DriverApi::writeAsyncIO(ViSession vi, ViInt32 scans, ViInt32 *scansWritten,
                                 const ViUInt16 *buffer)
{
    // Unlike withCard, this call may wait. It runs its own loop, taking the lock for each attempt
    // and releasing it for each wait.
    SessionCallWatch::Call watched(m_bench.m_callWatch, vi, "vk7248_writeAsyncIO");
    if (scansWritten)
        *scansWritten = 0;
    bool first = true;
    int32_t injected = 0;
    int64_t deadline = 0;
    CallDuration duration(m_bench.m_clock);
    for (;;) {
        int64_t step = 0;
        {
            Lock lock(m_bench.m_mutex);
            SimBench::Session *s = m_bench.session(vi, SimBench::SessionKind::Driver);
            // The session is looked up again on every pass, since it may have been closed while
            // the lock was released; the call then fails with an invalid session.
            if (!s)
                return vk7248_ERROR_INVALID_SESSION;
            int64_t now = m_bench.m_clock.now();
            // Latency, the fault and the buffer check apply only on the first pass, so the fault
            // is taken once however many passes follow.
            if (first) {
                duration.set(s->resource->callLatencyNs());
                if (m_bench.takeFault("vk7248_writeAsyncIO", s->resource, injected) && injected < 0)
                    return injected;
                if (!buffer)
                    return vk7248_ERROR_NULL_POINTER;
                // The deadline is fixed once, so the write timeout bounds the total wait across
                // all passes.
                deadline = now + m_bench.m_writeTimeoutNs;
            }
            int64_t wait = -1;
            // wait is preset to -1; any value appendScans leaves there is used as the delay before
            // the next attempt.
            ViStatus st = s->resource->card(s->position)->appendScans(scans, buffer, now, wait);
            // The run ended while the block waited for room: it never fit.
            if (st == vk7248_ERROR_NO_RUN && !first)
                return vk7248_ERROR_FIFO_TIMEOUT;
            if (st != vk7248_ERROR_FIFO_TIMEOUT) {
                // scansWritten reports all the scans or none, since it is set only on success.
                if (st == VI_SUCCESS && scansWritten)
                    *scansWritten = scans;
                return outcome(st, injected);
            }
            // FIFO_TIMEOUT is returned as such only once the deadline has passed; before that it
            // only means the block did not fit yet.
            if (now >= deadline)
                return vk7248_ERROR_FIFO_TIMEOUT;
            first = false;
            // Without a hint, the whole remaining time is waited. A hint is raised to at least 1
            // ns so time advances, and is cut at the deadline: a 20 ms hint with 50 ms left gives
            // 20 ms, and a hint of 0 gives 1 ns.
            step = wait < 0 ? deadline - now : std::min(std::max<int64_t>(wait, 1), deadline - now);
            // On the real clock a step is capped at 5 ms, so a 20 ms hint becomes up to four 5 ms
            // passes, each rechecking the session and the card.
            if (!m_bench.m_clock.isManual())
                step = std::min(step, kRealWaitSliceNs);
        }
        // Waits without the lock, so the card can be checked or stopped meanwhile.
        m_bench.m_clock.wait(step);
    }
}

ViStatus DriverApi::stopAsyncIO(ViSession vi, ViInt16 mode)
{
    const ViStatus st = withCard("vk7248_stopAsyncIO", vi, [&](Card &card, int64_t now) {
        // Only mode 0 is accepted. Unlike close, stop is called without first checking isRunning.
        if (mode != 0)
            return vk7248_ERROR_INVALID_PARAMETER;
        card.stop(now);
        return VI_SUCCESS;
    });
    m_bench.trace("vk7248_stopAsyncIO session %u -> %d", unsigned(vi), int(st));
    return st;
}

} // namespace simbench
