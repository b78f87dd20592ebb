#include "vk7248fp_loadedPattern.h"

#include "vk7248fp_capture.h"
#include "vk7248fp_exportMath.h"
#include "vk7248fp_importMath.h"

#include <algorithm>

namespace em = vk7248fp_exportMath;

std::vector<uint16_t> vk7248fp_loadedPattern::generationBuffer() const
{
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
    const int count = std::clamp(std::min(length, scans), 0, bufferWords / used);
    for (int g = 0; g < int(values.size()); ++g) {
        const int slot = em::slotOf(usedMask, g);
        if (slot < 0 || !((groupMask >> g) & 1))
            continue;
        const std::vector<uint8_t> &v = values[size_t(g)];
        const int n = std::min(count, int(v.size()));
        for (int i = 0; i < n; ++i)
            buffer[size_t(i) * size_t(used) + size_t(slot)] = v[size_t(i)];
    }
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
