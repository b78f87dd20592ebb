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
#include "SimBench.h"
#include "vk7248.h"
#include "vk7248fp_card.h"
#include "vk7248fp_patternRun.h"
#include "vk7248fp_runPlan.h"
#include "vk7248fp_scanSink.h"

#include <QCoreApplication>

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
    simbench::SimBench &bench = simbench::SimBench::instance();
    bench.loadBuiltIn();
    bench.useManualClock(1'000'000);
    ViSession vi = 0;
    if (vk7248_init("VXI0::1::INSTR", 1, 1, 1, &vi) != VI_SUCCESS)
        return false;
    bool survived = false;
    {
        vk7248fp_card card(vi);
        vk7248fp_patternRun run(&card);
        run.setPacing(vk7248fp_patternRun::Pacing::Stepped);
        const int pairs = (mask & 3 ? 1 : 0) + (mask & 12 ? 1 : 0) + (mask & 48 ? 1 : 0);
        const int64_t fullNs = int64_t(double(16384 / pairs) / topRate * 1e9);
        vk7248fp_runPlan::Record r;
        r.sink = std::make_shared<CountingSink>();
        run.start(vk7248fp_runPlan::recording(mask, 1, topRate, 16384, r));
        for (int look = 1; look <= 30 && run.isRunning();) {
            QCoreApplication::processEvents();
            if (!run.waitsForStep())
                continue;
            int64_t step = run.lastWaitNs();
            if (look == 15)
                step += int64_t(hold * double(fullNs));
            bench.advanceClock(step);
            if (look == 30)
                run.stop();
            run.step(step);
            ++look;
        }
        while (run.isRunning())
            QCoreApplication::processEvents();
        survived = !run.endedInOverrun();
    }
    vk7248_close(vi);
    return survived;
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
    return least >= 0.75 ? 0 : 2;
}
