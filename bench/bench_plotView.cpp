// Cost of showing whole captures: building the min/max reduction of 2^20
// scans of one group; drawing the whole capture (16384, 2^20 and 2^24
// scans, eight channels, a group toggle with every paint it causes) beside
// a bare QwtPlot replotting as many points as the plot draws; measuring a
// clock and a quiet channel over 2^24 scans; and a search of 2^20 scans of six groups that finds
// nothing. Prints "name value unit" lines.
#include "BarePlot.h"
#include "BenchTiming.h"
#include "PaintCounter.h"
#include "vk7248fp_channelMeasure.h"
#include "vk7248fp_globals.h"
#include "vk7248fp_patternPlot.h"
#include "vk7248fp_scanCondition.h"
#include "vk7248fp_scanReduction.h"

#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int million = 1 << 20;

// Scans of `groups` groups as a card's inputs look: slow counters, a few
// clocks, bursts and one-scan glitches, so most pixel columns of a whole
// capture hold both levels of some channels and quiet stretches of others.
std::shared_ptr<std::vector<uint16_t>> capture(int scans, int groups)
{
    auto words = std::make_shared<std::vector<uint16_t>>(size_t(scans) * size_t(groups));
    std::mt19937 random(7);
    for (int s = 0; s < scans; ++s) {
        for (int g = 0; g < groups; ++g) {
            unsigned v = unsigned(s >> (g + 4)) & 0x0F;     // counters
            v |= (s & 1) << 4;                              // the fastest clock
            v |= ((s >> 5) & 1) << 5;                       // a slower one
            v |= (s % 40000 < 300 ? (s >> 2) & 1 : 0) << 6; // bursts
            v |= (random() % 5000 == 0) << 7;               // glitches
            (*words)[size_t(s) * size_t(groups) + size_t(g)] = uint16_t(v);
        }
    }
    return words;
}

vk7248fp_scanView viewOf(const std::shared_ptr<std::vector<uint16_t>> &words, int scans, int groups)
{
    vk7248fp_scanView view;
    view.words = words->data();
    view.wordCount = int64_t(words->size());
    view.stride = groups;
    view.scans = scans;
    view.groupMask = (1 << groups) - 1;
    view.scanRateHz = 833333.333;
    view.keeper = words;
    return view;
}

// The whole capture shown, then groups 1 and 2 in turn at fit, each with
// every paint, against the bare replot of the same points.
void fit(const char *name, int scans, bool printRatio)
{
    QWidget tab;
    auto *layout = new QVBoxLayout(&tab);
    auto *plot = new vk7248fp_patternPlot(&tab, layout, "", vk7248fp_patternPlot::HelpAsIs,
                                          vk7248fp_patternPlot::LeaveScanPitch);
    tab.resize(1000, 700);
    tab.show();
    if (!QTest::qWaitForWindowExposed(&tab))
        std::fprintf(stderr, "window not exposed\n");
    const auto words = capture(scans, 2);
    plot->showScans(viewOf(words, scans, 2));
    plot->zoomToFit();
    QCoreApplication::processEvents();
    // Both groups reduced once before timing: a toggle then folds and draws.
    plot->groupButton(1)->click();
    plot->groupButton(0)->click();
    QCoreApplication::processEvents();
    BarePlot bare(plot);
    const int runs = 101;
    const std::vector<double> t =
        mediansMs(runs, {[&](int i) {
                             plot->groupButton(i % 2 == 0 ? 1 : 0)->click();
                             QCoreApplication::processEvents();
                         },
                         [&](int) { bare.replot(); }});
    std::printf("plot_fit_%s %.3f ms\n", name, t[0]);
    std::printf("plot_fit_points_%s %d count\n", name, bare.count);
    std::printf("bare_replot_fit_%s %.3f ms\n", name, t[1]);
    if (printRatio)
        std::printf("plot_fit_ratio %.2f x\n", t[0] / t[1]);
    else
        std::printf("plot_fit_ratio_%s %.2f x\n", name, t[0] / t[1]);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    {
        const auto words = capture(million, 1);
        const vk7248fp_scanView view = viewOf(words, million, 1);
        vk7248fp_scanReduction reduction;
        const double reduce = medianMs(21, [&](int) {
            reduction.clear();
            reduction.prepare(view, 0);
        });
        std::printf("plot_reduce_1M_scans %.2f ms\n", reduce);
        std::printf("plot_reduction_1M_scans %.2f MiB\n", reduction.bytes() / 1048576.0);
    }

    fit("16384_scans", 16384, false);
    fit("1M_scans", million, true);
    // The largest captures the plot takes, as a recording or a file brings.
    fit("16M_scans", 16 * million, false);

    {
        // Measuring over 16 M scans, what the table does when the whole of
        // such a capture is shown: the fastest clock, which changes every
        // scan, and a quiet channel, through the reduction the plot keeps.
        const int scans = 16 * million;
        const auto words = capture(scans, 1);
        const vk7248fp_scanView view = viewOf(words, scans, 1);
        vk7248fp_scanReduction reduction;
        reduction.prepare(view, 0);
        int64_t rising = 0;
        // Taken in turn with the walk through every scan, so a busy machine
        // weighs on both alike.
        const std::vector<double> clocks = mediansMs(
            11, {[&](int) {
                     rising =
                         vk7248fp_channelMeasure::measure(view, 0, 4, 0, scans, &reduction).rising;
                 },
                 [&](int) { vk7248fp_channelMeasure::measure(view, 0, 4, 0, scans); }});
        const double clock = clocks[0];
        if (rising != scans / 2)
            std::fprintf(stderr, "%lld rising edges\n", static_cast<long long>(rising));
        const double quiet = medianMs(11, [&](int) {
            rising = vk7248fp_channelMeasure::measure(view, 0, 7, 0, scans, &reduction).rising;
        });
        std::printf("measure_clock_16M_scans %.2f ms\n", clock);
        std::printf("measure_clock_16M_scans_scan_by_scan %.2f ms\n", clocks[1]);
        std::printf("measure_quiet_16M_scans %.2f ms\n", quiet);
    }

    {
        const auto words = capture(million, 6);
        const vk7248fp_scanView view = viewOf(words, million, 6);
        vk7248fp_scanCondition never;
        QString error;
        // Group 1 meets its term now and then, group 6 never meets its own.
        if (!never.parse(QStringLiteral("G1=0x13/0x1F G6=0x0F/0xFF"), &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
        int found = 0;
        const double search = medianMs(21, [&](int) { found = never.next(view, -1); });
        if (found != -1)
            std::fprintf(stderr, "found scan %d\n", found);
        vk7248fp_scanCondition one;
        one.parse(QStringLiteral("G3=0xFF"), &error);
        const double searchOne = medianMs(21, [&](int) { found = one.next(view, -1); });
        if (found != -1)
            std::fprintf(stderr, "found scan %d\n", found);
        std::printf("search_1M_scans %.2f ms\n", search);
        std::printf("search_1M_scans_one_term %.2f ms\n", searchOne);
    }
    return 0;
}
