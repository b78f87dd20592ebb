#ifndef VK7248FP_RECORDGATE_H
#define VK7248FP_RECORDGATE_H

#include "vk7248fp_trigger.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Which of a recording's scans go to its file, scan for scan as they are
// drained from the card: without a trigger every scan, up to the end count;
// with one, nothing until it fires, then the (at most) `pretrigger` scans
// before it, the trigger scan and what follows, up to `posttrigger` scans
// after it and the end count. Scans come in blocks of any size (one word per
// group of the mask per scan, as the card delivers them); what passes leaves
// in order through `out`, the trigger scan's place in the file through
// `marked`. No card, no clock: the run feeds it, tests feed it tables.
class vk7248fp_recordGate
{
public:
    struct Settings {
        int groupMask = 1;
        std::optional<vk7248fp_trigger> trigger;
        int pretrigger = 0;      // scans kept from before the trigger
        int64_t posttrigger = 0; // scans after the trigger scan; 0: no end there
        int64_t maxScans = 0;    // scans in the file at most; 0: no end there
    };
    using Out = std::function<void(const uint16_t *words, int scans)>;
    using Marked = std::function<void(int64_t fileScan)>;

    vk7248fp_recordGate(const Settings &settings, Out out, Marked marked = {});

    // Takes `scans` scans; returns how many of them the gate looked at (all
    // of them, unless it was done within the block).
    int feed(const uint16_t *words, int scans);

    // The file is complete: the end count, or the post-trigger scans, reached.
    bool done() const { return m_done; }
    bool triggered() const { return m_triggerIn >= 0; }
    // Scans looked at, and scans let through, so far.
    int64_t scansIn() const { return m_in; }
    int64_t scansOut() const { return m_out; }
    // Where the trigger fired: among the scans looked at (from 0), and in
    // the file; -1 before it fired.
    int64_t triggerScanIn() const { return m_triggerIn; }
    int64_t triggerScanOut() const { return m_triggerOut; }

private:
    void pass(const uint16_t *words, int scans);
    void valuesOf(const uint16_t *scan, uint8_t values[6]) const;

    Settings m_settings;
    Out m_outFn;
    Marked m_marked;
    int m_stride = 1;
    int m_place[6] = {-1, -1, -1, -1, -1, -1};
    bool m_done = false;
    int64_t m_in = 0;
    int64_t m_out = 0;
    int64_t m_triggerIn = -1;
    int64_t m_triggerOut = -1;
    bool m_havePrevious = false;
    uint8_t m_previous[6] = {};
    // The scans before the trigger, oldest first from m_ringStart.
    std::vector<uint16_t> m_ring;
    int m_ringScans = 0;
    int m_ringStart = 0;
};

#endif
