// Pattern runs under load on the bench's real clock, for ThreadSanitizer: a
// run's thread makes the driver calls while the owner's thread reads its
// progress, stops it, abandons it or destroys it, and its reports and end
// cross to the owner's thread as queued signals; an infinite generation's
// two lookers are let go at the same moment, look after look. Every run must
// end with the card stopped and nothing left open. A plain program, so that
// scripts/run-tsan.sh can build it with ThreadSanitizer with the card's
// windowless library.
#include "../common/StressCheck.h"
#include "SimBench.h"
#include "vk7248.h"
#include "vk7248fp_patternRun.h"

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

    for (int round = 0; round < 3; ++round) {
        // Stopped by the user.
        for (int kind = 0; kind < 2; ++kind) {
            vk7248fp_patternRun run(vi);
            int reports = 0;
            bool finished = false;
            QObject::connect(&run, &vk7248fp_patternRun::driverReport, [&] { ++reports; });
            QObject::connect(&run, &vk7248fp_patternRun::finished, [&] { finished = true; });
            vk7248fp_patternRun::Settings s;
            s.groupMask = kind ? 0x15 : 0x03;
            s.scanRate = 500000.0;
            s.clkSrc = round == 2 ? 3 : 1;
            s.kind = kind ? vk7248fp_patternRun::Generation : vk7248fp_patternRun::Acquisition;
            s.scans = kind ? 500 : 16384;
            s.infinite = kind == 1;
            s.pattern = pattern.data();
            expect(run.start(s), "start");
            runFor(&run, 60);
            run.stop();
            QElapsedTimer waited;
            waited.start();
            while (!finished && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            expect(finished, "a stopped run finishes");
            expect(!run.isRunning(), "no run after finished");
            expect(cardStopped(vi), "the card stopped after a stop");
        }
        // Both lookers of an infinite generation let go at once, each time.
        {
            using Looker = vk7248fp_patternRun::Looker;
            vk7248fp_patternRun run(vi);
            bool finished = false;
            QObject::connect(&run, &vk7248fp_patternRun::finished, [&] { finished = true; });
            run.setPacing(vk7248fp_patternRun::Pacing::Stepped);
            vk7248fp_patternRun::Settings s;
            s.kind = vk7248fp_patternRun::Generation;
            s.groupMask = 0x15;
            s.scanRate = 10000.0;
            s.scans = 500;
            s.infinite = true;
            s.pattern = pattern.data();
            expect(run.start(s), "start");
            QElapsedTimer waited;
            waited.start();
            for (int look = 0; look < 200 && waited.elapsed() < 5000;) {
                if (run.waitsForStep(Looker::First) && run.waitsForStep(Looker::Second)) {
                    if (++look == 200)
                        run.stop();
                    run.step(Looker::First);
                    run.step(Looker::Second);
                }
                (void)run.progress();
            }
            while (!finished && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            expect(finished, "a run of two lookers finishes");
            expect(!run.endedInUnderrun(), "no underrun while both look");
            expect(cardStopped(vi), "the card stopped after a stop");
        }
        // Abandoned, then destroyed while running.
        for (int end = 0; end < 2; ++end) {
            auto run = std::make_unique<vk7248fp_patternRun>(vi);
            vk7248fp_patternRun::Settings s;
            s.kind = vk7248fp_patternRun::Generation;
            s.groupMask = 0x3F;
            s.scanRate = 800000.0;
            s.scans = 500;
            s.infinite = true;
            s.pattern = pattern.data();
            expect(run->start(s), "start");
            runFor(run.get(), 40);
            if (end == 0)
                run->abandon();
            run.reset();
            runFor(nullptr, 5);
            expect(cardStopped(vi), "the card stopped after an abandoned run");
        }
    }
    vk7248_close(vi);
    expect(bench.openObjects() == 0, "nothing left open");
    return stresscheck::finish("stress_patternRun", " checks");
}
