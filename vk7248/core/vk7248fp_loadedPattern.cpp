/*
 * Fills, trims and reads out a pattern's scans in one of two layouts: per-group byte vectors
 * (values) or interleaved words, one word per group of groupMask in ascending group order. A
 * reader calls makeRoom once `scans` and `groupMask` are set, then fill for each run of scans,
 * then cutTo when the file turns out shorter; fill and cutTo work on whichever layout makeRoom
 * filled. writeTo and generationBuffer copy only the values layout into a generation buffer.
 * fromCapture builds a values pattern from a capture, with one signal per channel.
 */
#include "vk7248fp_loadedPattern.h"

#include "vk7248fp_capture.h"
#include "vk7248fp_exportMath.h"
#include "vk7248fp_importMath.h"

#include <algorithm>

namespace em = vk7248fp_exportMath;

std::vector<uint16_t> vk7248fp_loadedPattern::generationBuffer() const
{
    // The buffer holds only this pattern's own groups, so writeTo is given groupMask as the used
    // mask; a negative `scans` gives an empty buffer.
    const int used = em::groupsIn(groupMask);
    std::vector<uint16_t> buffer(size_t(std::max(scans, 0)) * size_t(used), 0);
    writeTo(buffer.data(), int(buffer.size()), groupMask, scans);
    return buffer;
}

void vk7248fp_loadedPattern::writeTo(uint16_t *buffer, int bufferWords, int usedMask,
                                     int length) const
{
    const int used = em::groupsIn(usedMask);
    if (!buffer || used == 0 || bufferWords < 1)
        return;
    // The scans copied are the fewer of `length` and `scans`, and no more than fit whole in the
    // buffer: 100 words for 2 groups allow 50.
    const int count = std::clamp(std::min(length, scans), 0, bufferWords / used);
    for (int g = 0; g < int(values.size()); ++g) {
        // A group is written only when both the buffer's layout and this pattern carry it. In the
        // words layout the values are empty, so n is 0 and nothing is written.
        const int slot = em::slotOf(usedMask, g);
        if (slot < 0 || !((groupMask >> g) & 1))
            continue;
        const std::vector<uint8_t> &v = values[size_t(g)];
        const int n = std::min(count, int(v.size()));
        for (int i = 0; i < n; ++i)
            buffer[size_t(i) * size_t(used) + size_t(slot)] = v[size_t(i)];
    }
}

void vk7248fp_loadedPattern::makeRoom(Layout layout)
{
    const size_t count = size_t(std::max(scans, 0));
    // Both layouts are cleared first, so after any call only one holds data; fill and cutTo tell
    // which layout it is by which one is non-empty.
    words.clear();
    for (std::vector<uint8_t> &v : values)
        v.clear();
    if (layout == Layout::Words) {
        // Only the six card groups count toward a scan's words; fill and cutTo take their stride
        // from the same mask.
        words.assign(count * size_t(em::groupsIn(groupMask & 0x3F)), 0);
        return;
    }
    for (size_t g = 0; g < values.size(); ++g)
        if ((groupMask >> g) & 1)
            values[g].assign(count, 0);
}

void vk7248fp_loadedPattern::fill(int64_t from, int64_t to, const std::array<uint8_t, 6> &groups)
{
    from = std::max<int64_t>(from, 0);
    // The range is held to [0, scans): from -5 to scans + 10 fills every scan.
    to = std::min<int64_t>(to, scans);
    if (to <= from)
        return;
    const int stride = em::groupsIn(groupMask & 0x3F);
    if (!words.empty()) {
        // The scan's words once, then copied along.
        std::array<uint16_t, 6> scan{};
        int slot = 0;
        for (size_t g = 0; g < groups.size(); ++g)
            if ((groupMask >> g) & 1)
                scan[size_t(slot++)] = groups[g];
        const size_t end = std::min(size_t(to) * size_t(stride), words.size());
        uint16_t *w = words.data();
        // Each whole scan from `from` onward gets its stride words. The bound against words.size()
        // keeps a range longer than what makeRoom allotted inside the vector.
        for (size_t i = size_t(from) * size_t(stride); i + size_t(stride) <= end;
             i += size_t(stride))
            for (int s = 0; s < stride; ++s)
                w[i + size_t(s)] = scan[size_t(s)];
        return;
    }
    for (size_t g = 0; g < values.size(); ++g) {
        std::vector<uint8_t> &v = values[g];
        if (!((groupMask >> g) & 1) || v.empty())
            continue;
        std::fill(v.begin() + std::min<int64_t>(from, int64_t(v.size())),
                  v.begin() + std::min<int64_t>(to, int64_t(v.size())), groups[g]);
    }
}

void vk7248fp_loadedPattern::cutTo(int count)
{
    // cutTo only shrinks: a count above `scans` keeps `scans`, and a negative one empties the
    // pattern. Every filled vector is resized, so each stays `count` long, or `count` times the
    // stride for words.
    count = std::clamp(count, 0, std::max(scans, 0));
    scans = count;
    if (!words.empty())
        words.resize(size_t(count) * size_t(em::groupsIn(groupMask & 0x3F)));
    for (std::vector<uint8_t> &v : values)
        if (!v.empty())
            v.resize(size_t(count));
}

vk7248fp_loadedPattern vk7248fp_loadedPattern::fromCapture(const vk7248fp_capture &capture,
                                                           int first, int count)
{
    vk7248fp_loadedPattern pattern;
    const em::ScanRange range =
        capture.buffer ? em::scanRange(capture.scans, first, count) : em::ScanRange{0, 0};
    const int stride = em::groupsIn(capture.groupMask);
    pattern.scans = range.count;
    pattern.fileScans = range.count;
    pattern.groupMask = capture.groupMask & 0x3F;
    if (em::rateKnown(capture.scanRateHz))
        pattern.scanRateHz = capture.scanRateHz;
    // Groups come from the capture's mask. Each of a group's 8 channels becomes a one-bit signal
    // named as the capture names it, so nameChannels leaves a channel blank when that name is its
    // own G<g>_CH<n>.
    for (int g = 0; g < int(pattern.values.size()); ++g) {
        const int slot = em::slotOf(capture.groupMask, g);
        if (slot < 0)
            continue;
        for (int c = g * 8; c < g * 8 + 8; ++c) {
            PlacedSignal signal{em::channelName(capture, c), {c}, {em::channelName(capture, c)}};
            vk7248fp_importMath::nameChannels(signal.bitNames, signal.channels,
                                              &pattern.channelNames);
            pattern.mapping << vk7248fp_importMath::describe(signal.name, signal.channels);
            pattern.placedSignals.push_back(std::move(signal));
        }
        std::vector<uint8_t> &v = pattern.values[size_t(g)];
        v.resize(size_t(range.count));
        for (int i = 0; i < range.count; ++i)
            v[size_t(i)] = uint8_t(
                capture.buffer[size_t(range.first + i) * size_t(stride) + size_t(slot)] & 0xFF);
    }
    return pattern;
}
