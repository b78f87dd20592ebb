#ifndef VK7248FP_TRIGGER_H
#define VK7248FP_TRIGGER_H

#include <QString>

#include <array>
#include <cstdint>

// A software trigger on a stream of scans: a condition on the groups'
// values (every group of `groupMask` holds `value` in the channels of its
// `mask`, the terms and'ed), or an edge of one channel (rising, falling or
// either). The card has no trigger of its own for a recording; the run
// looks at each scan it drains. Values come one per group (0 to 5).
struct vk7248fp_trigger {
    enum Kind { Condition, Edge };
    enum EdgeKind { Rising, Falling, AnyEdge };

    Kind kind = Condition;
    // Condition: the groups looked at, and what they must hold.
    int groupMask = 0;
    std::array<uint8_t, 6> value{};
    std::array<uint8_t, 6> mask{};
    // Edge: group 0 to 5, channel 0 to 7 (bit), which way.
    int group = 0;
    int channel = 0;
    EdgeKind edge = Rising;

    // Whether the scan `values` meets the trigger, `previous` being the scan
    // before it (none for the first scan of a stream: an edge needs two).
    bool fires(const uint8_t *previous, const uint8_t values[6]) const;
    // The groups the trigger needs to see (bit g for group g + 1).
    int neededGroups() const;

    // A trigger as an engineer types it: a condition on the groups, as the
    // plot's search takes it ("G1=0x80/0xF0 G3=0x01", "G2_CH3=1"), or an
    // edge of one channel: "rising G1_CH3", "falling G2_CH8", "edge G6_CH1"
    // (either way). False with one line saying what is wrong (the trigger
    // is then unchanged).
    static bool parse(const QString &text, vk7248fp_trigger *trigger, QString *error);
    // The trigger as parse() reads it.
    QString text() const;
};

#endif
