// The driver's contract allows one call at a time on a session: a caller
// that lets two threads into one session at once has a fault that a real
// card may answer with anything. The bench watches every call on a driver
// session from its start to its return (its call time and any hold
// included), so that an overlap is seen even though the bench's own lock
// would serialise the work. An overlap is counted and named on the standard
// error; with SFP_BENCH_ONE_CALLER=abort (set for every test) the process
// ends at once, failing the test that caused it.
#ifndef SIMBENCH_SESSIONCALLWATCH_H
#define SIMBENCH_SESSIONCALLWATCH_H

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace simbench {

class SessionCallWatch
{
public:
    static constexpr const char *kVariable = "SFP_BENCH_ONE_CALLER";

    SessionCallWatch();

    // One call on a session, from its start until it goes out of scope.
    class Call
    {
    public:
        Call(SessionCallWatch &watch, uint32_t session, const char *name);
        ~Call();
        Call(const Call &) = delete;
        Call &operator=(const Call &) = delete;

    private:
        SessionCallWatch &m_watch;
        uint32_t m_session;
        bool m_entered = false;
    };

    size_t overlaps() const;
    std::string lastOverlap() const;
    void setAbortOnOverlap(bool abort);
    bool abortsOnOverlap() const;

    // The names of the calls made on driver sessions, in order, while
    // recording (tests read the order of a flow's calls).
    void record(bool on);
    std::vector<std::string> recorded() const;

private:
    mutable std::mutex m_mutex;
    std::unordered_map<uint32_t, const char *> m_inCall;
    size_t m_overlaps = 0;
    std::string m_lastOverlap;
    bool m_abort = false;
    bool m_recording = false;
    std::vector<std::string> m_recorded;
};

} // namespace simbench

#endif
