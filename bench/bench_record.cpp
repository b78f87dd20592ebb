// Recordings: how long a recording's watch may be kept from running,
// starting just as a look falls due (the FIFO at its fullest), and no scan
// be lost, as a fraction of what the FIFO holds, the least over one and
// three pairs at the top rate, on the bench's manual clock
// (record_hold_tolerance_min, goal at least 0.75). Then recordings on the
// real clock at the top rate over three pairs: the CPU of the run and the
// writer (record_833k_3pairs_cpu), the overruns of them and those the
// machine's pauses do not explain (record_overruns_unexplained), and how
// much the resident memory grew over a long recording
// (record_rss_growth_60s). Prints "name value unit" lines.
#include "HeldLook.h"
#include "PauseWatch.h"
#include "SimBench.h"
#include "vk7248.h"
#include "vk7248fp_card.h"
#include "vk7248fp_patternRun.h"
#include "vk7248fp_recordingFile.h"
#include "vk7248fp_runPlan.h"
#include "vk7248fp_scanSink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

constexpr double topRate = 833333.333333;

// Keeps nothing: the scans are counted.
class CountingSink : public vk7248fp_scanSink
{
public:
    bool write(const uint16_t *, int scans, QString *) override
    {
        written += scans;
        return true;
    }
    bool markTrigger(int64_t, QString *) override { return true; }
    bool finish(bool, QString *) override { return true; }
    int64_t bytes() const override { return 0; }
    std::atomic<int64_t> written{0};
};

// Whether a recording of `mask` at the top rate on a card of 16384 words
// loses no scan when its watch is kept away for `hold` of what the FIFO
// holds just as a look falls due (stepped clock).
bool survivesHold(int mask, double hold)
{
    return survivesHeldLook(
        mask, topRate, hold,
        [&](vk7248fp_patternRun &run) {
            vk7248fp_runPlan::Record r;
            r.sink = std::make_shared<CountingSink>();
            run.start(vk7248fp_runPlan::recording(mask, 1, topRate, 16384, r));
        },
        [](vk7248fp_patternRun &run) { return !run.endedInOverrun(); });
}

// Resident memory of the process, in MiB.
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0.0;
}

struct Recorded {
    double cpuPercent = 0.0;
    double rssGrowthMiB = 0.0;
    double longestPauseMs = 0.0;
    bool overrun = false;
    int64_t scans = 0;
    int64_t bytes = 0;
};

// A recording of all six groups (three pairs) at the top rate for `seconds`
// on the real clock, into a VCD file, as the tool and the panel make it.
Recorded recordFor(double seconds, PauseWatch &pauses)
{
    Recorded out;
    simbench::SimBench &bench = simbench::SimBench::instance();
    bench.loadBuiltIn();
    bench.useRealClock();
    ViSession vi = 0;
    if (vk7248_init("VXI0::1::INSTR", 1, 1, 1, &vi) != VI_SUCCESS)
        return out;
    QTemporaryDir dir;
    {
        vk7248fp_card card(vi);
        vk7248fp_capture description;
        description.groupMask = 0x3F;
        description.scanRateHz = topRate;
        description.software = QStringLiteral("bench_record");
        auto file =
            std::make_shared<vk7248fp_recordingFile>(vk7248fp_recordingFile::Vcd, description);
        QString error;
        if (!file->open(dir.filePath(QStringLiteral("rec.vcd")), &error))
            return out;
        vk7248fp_runPlan::Record r;
        r.seconds = seconds;
        r.sink = file;
        vk7248fp_patternRun run(&card);
        QEventLoop loop;
        QObject::connect(&run, &vk7248fp_patternRun::finished, &loop, &QEventLoop::quit);
        // The figures start a second in, once the start's one-off work is
        // done and the buffers have grown to their size.
        double cpuAtSteady = -1.0, rssAtSteady = 0.0;
        QElapsedTimer wall;
        QTimer::singleShot(1000, &loop, [&] {
            cpuAtSteady = cpuSeconds() - pauses.cpuSeconds();
            rssAtSteady = residentMiB();
            wall.start();
        });
        pauses.reset();
        run.start(vk7248fp_runPlan::recording(0x3F, 1, topRate, 16384, r));
        loop.exec();
        if (cpuAtSteady >= 0.0 && wall.isValid()) {
            out.cpuPercent = 100.0 * (cpuSeconds() - pauses.cpuSeconds() - cpuAtSteady) /
                             (double(wall.nsecsElapsed()) / 1e9);
            out.rssGrowthMiB = residentMiB() - rssAtSteady;
        }
        out.longestPauseMs = pauses.longestMs();
        out.overrun = run.endedInOverrun();
        out.scans = run.progress().recorded;
        out.bytes = file->bytes();
    }
    vk7248_close(vi);
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    double least = 1.0;
    for (int mask : {0x01, 0x03, 0x15, 0x3F}) {
        double low = 0.0, high = 1.2;
        while (high - low > 0.005) {
            const double mid = (low + high) / 2;
            (survivesHold(mask, mid) ? low : high) = mid;
        }
        std::printf("record_hold_tolerance_mask%02x %.3f ratio\n", mask, low);
        least = std::min(least, low);
    }
    std::printf("record_hold_tolerance_min %.3f ratio\n", least);
    std::fflush(stdout);

    // Three pairs at the top rate: the FIFO holds 6.5 ms; at the tolerance
    // a machine pause longer than this explains an overrun.
    const double toleratedMs = least * double(16384 / 3) / topRate * 1e3;
    PauseWatch pauses;
    int overruns = 0, unexplained = 0;
    const Recorded ten = recordFor(10.0, pauses);
    std::printf("record_833k_3pairs_cpu %.1f %%core\n", ten.cpuPercent);
    std::printf("record_833k_3pairs_scans %lld count\n", static_cast<long long>(ten.scans));
    std::printf("record_833k_3pairs_file %.1f MiB\n", double(ten.bytes) / 1048576.0);
    std::printf("record_833k_3pairs_longest_machine_pause %.1f ms\n", ten.longestPauseMs);
    overruns += ten.overrun;
    unexplained += ten.overrun && ten.longestPauseMs < toleratedMs;
    std::fflush(stdout);
    const double longSeconds = qEnvironmentVariableIsSet("RECORD_SECONDS")
                                   ? qEnvironmentVariable("RECORD_SECONDS").toDouble()
                                   : 60.0;
    const Recorded minute = recordFor(longSeconds, pauses);
    std::printf("record_rss_growth_60s %.2f MiB\n", minute.rssGrowthMiB);
    std::printf("record_60s_seconds %.0f s\n", longSeconds);
    // An overrun ends a recording early: what the growth above was measured over.
    std::printf("record_60s_recorded_seconds %.1f s\n", double(minute.scans) / topRate);
    std::printf("record_60s_longest_machine_pause %.1f ms\n", minute.longestPauseMs);
    overruns += minute.overrun;
    unexplained += minute.overrun && minute.longestPauseMs < toleratedMs;
    std::printf("record_overruns_total %d count\n", overruns);
    std::printf("record_overruns_unexplained %d count\n", unexplained);
    return least >= 0.75 && unexplained == 0 && ten.cpuPercent <= 15.0 && minute.rssGrowthMiB < 10.0
               ? 0
               : 2;
}
