// Helpers of the pattern-tab tests: a small bench with one card, the card
// opened through its driver, and steppers that move the bench's manual clock:
// one on every pass of the event loop, one in step with a pattern run's
// looks at the card, so runs proceed in bench time without any wall-clock
// wait.
#ifndef TABTESTSUPPORT_H
#define TABTESTSUPPORT_H

#include "../platform/BenchTestSupport.h"
#include "vk7248.h"
#include "vk7248fp_card.h"
#include "vk7248fp_patternRun.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tabtest {

using benchtest::kMs;
using benchtest::kUs;

constexpr const char *kCarrier = "VXI0::3::INSTR";
constexpr int64_t kStart = 1 * kMs; // the manual clock's start

// One carrier, one card: group 1 counts and group 3 walks a one, both every
// 10 us (one step per scan at 100 kHz); group 4 alternates; no external clock.
inline std::string cardBench(int fifoSize = 16384)
{
    return std::string(R"({"resources": [{"descriptor": "VXI0::3::INSTR", "slot": 3,
        "carrierModel": 4862, "positions": 1, "cards": [{"position": 1, "fifoSize": )") +
           std::to_string(fifoSize) + R"(,
        "stimulus": {"1": {"kind": "counter", "periodUs": 10},
                     "2": {"kind": "constant", "value": 0},
                     "3": {"kind": "walkingOne", "periodUs": 10},
                     "4": {"kind": "alternating", "values": [165, 90], "periodUs": 10}}}]}]})";
}

inline ViSession openCard()
{
    ViSession vi = 0;
    if (vk7248_init(kCarrier, 1, 1, 1, &vi) != VI_SUCCESS)
        return 0;
    return vi;
}

// The card object of a session the test opened: one per session, as the
// panel has, kept for the test program's life (the bench never hands out a
// session's number twice).
inline vk7248fp_card *cardOf(ViSession vi)
{
    static std::map<ViSession, std::unique_ptr<vk7248fp_card>> cards;
    std::unique_ptr<vk7248fp_card> &card = cards[vi];
    if (!card)
        card = std::make_unique<vk7248fp_card>(vi);
    return card.get();
}

inline QString driverText(ViStatus status)
{
    ViChar text[vk7248_ERROR_MESSAGE_BUFLEN] = {};
    vk7248_error_message(0, status, text);
    return QString::fromLatin1(text);
}

// The error box's text for a failed call, as the user reads it.
inline QString errorBoxText(const QString &callText, ViStatus status)
{
    return QStringLiteral("%1 failed due to [%2]\nDo you want to exit?")
        .arg(callText, driverText(status));
}

// Steps the manual clock by `stepNs` on every event-loop pass, and runs
// `onPass` (with the number of the pass, from 1) after each step.
class ClockStepper : public QObject
{
public:
    explicit ClockStepper(int64_t stepNs, std::function<void(int)> onPass = {})
        : step(stepNs), pass(std::move(onPass))
    {
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, this, [this] {
            benchtest::bench().advanceClock(step);
            ++passes;
            if (pass)
                pass(passes);
        });
        timer.start();
    }
    void stop() { timer.stop(); }

    int64_t step;
    int passes = 0;

private:
    std::function<void(int)> pass;
    QTimer timer;
};

// Drives a pattern run on the manual clock. Each time the run waits between
// two looks at the card, the stepper runs `onPass` (with the number of the
// look, from 1), steps the clock by `stepNs` (0: by the wait the run asked
// for) and lets the run go on. The hook runs while the run waits, so what it
// does happens at a known bench time; it may end the run or destroy it.
class RunStepper : public QObject
{
public:
    RunStepper(vk7248fp_patternRun *patternRun, int64_t stepNs,
               std::function<void(int)> onPass = {})
        : run(patternRun), step(stepNs), pass(std::move(onPass))
    {
        run->setPacing(vk7248fp_patternRun::Pacing::Stepped);
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, this, [this] { tick(); });
        timer.start();
    }
    ~RunStepper() override
    {
        if (run)
            run->setPacing(vk7248fp_patternRun::Pacing::RealTime);
    }
    void stop() { timer.stop(); }

    int passes = 0;

private:
    void tick()
    {
        if (!run || !run->waitsForStep())
            return;
        ++passes;
        if (pass)
            pass(passes);
        if (!run)
            return;
        const int64_t elapsed = step > 0 ? step : run->lastWaitNs();
        benchtest::bench().advanceClock(elapsed);
        run->step(elapsed);
    }

    QPointer<vk7248fp_patternRun> run;
    int64_t step;
    std::function<void(int)> pass;
    QTimer timer;
};

// Waits, handling events, until `tab` has no run going; false after 30 s.
template <typename Tab> bool waitForRunEnd(Tab *tab)
{
    QSignalSpy ended(tab, &Tab::startStopSignal);
    while (tab->isRunning() && ended.wait(30000))
        ;
    return !tab->isRunning();
}

} // namespace tabtest

#endif
