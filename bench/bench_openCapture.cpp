// Cost of "Open Capture": from the file chosen to the whole capture shown in
// the acquisition tab's plot (read on its thread, the scans handed to the
// plot at fit, every paint), for a VCD and a CSV of 2^20 scans of six groups
// of the built-in bench's stimulus, written by this panel's own writers; and
// the most heap the first opening of each held at once beside the size of
// its scans (the file itself is mapped, not read into the heap). Prints
// "name value unit" lines: the median of a few openings.
#include "BenchDescription.h"
#include "BenchTiming.h"
#include "Stimulus.h"
#include "vk7248fp_acqPatTab.h"
#include "vk7248fp_acqSetup.h"
#include "vk7248fp_capture.h"
#include "vk7248fp_captureFile.h"
#include "vk7248fp_captureOpen.h"
#include "vk7248fp_card.h"
#include "vk7248fp_patternPlot.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int scans = 1 << 20;
// One step of the stimulus (100 us) a scan: every scan changes.
constexpr double rateHz = 10e3;

// Scans of the built-in VXI card's six inputs at `rateHz`, as the card
// would take them: group 6 reads what group 5 gets.
std::vector<uint16_t> stimulusScans()
{
    const simbench::CardSpec card = simbench::BenchDescription::builtIn().resources[0].cards[0];
    std::vector<simbench::Stimulus> inputs;
    for (const simbench::StimulusSpec &spec : card.stimulus)
        inputs.emplace_back(spec);
    std::vector<uint16_t> words(size_t(scans) * 6);
    for (int k = 0; k < scans; ++k) {
        const auto t = int64_t(double(k) * 1e9 / rateHz);
        for (int g = 0; g < 6; ++g) {
            const simbench::Stimulus &s = inputs[size_t(g)];
            const int from = s.isLoopback() ? s.loopbackSource() - 1 : g;
            words[size_t(k) * 6 + size_t(g)] = inputs[size_t(from)].valueAt(t);
        }
    }
    return words;
}

// The heap in use, malloc's and the large blocks it maps alike.
double heapMiB()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / 1048576.0;
}

// The most heap in use while `work` runs, sampled every 0.2 ms.
double peakHeapMiB(const std::function<void()> &work)
{
    std::atomic<bool> done{false};
    std::atomic<double> peak{heapMiB()};
    std::thread sampler([&] {
        while (!done) {
            const double now = heapMiB();
            if (now > peak)
                peak = now;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    work();
    done = true;
    sampler.join();
    return std::max(peak.load(), heapMiB());
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    std::vector<uint16_t> words = stimulusScans();
    vk7248fp_capture capture;
    capture.buffer = words.data();
    capture.scans = scans;
    capture.groupMask = 0x3F;
    capture.scanRateHz = rateHz;
    capture.descriptor = QStringLiteral("VXI0::1::INSTR");
    capture.fcNumber = 1;
    capture.software = QStringLiteral("bench");
    const QString vcd = dir.filePath("stimulus.vcd");
    const QString csv = dir.filePath("stimulus.csv");
    QString error;
    if (!vk7248fp_captureFile::save(vcd, vk7248fp_captureFile::Format::Vcd, capture, 0, scans,
                                    &error) ||
        !vk7248fp_captureFile::save(csv, vk7248fp_captureFile::Format::Csv, capture, 0, scans,
                                    &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double scansMiB = double(words.size() * sizeof(uint16_t)) / 1048576.0;
    words = std::vector<uint16_t>();

    vk7248fp_acqPatTab tab(nullptr, vk7248fp_card::demo());
    tab.resize(1000, 700);
    tab.show();
    if (!QTest::qWaitForWindowExposed(&tab))
        std::fprintf(stderr, "window not exposed\n");
    vk7248fp_captureOpen *opener = tab.captureOpener();
    vk7248fp_patternPlot *plot = tab.patternPlot();
    bool failed = false;
    for (const QString &path : {vcd, csv}) {
        const QString name = QFileInfo(path).suffix();
        // Back to the card's few scans, so the first opening starts with no
        // file held.
        tab.acquireButton()->click();
        QCoreApplication::processEvents();
        const double before = heapMiB();
        const double peak = peakHeapMiB([&] {
            failed =
                !opener->openFile(path) || plot->scans() != scans || !plot->fitsWhole() || failed;
            QCoreApplication::processEvents();
        });
        const double ms = medianMs(5, [&](int) {
            opener->openFile(path);
            QCoreApplication::processEvents();
        });
        std::printf("open_capture_%s_1M_scans %.0f ms\n", qPrintable(name), ms);
        std::printf("open_capture_%s_1M_file %.1f MiB\n", qPrintable(name),
                    double(QFileInfo(path).size()) / 1048576.0);
        std::printf("open_capture_%s_1M_heap_peak %.1f MiB\n", qPrintable(name), peak - before);
        std::printf("open_capture_%s_1M_heap_peak_copies %.2f x\n", qPrintable(name),
                    (peak - before) / scansMiB);
    }
    if (failed)
        std::fprintf(stderr, "a file was not shown whole\n");
    return failed ? 1 : 0;
}
