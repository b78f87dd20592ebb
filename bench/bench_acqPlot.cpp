// Cost of the acquisition plot and of a whole acquisition: a group toggle
// on the largest page (8192 scans, eight curves) and on a 40-scan page, with
// every paint it causes, side by side with a bare QwtPlot replotting the same
// points; and a 16384-scan acquisition at the top scan rate on the bench's
// real clock, from the click to the plotted result. Prints "name value unit"
// lines.
#include "BarePlot.h"
#include "BenchTiming.h"
#include "PaintCounter.h"
#include "SimBench.h"
#include "vk7248.h"
#include "vk7248fp_acqPatTab.h"
#include "vk7248fp_acqSetup.h"
#include "vk7248fp_card.h"
#include "vk7248fp_globals.h"
#include "vk7248fp_patternPlot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

void comparePage(const char *name, vk7248fp_acqPatTab &tab, int perPage)
{
    scansPerPage = perPage;
    vk7248fp_patternPlot *plot = tab.patternPlot();
    plot->refitPages();
    QCoreApplication::processEvents();
    const int runs = perPage > 1000 ? 31 : 401;
    BarePlot bare(plot);
    PaintCounter canvasPaints(plot->plot()->canvas());
    int togglePaints = 0;
    const std::vector<double> t =
        mediansMs(runs, {// Groups 1 and 2 in turn, as the user clicks them, with every paint.
                         [&](int i) {
                             const int before = canvasPaints.paints;
                             plot->groupButton(i % 2 == 0 ? 1 : 0)->click();
                             QCoreApplication::processEvents();
                             togglePaints += canvasPaints.paints - before;
                         },
                         [&](int) { bare.replot(); },
                         // The panel's plot repainted as it stands: its channel lines
                         // and labels are drawn too, which the bare plot does not have.
                         [&](int) {
                             plot->plot()->replot();
                             QCoreApplication::processEvents();
                         }});
    const double update = t[0], replot = t[1], ownReplot = t[2];
    const double paintsPerToggle = double(togglePaints) / runs;
    std::printf("plot_update_%s %.3f ms\n", name, update);
    std::printf("plot_paints_per_toggle_%s %.2f count\n", name, paintsPerToggle);
    std::printf("bare_replot_%s %.3f ms\n", name, replot);
    std::printf("plot_update_ratio_%s %.2f x\n", name, update / replot);
    std::printf("plot_replot_with_labels_%s %.3f ms\n", name, ownReplot);
    std::printf("plot_rebuild_ratio_%s %.2f x\n", name, update / ownReplot);
    std::printf("plot_update_fits_60hz_%s %d bool\n", name, update < 1000.0 / 60.0 ? 1 : 0);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    {
        // Demo data: 16384 scans of groups 1 and 2, as a real read-back would
        // leave.
        vk7248fp_acqPatTab tab(nullptr, 0);
        tab.resize(1000, 500);
        tab.show();
        if (!QTest::qWaitForWindowExposed(&tab))
            std::fprintf(stderr, "window not exposed\n");
        tab.setupDialog()->groupCheckBox(1)->setChecked(true);
        tab.setupDialog()->numOfScansBox()->setValue(16384);
        tab.acquireButton()->click();
        comparePage("8192_scans", tab, 8192);
        comparePage("40_scans", tab, 40);
    }

    // A real run at the top rate on the bench's real clock.
    simbench::SimBench &bench = simbench::SimBench::instance();
    bench.loadBuiltIn();
    bench.useRealClock();
    ViSession vi = 0;
    if (vk7248_init("VXI0::1::INSTR", 1, 1, 1, &vi) != VI_SUCCESS) {
        std::fprintf(stderr, "cannot open the card\n");
        return 1;
    }
    {
        scansPerPage = 40;
        vk7248fp_card card(vi);
        vk7248fp_acqPatTab tab(nullptr, &card);
        tab.resize(1000, 500);
        tab.show();
        if (!QTest::qWaitForWindowExposed(&tab))
            std::fprintf(stderr, "window not exposed\n");
        tab.setupDialog()->numOfScansBox()->setValue(16384);
        tab.setupDialog()->scanRateBox()->setValue(833.0);
        std::vector<double> totals;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer clock;
            clock.start();
            // The run goes on its own thread; its end and the plot's paint
            // come through the event loop.
            QEventLoop loop;
            QObject::connect(&tab, &vk7248fp_acqPatTab::startStopSignal, &loop, [&](bool stop) {
                if (stop)
                    loop.quit();
            });
            tab.acquireButton()->click();
            if (tab.isRunning())
                loop.exec();
            QCoreApplication::processEvents();
            totals.push_back(double(clock.nsecsElapsed()) / 1e6);
            if (tab.scanCount() != 16384)
                std::fprintf(stderr, "run %d read %d scans\n", i, tab.scanCount());
        }
        std::sort(totals.begin(), totals.end());
        const double acquisitionMs = 16384 / 833.0;
        std::printf("acq_16384_scans_click_to_plot %.2f ms\n", totals[totals.size() / 2]);
        std::printf("acq_16384_scans_card_time %.2f ms\n", acquisitionMs);
        std::printf("acq_16384_scans_panel_overhead %.2f ms\n",
                    totals[totals.size() / 2] - acquisitionMs);
    }
    vk7248_close(vi);
    return 0;
}
