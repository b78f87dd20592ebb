#ifndef VK7248FP_PATTERNRUN_H
#define VK7248FP_PATTERNRUN_H

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One pattern run on the card, acquisition or generation: the directions and
// the start on the caller's thread, then the watch on a thread of its own
// (state and count, refills of an infinite generation, the user's stop), and
// the tail (stop, final state, read-back). The watch never waits for the
// window: modal boxes, set-up dialogs and long repaints cannot starve the
// FIFO. An infinite generation has a standby looker on a second thread, the
// two kept on two cores where there are two: when the machine holds the
// first looker's core for longer than the FIFO lasts, the standby takes the
// looks it misses. Looks and refills are made one at a time under one lock,
// all but the state query, so that a core held during a query holds up only
// its own looker (a query another look overtook is dropped). Failures and the underrun leave as
// signals, in call order; whoever shows them decides how. No widget, no box, so the panel's tabs
// and the command-line tool drive the same run.
class vk7248fp_patternRun : public QObject
{
    Q_OBJECT

public:
    enum Kind { Acquisition, Generation };

    struct Settings {
        Kind kind = Acquisition;
        int groupMask = 1; // bit g for group g + 1
        int clkSrc = 1;    // 1 internal, 2 motherboard, 3..10 channel 1..8
        double scanRate = 10000.0;
        int32_t scans = 20; // acquisition: scans to collect; generation: pattern length
        bool infinite = false;
        // Generation: scans x used groups words, copied at the start.
        const uint16_t *pattern = nullptr;
        int fifoSize = 16384; // words, as the set-up dialog works with it
    };

    // What the last look at the card showed; scans held to the run's length
    // unless it is an infinite generation. No look yet: looks is 0.
    struct Progress {
        int state = 0;
        int32_t scans = 0;
        int64_t looks = 0;
    };

    // How the run's thread waits between looks: for the time the pacing rule
    // asks (woken at once by stop()), or, for tests on a stepped clock, until
    // step() lets one wait end.
    enum class Pacing { RealTime, Stepped };
    // The run's thread, which takes every look of an acquisition and a
    // finite generation, and the standby beside it in an infinite
    // generation. Stepped, each waits for steps of its own and looks once
    // per step.
    enum class Looker { First, Second };

    static constexpr int bufferWords = 32768;

    explicit vk7248fp_patternRun(uint32_t d_vi, QObject *parent = nullptr);
    ~vk7248fp_patternRun() override;

    // The state label's text for a driver state: the five names, and
    // "Unknown" for anything else (the 0 before the first successful query,
    // or a value the driver should not give).
    static QString stateName(int state);

    // Sets the directions of the run's groups (the others keep what the card
    // reports) and starts the run, reporting every failure; then the watch
    // begins. False, with nothing more to come, when there is nothing to
    // start: another run of this object still going, or a start refused with
    // an error.
    bool start(const Settings &settings);
    // The user's "Stop": the run's thread sends the stop call, and the watch
    // ends one look after a stop the card took. A stop the card refused is
    // reported and the run goes on.
    void stop();
    // For a window that closes or a process that ends: the card is told to
    // stop, nothing more is reported and finished() never comes; the run's
    // thread has ended when this returns.
    void abandon();

    // From a successful start() until finished() has been emitted.
    bool isRunning() const { return m_active; }
    // What the last start() was given (the acquisition's scans held to the
    // buffer).
    const Settings &settings() const { return m_settings; }
    Progress progress() const;
    // What the run stopped at: true after an underrun.
    bool endedInUnderrun() const { return m_underrun; }
    // Acquisition: the scans read back, in the sample-buffer layout (one word
    // per group of the mask per scan); valid from finished() to the next
    // start(). 0 scans when the read-back failed.
    const uint16_t *data() const { return m_data.data(); }
    int dataScans() const { return m_dataScans; }

    void setPacing(Pacing pacing);
    // Stepped pacing: lets the looker's current (or next) wait end.
    void step(Looker looker = Looker::First);
    // Stepped pacing: the looker waits for a step() (none granted yet), the
    // last look having asked to wait lastWaitNs().
    bool waitsForStep(Looker looker = Looker::First) const;
    int64_t lastWaitNs() const { return m_lastWaitNs; }

signals:
    // A call's non-zero status, with the call as the user reads it. Within
    // one run a call failing again with the status it last failed with is
    // not reported again; a success or another status re-arms it.
    void driverReport(int status, const QString &callText);
    // An infinite generation found its FIFO empty; the run then ends.
    void underrun();
    // progress() shows something new; at most thirty times a second, and
    // only when something changed, so that an idle run costs its owner
    // nothing.
    void progressChanged();
    // The run is over: the tail's calls are made and the data read back.
    void finished();

private:
    void setDirections();
    bool report(int32_t status, const char *callText);
    void watchAcquisition();
    void watchGeneration();
    // One looker of a generation, until the watch is over.
    void lookAtGeneration(Looker looker);
    // One look at a generation, the look lock held (and let go during the
    // state query): the wait it asks for before the next (0: at once), -1
    // when the watch is over, or lookTakenMeanwhile.
    int64_t generationLook(std::unique_lock<std::mutex> &look);
    static constexpr int64_t lookTakenMeanwhile = -2;
    // Waits for the looker's next turn; false when the watch is over.
    bool waitForTurn(Looker looker);
    int64_t lookDueNs(Looker looker) const;
    // Keeps the calling (first) looker and the standby on different cores.
    static void keepApart(std::thread &standby);
    // Tops an infinite generation's FIFO up after a look at `fifoLevel`.
    void refill(int fifoLevel, int32_t length);
    void reportRefusedRefill();
    void tail(int16_t &state);
    void sendRequestedStop(bool &stopSent);
    void waitBeforeNextLook(int64_t ns);
    bool waitForStep(std::unique_lock<std::mutex> &lock, Looker looker);
    void publish(int state, int32_t scans);
    // The run's thread has ended; queued to the owner's thread.
    Q_INVOKABLE void workerDone(int run);

    uint32_t d_vi = 0;
    Settings m_settings;
    std::vector<uint16_t> m_pattern;
    // Infinite generation: the pattern repeated, from which the start and
    // every refill take the next window; the run's thread's own count of
    // the scans written and played, and where the next write starts.
    std::vector<uint16_t> m_refill;
    int64_t m_written = 0;
    int64_t m_played = 0;
    int32_t m_lastCount = 0;
    int m_phase = 0;
    // A refill the card refused, reported only once the next look has told
    // whether the card had run dry: then the underrun is the report.
    int32_t m_refusedRefill = 0;
    int m_usedGroups = 0;
    int m_pairs = 1;
    std::vector<uint16_t> m_data;
    int m_dataScans = 0;
    // Last failing status per call text, this run.
    std::map<std::string, int32_t> m_lastFailure;

    // A generation's watch, shared by its lookers under m_lookMutex.
    struct GenerationWatch {
        int16_t daqState = 0;
        int16_t fifoState = 0;
        int32_t nScans = 0;
        bool stopSent = false;
        int looksAfterStop = 0;
    };
    std::mutex m_lookMutex;
    GenerationWatch m_gen;
    // When the next look falls due (steady clock, ns); looks taken, so that
    // a query another look overtook is known; the watch is over.
    std::atomic<int64_t> m_nextLookNs{0};
    uint64_t m_lookSeq = 0;
    std::atomic<bool> m_watchOver{false};

    std::thread m_thread;
    int m_runCount = 0;
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_underrun{false};
    std::atomic<int> m_state{0};
    std::atomic<int32_t> m_scans{0};
    std::atomic<int64_t> m_looks{0};
    std::atomic<int64_t> m_lastWaitNs{0};
    // What progressChanged() last announced, and when (the run's thread only).
    int m_shownState = -1;
    int32_t m_shownScans = -1;
    std::chrono::steady_clock::time_point m_shownAt;

    mutable std::mutex m_waitMutex;
    std::condition_variable m_wake;
    Pacing m_pacing = Pacing::RealTime;
    bool m_stopRequested = false;
    int m_grants[2] = {0, 0};
    std::atomic<bool> m_abandoned{false};
    bool m_waiting[2] = {false, false};
};

#endif
