// First, on the bench's manual clock, how long an infinite generation's
// watch may be kept from running, starting at the worst moment (just as a
// look falls due, the FIFO at its lowest), and the card still play on: as a
// fraction of what a full FIFO plays, the least over one and three pairs and
// patterns of 1, 20 and the most scans at the top rate
// (gen_hold_tolerance_min).
//
// Then sustained runs on the real clock, as the pattern tabs run them.
// Infinite generations at the top scan rate with one and three pairs of
// groups and the shortest and longest patterns, and one with a modal box
// open for 3 s in the middle: the underruns of them all, those of runs
// whose machine never paused as long as the FIFO holds at that tolerance
// (gen_underruns_unexplained, must be 0), and the highest CPU any of them
// took, from half a second in to each run's end. Beside them, the longest
// time bare threads of this process, one on each core, sleeping half a
// millisecond overslept during each run: a core held for longer than the
// FIFO lasts starves the run on it. Then an acquisition waiting on a clock
// that never ticks: its CPU. Prints "name value unit" lines.
#include "HeldLook.h"
#include "PauseWatch.h"
#include "SimBench.h"
#include "vk7248.h"
#include "vk7248fp_acqPatTab.h"
#include "vk7248fp_acqSetup.h"
#include "vk7248fp_card.h"
#include "vk7248fp_genPatTab.h"
#include "vk7248fp_genSetup.h"
#include "vk7248fp_patternRun.h"
#include "vk7248fp_runPlan.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const char *const heldBoxName = "heldBox";

// Answers every report box "No", counting underruns; a box held open on
// purpose is left alone.
class BoxCounter : public QObject
{
public:
    // Answers each box as it is shown, so that counting costs the run
    // nothing while no box is up.
    BoxCounter() { qApp->installEventFilter(this); }
    ~BoxCounter() override { qApp->removeEventFilter(this); }
    int underruns = 0;
    int unexplained = 0;
    int others = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (!box || box->objectName() == QLatin1String(heldBoxName))
            return false;
        if (box->text().startsWith(QLatin1String("FIFO underrun")))
            ++underruns;
        else
            ++others;
        // Which report it was, for whoever reads the figures.
        std::fprintf(stderr, "report: %s\n", qPrintable(box->text()));
        // Answered once its own loop runs; a box closed while it is being
        // shown would leave that loop waiting.
        QPointer<QMessageBox> shown(box);
        QTimer::singleShot(0, this, [shown] {
            if (shown)
                shown->done(QMessageBox::No);
        });
        return false;
    }
};

template <typename Tab> void waitForEnd(Tab *tab)
{
    QEventLoop loop;
    QObject::connect(tab, &Tab::startStopSignal, &loop, [&](bool stop) {
        if (stop)
            loop.quit();
    });
    if (tab->isRunning())
        loop.exec();
}

struct Outcome {
    int underruns = 0;
    int unexplained = 0;
    int others = 0;
    double cpuPercent = 0.0;
    double scansPerSecond = 0.0;
    double longestPauseMs = 0.0;
    double seconds = 0.0;
};

// An infinite generation of `length` scans (0: the longest) on the groups of
// `mask` at the top rate for `seconds`, optionally with a box held open for
// `boxSeconds` in the middle.
Outcome generate(vk7248fp_card *card, int mask, int length, double seconds, double boxSeconds,
                 PauseWatch &pauses)
{
    Outcome out;
    vk7248fp_genPatTab tab(nullptr, card);
    tab.show();
    vk7248fp_genSetup *setup = tab.setupDialog();
    QTimer::singleShot(0, &tab, [setup, mask, length] {
        for (int g = 0; g < 6; ++g)
            setup->patternBox(g)->setCurrentIndex((mask >> g) & 1 ? 1 + g % 6 : 0);
        setup->setNumOfScansMax();
        setup->lengthBox()->setValue(length > 0 ? length : setup->lengthBox()->maximum());
        setup->infiniteBox()->setChecked(true);
        setup->scanRateBox()->setValue(833.333333);
        setup->accept();
    });
    tab.setupButton()->click();

    BoxCounter boxes;
    if (boxSeconds > 0) {
        QTimer::singleShot(int((seconds - boxSeconds) / 2 * 1000), &tab, [boxSeconds] {
            QMessageBox held(QMessageBox::Information, QStringLiteral("Held"),
                             QStringLiteral("A box held open during the run"));
            held.setObjectName(QLatin1String(heldBoxName));
            QTimer::singleShot(int(boxSeconds * 1000), &held, &QDialog::accept);
            held.exec();
        });
    }
    QTimer::singleShot(int(seconds * 1000), &tab, [&tab] {
        if (tab.isRunning())
            tab.generateButton()->click();
    });
    // The run's figures start half a second in, once the start's one-off
    // work (set-up, the full FIFO's first write, the first paints) is done,
    // so that they show the watch's own pace. They stop at its end (an
    // underrun, or the finish after a stop) or at its first report: the
    // boxes shown then are not the run's work.
    std::once_flag ended;
    double cpuAtEnd = 0.0;
    double secondsAtEnd = 0.0;
    double cpuAtSteady = -1.0;
    double secondsAtSteady = 0.0;
    QElapsedTimer wall;
    const auto processCpu = [&pauses] { return cpuSeconds() - pauses.cpuSeconds(); };
    const auto markEnd = [&] {
        std::call_once(ended, [&] {
            cpuAtEnd = processCpu();
            secondsAtEnd = double(wall.nsecsElapsed()) / 1e9;
        });
    };
    vk7248fp_patternRun *run = tab.patternRun();
    QObject::connect(run, &vk7248fp_patternRun::underrun, run, markEnd, Qt::DirectConnection);
    // A failing call's box, such as a write the card refused as it ran dry,
    // is the window's work too; a clean run reports nothing.
    QObject::connect(run, &vk7248fp_patternRun::driverReport, run, markEnd, Qt::DirectConnection);
    QObject::connect(run, &vk7248fp_patternRun::finished, run, markEnd, Qt::DirectConnection);
    QTimer::singleShot(500, &tab, [&] {
        cpuAtSteady = processCpu();
        secondsAtSteady = double(wall.nsecsElapsed()) / 1e9;
    });
    pauses.reset();
    const double cpu0 = processCpu();
    wall.start();
    tab.generateButton()->click();
    waitForEnd(&tab);
    markEnd();
    out.longestPauseMs = pauses.longestMs();
    out.seconds = secondsAtEnd;
    if (cpuAtSteady >= 0.0 && secondsAtEnd >= secondsAtSteady + 0.5)
        out.cpuPercent = 100.0 * (cpuAtEnd - cpuAtSteady) / (secondsAtEnd - secondsAtSteady);
    else
        out.cpuPercent = 100.0 * (cpuAtEnd - cpu0) / secondsAtEnd;
    out.scansPerSecond = run->progress().scans / secondsAtEnd;
    // The underrun box may still be on its way.
    QCoreApplication::processEvents();
    out.underruns = boxes.underruns + (tab.patternRun()->endedInUnderrun() && !boxes.underruns);
    out.others = boxes.others;
    return out;
}

constexpr double topRate = 833333.333333;

// Whether an infinite generation of `length` scans on `mask` at the top
// rate, on a card of 16384 words, plays on when its watch is kept away for
// `hold` of a full FIFO's time just as a look falls due (stepped clock).
bool survivesHold(int mask, int length, double hold)
{
    const int groups = __builtin_popcount(unsigned(mask));
    std::vector<uint16_t> pattern(size_t(length) * size_t(groups));
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = uint16_t(i * 37 & 0xFF);
    return survivesHeldLook(
        mask, topRate, hold,
        [&](vk7248fp_patternRun &run) {
            run.start(vk7248fp_runPlan::generation(mask, 1, topRate, length, true, pattern.data(),
                                                   16384));
        },
        [](vk7248fp_patternRun &run) { return !run.endedInUnderrun(); });
}

// The longest hold (as a fraction of a full FIFO's time, to 0.005) that
// every case survives.
double holdToleranceMin()
{
    struct Case {
        int mask;
        int length;
    };
    // The longest patterns of one and three pairs: half the FIFO, within
    // the 32768-word buffer.
    const Case cases[] = {{0x01, 1}, {0x01, 20}, {0x03, 8192}, {0x15, 1}, {0x15, 20}, {0x3F, 2730}};
    double least = 1.0;
    for (const Case &c : cases) {
        double low = 0.0, high = 1.2;
        while (high - low > 0.005) {
            const double mid = (low + high) / 2;
            (survivesHold(c.mask, c.length, mid) ? low : high) = mid;
        }
        std::printf("gen_hold_tolerance_mask%02x_len%d %.3f ratio\n", c.mask, c.length, low);
        least = std::min(least, low);
    }
    return least;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    // An optional second argument runs only the generation case of that name.
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();

    const double tolerance = holdToleranceMin();
    std::printf("gen_hold_tolerance_min %.3f ratio\n", tolerance);
    std::fflush(stdout);

    simbench::SimBench &bench = simbench::SimBench::instance();
    bench.loadBuiltIn();
    bench.useRealClock();
    ViSession vi = 0;
    if (vk7248_init("VXI0::1::INSTR", 1, 1, 1, &vi) != VI_SUCCESS) {
        std::fprintf(stderr, "cannot open the card\n");
        return 1;
    }
    vk7248fp_card card(vi);

    struct Case {
        const char *name;
        int mask;
        int length;
        double boxSeconds;
    };
    const Case cases[] = {
        {"1pair_len20", 0x01, 20, 0.0},           {"1pair_lenmax", 0x03, 0, 0.0},
        {"3pairs_len20", 0x15, 20, 0.0},          {"3pairs_lenmax", 0x3F, 0, 0.0},
        {"1pair_len8192_box3s", 0x01, 8192, 3.0},
    };
    int underruns = 0;
    int unexplained = 0;
    int others = 0;
    double cpuMax = 0.0;
    double pauseMax = 0.0;
    PauseWatch pauses;
    for (const Case &c : cases) {
        if (!only.isEmpty() && only != c.name)
            continue;
        const Outcome o = generate(&card, c.mask, c.length, seconds, c.boxSeconds, pauses);
        std::printf("gen_%s_underruns %d count\n", c.name, o.underruns);
        std::printf("gen_%s_cpu %.1f %%core\n", c.name, o.cpuPercent);
        std::printf("gen_%s_scan_rate %.0f scans/s\n", c.name, o.scansPerSecond);
        std::printf("gen_%s_longest_machine_pause %.1f ms\n", c.name, o.longestPauseMs);
        std::fflush(stdout);
        underruns += o.underruns;
        // What the FIFO holds at the tolerance: a machine that paused
        // longer explains an underrun.
        const int pairs = (c.mask & 3 ? 1 : 0) + (c.mask & 12 ? 1 : 0) + (c.mask & 48 ? 1 : 0);
        const double toleratedMs = tolerance * double(16384 / pairs) / topRate * 1e3;
        if (o.longestPauseMs < toleratedMs)
            unexplained += o.underruns;
        others += o.others;
        std::printf("gen_%s_run_seconds %.2f s\n", c.name, o.seconds);
        // A run an underrun cut short within its first second has no
        // figure of its own pace: its CPU is mostly the start's.
        if (o.seconds >= 1.0)
            cpuMax = std::max(cpuMax, o.cpuPercent);
        pauseMax = std::max(pauseMax, o.longestPauseMs);
    }
    std::printf("gen_underruns_total %d count\n", underruns);
    std::printf("gen_underruns_unexplained %d count\n", unexplained);
    std::printf("gen_other_reports %d count\n", others);
    std::printf("gen_watch_cpu_max %.1f %%core\n", cpuMax);
    std::printf("gen_longest_machine_pause %.1f ms\n", pauseMax);

    {
        // "Motherboard" never ticks on the built-in bench.
        vk7248fp_acqPatTab tab(nullptr, &card);
        tab.show();
        tab.setupDialog()->clockSourceBox()->setCurrentIndex(1);
        BoxCounter boxes;
        QTimer::singleShot(3000, &tab, [&tab] { tab.acquireButton()->click(); });
        const double cpu0 = cpuSeconds() - pauses.cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        tab.acquireButton()->click();
        waitForEnd(&tab);
        const double elapsed = double(wall.nsecsElapsed()) / 1e9;
        const double cpu = cpuSeconds() - pauses.cpuSeconds() - cpu0;
        std::printf("acq_wait_cpu %.2f %%core\n", 100.0 * cpu / elapsed);
    }
    vk7248_close(vi);
    return unexplained == 0 && tolerance >= 0.75 ? 0 : 2;
}
