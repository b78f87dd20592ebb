/*
 * Holds the one simulated bench of the process. At construction it opens the optional trace file,
 * attaches shared state from the environment and loads a bench description, falling back to the
 * built-in one. load() builds the new resources outside the lock. Then, under m_mutex, it ends
 * this process's sessions in the shared state and replaces resources, the name index, card keys,
 * faults and the write timeout before counting a new epoch. The session, lookup and fault helpers
 * run with m_mutex already held by the API facades, while the gate methods use their own mutex and
 * condition variable to hold one named call.
 */
#include "SimBench.h"

#include "Card.h"
#include "CarrierAttachment.h"
#include "DescriptionReader.h"
#include "Resource.h"
#include "ResourceName.h"
#include "simbench_hook.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace simbench {

namespace {
// Copies a card's six line directions and its outputs into the form the shared state keeps for
// each card.
SharedState::Lines linesOf(const Card &card)
{
    int16_t d[6];
    card.directions(d);
    SharedState::Lines lines;
    std::copy(d, d + 6, lines.directions.begin());
    lines.outputs = card.outputs();
    return lines;
}
} // namespace

std::atomic<bool> SimBench::s_quietRefusal{false};

// A function-local static is built once, on first use, and destroyed at exit, so its destructor
// releases this process's shared sessions when the program ends normally.
SimBench &SimBench::instance()
{
    static SimBench bench;
    return bench;
}

SimBench::SimBench()
{
    // An empty variable counts as unset; a failed open leaves the descriptor negative, so trace()
    // writes nothing.
    const char *tracePath = std::getenv(kTraceVariable);
    if (tracePath && *tracePath)
        m_traceFd = ::open(tracePath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // An empty string means the shared state was attached or not asked for; a problem is printed,
    // but construction goes on without stopping.
    const std::string problem = m_shared.useFromEnvironment();
    if (!problem.empty())
        std::fprintf(stderr, "%s\n", problem.c_str());
    // The returned message is dropped here because loadFromEnvironment has already printed it,
    // unless refusals are quiet.
    loadFromEnvironment();
}

SimBench::~SimBench()
{
    {
        // A process that ends with cards open leaves them free for others.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shared.releaseOwnSessions();
    }
    if (m_traceFd >= 0)
        ::close(m_traceFd);
}

// Formats into a 512-byte buffer, so longer lines are cut short rather than split across writes.
void SimBench::trace(const char *format, ...) const
{
    if (m_traceFd < 0)
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    if (n < 0)
        return;
    // vsnprintf returns the untruncated length, so it is clamped to the last index that holds
    // text. For a 600-character message, n becomes 510, the newline goes at index 510 and 511
    // bytes are written.
    n = std::min<int>(n, int(sizeof line) - 2);
    line[n++] = '\n';
    // One write per line: with O_APPEND, lines of several threads never mix.
    [[maybe_unused]] const ssize_t written = ::write(m_traceFd, line, size_t(n));
}

// Clears the old refusal first, so a later successful load leaves refusedDescription() empty. The
// lock is scoped because load() takes m_mutex itself and std::mutex is not recursive.
std::string SimBench::loadFromEnvironment()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_refusal.clear();
    }
    const char *path = std::getenv(kEnvironmentVariable);
    if (!path || !*path) {
        loadBuiltIn();
        return std::string();
    }
    std::string error;
    if (loadFile(path, &error))
        return std::string();
    const std::string refusal = std::string("Bench description \"") + path + "\" (" +
                                kEnvironmentVariable + ") not used: " + error;
    const std::string message = refusal + ". Using the built-in bench.";
    // The flag is set by simbench_refusedDescription, so a caller that fetches the refusal itself
    // does not also get it on stderr.
    if (!s_quietRefusal)
        std::fprintf(stderr, "%s\n", message.c_str());
    loadBuiltIn();
    // The refusal is stored only after loadBuiltIn() returns, because load() locks the same mutex.
    // The stored text leaves out the fallback sentence that the returned message carries.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refusal = refusal;
    return message;
}

std::string SimBench::refusedDescription() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_refusal;
}

void SimBench::quietRefusal()
{
    s_quietRefusal = true;
}

bool SimBench::loadJson(const std::string &json, std::string *error)
{
    DescriptionReader reader;
    BenchDescription d;
    // On a read failure, load() is never reached, so the current bench stays as it was; error may
    // be null.
    if (!reader.read(json, d)) {
        if (error)
            *error = reader.error();
        return false;
    }
    load(d);
    return true;
}

bool SimBench::loadFile(const std::string &path, std::string *error)
{
    DescriptionReader reader;
    BenchDescription d;
    if (!reader.readFile(path, d)) {
        if (error)
            *error = reader.error();
        return false;
    }
    load(d);
    return true;
}

void SimBench::loadBuiltIn()
{
    load(BenchDescription::builtIn());
}

void SimBench::load(const BenchDescription &description)
{
    // Resources and the fingerprint are built before locking, so other calls are not stalled while
    // a large description is turned into objects.
    std::vector<std::unique_ptr<Resource>> resources;
    for (const ResourceSpec &r : description.resources)
        resources.push_back(std::make_unique<Resource>(r));
    const std::string fingerprint = SharedState::fingerprint(description);
    std::lock_guard<std::mutex> lock(m_mutex);
    // The old bench's sessions end here, in the shared state too.
    m_shared.releaseOwnSessions();
    m_shared.setBench(fingerprint);
    m_cardKeys.clear();
    for (size_t i = 0; i < resources.size(); ++i) {
        // A resource whose canonical names are all empty is keyed by its 1-based index. For
        // example, the third resource with a card at position 2 gets "resource 3 FC2". These keys
        // name cards in the shared state.
        std::string name = "resource " + std::to_string(i + 1);
        for (const std::string &n : resources[i]->canonicalNames())
            if (!n.empty()) {
                name = n;
                break;
            }
        for (const Card *card : resources[i]->cards())
            m_cardKeys[card] = name + " FC" + std::to_string(card->spec().position);
    }
    // Handles keep counting up, so an old handle never names a new session.
    m_sessions.clear();
    m_resources = std::move(resources);
    m_byName.clear();
    // emplace keeps the first entry, so when two resources share a canonical name, lookups find
    // the earlier one.
    for (const auto &r : m_resources)
        for (size_t i = 0; i < r->canonicalNames().size(); ++i)
            if (!r->canonicalNames()[i].empty())
                m_byName.emplace(r->canonicalNames()[i], std::make_pair(r.get(), int(i)));
    m_faults.clear();
    for (const FaultSpec &f : description.faults)
        m_faults.add(f);
    m_writeTimeoutNs = description.writeTimeoutNs;
    // Calls that wait without the lock compare this counter to notice that the bench was replaced
    // meanwhile.
    ++m_epoch;
}

// The clock methods do not take m_mutex.
void SimBench::useManualClock(int64_t startNs)
{
    m_clock.useManual(startNs);
}
void SimBench::useRealClock()
{
    m_clock.useReal();
}
void SimBench::advanceClock(int64_t ns)
{
    m_clock.advance(ns);
}
int64_t SimBench::now() const
{
    return m_clock.now();
}

bool SimBench::failCall(const std::string &call, int32_t status, int times,
                        const std::string &resource)
{
    FaultSpec f;
    f.call = call;
    f.status = status;
    f.count = times;
    f.resource = resource;
    // The fault is checked before locking; an invalid one returns false and adds nothing.
    if (!FaultTable::problem(f).empty())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.add(f);
    return true;
}

void SimBench::clearFaults()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_faults.clear();
    }
    // Runs after m_mutex is released, since it needs only the gate mutex and wakes the held
    // thread.
    releaseHeldCall();
}

void SimBench::holdNextCall(const std::string &call)
{
    std::lock_guard<std::mutex> lock(m_gateMutex);
    m_gateCall = call;
    // Resets the flag that an earlier release left true, so the next matching call really waits;
    // an empty name disarms the gate.
    m_gateReleased = false;
    m_gateArmed = !call.empty();
}

bool SimBench::callHeld() const
{
    std::lock_guard<std::mutex> lock(m_gateMutex);
    return m_gateHolding;
}

void SimBench::releaseHeldCall()
{
    {
        std::lock_guard<std::mutex> lock(m_gateMutex);
        m_gateCall.clear();
        m_gateReleased = true;
        m_gateArmed = false;
    }
    m_gateWake.notify_all();
}

void SimBench::passGate(const char *call)
{
    // The atomic is read without locking, so every call passes at no cost while nothing is armed.
    if (!m_gateArmed.load())
        return;
    std::unique_lock<std::mutex> lock(m_gateMutex);
    if (m_gateCall.empty() || m_gateCall != call)
        return;
    // Clearing the name and disarming means only the first matching call is held; later ones pass.
    m_gateCall.clear();
    m_gateArmed = false;
    m_gateHolding = true;
    // The predicate keeps a spurious wakeup from letting the call go before releaseHeldCall() sets
    // the flag.
    m_gateWake.wait(lock, [this] { return m_gateReleased; });
    m_gateHolding = false;
}

bool SimBench::setOpenLatency(const std::string &resource, int64_t ns)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Resource *r = findResource(ResourceName::canonical(resource));
    if (!r)
        return false;
    r->spec().openLatencyNs = ns;
    return true;
}

bool SimBench::setCallLatency(const std::string &resource, int64_t ns)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Resource *r = findResource(ResourceName::canonical(resource));
    if (!r)
        return false;
    // Every negative value is stored as -1; for example, -5 becomes -1, the value for the
    // interface's default.
    r->spec().callLatencyNs = ns < 0 ? -1 : ns;
    return true;
}

int64_t SimBench::callLatency(const std::string &resource) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Resource *r = findResource(ResourceName::canonical(resource));
    return r ? r->callLatencyNs() : -1;
}

bool SimBench::setReportedFifoSize(const std::string &resource, int position, int value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Card *c = cardAt(resource, position);
    if (!c)
        return false;
    c->spec().reportFifoSize = true;
    c->spec().reportedFifoSize = value;
    return true;
}

bool SimBench::setExternalClockRate(const std::string &resource, int position, int source,
                                    double rate)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Card *c = cardAt(resource, position);
    // Only sources 2 to 10 are accepted, and the source number indexes externalRate directly.
    if (!c || source < 2 || source > 10)
        return false;
    c->spec().externalRate[size_t(source)] = rate;
    return true;
}

void SimBench::setWriteTimeout(int64_t ns)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writeTimeoutNs = ns;
}

std::vector<uint8_t> SimBench::recordedOutput(const std::string &resource, int position, int group)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Card *c = cardAt(resource, position);
    if (!c)
        return std::vector<uint8_t>();
    // Brings the card up to the current bench time first, so the recording covers scans up to now.
    c->advance(m_clock.now());
    return c->recordedOutput(group);
}

RunStart SimBench::lastRunStart(const std::string &resource, int position) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Card *c = cardAt(resource, position);
    return c ? c->lastStart() : RunStart();
}

size_t SimBench::openObjects() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts sessions of every kind, including managers and find lists, plus attached carriers.
    return m_sessions.size() + m_attachments.size();
}

bool SimBench::useSharedState(const std::string &path, std::string *error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shared.use(path, error);
}

std::string SimBench::sharedStatePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shared.path();
}

bool SimBench::shareOpen(Card &card, ViSession session)
{
    SharedState::Lines lines = linesOf(card);
    // lines starts as the card's own state; when the shared state accepts the open, the card takes
    // whatever lines come back. A refusal leaves the card untouched.
    if (!m_shared.open(m_cardKeys[&card], session, lines))
        return false;
    card.restore(lines.directions, lines.outputs);
    return true;
}

void SimBench::shareLines(const Card &card)
{
    // Without shared state, this and shareClose do nothing.
    if (!m_shared.isShared())
        return;
    m_shared.save(m_cardKeys[&card], linesOf(card));
}

void SimBench::shareClose(const Card &card, ViSession session)
{
    if (!m_shared.isShared())
        return;
    m_shared.close(m_cardKeys[&card], session, linesOf(card));
}

ViSession SimBench::addSession(const Session &session)
{
    // 0 means "no session" to every caller.
    if (m_nextHandle == 0)
        ++m_nextHandle;
    // The counter is never reset by load(), so handles from an earlier bench do not match new
    // sessions.
    ViSession handle = m_nextHandle++;
    m_sessions[handle] = session;
    return handle;
}

SimBench::Session *SimBench::session(ViObject handle)
{
    auto it = m_sessions.find(handle);
    return it == m_sessions.end() ? nullptr : &it->second;
}

SimBench::Session *SimBench::session(ViObject handle, SessionKind kind)
{
    Session *s = session(handle);
    // A handle of the wrong kind is treated like an unknown one.
    return s && s->kind == kind ? s : nullptr;
}

Resource *SimBench::findResource(const std::string &canonical, int *alias) const
{
    auto it = m_byName.find(canonical);
    // An empty name never matches; on a miss, alias is left unchanged.
    if (canonical.empty() || it == m_byName.end())
        return nullptr;
    if (alias)
        *alias = it->second.second;
    return it->second.first;
}

Card *SimBench::cardAt(const std::string &resource, int position) const
{
    Resource *r = findResource(ResourceName::canonical(resource));
    return r ? r->card(position) : nullptr;
}

bool SimBench::takeFault(const char *call, const Resource *resource, int32_t &status)
{
    static const std::vector<std::string> none;
    // A call with no resource is matched against an empty name list, so only faults not bound to a
    // resource can apply.
    return m_faults.take(call, resource ? resource->canonicalNames() : none, status);
}

bool SimBench::takeFault(const char *call, const std::string &canonical, int32_t &status)
{
    // Used when a name did not resolve, so a fault aimed at that name can still fire.
    return m_faults.take(call, std::vector<std::string>{canonical}, status);
}

} // namespace simbench

extern "C" const char *simbench_refusedDescription(void)
{
    // Setting the flag before the first instance() silences the constructor's refusal message too.
    // The static copy keeps the first refusal seen; later reloads do not change what is returned.
    // A null return means no refusal.
    simbench::SimBench::quietRefusal();
    static const std::string refusal = simbench::SimBench::instance().refusedDescription();
    return refusal.empty() ? nullptr : refusal.c_str();
}
