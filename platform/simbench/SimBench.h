// The simulated bench behind the stand-in VISA, common and card-driver
// libraries: one object that owns every resource, card, session, fault and the
// clock.  The three C libraries are thin facades over it (VisaApi, CarrierApi,
// DriverApi); everything here is safe to call from many threads at once.
//
// The public functions below are the control API for tests: load a bench,
// step its clock, inject faults and look at what the cards drove.
#ifndef SIMBENCH_SIMBENCH_H
#define SIMBENCH_SIMBENCH_H

#include "BenchClock.h"
#include "BenchDescription.h"
#include "FaultTable.h"
#include "RunStart.h"
#include "SessionCallWatch.h"
#include "visa.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace simbench {

class Card;
class CarrierAttachment;
class Resource;

class SimBench
{
public:
    // Names the bench description file read at start-up.
    static constexpr const char *kEnvironmentVariable = "SFP_BENCH_FILE";
    // Names a file the bench appends a line to for every open, close, start
    // and stop of a card, as it happens: how a test sees what a program in
    // another process did to its cards (it may end by a signal, with no
    // chance to tell).
    static constexpr const char *kTraceVariable = "SFP_BENCH_TRACE";

    static SimBench &instance();
    ~SimBench();

    // Loads the file that the environment variable names, or the built-in
    // bench when it is unset.  A file that cannot be used gives the built-in
    // bench and one message on stderr, which is also returned.
    std::string loadFromEnvironment();
    // Replace the whole bench; every session and find list becomes invalid.
    // A description that cannot be read leaves the bench as it was.
    bool loadJson(const std::string &json, std::string *error = nullptr);
    bool loadFile(const std::string &path, std::string *error = nullptr);
    void load(const BenchDescription &description);
    void loadBuiltIn();

    // Time.  The manual clock moves only when stepped, and bounded waits
    // inside the bench step it instead of sleeping.
    void useManualClock(int64_t startNs = 0);
    void useRealClock();
    void advanceClock(int64_t ns);
    int64_t now() const;

    // Faults.  `call` is the C function's name ("viOpen", "vk7248_readGroup",
    // "vk5927_attachCarrier", "vk5927_readRegister" for entry 4 of table 1).
    // times: -1 = always.  An error status is returned instead of doing the
    // call; a warning status is returned after doing it.  False, and no
    // fault, for an unknown call or a resource named for a call that
    // concerns none.
    bool failCall(const std::string &call, int32_t status, int times = 1,
                  const std::string &resource = std::string());
    void clearFaults();
    bool setOpenLatency(const std::string &resource, int64_t ns);
    // How long each call on the resource takes (real clock only; free on the
    // manual clock); -1 = its interface's default.  callLatency() answers
    // what is in force, -1 for an unknown resource.
    bool setCallLatency(const std::string &resource, int64_t ns);
    int64_t callLatency(const std::string &resource) const;
    // What vk7248_getFifoSize reports (as a signed 16-bit value); the FIFO
    // itself keeps its size.
    bool setReportedFifoSize(const std::string &resource, int position, int value);
    bool setExternalClockRate(const std::string &resource, int position, int source, double rate);
    void setWriteTimeout(int64_t ns);
    // Holds the next card-driver call named `call` on its way back, its
    // work done and the bench free for other calls, until
    // releaseHeldCall() (or clearFaults()): how a test keeps a caller's
    // thread away for a while, as a machine that holds its core would.
    void holdNextCall(const std::string &call);
    bool callHeld() const;
    void releaseHeldCall();

    // Values an output group drove, scan by scan, in the card's last
    // generation.
    std::vector<uint8_t> recordedOutput(const std::string &resource, int position, int group);
    // The arguments of the card's last vk7248_startPatternAcq or
    // vk7248_startPatternGen since the bench was loaded (kind None if none).
    RunStart lastRunStart(const std::string &resource, int position) const;
    // Sessions, find lists and attached carriers not yet closed or released.
    size_t openObjects() const;

    // Two calls on one driver session at the same time (see
    // SessionCallWatch): how many, and the last one named.
    size_t overlappingCalls() const { return m_callWatch.overlaps(); }
    std::string lastOverlappingCall() const { return m_callWatch.lastOverlap(); }
    void setAbortOnOverlap(bool abort) { m_callWatch.setAbortOnOverlap(abort); }
    bool abortsOnOverlap() const { return m_callWatch.abortsOnOverlap(); }
    // Records the name of every card-driver call on a session (and of every
    // open) from now on, in order; recordCalls(false) stops and forgets.
    void recordCalls(bool on) { m_callWatch.record(on); }
    std::vector<std::string> recordedCalls() const { return m_callWatch.recorded(); }

private:
    friend class VisaApi;
    friend class CarrierApi;
    friend class DriverApi;

    enum class SessionKind { ResourceManager, FindList, Instrument, Driver };
    struct Session {
        SessionKind kind = SessionKind::ResourceManager;
        ViSession rm = 0;             // instruments and find lists: their manager
        Resource *resource = nullptr; // instruments and driver sessions
        int alias = 0;                // which of the resource's descriptors
        int position = 0;             // driver sessions: the card
        std::vector<std::string> found;
        size_t next = 0;
    };

    SimBench();
    // One line into the trace file, if there is one; safe from any thread.
    void trace(const char *format, ...) const __attribute__((format(printf, 2, 3)));

    // All below expect m_mutex held.
    ViSession addSession(const Session &session);
    Session *session(ViObject handle);
    Session *session(ViObject handle, SessionKind kind);
    Resource *findResource(const std::string &canonical, int *alias = nullptr) const;
    Card *cardAt(const std::string &resource, int position) const;
    bool takeFault(const char *call, const Resource *resource, int32_t &status);
    bool takeFault(const char *call, const std::string &canonical, int32_t &status);
    // Where a held call waits; without m_mutex held.
    void passGate(const char *call);

    mutable std::mutex m_mutex;
    BenchClock m_clock;
    std::vector<std::unique_ptr<Resource>> m_resources;
    // Canonical descriptor -> resource and which of its names; a bench may
    // hold a thousand resources, each call looks one up.
    std::unordered_map<std::string, std::pair<Resource *, int>> m_byName;
    std::unordered_map<ViObject, Session> m_sessions;
    std::unordered_map<void *, std::unique_ptr<CarrierAttachment>> m_attachments;
    FaultTable m_faults;
    SessionCallWatch m_callWatch;
    int64_t m_writeTimeoutNs = 0;
    mutable std::mutex m_gateMutex;
    std::condition_variable m_gateWake;
    std::string m_gateCall;
    bool m_gateHolding = false;
    bool m_gateReleased = false;
    std::atomic<bool> m_gateArmed{false}; // so that a call passes the gate for free

    uint64_t m_epoch = 0; // counts loads, so that waits notice a new bench
    ViObject m_nextHandle = 0x1000;
    int m_traceFd = -1;
};

} // namespace simbench

#endif
