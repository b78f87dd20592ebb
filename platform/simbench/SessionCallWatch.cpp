/*
 * Tracks which driver sessions are inside a call. A Call enters its session when built and leaves
 * it when destroyed, all under one mutex. A second Call on a session already entered is counted,
 * reported, and ends the process when aborting is on.
 */
#include "SessionCallWatch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace simbench {

SessionCallWatch::SessionCallWatch()
{
    const char *mode = std::getenv(kVariable);
    // Only the exact value "abort" turns aborting on.
    m_abort = mode && std::strcmp(mode, "abort") == 0;
}

SessionCallWatch::Call::Call(SessionCallWatch &watch, uint32_t session, const char *name)
    : m_watch(watch), m_session(session)
{
    std::lock_guard<std::mutex> lock(watch.m_mutex);
    if (watch.m_recording)
        watch.m_recorded.emplace_back(name);
    // Session 0 is recorded by name but never watched for overlap.
    if (session == 0)
        return;
    // The name pointer is kept until the call returns, so it must outlive the Call.
    const auto [at, inserted] = watch.m_inCall.emplace(session, name);
    if (inserted) {
        m_entered = true;
        return;
    }
    // The overlapping Call leaves m_entered false, so its destructor does not erase the first
    // call's entry.
    ++watch.m_overlaps;
    watch.m_lastOverlap = std::string("two calls at once on driver session ") +
                          std::to_string(session) + ": " + name + " while " + at->second +
                          " had not returned";
    std::fprintf(stderr, "Simulated bench: %s.\n", watch.m_lastOverlap.c_str());
    if (watch.m_abort)
        std::abort();
}

SessionCallWatch::Call::~Call()
{
    if (!m_entered)
        return;
    std::lock_guard<std::mutex> lock(m_watch.m_mutex);
    m_watch.m_inCall.erase(m_session);
}

size_t SessionCallWatch::overlaps() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_overlaps;
}

std::string SessionCallWatch::lastOverlap() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastOverlap;
}

void SessionCallWatch::setAbortOnOverlap(bool abort)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_abort = abort;
}

bool SessionCallWatch::abortsOnOverlap() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_abort;
}

void SessionCallWatch::record(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recording = on;
    m_recorded.clear();
}

std::vector<std::string> SessionCallWatch::recorded() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recorded;
}

} // namespace simbench
