// Pattern runs under load on the bench's real clock, for ThreadSanitizer: a
// run's thread makes the driver calls while the owner's thread reads its
// progress, stops it, abandons it or destroys it, calls the same card
// object itself, and its reports and end cross to the owner's thread as
// queued signals; a stop the card refuses ends the watch a second later.
// Every run must end with the card stopped and nothing left open, and no
// two calls may ever meet on the card's session (the bench ends the
// program if they do). A plain program, so that scripts/run-tsan.sh can
// build it with ThreadSanitizer with the card's windowless library.
#include "../common/StressCheck.h"
#include "SimBench.h"
#include "vk7248.h"
#include "vk7248fp_card.h"
#include "vk7248fp_patternRun.h"
#include "vk7248fp_runPlan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using stresscheck::expect;

const char *const kBench = R"({"resources": [{"descriptor": "VXI0::3::INSTR", "slot": 3,
    "carrierModel": 4862, "positions": 1,
    "cards": [{"position": 1, "externalClocks": {"3": 200000}}]}],
    "faults": [{"call": "vk7248_checkAsyncIO", "status": "0x3FFC0801", "times": 40}]})";

// Handles events for `ms` milliseconds, reading the run's progress all along.
void runFor(vk7248fp_patternRun *run, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (run)
            (void)run->progress();
    }
}

bool cardStopped(ViSession vi)
{
    ViInt16 state = 0;
    return vk7248_checkAsyncIO(vi, &state, nullptr, nullptr) >= 0 && state == vk7248_STATE_END;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    simbench::SimBench &bench = simbench::SimBench::instance();
    std::string error;
    if (!bench.loadJson(kBench, &error)) {
        std::fprintf(stderr, "bench refused: %s\n", error.c_str());
        return 2;
    }
    bench.useRealClock();
    ViSession vi = 0;
    if (vk7248_init("VXI0::3::INSTR", 1, 1, 1, &vi) != VI_SUCCESS)
        return 2;

    std::vector<uint16_t> pattern(6 * 500); // 500 scans of up to six groups
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = uint16_t(i * 7);
    vk7248fp_card card(vi);

    for (int round = 0; round < 3; ++round) {
        // Stopped by the user.
        for (int kind = 0; kind < 2; ++kind) {
            vk7248fp_patternRun run(&card);
            int reports = 0;
            bool finished = false;
            QObject::connect(&run, &vk7248fp_patternRun::driverReport, [&] { ++reports; });
            QObject::connect(&run, &vk7248fp_patternRun::finished, [&] { finished = true; });
            const int clock = round == 2 ? 3 : 1;
            const vk7248fp_runPlan s =
                kind ? vk7248fp_runPlan::generation(0x15, clock, 500000.0, 500, true,
                                                    pattern.data(), 16384)
                     : vk7248fp_runPlan::acquisition(0x03, clock, 500000.0, 16384, 16384);
            expect(run.start(s), "start");
            // The owner calls the same card meanwhile: its calls wait their turn.
            for (int i = 0; i < 20; ++i) {
                int16_t value = 0;
                card.readGroup(4, &value);
                runFor(&run, 3);
            }
            run.stop();
            QElapsedTimer waited;
            waited.start();
            while (!finished && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            expect(finished, "a stopped run finishes");
            expect(!run.isRunning(), "no run after finished");
            expect(cardStopped(vi), "the card stopped after a stop");
        }
        // A stop the card refuses, again and again: the watch ends a
        // second later all the same, and says so.
        {
            vk7248fp_patternRun run(&card);
            bool finished = false;
            bool unconfirmed = false;
            QObject::connect(&run, &vk7248fp_patternRun::finished, [&] { finished = true; });
            QObject::connect(&run, &vk7248fp_patternRun::stopNotConfirmed,
                             [&] { unconfirmed = true; });
            expect(run.start(vk7248fp_runPlan::generation(0x15, 1, 10000.0, 500, true,
                                                          pattern.data(), 16384)),
                   "start");
            runFor(&run, 20);
            bench.failCall("vk7248_stopAsyncIO", VI_ERROR_TMO, -1);
            run.stop();
            QElapsedTimer waited;
            waited.start();
            while (!finished && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            bench.clearFaults();
            expect(finished, "a run whose stop is refused finishes");
            expect(unconfirmed, "the refused stop is told");
            expect(waited.elapsed() >= 900, "the refused stop is tried for a second");
            vk7248_stopAsyncIO(vi, 0);
        }
        // Abandoned, then destroyed while running.
        for (int end = 0; end < 2; ++end) {
            auto run = std::make_unique<vk7248fp_patternRun>(&card);
            expect(run->start(vk7248fp_runPlan::generation(0x3F, 1, 800000.0, 500, true,
                                                           pattern.data(), 16384)),
                   "start");
            runFor(run.get(), 40);
            // A window that closes lets the run's thread finish on its own;
            // the destructor waits for it.
            if (end == 0)
                run->abandon(false);
            run.reset();
            runFor(nullptr, 5);
            expect(cardStopped(vi), "the card stopped after an abandoned run");
        }
    }
    vk7248_close(vi);
    expect(bench.openObjects() == 0, "nothing left open");
    return stresscheck::finish("stress_patternRun", " checks");
}
