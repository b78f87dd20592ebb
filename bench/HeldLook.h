#ifndef HELDLOOK_H
#define HELDLOOK_H

// A run on the bench's manual clock whose fifteenth look comes late, as if
// the machine had kept its watch from running just as the look fell due
// (the FIFO at its fullest or emptiest); stopped at the thirtieth. Shared by
// the hold-tolerance benchmarks of generations and recordings.

#include "SimBench.h"
#include "vk7248.h"
#include "vk7248fp_card.h"
#include "vk7248fp_patternMath.h"
#include "vk7248fp_patternRun.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>

inline void runWithOneHeldLook(vk7248fp_patternRun &run, simbench::SimBench &bench, int64_t holdNs)
{
    for (int look = 1; look <= 30 && run.isRunning();) {
        QCoreApplication::processEvents();
        if (!run.waitsForStep())
            continue;
        int64_t step = run.lastWaitNs();
        if (look == 15)
            step += holdNs;
        bench.advanceClock(step);
        if (look == 30)
            run.stop();
        run.step(step);
        ++look;
    }
    while (run.isRunning())
        QCoreApplication::processEvents();
}

// Whether a run on `mask` at `rateHz` on a card of 16384 words, on a fresh
// built-in bench, comes through a look held for `hold` of what the FIFO of
// its pairs plays: `start(run)` starts it, `survived(run)` judges it.
template <class Start, class Survived>
bool survivesHeldLook(int mask, double rateHz, double hold, Start start, Survived survived)
{
    simbench::SimBench &bench = simbench::SimBench::instance();
    bench.loadBuiltIn();
    bench.useManualClock(1'000'000);
    ViSession vi = 0;
    if (vk7248_init("VXI0::1::INSTR", 1, 1, 1, &vi) != VI_SUCCESS)
        return false;
    bool ok = false;
    {
        vk7248fp_card card(vi);
        vk7248fp_patternRun run(&card);
        run.setPacing(vk7248fp_patternRun::Pacing::Stepped);
        const int pairs = std::max(vk7248fp_patternMath::pairsInUse(mask), 1);
        const int64_t fullNs = int64_t(double(16384 / pairs) / rateHz * 1e9);
        start(run);
        runWithOneHeldLook(run, bench, int64_t(hold * double(fullNs)));
        ok = survived(run);
    }
    vk7248_close(vi);
    return ok;
}

#endif
