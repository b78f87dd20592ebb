#include "vk7248fp_patternRun.h"

#include "vk7248.h"
#include "vk7248fp_patternMath.h"
#include "vk7248fp_runPacing.h"
#include "vk7248fp_statusText.h"

#include <algorithm>
#include <bitset>
#include <chrono>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace pat = vk7248fp_patternMath;
namespace pace = vk7248fp_runPacing;

namespace {
using vk7248fp_statusText::getDirectionsCall;
using vk7248fp_statusText::setDirectionsCall;
const char *const startAcqCall = "vk7248_startPatternAcq (d_vi, (ViInt16)groups, clkSrc, scanRate)";
const char *const startGenCall =
    "vk7248_startPatternGen (d_vi, groupMask, clkSrc, scanRate, scansCollected, daqBuffer)";
const char *const stopCall = "vk7248_stopAsyncIO (d_vi, 0)";
const char *const checkAcqCall = "vk7248_checkAsyncIO (d_vi, &daqState, NULL, &nScans)";
const char *const checkGenCall = "vk7248_checkAsyncIO (d_vi, &daqState, &fifoState, &nScans)";
const char *const finalCheckCall = "vk7248_checkAsyncIO (d_vi, &daqState, NULL, NULL)";
const char *const readCall = "vk7248_readAsyncIO (d_vi, nScans, 1, &nScans, daqBuffer)";
const char *const writeCall = "vk7248_writeAsyncIO (d_vi, scansCollected, NULL, daqBuffer)";

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

vk7248fp_patternRun::vk7248fp_patternRun(uint32_t vi, QObject *parent)
    : QObject(parent), d_vi(vi), m_data(bufferWords, 0)
{
}

vk7248fp_patternRun::~vk7248fp_patternRun()
{
    abandon();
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
    return Progress{m_state.load(), m_scans.load(), m_looks.load()};
}

void vk7248fp_patternRun::publish(int state, int32_t scans)
{
    m_state = state;
    m_scans = scans;
    ++m_looks;
    // The owner's labels follow at screen rate at most; a change held back
    // here goes out with a later look.
    if (m_abandoned || (state == m_shownState && scans == m_shownScans))
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_shownAt < std::chrono::milliseconds(33))
        return;
    m_shownAt = now;
    m_shownState = state;
    m_shownScans = scans;
    emit progressChanged();
}

bool vk7248fp_patternRun::waitsForStep(Looker looker) const
{
    const int i = int(looker);
    std::lock_guard<std::mutex> lock(m_waitMutex);
    return m_waiting[i] && m_grants[i] == 0;
}

bool vk7248fp_patternRun::report(int32_t status, const char *callText)
{
    int32_t &last = m_lastFailure[callText];
    if (status == 0) {
        last = 0;
        return true;
    }
    if (status != last && !m_abandoned) {
        last = status;
        emit driverReport(status, QString::fromLatin1(callText));
    }
    return status >= 0;
}

void vk7248fp_patternRun::setPacing(Pacing pacing)
{
    std::lock_guard<std::mutex> lock(m_waitMutex);
    m_pacing = pacing;
}

void vk7248fp_patternRun::step(Looker looker)
{
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        ++m_grants[int(looker)];
    }
    m_wake.notify_all();
}

void vk7248fp_patternRun::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        if (!m_active)
            return;
        m_stopRequested = true;
    }
    m_wake.notify_all();
}

void vk7248fp_patternRun::abandon()
{
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        m_abandoned = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_active = false;
}

void vk7248fp_patternRun::waitBeforeNextLook(int64_t ns)
{
    std::unique_lock<std::mutex> lock(m_waitMutex);
    m_lastWaitNs = ns;
    if (m_pacing == Pacing::RealTime)
        m_wake.wait_for(lock, std::chrono::nanoseconds(ns),
                        [this] { return m_stopRequested || m_abandoned; });
    else
        waitForStep(lock, Looker::First);
}

bool vk7248fp_patternRun::waitForStep(std::unique_lock<std::mutex> &lock, Looker looker)
{
    const int i = int(looker);
    m_waiting[i] = true;
    m_wake.wait(lock, [this, i] { return m_grants[i] > 0 || m_abandoned || m_watchOver; });
    const bool granted = m_grants[i] > 0;
    if (granted)
        --m_grants[i];
    m_waiting[i] = false;
    return granted;
}

bool vk7248fp_patternRun::start(const Settings &settings)
{
    if (m_active || m_thread.joinable() || d_vi == 0)
        return false;
    m_settings = settings;
    const int groupCount = std::max(int(std::bitset<6>(unsigned(settings.groupMask)).count()), 1);
    // The read-back buffer holds so many scans of these groups.
    if (settings.kind == Acquisition)
        m_settings.scans = std::clamp(settings.scans, 0, bufferWords / groupCount);
    m_lastFailure.clear();
    m_underrun = false;
    m_dataScans = 0;
    m_pairs = std::max(pat::pairsInUse(settings.groupMask), 1);
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        m_stopRequested = false;
        m_abandoned = false;
        m_grants[0] = m_grants[1] = 0;
        m_watchOver = false;
    }
    m_state = 0;
    m_scans = 0;
    m_looks = 0;
    m_shownState = -1;
    m_shownScans = -1;
    m_shownAt = {};

    const bool generation = settings.kind == Generation;
    if (generation) {
        // The run keeps its own copy: refills go on whatever happens to the
        // caller's buffer meanwhile.
        m_usedGroups = groupCount;
        const size_t words = size_t(std::max(settings.scans, 0)) * size_t(m_usedGroups);
        if (settings.pattern)
            m_pattern.assign(settings.pattern, settings.pattern + words);
        else
            m_pattern.assign(words, 0);
    }

    // An infinite generation starts with the FIFO full, as every look keeps
    // it: a short pattern alone would drain at the top rate before the first
    // look could refill it. The start and the refills take consecutive
    // windows of the pattern repeated, so the card plays it with no seam.
    int32_t startScans = settings.scans;
    m_written = 0;
    m_played = 0;
    m_lastCount = 0;
    m_phase = 0;
    m_refusedRefill = 0;
    m_refill.clear();
    if (generation && settings.infinite && !m_pattern.empty()) {
        const size_t length = size_t(std::max(settings.scans, 1));
        const int capacity = pace::capacityScans(settings.fifoSize, m_pairs);
        if (capacity > 0)
            startScans = capacity;
        const size_t windowEnd = size_t(std::max(startScans, settings.scans)) + length;
        m_refill.resize(windowEnd * size_t(m_usedGroups));
        for (size_t i = 0; i < m_refill.size(); ++i)
            m_refill[i] = m_pattern[i % m_pattern.size()];
        m_written = startScans;
        m_phase = int(size_t(startScans) % length);
    }

    setDirections();

    ViStatus status;
    if (generation)
        status = vk7248_startPatternGen(
            d_vi, ViUInt16(settings.groupMask), ViUInt16(settings.clkSrc), settings.scanRate,
            startScans, startScans == settings.scans ? m_pattern.data() : m_refill.data());
    else
        status = vk7248_startPatternAcq(d_vi, ViInt16(settings.groupMask),
                                        ViUInt16(settings.clkSrc), settings.scanRate);
    report(status, generation ? startGenCall : startAcqCall);
    // No run was started: watching would only show one that is not there.
    if (status < 0)
        return false;

    m_active = true;
    const int generationOfRun = ++m_runCount;
    m_thread = std::thread([this, generationOfRun] {
        if (m_settings.kind == Generation)
            watchGeneration();
        else
            watchAcquisition();
        // By name: the call and its argument are then made by Qt itself, which
        // hands them to the owner's thread under its own lock.
        QMetaObject::invokeMethod(this, "workerDone", Qt::QueuedConnection,
                                  Q_ARG(int, generationOfRun));
    });
    return true;
}

void vk7248fp_patternRun::setDirections()
{
    const int16_t direction = m_settings.kind == Generation ? 1 : 0;
    ViInt16 grpDir[6] = {};
    const ViStatus status = vk7248_getGroupsDirection(d_vi, &grpDir[0], &grpDir[1], &grpDir[2],
                                                      &grpDir[3], &grpDir[4], &grpDir[5]);
    // After a failed read the other groups' directions are not known, and
    // writing guesses back could turn a group the user drives around.
    if (!report(status, getDirectionsCall))
        return;
    for (int g = 0; g < 6; ++g)
        if (m_settings.groupMask & (1 << g))
            grpDir[g] = direction;
    report(vk7248_setGroupsDirection(d_vi, grpDir[0], grpDir[1], grpDir[2], grpDir[3], grpDir[4],
                                     grpDir[5]),
           setDirectionsCall);
}

void vk7248fp_patternRun::sendRequestedStop(bool &stopSent)
{
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        if (!m_stopRequested)
            return;
        m_stopRequested = false;
    }
    if (stopSent)
        return;
    stopSent = report(vk7248_stopAsyncIO(d_vi, 0), stopCall);
}

void vk7248fp_patternRun::watchAcquisition()
{
    ViInt16 daqState = 0;
    ViInt32 nScans = 0;
    const int32_t wanted = std::max(m_settings.scans, 0);
    bool stopSent = false;
    int looksAfterStop = 0;
    int lastState = -1;
    int32_t lastScans = -1;
    m_lastWaitNs = 0;

    while (nScans < wanted && daqState != vk7248_STATE_END) {
        sendRequestedStop(stopSent);
        // A stop the card took ends the watch one look later, whatever the
        // state query says from then on.
        if (m_abandoned || (stopSent && looksAfterStop >= 1))
            break;
        report(vk7248_checkAsyncIO(d_vi, &daqState, nullptr, &nScans), checkAcqCall);
        nScans = std::clamp<ViInt32>(nScans, 0, wanted);
        publish(daqState, nScans);
        if (stopSent) {
            ++looksAfterStop;
            continue;
        }
        if (nScans < wanted && daqState != vk7248_STATE_END) {
            // An acquisition loses nothing by a late look (the card stops
            // when its FIFO is full), so one that sees nothing happen, as on
            // a clock that never ticks, looks less and less often.
            const bool changed = daqState != lastState || nScans != lastScans;
            lastState = daqState;
            lastScans = nScans;
            waitBeforeNextLook(pace::idleIntervalNs(
                m_lastWaitNs, pace::finitePollIntervalNs(wanted, nScans, m_settings.scanRate),
                changed));
        }
    }

    tail(daqState);
    if (m_abandoned)
        return;

    ViInt32 delivered = nScans;
    const ViStatus status = vk7248_readAsyncIO(d_vi, nScans, 1, &delivered, m_data.data());
    report(status, readCall);
    // A failed read delivers nothing, whatever the count argument holds; a
    // count beyond what was asked would reach past the scans.
    m_dataScans = status < 0 ? 0 : std::clamp<ViInt32>(delivered, 0, nScans);
}

void vk7248fp_patternRun::watchGeneration()
{
    m_gen = GenerationWatch{};
    m_lookSeq = 0;
    m_lastWaitNs = 0;
    m_nextLookNs = steadyNs();
    std::thread standby;
    if (m_settings.infinite) {
        // The standby's first look would fall due half a wait after the
        // first looker's second.
        m_lastWaitNs =
            pace::infinitePollIntervalNs(m_settings.fifoSize, m_pairs, m_settings.scanRate);
        m_nextLookNs = steadyNs() + m_lastWaitNs;
        standby = std::thread([this] { lookAtGeneration(Looker::Second); });
        keepApart(standby);
    }
    lookAtGeneration(Looker::First);
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        m_watchOver = true;
    }
    m_wake.notify_all();
    if (standby.joinable())
        standby.join();

    reportRefusedRefill();
    tail(m_gen.daqState);
}

int64_t vk7248fp_patternRun::lookDueNs(Looker looker) const
{
    return looker == Looker::First ? m_nextLookNs.load()
                                   : pace::standbyDueNs(m_nextLookNs, m_lastWaitNs);
}

void vk7248fp_patternRun::lookAtGeneration(Looker looker)
{
    // The first looker looks at once; the standby waits for a look that
    // falls due and is not taken.
    bool waitFirst = looker == Looker::Second;
    std::unique_lock<std::mutex> look(m_lookMutex, std::defer_lock);
    for (;;) {
        if (waitFirst && !waitForTurn(looker))
            return;
        look.lock();
        if (m_watchOver)
            return;
        bool realTime, stopRequested;
        {
            std::lock_guard<std::mutex> lock(m_waitMutex);
            realTime = m_pacing == Pacing::RealTime;
            stopRequested = m_stopRequested;
        }
        // The other looker took the look meanwhile.
        waitFirst = true;
        if (realTime && !stopRequested && !m_abandoned && steadyNs() < lookDueNs(looker)) {
            look.unlock();
            continue;
        }
        const int64_t wait = generationLook(look);
        if (wait == lookTakenMeanwhile) {
            look.unlock();
            continue;
        }
        if (wait < 0) {
            {
                std::lock_guard<std::mutex> lock(m_waitMutex);
                m_watchOver = true;
            }
            m_wake.notify_all();
            return;
        }
        m_nextLookNs = steadyNs() + wait;
        if (wait > 0)
            m_lastWaitNs = wait;
        // A look to be taken at once (after a stop) is this looker's own.
        waitFirst = wait != 0;
        look.unlock();
    }
}

bool vk7248fp_patternRun::waitForTurn(Looker looker)
{
    std::unique_lock<std::mutex> lock(m_waitMutex);
    if (m_pacing == Pacing::Stepped)
        return waitForStep(lock, looker) && !m_watchOver;
    m_wake.wait_until(
        lock, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(lookDueNs(looker))),
        [this] { return m_stopRequested || m_abandoned || m_watchOver; });
    return !m_watchOver;
}

int64_t vk7248fp_patternRun::generationLook(std::unique_lock<std::mutex> &look)
{
    GenerationWatch &w = m_gen;
    const bool infinite = m_settings.infinite;
    const int32_t length = std::max(m_settings.scans, 1);

    if (!infinite && w.nScans >= length)
        return -1;
    if (w.daqState == vk7248_STATE_END)
        return -1;
    sendRequestedStop(w.stopSent);
    if (m_abandoned || (w.stopSent && w.looksAfterStop >= 1))
        return -1;
    // The query runs outside the look lock: when the machine holds this
    // looker's core during it, the other looker can take the look. A query
    // another look overtook may predate that look's refill, so it is
    // dropped; the writes stay under the lock, one at a time.
    const uint64_t seq = m_lookSeq;
    ViInt16 daqState = w.daqState;
    ViInt16 fifoState = w.fifoState;
    ViInt32 nScans = w.nScans;
    look.unlock();
    const ViStatus check = vk7248_checkAsyncIO(d_vi, &daqState, &fifoState, &nScans);
    look.lock();
    if (m_watchOver)
        return -1;
    if (m_lookSeq != seq)
        return lookTakenMeanwhile;
    ++m_lookSeq;
    w.daqState = daqState;
    w.fifoState = fifoState;
    w.nScans = nScans;
    // A failed query leaves the FIFO level unknown: it is no underrun.
    // After a stop the card empties its FIFO on purpose and nothing more
    // is written.
    const bool ranDry = infinite && check >= 0 && !w.stopSent && w.fifoState == 0;
    // A card that ran dry refuses the refill that came too late; the
    // underrun says so. Any other refusal is the write's own report.
    if (ranDry)
        m_refusedRefill = 0;
    else
        reportRefusedRefill();
    report(check, checkGenCall);
    if (infinite && check >= 0 && !w.stopSent) {
        m_played += pace::scansBetween(m_lastCount, w.nScans);
        m_lastCount = w.nScans;
        if (ranDry) {
            publish(w.daqState, w.nScans);
            m_underrun = true;
            if (!m_abandoned)
                emit underrun();
            return -1;
        }
        refill(w.fifoState, length);
    }
    if (!infinite)
        w.nScans = std::min(w.nScans, length);
    publish(w.daqState, w.nScans);
    if (w.stopSent) {
        ++w.looksAfterStop;
        return 0;
    }
    if ((infinite || w.nScans < length) && w.daqState != vk7248_STATE_END)
        return infinite
                   ? pace::infinitePollIntervalNs(m_settings.fifoSize, m_pairs, m_settings.scanRate)
                   : pace::finitePollIntervalNs(length, w.nScans, m_settings.scanRate);
    return 0;
}

void vk7248fp_patternRun::keepApart(std::thread &standby)
{
#ifdef __linux__
    // The first two cores this process may use, one for each looker; with
    // fewer, both share what there is.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0 || CPU_COUNT(&allowed) < 2)
        return;
    pthread_t lookers[2] = {pthread_self(), standby.native_handle()};
    int next = 0;
    for (int core = 0; core < CPU_SETSIZE && next < 2; ++core) {
        if (!CPU_ISSET(core, &allowed))
            continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        pthread_setaffinity_np(lookers[next++], sizeof(one), &one);
    }
#else
    (void)standby;
#endif
}

void vk7248fp_patternRun::reportRefusedRefill()
{
    if (m_refusedRefill != 0)
        report(m_refusedRefill, writeCall);
    m_refusedRefill = 0;
}

void vk7248fp_patternRun::refill(int fifoLevel, int32_t length)
{
    const int64_t window = int64_t(m_refill.size()) / m_usedGroups - m_phase;
    const int32_t scans = int32_t(std::min<int64_t>(
        pace::refillScans(m_settings.fifoSize, m_pairs, fifoLevel, m_written, m_played), window));
    if (scans <= 0)
        return;
    const ViStatus status = vk7248_writeAsyncIO(
        d_vi, scans, nullptr, m_refill.data() + size_t(m_phase) * size_t(m_usedGroups));
    // A refused write took nothing: the next one starts at the same scan.
    if (status < 0) {
        m_refusedRefill = status;
        return;
    }
    report(status, writeCall);
    m_written += scans;
    m_phase = int((int64_t(m_phase) + scans) % std::max(length, 1));
}

void vk7248fp_patternRun::tail(int16_t &state)
{
    if (m_abandoned) {
        // Nobody is watching any more: the card must not go on alone.
        if (state != vk7248_STATE_END)
            vk7248_stopAsyncIO(d_vi, 0);
        return;
    }
    if (state == vk7248_STATE_END)
        return;
    report(vk7248_stopAsyncIO(d_vi, 0), stopCall);
    ViInt16 finalState = state;
    report(vk7248_checkAsyncIO(d_vi, &finalState, nullptr, nullptr), finalCheckCall);
    state = finalState;
    publish(state, m_scans);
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
    emit finished();
}
