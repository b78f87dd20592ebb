/*
 * The constructor gives each group of the mask its word index within a scan, and feed() walks each
 * block one scan or one run of scans at a time. pass() is the only way to the out callback and
 * cuts every hand-off to maxScans. Without a trigger, whole blocks pass. With one, earlier scans
 * are kept in a ring of pretrigger scans; when the trigger fires, the ring passes oldest first,
 * then the trigger scan, then scans up to the post-trigger count. m_in counts scans looked at and
 * m_out scans passed, and m_done ends the loop.
 */
#include "vk7248fp_recordGate.h"

#include <algorithm>

vk7248fp_recordGate::vk7248fp_recordGate(const Settings &settings, Out out, Marked marked)
    : m_settings(settings), m_outFn(std::move(out)), m_marked(std::move(marked))
{
    // Groups in the mask get consecutive places: mask 0b101 gives group 0 place 0, group 2 place 1
    // and stride 2; groups outside the mask keep place -1.
    int place = 0;
    for (int g = 0; g < 6; ++g)
        if ((settings.groupMask >> g) & 1)
            m_place[g] = place++;
    // An empty mask still steps one word per scan, so block addressing never uses a stride of 0.
    m_stride = std::max(place, 1);
    m_settings.pretrigger = std::max(settings.pretrigger, 0);
    if (m_settings.trigger && m_settings.pretrigger > 0)
        m_ring.resize(size_t(m_settings.pretrigger) * size_t(m_stride));
}

void vk7248fp_recordGate::valuesOf(const uint16_t *scan, uint8_t values[6]) const
{
    for (int g = 0; g < 6; ++g)
        values[g] = m_place[g] >= 0 ? uint8_t(scan[m_place[g]]) : 0;
}

void vk7248fp_recordGate::pass(const uint16_t *words, int scans)
{
    if (scans <= 0)
        return;
    // For example, maxScans 100 with 98 already out lets 2 of 5 scans through; once nothing is
    // left, done is set without calling out.
    if (m_settings.maxScans > 0)
        scans = int(std::min<int64_t>(scans, m_settings.maxScans - m_out));
    if (scans <= 0) {
        m_done = true;
        return;
    }
    m_outFn(words, scans);
    m_out += scans;
    if (m_settings.maxScans > 0 && m_out >= m_settings.maxScans)
        m_done = true;
}

int vk7248fp_recordGate::feed(const uint16_t *words, int scans)
{
    int looked = 0;
    while (looked < scans && !m_done) {
        const uint16_t *block = words + size_t(looked) * size_t(m_stride);
        const int left = scans - looked;
        if (!m_settings.trigger) {
            int take = left;
            if (m_settings.maxScans > 0)
                take = int(std::min<int64_t>(take, m_settings.maxScans - m_out));
            pass(block, take);
            // A take of 0 means maxScans is reached: pass() has set done, so the loop ends with
            // nothing more counted.
            looked += std::max(take, 0);
            m_in += std::max(take, 0);
            continue;
        }
        if (triggered()) {
            // After the trigger scan: up to the post-trigger count.
            int take = left;
            // The last scan let through has index m_triggerIn + posttrigger: trigger at 10 with
            // posttrigger 5 passes up to scan 15, so m_in stops at 16.
            if (m_settings.posttrigger > 0)
                take =
                    int(std::min<int64_t>(take, m_triggerIn + m_settings.posttrigger + 1 - m_in));
            pass(block, take);
            looked += take;
            m_in += take;
            if (m_settings.posttrigger > 0 && m_in >= m_triggerIn + m_settings.posttrigger + 1)
                m_done = true;
            continue;
        }
        // Before: each scan is looked at, and kept in the ring.
        uint8_t values[6];
        valuesOf(block, values);
        // The very first scan has no earlier values, so the trigger gets null for them.
        const bool fires = m_settings.trigger->fires(m_havePrevious ? m_previous : nullptr, values);
        std::copy(values, values + 6, m_previous);
        m_havePrevious = true;
        if (fires) {
            // The ring's scans, oldest first, then the trigger scan.
            const int pre = m_ringScans;
            // The end count can cut the ring replay short; the trigger's input index is still
            // recorded, but the trigger scan does not pass and no mark is given.
            for (int i = 0; i < pre && !m_done; ++i) {
                const int slot = (m_ringStart + i) % std::max(m_settings.pretrigger, 1);
                pass(m_ring.data() + size_t(slot) * size_t(m_stride), 1);
            }
            m_ringScans = 0;
            m_triggerIn = m_in;
            if (!m_done) {
                m_triggerOut = m_out;
                if (m_marked)
                    m_marked(m_triggerOut);
                pass(block, 1);
            }
            ++m_in;
            ++looked;
            if (m_settings.posttrigger > 0 && m_in >= m_triggerIn + m_settings.posttrigger + 1)
                m_done = true;
            continue;
        }
        if (m_settings.pretrigger > 0) {
            int slot;
            // While the ring is filling, scans are appended after the oldest; once it is full, the
            // oldest slot is overwritten and the start moves on. With pretrigger 3, after 4 scans
            // the start is slot 1.
            if (m_ringScans < m_settings.pretrigger) {
                slot = (m_ringStart + m_ringScans) % m_settings.pretrigger;
                ++m_ringScans;
            } else {
                slot = m_ringStart;
                m_ringStart = (m_ringStart + 1) % m_settings.pretrigger;
            }
            std::copy(block, block + m_stride, m_ring.data() + size_t(slot) * size_t(m_stride));
        }
        ++m_in;
        ++looked;
    }
    // This is fewer than `scans` only when the gate became done in the middle of the block.
    return looked;
}
