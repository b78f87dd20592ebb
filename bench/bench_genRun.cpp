// A sustained infinite generation at the top scan rate with one pair of
// groups, on the bench's real clock, as the generation tab runs it: FIFO
// underruns (must be 0), refills per second and the CPU the watch loop takes.
// Prints "name value unit" lines.
#include "SimBench.h"
#include "vk7248.h"
#include "vk7248fp_genPatTab.h"
#include "vk7248fp_genSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;

    simbench::SimBench &bench = simbench::SimBench::instance();
    bench.loadBuiltIn();
    bench.useRealClock();
    ViSession vi = 0;
    if (vk7248_init("VXI0::1::INSTR", 1, 1, 1, &vi) != VI_SUCCESS) {
        std::fprintf(stderr, "cannot open the card\n");
        return 1;
    }

    int underruns = 0;
    int otherBoxes = 0;
    {
        vk7248fp_genPatTab tab(nullptr, vi);
        tab.show();
        vk7248fp_genSetup *setup = tab.setupDialog();
        // Groups 1 and 2 (one FIFO pair), the longest pattern, top rate.
        QTimer::singleShot(0, &tab, [setup] {
            setup->patternBox(0)->setCurrentIndex(2);
            setup->patternBox(1)->setCurrentIndex(6);
            setup->setNumOfScansMax();
            setup->lengthBox()->setValue(setup->lengthBox()->maximum());
            setup->infiniteBox()->setChecked(true);
            setup->scanRateBox()->setValue(833.0);
            setup->accept();
        });
        tab.setupButton()->click();
        const int length = tab.scanCount();

        // Boxes during the run are counted and answered "No".
        QTimer boxes;
        QObject::connect(&boxes, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            if (box->text().startsWith(QLatin1String("FIFO underrun")))
                ++underruns;
            else
                ++otherBoxes;
            box->done(QMessageBox::No);
        });
        boxes.start(1);
        QTimer::singleShot(int(seconds * 1000), &tab, [&tab] { tab.generateButton()->click(); });

        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        tab.generateButton()->click();
        const double elapsed = double(wall.nsecsElapsed()) / 1e9;
        const double cpu = cpuSeconds() - cpu0;
        const double played = tab.countLabel()->text().toDouble();

        std::printf("gen_pattern_length %d scans\n", length);
        std::printf("gen_run_time %.2f s\n", elapsed);
        std::printf("gen_scans_played %.0f scans\n", played);
        std::printf("gen_scan_rate_achieved %.0f scans/s\n", played / elapsed);
        std::printf("gen_underruns %d count\n", underruns);
        std::printf("gen_other_reports %d count\n", otherBoxes);
        // Every refill writes the whole pattern once more.
        std::printf("gen_refills_per_second %.1f 1/s\n", played / length / elapsed);
        std::printf("gen_watch_loop_cpu %.1f %%core\n", 100.0 * cpu / elapsed);
    }
    vk7248_close(vi);
    return underruns == 0 ? 0 : 2;
}
