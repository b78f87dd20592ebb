// Captures for the file format tests: a sample buffer with its description,
// filled with values that change in some scans and stand still in others and
// carry rubbish in the unused upper byte, as the writers must ignore it.
#ifndef CAPTURETESTSUPPORT_H
#define CAPTURETESTSUPPORT_H

#include "vk7248fp_capture.h"
#include "vk7248fp_exportMath.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace capturetest {

// Owns the buffer that `capture` views.
struct TestCapture {
    std::vector<uint16_t> words;
    vk7248fp_capture capture;
};

inline std::unique_ptr<TestCapture> make(int groupMask, int scans, double rateHz, uint32_t seed = 1,
                                         int clockSource = 1)
{
    auto t = std::make_unique<TestCapture>();
    const int stride = vk7248fp_exportMath::groupsIn(groupMask);
    t->words.resize(size_t(scans) * size_t(stride));
    uint32_t x = seed;
    for (int k = 0; k < scans; ++k) {
        for (int s = 0; s < stride; ++s) {
            x = x * 1664525u + 1013904223u;
            uint16_t word = uint16_t(x >> 8);
            // Every third scan a group keeps its value, so that some scans change nothing.
            if (k % 3 == 2)
                word = uint16_t((t->words[size_t(k - 1) * stride + s] & 0xFF) | (x & 0xFF00));
            t->words[size_t(k) * stride + s] = word;
        }
    }
    vk7248fp_capture &c = t->capture;
    c.buffer = t->words.data();
    c.scans = scans;
    c.groupMask = groupMask;
    c.scanRateHz = rateHz;
    c.clockSource = clockSource;
    c.descriptor = QStringLiteral("VXI0::1::INSTR");
    c.fcNumber = 1;
    c.serialNumber = QStringLiteral("0x72480001");
    c.software = QStringLiteral("Kestrion 7248 Soft Front Panel 4.3.3");
    c.date = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    return t;
}

// The value of group `group` (0 to 5) in scan `scan` of a capture.
inline int value(const vk7248fp_capture &c, int scan, int group)
{
    const int stride = vk7248fp_exportMath::groupsIn(c.groupMask);
    return c.buffer[size_t(scan) * stride + vk7248fp_exportMath::slotOf(c.groupMask, group)] & 0xFF;
}

} // namespace capturetest

#endif
