// Cost of loading a pattern file at the size limit: a 64 MiB VCD, CSV and
// sigrok session of random six-group scans, far more scans than a reader
// keeps, so the whole text is checked and the first 65536 scans are kept
// (the session's samples past those are never decompressed). Prints "name
// value unit" lines: the median of a few runs.
#include "vk7248fp_capture.h"
#include "vk7248fp_csvReader.h"
#include "vk7248fp_csvWriter.h"
#include "vk7248fp_importMath.h"
#include "vk7248fp_loadedPattern.h"
#include "vk7248fp_srReader.h"
#include "vk7248fp_srWriter.h"
#include "vk7248fp_vcdReader.h"
#include "vk7248fp_vcdWriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Writer = QByteArray (*)(const vk7248fp_capture &, int, int);
using Reader = bool (*)(const QByteArray &, vk7248fp_loadedPattern *, QString *,
                        vk7248fp_loadProgress *);

// As many scans as fit the limit, written by `write`.
QByteArray fullFile(Writer write)
{
    std::vector<uint16_t> words;
    vk7248fp_capture capture;
    capture.groupMask = 0x3F;
    capture.scanRateHz = 10e3;
    capture.software = QStringLiteral("bench");
    int scans = 100000;
    QByteArray file;
    for (int attempt = 0; attempt < 4; ++attempt) {
        words.resize(size_t(scans) * 6);
        uint32_t x = 777;
        for (uint16_t &w : words) {
            x = x * 1664525u + 1013904223u;
            w = uint16_t(x >> 16);
        }
        capture.buffer = words.data();
        capture.scans = scans;
        file = write(capture, 0, scans);
        scans = int(double(scans) * 0.999 * double(vk7248fp_importMath::maxFileBytes) /
                    double(file.size()));
        if (file.size() <= vk7248fp_importMath::maxFileBytes &&
            file.size() > vk7248fp_importMath::maxFileBytes * 0.99)
            break;
    }
    return file;
}

double medianMs(const QByteArray &file, Reader read, int runs)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        vk7248fp_loadedPattern pattern;
        QString error;
        const auto t0 = std::chrono::steady_clock::now();
        if (!read(file, &pattern, &error, nullptr))
            std::fprintf(stderr, "refused: %s\n", qPrintable(error));
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main()
{
    const QByteArray vcd = fullFile(vk7248fp_vcdWriter::write);
    std::printf("import_vcd_64MiB %.0f ms\n", medianMs(vcd, vk7248fp_vcdReader::read, 3));
    const QByteArray csv = fullFile(vk7248fp_csvWriter::write);
    std::printf("import_csv_64MiB %.0f ms\n", medianMs(csv, vk7248fp_csvReader::read, 3));
    const QByteArray sr = fullFile(vk7248fp_srWriter::write);
    std::printf("import_sr_64MiB %.0f ms\n", medianMs(sr, vk7248fp_srReader::read, 3));
    return 0;
}
