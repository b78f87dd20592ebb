#ifndef VK7248FP_PATTERNRUN_H
#define VK7248FP_PATTERNRUN_H

#include "vk7248fp_card.h"
#include "vk7248fp_recordGate.h"
#include "vk7248fp_runPacing.h"
#include "vk7248fp_runPlan.h"
#include "vk7248fp_sinkQueue.h"

#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// One pattern run on the card, acquisition or generation, from start to end
// on a thread of its own, which is the card's only caller while the run
// lasts: the directions and the start, the watch (state and count, the
// refills of an infinite generation, the user's stop), the tail (stop, final
// state, read-back) and a last read of the directions. Nothing of it waits
// for the window, and the window never waits for the card: modal boxes,
// set-up dialogs and long repaints cannot starve the FIFO, and a slow card
// holds up only the run. Failures, the underrun and a stop the card never
// confirmed leave as signals, in call order; whoever shows them decides how.
// No widget, no box, so the panel's tabs and the command-line tool drive the
// same run.
//
// A stop always ends the run: the stop is sent at once; if the card refuses
// it, it is tried again at every look, and after a second (or at the next
// stop() or an abandon()) the watch ends without it.
class vk7248fp_patternRun : public QObject
{
    Q_OBJECT

public:
    // What the last look at the card showed; scans held to the run's length
    // unless it is an infinite generation. No look yet: looks is 0.
    struct Progress {
        int state = 0;
        int32_t scans = 0;
        int64_t looks = 0;
        // A recording: scans in its file, and scans drained from the card.
        int64_t recorded = 0;
        int64_t drained = 0;
    };

    // How the run's thread waits between looks: for the time the pacing rule
    // asks (woken at once by stop()), or, for tests on a stepped clock, until
    // step() lets one wait end.
    enum class Pacing { RealTime, Stepped };

    static constexpr int bufferWords = 32768;

    // `card` must outlive this object.
    explicit vk7248fp_patternRun(vk7248fp_card *card, QObject *parent = nullptr);
    ~vk7248fp_patternRun() override;

    // The state label's text for a driver state: the five names, and
    // "Unknown" for anything else (the 0 before the first successful query,
    // or a value the driver should not give).
    static QString stateName(int state);

    // Starts the run on its thread and returns at once: the directions of
    // the run's groups are set (the others keep what the card reports) and
    // the card started there, every failure reported. A start the card
    // refuses with an error ends the run with nothing to watch (started()
    // false, no tail, no read-back). False, and nothing happens, when this
    // object's last run is not over yet or the card is the demo card.
    bool start(const vk7248fp_runPlan &plan);
    // The user's "Stop": see the class comment.
    void stop();
    // For a window that closes or a process that ends: the card is told to
    // stop, nothing more is reported and finished() never comes. With
    // `wait` the run's thread has ended when this returns; without, it ends
    // after its call in progress and the stop (the destructor waits).
    void abandon(bool wait = true);

    // From a successful start() until finished() has been emitted.
    bool isRunning() const { return m_active; }
    const vk7248fp_runPlan &plan() const { return m_plan; }
    Progress progress() const;
    // How the last run ended.
    bool started() const { return m_started; }
    bool endedInUnderrun() const { return m_underrun; }
    // A recording whose card filled its FIFO before it was read.
    bool endedInOverrun() const { return m_overrun; }
    // A recording: the file's bytes so far, where the trigger fired in it
    // (-1: not yet), and the last scans drained (up to `maxScans`, one word
    // per group), copied into `words`, oldest first; the scans copied, and in
    // `end` the count of scans drained up to the last of them.
    int64_t recordedBytes() const;
    int64_t triggerScan() const { return m_triggerScan; }
    // The same scan among all the scans drained (the live scans' count).
    int64_t triggerScanDrained() const { return m_triggerDrained; }
    int liveScans(uint16_t *words, int maxScans, int64_t *end = nullptr) const;
    bool stopConfirmed() const { return !m_stopUnconfirmed; }
    // Acquisition: the scans read back, in the sample-buffer layout (one word
    // per group of the mask per scan); valid from finished() to the next
    // start(). 0 scans when the read-back failed or was not made.
    const uint16_t *data() const { return m_data.data(); }
    int dataScans() const { return m_dataScans; }
    // The read-back was made and the card took it: data() is the capture.
    bool dataRead() const { return m_dataRead; }
    // The directions the card reported after the run (none when it could
    // not say).
    std::optional<std::array<int16_t, 6>> directionsAfterRun() const { return m_directions; }

    void setPacing(Pacing pacing);
    // Stepped pacing: lets the run's current (or next) wait end, the clock
    // having moved on by `elapsedNs` (-1: by the wait the run asked for).
    void step(int64_t elapsedNs = -1);
    // Stepped pacing: the run waits for a step() (none granted yet), the
    // last look having asked to wait lastWaitNs().
    bool waitsForStep() const;
    int64_t lastWaitNs() const { return m_lastWaitNs; }

signals:
    // A call's non-zero status, with the call as the user reads it. Within
    // one run a call failing again with the status it last failed with is
    // not reported again; a success or another status re-arms it.
    void driverReport(int status, const QString &callText);
    // An infinite generation found its FIFO empty; the run then ends.
    void underrun();
    // A recording's card filled its FIFO before it was read (it stops
    // then); the file keeps every scan up to there.
    void overrun();
    // A recording's scans could not be kept (a full disk, a folder gone):
    // the recording ends, and what was kept before stays.
    void recordFailed(const QString &reason);
    // The card refused every stop for a second (or until the user asked
    // again): the watch ended all the same, and the card may still run.
    void stopNotConfirmed();
    // progress() shows something new; at most thirty times a second, and
    // only when something changed, so that an idle run costs its owner
    // nothing.
    void progressChanged();
    // The run is over: the tail's calls are made, the data and the
    // directions read back.
    void finished();

private:
    void runThread();
    bool prologue();
    bool report(const vk7248fp_card::Result &result);
    void watchAcquisition();
    void watchGeneration();
    void watchRecording();
    // Takes what the card acquired up to its count `count` out of the FIFO
    // and through the gate; false when a read failed.
    bool drain(int32_t count);
    // One look at a generation: the wait before the next, or -1 when the
    // watch is over.
    int64_t generationLook();
    void refill(int fifoLevel);
    void reportRefusedRefill();
    // Sends a stop asked for since the last look, or tries a refused one
    // again; false when the watch is to end now without the card's word.
    bool handleStop();
    void tail(int16_t state);
    void readDirections();
    // Waits `ns` or for a step; returns at once on a stop or an abandon.
    void waitBeforeNextLook(int64_t ns);
    int64_t nowNs() const;
    void publish(int state, int32_t scans);
    // The run's thread has ended; queued to the owner's thread.
    Q_INVOKABLE void workerDone(int run);

    vk7248fp_card *m_card;
    vk7248fp_runPlan m_plan;
    // Infinite generation: the pattern repeated, from which the start and
    // every refill take the next window; the run's own count of the scans
    // written and played, and where the next write starts.
    std::vector<uint16_t> m_refill;
    int64_t m_written = 0;
    int64_t m_played = 0;
    int32_t m_lastCount = 0;
    int m_phase = 0;
    vk7248fp_runPacing::FifoBounds m_fifo;
    // A refill the card refused, reported only once the next look has told
    // whether the card had run dry: then the underrun is the report.
    vk7248fp_card::Result m_refusedRefill;
    int m_usedGroups = 1;
    int m_pairs = 1;
    std::vector<uint16_t> m_data;
    int m_dataScans = 0;
    bool m_dataRead = false;
    std::optional<std::array<int16_t, 6>> m_directions;
    // Last failing status per call text, this run.
    std::map<std::string, int32_t> m_lastFailure;

    // The watch's own record (the run's thread only).
    int16_t m_daqState = 0;
    int16_t m_fifoState = 0;
    int32_t m_nScans = 0;
    bool m_stopSent = false;     // a stop the card took
    bool m_stopRefused = false;  // a stop the card refused, not yet taken
    int64_t m_stopRefusedAt = 0; // when it first refused
    int m_stopsHandled = 0;      // stop() calls answered with a stop call
    int m_looksAfterStop = 0;

    std::thread m_thread;
    int m_runCount = 0;
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_underrun{false};
    std::atomic<bool> m_overrun{false};
    std::atomic<int64_t> m_triggerScan{-1};
    std::atomic<int64_t> m_triggerDrained{-1};
    std::atomic<int64_t> m_recorded{0};
    std::atomic<int64_t> m_drained{0};
    // A recording's own (the run's thread, but for the live scans).
    std::unique_ptr<vk7248fp_recordGate> m_gate;
    std::unique_ptr<vk7248fp_sinkQueue> m_queue;
    std::vector<uint16_t> m_readBuffer;
    uint32_t m_taken = 0; // scans drained, modulo 2^32 like the card's count
    mutable std::mutex m_liveMutex;
    std::vector<uint16_t> m_live; // a ring of the last scans
    size_t m_liveNext = 0;
    size_t m_liveScans = 0;
    int64_t m_liveEnd = 0;
    std::atomic<bool> m_stopUnconfirmed{false};
    std::atomic<int> m_state{0};
    std::atomic<int32_t> m_scans{0};
    std::atomic<int64_t> m_looks{0};
    std::atomic<int64_t> m_lastWaitNs{0};
    // What progressChanged() last announced, and when (the run's thread only).
    int m_shownState = -1;
    int32_t m_shownScans = -1;
    int64_t m_shownAtNs = 0;

    mutable std::mutex m_waitMutex;
    std::condition_variable m_wake;
    Pacing m_pacing = Pacing::RealTime;
    int m_stopRequests = 0;
    int m_grants = 0;
    bool m_waiting = false;
    int64_t m_steppedNs = 0;
    std::atomic<bool> m_abandoned{false};
};

#endif
