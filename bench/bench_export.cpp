// Cost of saving a capture: a full 16384-scan, six-group capture written as
// VCD, CSV and a sigrok session, the way "Save Data As..." and the
// command-line tool do. Every group carries random values, the most changes
// a VCD can have. Then the time the real sigrok-cli takes to read our VCD
// of it (and write it out again as its own VCD, to /dev/null) at 37 kHz and
// at the rate that gives a reader the most samples a scan (499 units of
// 100 ns at 20.04 kHz). Prints "name value unit" lines: the median of
// several runs.
#include "vk7248fp_capture.h"
#include "vk7248fp_csvWriter.h"
#include "vk7248fp_exportMath.h"
#include "vk7248fp_srWriter.h"
#include "vk7248fp_vcdWriter.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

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

// sigrok-cli reading the VCD of `capture`; -1 when it is missing or fails.
double sigrokReadsMs(const vk7248fp_capture &capture)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("sigrok-cli"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.vcd"));
    QFile file(path);
    if (program.isEmpty() || !file.open(QIODevice::WriteOnly))
        return -1;
    file.write(vk7248fp_vcdWriter::write(capture, 0, capture.scans));
    file.close();
    bool failed = false;
    const double ms = medianMs(
        [&] {
            QProcess sigrok;
            sigrok.setStandardOutputFile(QProcess::nullDevice());
            sigrok.start(program, {QStringLiteral("-i"), path, QStringLiteral("-O"),
                                   QStringLiteral("vcd")});
            failed = failed || !sigrok.waitForFinished(120000) || sigrok.exitCode() != 0;
            return size_t(1);
        },
        3);
    return failed ? -1 : ms;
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
    std::printf(
        "export_sr_16384x6 %.1f ms\n",
        medianMs([&] { return size_t(vk7248fp_srWriter::write(capture, 0, scans).size()); }, 9));

    int status = 0;
    for (const auto &[name, rate] : {std::pair{"37khz", 37e3}, std::pair{"20.04khz", 20.04e3}}) {
        capture.scanRateHz = rate;
        const double ms = sigrokReadsMs(capture);
        const vk7248fp_exportMath::Timescale ts = vk7248fp_exportMath::timescaleFor(rate);
        std::printf("sigrok_reads_vcd_16384x6_%s %.0f ms (%.4g units a scan)\n", name, ms,
                    ts.periodUnits);
        // The goal: a reader opens the file in under 2 s.
        if (ms < 0 || ms >= 2000)
            status = 1;
    }
    return status;
}
