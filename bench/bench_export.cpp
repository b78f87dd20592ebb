// Cost of saving a capture: a full 16384-scan, six-group capture written as
// VCD and as CSV, the way "Save Data As..." and the command-line tool do.
// Every group carries random values, the most changes a VCD can have.
// Prints "name value unit" lines: the median of several runs.
#include "vk7248fp_capture.h"
#include "vk7248fp_csvWriter.h"
#include "vk7248fp_vcdWriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double medianMs(const std::function<size_t()> &work, int runs)
{
    std::vector<double> ms;
    size_t sink = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        sink += work();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    if (sink == 0)
        std::fprintf(stderr, "nothing was written\n");
    return ms[ms.size() / 2];
}

} // namespace

int main()
{
    constexpr int scans = 16384;
    std::vector<uint16_t> words(size_t(scans) * 6);
    uint32_t x = 12345;
    for (uint16_t &w : words) {
        x = x * 1664525u + 1013904223u;
        w = uint16_t(x >> 16);
    }
    vk7248fp_capture capture;
    capture.buffer = words.data();
    capture.scans = scans;
    capture.groupMask = 0x3F;
    capture.scanRateHz = 833.333333e3;
    capture.descriptor = QStringLiteral("VXI0::1::INSTR");
    capture.fcNumber = 1;
    capture.serialNumber = QStringLiteral("0x72480001");
    capture.software = QStringLiteral("bench");

    std::printf(
        "export_vcd_16384x6 %.1f ms\n",
        medianMs([&] { return size_t(vk7248fp_vcdWriter::write(capture, 0, scans).size()); }, 9));
    std::printf(
        "export_csv_16384x6 %.1f ms\n",
        medianMs([&] { return size_t(vk7248fp_csvWriter::write(capture, 0, scans).size()); }, 9));
    return 0;
}
