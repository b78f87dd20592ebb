#include "vk7248fp_patternRun.h"

#include "vk7248.h"
#include "vk7248fp_patternMath.h"

#include <algorithm>
#include <chrono>

namespace pat = vk7248fp_patternMath;
namespace pace = vk7248fp_runPacing;

namespace {
int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The owner's labels follow at screen rate at most.
constexpr int64_t labelIntervalNs = 33'000'000;
} // namespace

vk7248fp_patternRun::vk7248fp_patternRun(vk7248fp_card *card, QObject *parent)
    : QObject(parent), m_card(card), m_data(bufferWords, 0)
{
}

vk7248fp_patternRun::~vk7248fp_patternRun()
{
    abandon(true);
}

QString vk7248fp_patternRun::stateName(int state)
{
    switch (state) {
    case vk7248_STATE_IDLE: return QStringLiteral("Idle");
    case vk7248_STATE_ARMED: return QStringLiteral("Armed");
    case vk7248_STATE_PRE_TRIG: return QStringLiteral("Pre-Trig");
    case vk7248_STATE_POST_TRIG: return QStringLiteral("Post-Trig");
    case vk7248_STATE_END: return QStringLiteral("End");
    default: return QStringLiteral("Unknown");
    }
}

vk7248fp_patternRun::Progress vk7248fp_patternRun::progress() const
{
    return Progress{m_state.load(), m_scans.load(), m_looks.load(), m_recorded.load(),
                    m_drained.load()};
}

int64_t vk7248fp_patternRun::recordedBytes() const
{
    return m_plan.record.sink ? m_plan.record.sink->bytes() : 0;
}

int vk7248fp_patternRun::liveScans(uint16_t *words, int maxScans, int64_t *end) const
{
    std::lock_guard<std::mutex> lock(m_liveMutex);
    if (end)
        *end = m_liveEnd;
    const size_t stride = size_t(std::max(m_usedGroups, 1));
    const size_t ringScans = m_live.size() / stride;
    const size_t n = std::min(m_liveScans, size_t(std::max(maxScans, 0)));
    if (ringScans == 0)
        return 0;
    // The oldest of the n newest first.
    size_t from = (m_liveNext + ringScans - n) % ringScans;
    for (size_t i = 0; i < n; ++i) {
        std::copy_n(m_live.data() + from * stride, stride, words + i * stride);
        from = (from + 1) % ringScans;
    }
    return int(n);
}

void vk7248fp_patternRun::publish(int state, int32_t scans)
{
    m_state = state;
    m_scans = scans;
    ++m_looks;
    // A change held back here goes out with a later look.
    if (m_abandoned || (state == m_shownState && scans == m_shownScans))
        return;
    const int64_t now = steadyNs();
    if (m_shownAtNs != 0 && now - m_shownAtNs < labelIntervalNs)
        return;
    m_shownAtNs = now;
    m_shownState = state;
    m_shownScans = scans;
    emit progressChanged();
}

bool vk7248fp_patternRun::report(const vk7248fp_card::Result &result)
{
    int32_t &last = m_lastFailure[result.call];
    if (result.status == 0) {
        last = 0;
        return true;
    }
    if (result.status != last && !m_abandoned) {
        last = result.status;
        emit driverReport(result.status, QString::fromLatin1(result.call));
    }
    return result.ok();
}

void vk7248fp_patternRun::setPacing(Pacing pacing)
{
    std::lock_guard<std::mutex> lock(m_waitMutex);
    m_pacing = pacing;
}

void vk7248fp_patternRun::step(int64_t elapsedNs)
{
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        ++m_grants;
        m_steppedNs += elapsedNs < 0 ? m_lastWaitNs.load() : elapsedNs;
    }
    m_wake.notify_all();
}

bool vk7248fp_patternRun::waitsForStep() const
{
    std::lock_guard<std::mutex> lock(m_waitMutex);
    return m_waiting && m_grants == 0;
}

int64_t vk7248fp_patternRun::nowNs() const
{
    std::lock_guard<std::mutex> lock(m_waitMutex);
    return m_pacing == Pacing::Stepped ? m_steppedNs : steadyNs();
}

void vk7248fp_patternRun::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        if (!m_active)
            return;
        ++m_stopRequests;
    }
    m_wake.notify_all();
}

void vk7248fp_patternRun::abandon(bool wait)
{
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        m_abandoned = true;
    }
    m_wake.notify_all();
    if (wait && m_thread.joinable())
        m_thread.join();
    m_active = false;
}

void vk7248fp_patternRun::waitBeforeNextLook(int64_t ns)
{
    std::unique_lock<std::mutex> lock(m_waitMutex);
    m_lastWaitNs = ns;
    if (m_pacing == Pacing::RealTime) {
        const int handled = m_stopsHandled;
        m_wake.wait_for(lock, std::chrono::nanoseconds(ns),
                        [this, handled] { return m_stopRequests > handled || m_abandoned; });
        return;
    }
    // Stepped: only a step (or an abandon) ends the wait, so a test knows
    // what each look saw.
    m_waiting = true;
    m_wake.wait(lock, [this] { return m_grants > 0 || m_abandoned; });
    if (m_grants > 0)
        --m_grants;
    m_waiting = false;
}

bool vk7248fp_patternRun::start(const vk7248fp_runPlan &plan)
{
    if (!m_card || m_card->isDemo() || m_active)
        return false;
    // An abandoned run's thread may still be sending its stop.
    if (m_thread.joinable())
        m_thread.join();

    m_plan = plan;
    m_lastFailure.clear();
    m_started = false;
    m_underrun = false;
    m_overrun = false;
    m_triggerScan = -1;
    m_triggerDrained = -1;
    m_recorded = 0;
    m_drained = 0;
    m_taken = 0;
    m_gate.reset();
    m_queue.reset();
    {
        std::lock_guard<std::mutex> lock(m_liveMutex);
        m_live.clear();
        m_liveNext = 0;
        m_liveScans = 0;
        m_liveEnd = 0;
    }
    m_stopUnconfirmed = false;
    m_dataScans = 0;
    m_dataRead = false;
    m_directions.reset();
    m_pairs = std::max(pat::pairsInUse(plan.groupMask), 1);
    m_usedGroups = plan.groupsInScan();
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        m_stopRequests = 0;
        m_abandoned = false;
        m_grants = 0;
        m_steppedNs = 0;
    }
    m_stopsHandled = 0;
    m_stopSent = false;
    m_stopRefused = false;
    m_stopRefusedAt = 0;
    m_looksAfterStop = 0;
    m_daqState = 0;
    m_fifoState = 0;
    m_nScans = 0;
    m_state = 0;
    m_scans = 0;
    m_looks = 0;
    m_lastWaitNs = 0;
    m_shownState = -1;
    m_shownScans = -1;
    m_shownAtNs = 0;

    if (plan.kind == vk7248fp_runPlan::Recording) {
        if (!plan.record.sink)
            return false;
        m_plan.scans = 0;
    } else if (plan.kind == vk7248fp_runPlan::Acquisition) {
        // The read-back buffer holds so many scans of these groups.
        m_plan.scans = std::clamp(plan.scans, 0, bufferWords / m_usedGroups);
    } else {
        // The run plays what the plan holds: a short pattern is padded.
        m_plan.scans = std::max(plan.scans, 0);
        m_plan.pattern.resize(size_t(m_plan.scans) * size_t(m_usedGroups), 0);
    }

    // An infinite generation starts with as much as surely fits and then
    // keeps the FIFO full, each write taking the next window of the pattern
    // repeated, so the card plays it with no seam.
    m_written = 0;
    m_played = 0;
    m_lastCount = 0;
    m_phase = 0;
    m_refusedRefill = {};
    m_refill.clear();
    m_fifo = pace::initialBounds(plan.fifoSize);
    if (m_plan.kind == vk7248fp_runPlan::Generation && m_plan.infinite && m_plan.scans > 0) {
        const int length = m_plan.scans;
        const int startScans = pace::startScans(plan.fifoSize, m_pairs, length);
        const int capacity = pace::capacityScans(m_fifo.atMost, m_pairs);
        const size_t windowEnd = size_t(std::max(startScans, capacity)) + size_t(length);
        m_refill.resize(windowEnd * size_t(m_usedGroups));
        for (size_t i = 0; i < m_refill.size(); ++i)
            m_refill[i] = m_plan.pattern[i % m_plan.pattern.size()];
        m_written = startScans;
        m_phase = startScans % length;
    }

    m_active = true;
    const int run = ++m_runCount;
    m_thread = std::thread([this, run] {
        runThread();
        // By name: the call and its argument are then made by Qt itself, which
        // hands them to the owner's thread under its own lock.
        QMetaObject::invokeMethod(this, "workerDone", Qt::QueuedConnection, Q_ARG(int, run));
    });
    return true;
}

void vk7248fp_patternRun::runThread()
{
    if (prologue() && !m_abandoned) {
        if (m_plan.kind == vk7248fp_runPlan::Generation)
            watchGeneration();
        else if (m_plan.kind == vk7248fp_runPlan::Recording)
            watchRecording();
        else
            watchAcquisition();
    }
    if (!m_abandoned)
        readDirections();
}

bool vk7248fp_patternRun::prologue()
{
    const bool generation = m_plan.kind == vk7248fp_runPlan::Generation;
    const vk7248fp_card::DirectionChange change =
        m_card->setGroupsDirection(m_plan.groupMask, generation ? 1 : 0, false);
    report(change.read);
    if (change.write)
        report(*change.write);
    // A window closed before the start: nothing was started to stop.
    if (m_abandoned)
        return false;

    vk7248fp_card::Result start;
    if (generation) {
        const bool fromRefill = !m_refill.empty();
        start = m_card->startGeneration(m_plan.groupMask, m_plan.clockSource, m_plan.scanRate,
                                        fromRefill ? int32_t(m_written) : m_plan.scans,
                                        fromRefill ? m_refill.data() : m_plan.pattern.data());
        if (fromRefill && start.ok())
            m_fifo = pace::provenByStart(m_fifo, m_pairs, int(m_written));
    } else {
        start = m_card->startAcquisition(m_plan.groupMask, m_plan.clockSource, m_plan.scanRate);
    }
    report(start);
    // No run was started: watching would only show one that is not there.
    m_started = start.ok();
    return start.ok();
}

bool vk7248fp_patternRun::handleStop()
{
    int requests;
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        requests = m_stopRequests;
    }
    if (requests == m_stopsHandled && !m_stopRefused)
        return true;
    // Every press of "Stop" sends a stop; a refused one is tried again at
    // each look. The next press after a refusal ends the watch whatever the
    // card answers then.
    bool askedAgain = false;
    do {
        const bool newRequest = m_stopsHandled < requests;
        askedAgain = askedAgain || (newRequest && m_stopRefused);
        if (newRequest)
            ++m_stopsHandled;
        const vk7248fp_card::Result result = m_card->stopRun();
        report(result);
        if (result.ok()) {
            m_stopSent = true;
            m_stopRefused = false;
        } else if (!m_stopRefused) {
            m_stopRefused = true;
            m_stopRefusedAt = nowNs();
        }
    } while (m_stopsHandled < requests);
    if (m_stopRefused && (askedAgain || nowNs() - m_stopRefusedAt >= pace::stopGraceNs)) {
        m_stopUnconfirmed = true;
        return false;
    }
    return true;
}

void vk7248fp_patternRun::watchAcquisition()
{
    const int32_t wanted = std::max(m_plan.scans, 0);
    int lastState = -1;
    int32_t lastScans = -1;

    while (m_nScans < wanted && m_daqState != vk7248_STATE_END) {
        if (!handleStop() || m_abandoned)
            break;
        // A stop the card took ends the watch one look later, whatever the
        // state query says from then on.
        if (m_stopSent && m_looksAfterStop >= 1)
            break;
        int16_t state = m_daqState;
        int32_t scans = m_nScans;
        if (report(m_card->checkRun(&state, nullptr, &scans))) {
            m_daqState = state;
            m_nScans = std::clamp<int32_t>(scans, 0, wanted);
        }
        publish(m_daqState, m_nScans);
        if (m_stopSent) {
            ++m_looksAfterStop;
            continue;
        }
        if (m_nScans < wanted && m_daqState != vk7248_STATE_END) {
            // An acquisition loses nothing by a late look (the card stops
            // when its FIFO is full), so one that sees nothing happen, as on
            // a clock that never ticks, looks less and less often.
            const bool changed = m_daqState != lastState || m_nScans != lastScans;
            lastState = m_daqState;
            lastScans = m_nScans;
            int64_t wait = pace::idleIntervalNs(
                m_lastWaitNs, pace::finitePollIntervalNs(wanted, m_nScans, m_plan.scanRate),
                changed);
            if (m_stopRefused)
                wait = std::min(
                    wait, std::max<int64_t>(m_stopRefusedAt + pace::stopGraceNs - nowNs(), 0));
            waitBeforeNextLook(wait);
        }
    }

    tail(m_daqState);
    if (m_abandoned || m_stopUnconfirmed)
        return;
    int32_t delivered = m_nScans;
    const vk7248fp_card::Result read = m_card->readScans(m_nScans, &delivered, m_data.data());
    report(read);
    // A failed read delivers nothing, whatever the count argument holds; a
    // count beyond what was asked would reach past the scans.
    m_dataScans = read.ok() ? std::clamp<int32_t>(delivered, 0, m_nScans) : 0;
    m_dataRead = read.ok();
}

bool vk7248fp_patternRun::drain(int32_t count)
{
    int64_t available = pace::scansBetween(int32_t(m_taken), count);
    const int stride = m_usedGroups;
    const int chunk = int(m_readBuffer.size()) / stride;
    while (available > 0 && !m_gate->done() && !m_queue->failed()) {
        const int32_t wanted = int32_t(std::min<int64_t>(available, chunk));
        int32_t delivered = 0;
        const vk7248fp_card::Result read =
            m_card->readScans(wanted, &delivered, m_readBuffer.data());
        if (!report(read))
            return false;
        // What the card says it delivered, never beyond what was asked.
        delivered = std::clamp<int32_t>(delivered, 0, wanted);
        if (delivered == 0)
            break;
        m_gate->feed(m_readBuffer.data(), delivered);
        {
            // The newest scans into the ring, in at most two pieces.
            std::lock_guard<std::mutex> lock(m_liveMutex);
            const size_t ringScans = m_live.size() / size_t(stride);
            size_t from = size_t(delivered) > ringScans ? size_t(delivered) - ringScans : 0;
            while (from < size_t(delivered)) {
                const size_t n = std::min(size_t(delivered) - from, ringScans - m_liveNext);
                std::copy_n(m_readBuffer.data() + from * size_t(stride), n * size_t(stride),
                            m_live.data() + m_liveNext * size_t(stride));
                m_liveNext = (m_liveNext + n) % ringScans;
                from += n;
            }
            m_liveScans = std::min(ringScans, m_liveScans + size_t(delivered));
            m_liveEnd += delivered;
        }
        m_taken += uint32_t(delivered);
        m_drained += delivered;
        m_recorded = m_gate->scansOut();
        available -= delivered;
        if (delivered < wanted)
            break;
    }
    return true;
}

void vk7248fp_patternRun::watchRecording()
{
    const vk7248fp_runPlan::Record &r = m_plan.record;
    const int stride = m_usedGroups;
    const int capacity =
        std::max(pace::capacityScans(m_plan.fifoSize.value_or(pace::largestFifoWords), m_pairs), 1);
    m_readBuffer.assign(size_t(capacity) * size_t(stride), 0);
    {
        std::lock_guard<std::mutex> lock(m_liveMutex);
        m_live.assign(size_t(bufferWords / stride) * size_t(stride), 0);
    }
    // What may wait for the disk: four FIFOs' worth.
    m_queue = std::make_unique<vk7248fp_sinkQueue>(r.sink, stride, 4 * m_readBuffer.size());
    vk7248fp_recordGate::Settings gs;
    gs.groupMask = m_plan.groupMask;
    gs.trigger = r.trigger;
    gs.pretrigger = r.pretrigger;
    gs.posttrigger = r.posttrigger;
    // The card's time asked for becomes scans when the rate is known.
    const int64_t timed = vk7248fp_runPlan::scansInSeconds(r.seconds, m_plan.scanRate);
    const bool internal = m_plan.clockSource == pat::clockInternal;
    gs.maxScans = r.scans;
    if (internal && timed > 0)
        gs.maxScans = gs.maxScans > 0 ? std::min(gs.maxScans, timed) : timed;
    const int64_t deadline = !internal && r.seconds > 0.0 ? nowNs() + int64_t(r.seconds * 1e9) : 0;
    m_gate = std::make_unique<vk7248fp_recordGate>(
        gs, [this](const uint16_t *words, int scans) { m_queue->push(words, scans); },
        [this](int64_t scan) {
            m_triggerScan = scan;
            m_triggerDrained = m_gate->triggerScanIn();
            m_queue->markTrigger(scan);
        });

    for (;;) {
        if (!handleStop() || m_abandoned)
            break;
        const int64_t lookStart = nowNs();
        int16_t state = m_daqState;
        int32_t count = m_nScans;
        const vk7248fp_card::Result check = m_card->checkRun(&state, nullptr, &count);
        if (m_abandoned)
            break;
        if (report(check)) {
            m_daqState = state;
            m_nScans = count;
            drain(count);
        }
        publish(m_daqState, int32_t(std::min<int64_t>(m_recorded, INT32_MAX)));
        if (m_queue->failed())
            break;
        if (m_gate->done())
            break;
        // The card ended by itself: its FIFO filled before it was read.
        if (m_daqState == vk7248_STATE_END && !m_stopSent) {
            m_overrun = true;
            break;
        }
        // A stop the card took: what it acquired before is drained.
        if (m_stopSent)
            break;
        if (deadline && nowNs() >= deadline)
            break;
        int64_t wait = pace::infinitePollIntervalNs(capacity * m_pairs, m_pairs, m_plan.scanRate);
        if (m_stopRefused)
            wait = std::min(wait, m_stopRefusedAt + pace::stopGraceNs - lookStart);
        waitBeforeNextLook(std::max<int64_t>(lookStart + wait - nowNs(), 1));
    }

    tail(m_daqState);
    // What the card acquired before the stop is part of the recording.
    if (!m_abandoned && !m_stopUnconfirmed && !m_queue->failed() && !m_gate->done()) {
        int16_t state = 0;
        int32_t count = 0;
        if (report(m_card->checkRun(&state, nullptr, &count)))
            drain(count);
    }
    QString error;
    const bool kept = m_queue->finish(m_overrun, &error);
    m_recorded = m_gate->scansOut();
    publish(m_daqState, int32_t(std::min<int64_t>(m_recorded, INT32_MAX)));
    if (m_abandoned)
        return;
    if (m_overrun)
        emit overrun();
    if (!kept)
        emit recordFailed(error);
}

void vk7248fp_patternRun::watchGeneration()
{
    for (;;) {
        const int64_t wait = generationLook();
        if (wait < 0)
            break;
        if (wait > 0)
            waitBeforeNextLook(wait);
    }
    reportRefusedRefill();
    tail(m_daqState);
}

int64_t vk7248fp_patternRun::generationLook()
{
    const bool infinite = m_plan.infinite;
    const int32_t length = std::max(m_plan.scans, 1);

    if (!infinite && m_nScans >= length)
        return -1;
    if (m_daqState == vk7248_STATE_END)
        return -1;
    if (!handleStop() || m_abandoned || (m_stopSent && m_looksAfterStop >= 1))
        return -1;
    const int64_t lookStart = nowNs();
    const int surelyBefore = m_fifo.surely;
    int16_t state = m_daqState;
    int16_t level = m_fifoState;
    int32_t scans = m_nScans;
    const vk7248fp_card::Result check = m_card->checkRun(&state, &level, &scans);
    // A window that closed meanwhile waits for the stop alone.
    if (m_abandoned)
        return -1;
    if (check.ok()) {
        m_daqState = state;
        m_fifoState = level;
        m_nScans = scans;
    }
    // A failed query leaves the FIFO level unknown: it is no underrun.
    // After a stop the card empties its FIFO on purpose and nothing more
    // is written.
    const bool ranDry = infinite && check.ok() && !m_stopSent && m_fifoState == 0;
    // A card that ran dry refuses the refill that came too late; the
    // underrun says so. Any other refusal is the write's own report.
    if (ranDry)
        m_refusedRefill = {};
    else
        reportRefusedRefill();
    report(check);
    if (infinite && check.ok() && !m_stopSent) {
        m_played += pace::scansBetween(m_lastCount, m_nScans);
        m_lastCount = m_nScans;
        if (ranDry) {
            publish(m_daqState, m_nScans);
            m_underrun = true;
            if (!m_abandoned)
                emit underrun();
            return -1;
        }
        if (m_daqState != vk7248_STATE_END)
            refill(m_fifoState);
    }
    if (!infinite)
        m_nScans = std::min(m_nScans, length);
    publish(m_daqState, m_nScans);
    if (m_stopSent) {
        ++m_looksAfterStop;
        return 0;
    }
    if ((!infinite && m_nScans >= length) || m_daqState == vk7248_STATE_END)
        return 0;
    // While the levels still teach the FIFO's size, the next look comes at
    // once: a FIFO not yet known to hold more than the smallest card's may
    // play for less than the shortest wait.
    if (infinite && m_fifo.surely > surelyBefore &&
        pace::infinitePollIntervalNs(m_fifo.surely, m_pairs, m_plan.scanRate) <=
            pace::minPollIntervalNs)
        return 0;
    int64_t wait = infinite ? pace::infinitePollIntervalNs(m_fifo.surely, m_pairs, m_plan.scanRate)
                            : pace::finitePollIntervalNs(length, m_nScans, m_plan.scanRate);
    if (m_stopRefused)
        wait = std::min(wait, m_stopRefusedAt + pace::stopGraceNs - lookStart);
    // The next look is due a wait after this one began, however long its
    // calls took.
    return std::max<int64_t>(lookStart + wait - nowNs(), 1);
}

void vk7248fp_patternRun::reportRefusedRefill()
{
    if (m_refusedRefill.status != 0)
        report(m_refusedRefill);
    m_refusedRefill = {};
}

void vk7248fp_patternRun::refill(int fifoLevel)
{
    const int32_t length = std::max(m_plan.scans, 1);
    bool trusted = false;
    const int64_t held = pace::heldScans(m_fifo, m_pairs, fifoLevel, m_written, m_played, &trusted);
    if (trusted)
        m_fifo = pace::learnedBounds(m_fifo, m_pairs, fifoLevel, held);
    const int64_t window = int64_t(m_refill.size()) / m_usedGroups - m_phase;
    const int32_t scans = int32_t(std::min<int64_t>(
        pace::refillScans(m_fifo, m_pairs, fifoLevel, m_written, m_played), window));
    if (scans <= 0)
        return;
    const vk7248fp_card::Result write =
        m_card->writeScans(scans, m_refill.data() + size_t(m_phase) * size_t(m_usedGroups));
    // A refused write took nothing: the next one starts at the same scan.
    if (!write.ok()) {
        m_refusedRefill = write;
        return;
    }
    report(write);
    m_written += scans;
    m_phase = int((int64_t(m_phase) + scans) % length);
}

void vk7248fp_patternRun::tail(int16_t state)
{
    if (m_abandoned) {
        // Nobody is watching any more: the card must not go on alone.
        if (state != vk7248_STATE_END && !m_stopSent)
            m_card->stopRun();
        return;
    }
    // The card did not take the stop: its last word stands.
    if (m_stopUnconfirmed || state == vk7248_STATE_END)
        return;
    report(m_card->stopRun());
    int16_t finalState = state;
    if (report(m_card->checkRun(&finalState, nullptr, nullptr)))
        m_daqState = finalState;
    publish(m_daqState, m_scans);
}

void vk7248fp_patternRun::readDirections()
{
    int16_t d[6] = {};
    if (!report(m_card->getDirections(d)))
        return;
    m_directions = std::array<int16_t, 6>{d[0], d[1], d[2], d[3], d[4], d[5]};
}

void vk7248fp_patternRun::workerDone(int run)
{
    // The end of a run that was abandoned, and perhaps followed by another.
    if (run != m_runCount || m_abandoned)
        return;
    if (m_thread.joinable())
        m_thread.join();
    if (!m_active)
        return;
    m_active = false;
    if (m_stopUnconfirmed)
        emit stopNotConfirmed();
    emit finished();
}
