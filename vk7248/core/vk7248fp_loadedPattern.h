#ifndef VK7248FP_LOADEDPATTERN_H
#define VK7248FP_LOADEDPATTERN_H

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct vk7248fp_capture;

// A pattern read from a file: each group's value scan by scan, for the
// groups the file fills, with what the file said about itself. A capture
// read whole to be shown ("Open Capture") is the same, its scans laid out as
// the plot and the writers read them (Layout::Words).
struct vk7248fp_loadedPattern {
    // Most scans a reader keeps; the card never takes more than 32768 words.
    static constexpr int maxScans = 65536;
    // Most scans of a capture read whole: what the plot takes.
    static constexpr int maxCaptureScans = 1 << 24;

    // Where a reader puts the scans it keeps.
    enum class Layout {
        Values, // values, one vector per group: a pattern to play
        Words,  // words, one word per group per scan: a capture to show
    };
    // How much a reader keeps, and how: a pattern by default.
    struct Limits {
        int scans = maxScans; // more are looked at but not kept, with a note
        Layout layout = Layout::Values;
    };
    static constexpr Limits captureLimits() { return {maxCaptureScans, Layout::Words}; }

    int scans = 0;
    // Bit g: the file fills group g + 1.
    int groupMask = 0;
    // values[g][i]: group g + 1 in scan i; `scans` values for every group of
    // groupMask, none for the others. Empty in Layout::Words.
    std::array<std::vector<uint8_t>, 6> values;
    // Layout::Words: scan after scan, one word per group of groupMask in
    // ascending group order, the value in the low byte (`scans` x the groups
    // words). Empty in Layout::Values.
    std::vector<uint16_t> words;
    // The rate the file states, in scans per second.
    std::optional<double> scanRateHz;
    // Which signal of the file went where, one line each, e.g.
    // "D0: group 1, channel 1" or "PORTA: group 2".
    QStringList mapping;
    // The kind of file, e.g. "VCD (this panel)" or "CSV (sigrok)".
    QString format;
    // What the user should know but that did not stop the loading.
    QStringList notes;
    // Scans the file holds; more than `scans` when the file was cut.
    int64_t fileScans = 0;
    // The name of the signal bit each card channel (group 1 channel 1 first)
    // plays, as every format can write it; empty where that is the
    // channel's own wire name G<g>_CH<n> or no signal plays.
    std::array<QString, 48> channelNames;

    // A signal of the file and where it went.
    struct PlacedSignal {
        QString name;
        // The card channel (0 to 47) of each bit, bit 0 first.
        std::vector<int> channels;
        // Each bit's name: the signal's name for one bit, "BUS[3]" for a
        // bit of a wider one, "G2_CH4" for one of a group column G2.
        QStringList bitNames;
    };
    std::vector<PlacedSignal> placedSignals;
    // The scan a recording's trigger fired at, as the file states it
    // ("Trigger: scan N." in a comment); none when it states none.
    std::optional<int64_t> triggerScan;

    // For the readers, once `scans` and `groupMask` are known: room for the
    // scans in `layout`, every value 0 (std::bad_alloc when memory is short).
    void makeRoom(Layout layout);
    // For the readers: scans [from, to), cut to `scans`, of every group of
    // groupMask take the value groups[g] of their group g + 1, in the layout
    // made room for.
    void fill(int64_t from, int64_t to, const std::array<uint8_t, 6> &groups);
    // For the readers: `scans` cut back to `count` (when a file held less
    // than it claimed).
    void cutTo(int count);

    // The generation buffer of this pattern alone: word i * U + slot, U being
    // the groups of groupMask, the value in the low byte.
    std::vector<uint16_t> generationBuffer() const;

    // Writes the groups of this pattern that are in `usedMask` into a
    // generation buffer laid out for `usedMask` (word i * U + slot), for the
    // first `length` scans; scans past this pattern, words past
    // `bufferWords` and the slots of other groups are left as they are.
    void writeTo(uint16_t *buffer, int bufferWords, int usedMask, int length) const;

    // The pattern of the capture's scans [first, first + count) (cut to what
    // it holds), with the capture's rate when it is known and its channel
    // names, each channel a signal of its own.
    static vk7248fp_loadedPattern fromCapture(const vk7248fp_capture &capture, int first,
                                              int count);
};

#endif
