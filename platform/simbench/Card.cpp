/*
 * Simulates one card of six 8-bit groups whose time moves only when asked. Each call first runs
 * advance(now), which fills the acquisition ring or drains the generation ring for every scan due
 * by now, so results depend only on the times passed in. A run keeps one byte per group per scan
 * in a ring whose scan capacity is fifoSize divided by the words per scan. check() reports the
 * state, readScans() and appendScans() move data, and stop() ends the run.
 */
#include "Card.h"

#include "vk7248.h"

#include <algorithm>
#include <cmath>

namespace simbench {

namespace {
constexpr int16_t kIdle = vk7248_STATE_IDLE;
constexpr int16_t kArmed = vk7248_STATE_ARMED;
constexpr int16_t kPostTrig = vk7248_STATE_POST_TRIG;
constexpr int16_t kEnd = vk7248_STATE_END;

// Counts group pairs (1-2, 3-4, 5-6) touched by the mask, one FIFO word each per scan; e.g. mask
// 0x05, groups 1 and 3, gives 2.
int pairsInUse(int mask)
{
    return ((mask & 0x03) ? 1 : 0) + ((mask & 0x0C) ? 1 : 0) + ((mask & 0x30) ? 1 : 0);
}
} // namespace

Card::Card(const CardSpec &spec) : m_spec(spec)
{
    for (int g = 0; g < 6; ++g)
        m_stimulus[g] = Stimulus(spec.stimulus[g]);
    reset();
}

void Card::reset()
{
    m_direction.fill(0);
    m_latch.fill(0);
    m_kind = RunKind::None;
    m_state = kIdle;
    m_groups.clear();
    m_ring.clear();
    m_head = m_count = 0;
    m_done = 0;
    m_capacity = 0;
    for (auto &r : m_record)
        r.clear();
}

bool Card::isRunning() const
{
    return m_state == kArmed || m_state == kPostTrig;
}

void Card::directions(int16_t out[6]) const
{
    for (int g = 0; g < 6; ++g)
        out[g] = m_direction[g];
}

void Card::restore(const std::array<int16_t, 6> &directions, const std::array<uint8_t, 6> &outputs)
{
    // Sets directions and latches without any check and without advancing, leaving any run as it
    // is.
    m_direction = directions;
    m_latch = outputs;
}

ViStatus Card::setDirections(const int16_t dir[6], int64_t now)
{
    for (int g = 0; g < 6; ++g)
        if (dir[g] != 0 && dir[g] != 1)
            return vk7248_ERROR_INVALID_DIRECTION;
    // Scans due before now are taken with the old directions, and the run may end here, freeing
    // its groups.
    advance(now);
    if (isRunning()) {
        // The groups of a run keep their direction until it ends.
        for (int g : m_groups)
            if (dir[g] != m_direction[g])
                return vk7248_ERROR_RUN_ACTIVE;
    }
    for (int g = 0; g < 6; ++g)
        m_direction[g] = dir[g];
    return VI_SUCCESS;
}

uint8_t Card::lineValue(int g, int64_t t, int depth) const
{
    if (m_direction[g] == 1)
        return m_latch[g];
    const Stimulus &s = m_stimulus[g];
    if (!s.isLoopback())
        return s.valueAt(t);
    // loopbackSource() is 1-based; depth stops a chain such as 1 to 2 to 1 after six hops.
    int src = s.loopbackSource() - 1;
    // A loop of cables drives nothing: the lines read low.
    if (src < 0 || src > 5 || src == g || depth >= 6)
        return 0;
    return lineValue(src, t, depth + 1);
}

ViStatus Card::readGroup(int group, int64_t now, int16_t &value)
{
    if (group < 1 || group > 6)
        return vk7248_ERROR_INVALID_GROUP;
    advance(now);
    value = lineValue(group - 1, now);
    return VI_SUCCESS;
}

ViStatus Card::writeGroup(int group, int value, int64_t now)
{
    if (group < 1 || group > 6)
        return vk7248_ERROR_INVALID_GROUP;
    if (value < 0 || value > 0xFF)
        return vk7248_ERROR_INVALID_PARAMETER;
    int g = group - 1;
    if (m_direction[g] != 1)
        return vk7248_ERROR_GROUP_NOT_OUTPUT;
    // Scans due before this write must see the old value.
    advance(now);
    // Only a running generation's own groups are locked; other groups, and all groups during an
    // acquisition, accept the write.
    if (m_kind == RunKind::Generate && isRunning() &&
        std::find(m_groups.begin(), m_groups.end(), g) != m_groups.end())
        return vk7248_ERROR_RUN_ACTIVE;
    m_latch[g] = uint8_t(value);
    return VI_SUCCESS;
}

double Card::clockRate(int clock, double rate) const
{
    if (clock == vk7248_CLK_INTERNAL)
        return rate;
    // The rate comes from the spec, indexed by clock number; an unset, negative or non-finite rate
    // gives 0, and a run at rate 0 never takes a scan.
    double r = m_spec.externalRate[size_t(clock)];
    return r > 0.0 && std::isfinite(r) ? r : 0.0;
}

ViStatus Card::checkClock(int clock, double rate) const
{
    if (clock < vk7248_CLK_INTERNAL || clock > vk7248_CLK_LAST)
        return vk7248_ERROR_INVALID_CLOCK;
    // The rate argument matters for the internal clock only.
    if (clock == vk7248_CLK_INTERNAL &&
        !(rate >= vk7248_SCAN_RATE_MIN && rate <= vk7248_SCAN_RATE_MAX))
        return vk7248_ERROR_INVALID_RATE;
    return VI_SUCCESS;
}

void Card::prepareRun(RunKind kind, int mask, int clock, double rate, int64_t now)
{
    m_kind = kind;
    m_state = kArmed;
    m_groups.clear();
    for (int g = 0; g < 6; ++g)
        if (mask & (1 << g))
            m_groups.push_back(g);
    m_wordsPerScan = pairsInUse(mask);
    // Capacity counts scans: 16384 words with mask 0x3F, three pairs, hold 5461 scans.
    m_capacity = m_spec.fifoSize > 0 ? size_t(m_spec.fifoSize) / size_t(m_wordsPerScan) : 0;
    m_ring.assign(m_capacity * m_groups.size(), 0);
    m_head = m_count = 0;
    m_done = 0;
    m_start = now;
    m_rate = clockRate(clock, rate);
    m_periodNs = m_rate > 0.0 ? 1e9 / m_rate : 0.0;
}

ViStatus Card::startAcquisition(int groups, int clock, double rate, int64_t now)
{
    advance(now);
    if (isRunning())
        return vk7248_ERROR_RUN_ACTIVE;
    if (groups < 1 || groups > 0x3F)
        return vk7248_ERROR_INVALID_GROUP;
    if (ViStatus st = checkClock(clock, rate))
        return st;
    prepareRun(RunKind::Acquire, groups, clock, rate, now);
    return VI_SUCCESS;
}

ViStatus Card::startGeneration(int mask, int clock, double rate, int32_t scans,
                               const uint16_t *buffer, int64_t now)
{
    advance(now);
    if (isRunning())
        return vk7248_ERROR_RUN_ACTIVE;
    if (mask < 1 || mask > 0x3F)
        return vk7248_ERROR_INVALID_GROUP;
    if (ViStatus st = checkClock(clock, rate))
        return st;
    if (!buffer)
        return vk7248_ERROR_NULL_POINTER;
    for (int g = 0; g < 6; ++g)
        if ((mask & (1 << g)) && m_direction[g] != 1)
            return vk7248_ERROR_GROUP_NOT_OUTPUT;
    // Computed here as prepareRun() does, so that a buffer too large is refused before the run
    // state changes.
    size_t capacity = m_spec.fifoSize > 0 ? size_t(m_spec.fifoSize) / size_t(pairsInUse(mask)) : 0;
    if (scans < 1 || size_t(scans) > capacity)
        return vk7248_ERROR_INVALID_SCANS;
    prepareRun(RunKind::Generate, mask, clock, rate, now);
    for (auto &r : m_record)
        r.clear();
    // The record's room is taken now: growing it while the run plays would
    // copy megabytes inside one call, a stall no card has.
    for (int g : m_groups)
        m_record[size_t(g)].reserve(kMaxRecordedScans);
    // The buffer is scan-major with one word per run group, in ascending group order; only each
    // word's low byte is kept.
    size_t n = m_groups.size();
    for (size_t s = 0; s < size_t(scans); ++s)
        for (size_t i = 0; i < n; ++i)
            slot(s, i) = uint8_t(buffer[s * n + i] & 0xFF);
    m_count = size_t(scans);
    return VI_SUCCESS;
}

int64_t Card::scanTime(int64_t k) const
{
    // Scan k falls at the end of its (k+1)th period, rounded up to whole nanoseconds: with a
    // 333.33 ns period, scans 0 and 1 fall 334 and 667 ns after the start.
    return m_start + int64_t(std::ceil(double(k + 1) * m_periodNs));
}

int64_t Card::scansBy(int64_t t) const
{
    if (m_rate <= 0.0 || t <= m_start)
        return 0;
    // For t = start + 666 at that period, floor gives 1 and scanTime(1) = 667 is still later, so
    // one scan is due.
    int64_t n = int64_t(std::floor(double(t - m_start) / m_periodNs));
    // Rounding must agree with scanTime() exactly.
    while (n > 0 && scanTime(n - 1) > t)
        --n;
    while (scanTime(n) <= t)
        ++n;
    return n;
}

void Card::advance(int64_t now)
{
    if (!isRunning())
        return;
    int64_t due = scansBy(now);
    size_t n = m_groups.size();
    if (m_kind == RunKind::Acquire) {
        // Each due scan samples its groups at its own scan time, not at now; once the ring is
        // full, later scans are never taken and m_done stops.
        while (m_done < due && m_count < m_capacity) {
            int64_t t = scanTime(m_done);
            size_t tail = (m_head + m_count) % m_capacity;
            for (size_t i = 0; i < n; ++i)
                slot(tail, i) = lineValue(m_groups[i], t);
            ++m_count;
            ++m_done;
        }
        // A full FIFO ends the acquisition.
        if (m_count >= m_capacity)
            m_state = kEnd;
    } else if (m_kind == RunKind::Generate) {
        // The scans played since the last advance, at once: only the record
        // (while it has room) and the outputs' last values are seen, so a
        // run at the top rate costs the bench next to nothing once the record
        // is full.
        const size_t played =
            size_t(std::min<int64_t>(std::max<int64_t>(due - m_done, 0), int64_t(m_count)));
        // The scans played are capped by those queued: with 10 due and 4 queued, 4 play and the
        // run ends.
        if (played > 0) {
            for (size_t i = 0; i < n; ++i) {
                std::vector<uint8_t> &record = m_record[size_t(m_groups[i])];
                const size_t keep = std::min(played, kMaxRecordedScans - record.size());
                for (size_t k = 0; k < keep; ++k)
                    record.push_back(slot((m_head + k) % m_capacity, i));
            }
            // Only the last played scan reaches the latches, which readGroup() then returns for
            // these output groups.
            const size_t last = (m_head + played - 1) % m_capacity;
            for (size_t i = 0; i < n; ++i)
                m_latch[size_t(m_groups[i])] = slot(last, i);
            m_head = (m_head + played) % m_capacity;
            m_count -= played;
            m_done += int64_t(played);
        }
        // Drained empty: the generation is over.
        if (m_count == 0)
            m_state = kEnd;
    }
    if (m_state != kEnd)
        m_state = m_done > 0 ? kPostTrig : kArmed;
}

void Card::check(int64_t now, int16_t &state, int16_t &fifoLevel, int32_t &scans)
{
    advance(now);
    state = m_state;
    size_t words = m_count * size_t(m_wordsPerScan);
    if (words == 0 || m_spec.fifoSize <= 0) {
        fifoLevel = 0;
    } else {
        // The level is in quarters of the FIFO, rounded up and held to 1..4: 5000 words of 16384
        // give (20000 + 16383) / 16384 = 2.
        size_t quarters = (words * 4 + size_t(m_spec.fifoSize) - 1) / size_t(m_spec.fifoSize);
        fifoLevel = int16_t(std::min<size_t>(std::max<size_t>(quarters, 1), 4));
    }
    scans = int32_t(std::min<int64_t>(m_done, INT32_MAX));
}

ViStatus Card::readScans(int32_t wanted, int32_t &read, uint16_t *buffer, int64_t now)
{
    advance(now);
    if (m_kind != RunKind::Acquire)
        return vk7248_ERROR_NO_RUN;
    if (wanted < 0)
        return vk7248_ERROR_INVALID_SCANS;
    // Only the run kind is checked, so reading goes on after the run ends; fewer scans than wanted
    // may come back.
    size_t take = std::min(size_t(wanted), m_count);
    size_t n = m_groups.size();
    uint16_t *out = buffer;
    for (size_t s = 0; s < take; ++s) {
        const uint8_t *row = &m_ring[m_head * n];
        for (size_t i = 0; i < n; ++i)
            *out++ = row[i];
        m_head = (m_head + 1) % m_capacity;
    }
    m_count -= take;
    read = int32_t(take);
    return VI_SUCCESS;
}

ViStatus Card::appendScans(int32_t scans, const uint16_t *buffer, int64_t now, int64_t &waitNs)
{
    waitNs = -1;
    advance(now);
    if (m_kind != RunKind::Generate || !isRunning())
        return vk7248_ERROR_NO_RUN;
    if (scans < 1 || size_t(scans) > m_capacity)
        return vk7248_ERROR_INVALID_SCANS;
    // With too little room nothing is written. For 10 queued, 3 free and 5 to add, need is 2, and
    // waitNs runs to the time of the second scan still to play.
    size_t room = m_capacity - m_count;
    if (size_t(scans) > room) {
        size_t need = size_t(scans) - room;
        // The FIFO may not drain empty on the way: that would end the run.
        if (m_rate > 0.0 && need < m_count)
            waitNs = std::max<int64_t>(scanTime(m_done + int64_t(need) - 1) - now, 0);
        return vk7248_ERROR_FIFO_TIMEOUT;
    }
    size_t n = m_groups.size();
    size_t tail = (m_head + m_count) % m_capacity;
    const uint16_t *word = buffer;
    for (size_t s = 0; s < size_t(scans); ++s) {
        uint8_t *row = &m_ring[tail * n];
        for (size_t i = 0; i < n; ++i)
            row[i] = uint8_t(*word++ & 0xFF);
        if (++tail == m_capacity)
            tail = 0;
    }
    m_count += size_t(scans);
    return VI_SUCCESS;
}

void Card::stop(int64_t now)
{
    advance(now);
    // What a generation had not played yet is dropped; acquired scans stay to
    // be read.
    if (m_kind == RunKind::Generate)
        m_count = 0;
    // Final: advance() does nothing once the state is neither armed nor post-trigger.
    m_state = kEnd;
}

std::vector<uint8_t> Card::recordedOutput(int group) const
{
    if (group < 1 || group > 6)
        return {};
    // Returns a copy; it is empty for a group not played since the last generation start or reset.
    return m_record[size_t(group - 1)];
}

} // namespace simbench
