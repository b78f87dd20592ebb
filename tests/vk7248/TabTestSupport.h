// Helpers of the pattern-tab tests: a small bench with one card, the card
// opened through its driver, and a stepper that moves the bench's manual
// clock on every pass of the event loop that a run's polling loop keeps
// turning, so runs proceed in bench time without any wall-clock wait.
#ifndef TABTESTSUPPORT_H
#define TABTESTSUPPORT_H

#include "../platform/BenchTestSupport.h"
#include "vk7248.h"

#include <QTimer>

#include <functional>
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

} // namespace tabtest

#endif
