#ifndef HELDLOOK_H
#define HELDLOOK_H

// A run on the bench's manual clock whose fifteenth look comes `holdNs`
// late, as if the machine had kept its watch from running just as the look
// fell due (the FIFO at its fullest or emptiest); stopped at the thirtieth.
// Shared by the hold-tolerance benchmarks of generations and recordings.

#include "SimBench.h"
#include "vk7248fp_patternRun.h"

#include <QCoreApplication>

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

#endif
