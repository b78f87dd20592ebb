// A pattern run against the simulated bench, stepped look by look on the
// manual clock: what it reports and how often, that a stop always ends it,
// that refills keep an infinite generation exact for every length and pair
// count up to the top rate, and that an abandoned run stops the card in
// silence.
#include "TabTestSupport.h"
#include "vk7248fp_patternMath.h"
#include "vk7248fp_patternRun.h"
#include "vk7248fp_runPacing.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace tabtest;

namespace {

const char *const loopCheckAcq = "vk7248_checkAsyncIO (d_vi, &daqState, NULL, &nScans)";
const char *const loopCheckGen = "vk7248_checkAsyncIO (d_vi, &daqState, &fifoState, &nScans)";
const char *const finalCheck = "vk7248_checkAsyncIO (d_vi, &daqState, NULL, NULL)";
const char *const stopText = "vk7248_stopAsyncIO (d_vi, 0)";

using Report = QPair<int, QString>;

QList<Report> reportsOf(const QSignalSpy &spy)
{
    QList<Report> out;
    for (const QList<QVariant> &args : spy)
        out << Report{args[0].toInt(), args[1].toString()};
    return out;
}

// An infinite generation of `pattern` (`length` scans) on the groups of
// `mask` at `rate`.
vk7248fp_patternRun::Settings infiniteGeneration(int mask, const std::vector<uint16_t> &pattern,
                                                 int length, double rate)
{
    vk7248fp_patternRun::Settings s;
    s.kind = vk7248fp_patternRun::Generation;
    s.groupMask = mask;
    s.scanRate = rate;
    s.scans = length;
    s.infinite = true;
    s.pattern = pattern.data();
    return s;
}

// A pattern whose words differ from scan to scan and group to group, so a
// gap, a repeat or a swapped group shows.
std::vector<uint16_t> testPattern(int length, int groups)
{
    std::vector<uint16_t> words(size_t(length) * size_t(groups));
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint16_t((i * 37 + i / 7) & 0xFF);
    return words;
}

// What the card drove on the groups of `mask` against `pattern` (`length`
// scans) repeated: empty when every group played at least `minScans` scans
// and each equals the pattern, else the first difference.
QString playedMismatch(int mask, const std::vector<uint16_t> &pattern, int length, size_t minScans)
{
    const int groups = __builtin_popcount(unsigned(mask));
    int slot = 0;
    for (int g = 0; g < 6; ++g) {
        if (!((mask >> g) & 1))
            continue;
        const std::vector<uint8_t> played = benchtest::bench().recordedOutput(kCarrier, 1, g + 1);
        if (played.size() < minScans)
            return QStringLiteral("group %1 played %2 scans, not %3")
                .arg(g + 1)
                .arg(played.size())
                .arg(minScans);
        for (size_t i = 0; i < played.size(); ++i) {
            const int want = pattern[(i % size_t(length)) * size_t(groups) + size_t(slot)] & 0xFF;
            if (played[i] != want)
                return QStringLiteral("group %1, scan %2: %3 instead of %4")
                    .arg(g + 1)
                    .arg(i)
                    .arg(played[i])
                    .arg(want);
        }
        ++slot;
    }
    return QString();
}

// Until `done` holds, for at most 5 s. The run's lookers need no event loop,
// and a look takes microseconds.
bool spinUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

class tst_vk7248fp_patternRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stateNames_data();
    void stateNames();
    void repeatedFailuresReportedOnce_data();
    void repeatedFailuresReportedOnce();
    void stopEndsRunWhateverTheQuery_data();
    void stopEndsRunWhateverTheQuery();
    void refusedStopKeepsRunGoing();
    void idleAcquisitionLooksLessOften();
    void refillsKeepThePatternExact_data();
    void refillsKeepThePatternExact();
    void eitherLookerKeepsTheRunGoing_data();
    void eitherLookerKeepsTheRunGoing();
    void overtakenQueryIsDropped();
    void startFillsTheFifo();
    void everyLookTopsTheFifoUp_data();
    void everyLookTopsTheFifoUp();
    void refusedRefillLosesNoScan_data();
    void refusedRefillLosesNoScan();
    void refusalOfADryCardIsTheUnderrun_data();
    void refusalOfADryCardIsTheUnderrun();
    void underrunEndsRun();
    void startRefusedStartsNothing();
    void abandonStopsCardInSilence_data();
    void abandonStopsCardInSilence();

private:
    vk7248fp_patternRun::Settings endless(bool acquisition) const;
    // Runs until finished, stepping by `stepNs` (0: the wait the run asks
    // for); `onPass` as RunStepper's. False when it did not end.
    bool runToEnd(const vk7248fp_patternRun::Settings &settings, int64_t stepNs,
                  std::function<void(int)> onPass = {});

    ViSession vi = 0;
    std::unique_ptr<vk7248fp_patternRun> run;
    std::unique_ptr<QSignalSpy> reports;
    std::unique_ptr<QSignalSpy> underruns;
    int passes = 0;
};

void tst_vk7248fp_patternRun::init()
{
    QVERIFY(benchtest::useBench(cardBench().c_str(), kStart));
    vi = openCard();
    QVERIFY(vi);
    run = std::make_unique<vk7248fp_patternRun>(vi);
    reports = std::make_unique<QSignalSpy>(run.get(), &vk7248fp_patternRun::driverReport);
    underruns = std::make_unique<QSignalSpy>(run.get(), &vk7248fp_patternRun::underrun);
}

void tst_vk7248fp_patternRun::cleanup()
{
    reports.reset();
    underruns.reset();
    run.reset();
    if (vi)
        vk7248_close(vi);
    vi = 0;
    benchtest::bench().clearFaults();
}

vk7248fp_patternRun::Settings tst_vk7248fp_patternRun::endless(bool acquisition) const
{
    vk7248fp_patternRun::Settings s;
    s.groupMask = 0x01;
    s.scanRate = 100000.0;
    if (acquisition) {
        s.kind = vk7248fp_patternRun::Acquisition;
        s.clkSrc = vk7248_CLK_MOTHERBOARD; // never ticks on this bench
        s.scans = 1000;
    } else {
        static const std::vector<uint16_t> pattern = testPattern(20, 1);
        s.kind = vk7248fp_patternRun::Generation;
        s.scans = 20;
        s.infinite = true;
        s.pattern = pattern.data();
    }
    return s;
}

bool tst_vk7248fp_patternRun::runToEnd(const vk7248fp_patternRun::Settings &settings,
                                       int64_t stepNs, std::function<void(int)> onPass)
{
    QSignalSpy finished(run.get(), &vk7248fp_patternRun::finished);
    RunStepper stepper(run.get(), stepNs, std::move(onPass));
    if (!run->start(settings))
        return false;
    const bool ended = finished.wait(30000);
    passes = stepper.passes;
    return ended && !run->isRunning();
}

void tst_vk7248fp_patternRun::stateNames_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("name");
    QTest::newRow("1") << 1 << "Idle";
    QTest::newRow("2") << 2 << "Armed";
    QTest::newRow("3") << 3 << "Pre-Trig";
    QTest::newRow("4") << 4 << "Post-Trig";
    QTest::newRow("5") << 5 << "End";
    QTest::newRow("before the first query") << 0 << "Unknown";
    QTest::newRow("not a state") << 6 << "Unknown";
    QTest::newRow("negative") << -1 << "Unknown";
    QTest::newRow("largest") << 32767 << "Unknown";
}

void tst_vk7248fp_patternRun::stateNames()
{
    QFETCH(int, state);
    QTEST(vk7248fp_patternRun::stateName(state), "name");
}

void tst_vk7248fp_patternRun::repeatedFailuresReportedOnce_data()
{
    QTest::addColumn<QList<int>>("statuses"); // the state query's, look by look
    QTest::addColumn<QList<int>>("reported");
    const int tmo = VI_ERROR_TMO;
    const int inval = vk7248_ERROR_INVALID_PARAMETER;
    const int warn = vk7248_WARN_NSUP_ID_QUERY;
    QTest::newRow("the same error on every look")
        << QList<int>{tmo, tmo, tmo, tmo, tmo} << QList<int>{tmo};
    QTest::newRow("a success re-arms") << QList<int>{tmo, tmo, 0, tmo} << QList<int>{tmo, tmo};
    QTest::newRow("another status is reported")
        << QList<int>{tmo, inval, inval, tmo} << QList<int>{tmo, inval, tmo};
    QTest::newRow("warnings alike") << QList<int>{warn, warn, warn} << QList<int>{warn};
    QTest::newRow("nothing fails") << QList<int>{0, 0} << QList<int>{};
}

// Within one run a call failing again with the status it last failed with is
// not reported again; the next run starts afresh.
void tst_vk7248fp_patternRun::repeatedFailuresReportedOnce()
{
    QFETCH(QList<int>, statuses);
    QFETCH(QList<int>, reported);
    auto &bench = benchtest::bench();
    if (statuses[0])
        bench.failCall("vk7248_checkAsyncIO", statuses[0], 1);
    QVERIFY(runToEnd(endless(true), 1 * kMs, [&](int pass) {
        if (pass < statuses.size()) {
            if (statuses[pass])
                bench.failCall("vk7248_checkAsyncIO", statuses[pass], 1);
        } else {
            run->stop();
        }
    }));
    QList<Report> expected;
    for (int status : reported)
        expected << Report{status, loopCheckAcq};
    QCOMPARE(reportsOf(*reports), expected);

    reports->clear();
    if (statuses[0]) {
        bench.failCall("vk7248_checkAsyncIO", statuses[0], 1);
        QVERIFY(runToEnd(endless(true), 1 * kMs, [&](int) { run->stop(); }));
        QCOMPARE(reportsOf(*reports), (QList<Report>{Report{statuses[0], loopCheckAcq}}));
    }
}

void tst_vk7248fp_patternRun::stopEndsRunWhateverTheQuery_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("infinite");
    QTest::newRow("acquisition") << int(vk7248fp_patternRun::Acquisition) << false;
    QTest::newRow("generation, one pass") << int(vk7248fp_patternRun::Generation) << false;
    QTest::newRow("generation, infinite") << int(vk7248fp_patternRun::Generation) << true;
}

// The state query fails on every call, so the run never learns that the card
// stopped: the first failure is reported once, and after the stop the run
// ends one look later, with its tail (a stop, the final state query, the
// read-back) as usual.
void tst_vk7248fp_patternRun::stopEndsRunWhateverTheQuery()
{
    QFETCH(int, kind);
    QFETCH(bool, infinite);
    const bool acquisition = kind == vk7248fp_patternRun::Acquisition;
    const std::vector<uint16_t> pattern = testPattern(8000, 1);
    vk7248fp_patternRun::Settings s = endless(acquisition);
    if (!acquisition) {
        // One pass of 8000 scans at 10 kHz: still playing when stopped.
        s.scans = 8000;
        s.pattern = pattern.data();
        s.scanRate = 10000.0;
        s.infinite = infinite;
    }
    const ViStatus error = VI_ERROR_TMO;
    benchtest::bench().failCall("vk7248_checkAsyncIO", error, -1);
    int stoppedAt = 0;
    QVERIFY(runToEnd(s, 1 * kMs, [&](int pass) {
        if (pass == 10) {
            stoppedAt = pass;
            run->stop();
        }
        QVERIFY2(pass <= 12, "the run goes on after the stop");
    }));
    QCOMPARE(stoppedAt, 10);
    QCOMPARE(passes, 10); // the look after the stop ends the run at once
    QCOMPARE(reportsOf(*reports),
             (QList<Report>{Report{error, acquisition ? loopCheckAcq : loopCheckGen},
                            Report{error, finalCheck}}));
    QCOMPARE(underruns->count(), 0);
    QCOMPARE(run->progress().state, 0); // never read
    if (acquisition)
        QCOMPARE(run->dataScans(), 0);
    benchtest::bench().clearFaults();
    ViInt16 state = 0;
    QCOMPARE(vk7248_checkAsyncIO(vi, &state, nullptr, nullptr), VI_SUCCESS);
    QCOMPARE(int(state), vk7248_STATE_END);
}

// An acquisition on a clock that never ticks: each look that sees nothing
// new waits twice as long as the one before, up to the ceiling, and the
// owner hears of the run's progress only when it changes, not on every look.
void tst_vk7248fp_patternRun::idleAcquisitionLooksLessOften()
{
    QSignalSpy shown(run.get(), &vk7248fp_patternRun::progressChanged);
    QList<qint64> waits;
    QVERIFY(runToEnd(endless(true), 0, [&](int pass) {
        waits << run->lastWaitNs();
        if (pass == 20)
            run->stop();
    }));
    QCOMPARE(waits.size(), 20);
    for (int i = 1; i < waits.size(); ++i)
        QVERIFY2(waits[i] >= waits[i - 1], "an idle run looks more often");
    QCOMPARE(waits.last(), qint64(vk7248fp_runPacing::maxIdleIntervalNs));
    QVERIFY(waits.first() < waits.last());
    QVERIFY(!shown.isEmpty());
    QVERIFY2(shown.count() <= 2, "the owner is told of looks that saw nothing new");
    QCOMPARE(reports->count(), 0);
}

// A stop the card refuses is reported and changes nothing: the refills and
// the underrun watch go on, and the next stop ends the run.
void tst_vk7248fp_patternRun::refusedStopKeepsRunGoing()
{
    const ViStatus error = VI_ERROR_TMO;
    benchtest::bench().failCall("vk7248_stopAsyncIO", error, 1);
    QVERIFY(runToEnd(endless(false), 0, [&](int pass) {
        if (pass == 5 || pass == 400)
            run->stop();
    }));
    QVERIFY(passes >= 400);
    QCOMPARE(reportsOf(*reports), (QList<Report>{Report{error, stopText}}));
    QCOMPARE(underruns->count(), 0);
    QCOMPARE(playedMismatch(0x01, testPattern(20, 1), 20, 20 * 100 + 1), QString());
}

void tst_vk7248fp_patternRun::refillsKeepThePatternExact_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("length");
    QTest::addColumn<double>("rate");
    const double top = 833333.333333;
    // Masks of one, two and three pairs, with one or two groups of a pair.
    for (int mask : {0x01, 0x03, 0x05, 0x15, 0x3F}) {
        const int pairs = vk7248fp_patternMath::pairsInUse(mask);
        const int longest = 16384 / (2 * pairs);
        for (int length : {1, 3, 20, 1000, longest - 1, longest})
            QTest::addRow("mask 0x%02X, %d scans, top rate", mask, length) << mask << length << top;
    }
    QTest::newRow("one pair, 20 scans, 10 kHz") << 0x01 << 20 << 10000.0;
    QTest::newRow("three pairs, 7 scans, 123.456 kHz") << 0x2A << 7 << 123456.0;
}

// The run's own pace on the stepped clock: every wait lasts as long as the
// run asked. What each group drove equals its pattern repeated scan for scan,
// with no underrun, over several FIFOs' worth of scans.
void tst_vk7248fp_patternRun::refillsKeepThePatternExact()
{
    QFETCH(int, mask);
    QFETCH(int, length);
    QFETCH(double, rate);
    const int groups = __builtin_popcount(unsigned(mask));
    const std::vector<uint16_t> pattern = testPattern(length, groups);
    const vk7248fp_patternRun::Settings s = infiniteGeneration(mask, pattern, length, rate);
    const int64_t runNs = int64_t(3.0 * 16384 / rate * 1e9); // three FIFOs of one pair
    const int64_t until = benchtest::bench().now() + runNs;
    QVERIFY(runToEnd(s, 0, [&](int) {
        if (benchtest::bench().now() >= until)
            run->stop();
    }));
    QCOMPARE(underruns->count(), 0);
    QCOMPARE(reportsOf(*reports), QList<Report>{});
    QCOMPARE(playedMismatch(mask, pattern, length, size_t(runNs * rate / 1e9) - 2), QString());
}

void tst_vk7248fp_patternRun::eitherLookerKeepsTheRunGoing_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("turns"); // who looks, step by step, in a cycle
    const int first = 0, second = 1, both = 2;
    for (int length : {20, 2730}) {
        QTest::addRow("%d scans, the first looker's core held", length)
            << length << QList<int>{second};
        QTest::addRow("%d scans, the second looker's core held", length)
            << length << QList<int>{first};
        QTest::addRow("%d scans, the first looker held for three looks in four", length)
            << length << QList<int>{second, second, second, first};
        QTest::addRow("%d scans, in turn", length) << length << QList<int>{first, second};
        QTest::addRow("%d scans, both at once", length) << length << QList<int>{both};
    }
}

// Three pairs at the top rate, the FIFO lasting three waits: whichever looker
// takes the looks, and when both take the same one, the card plays the
// pattern with no gap and no repeat, nothing is reported, and the stop ends
// the run.
void tst_vk7248fp_patternRun::eitherLookerKeepsTheRunGoing()
{
    QFETCH(int, length);
    QFETCH(QList<int>, turns);
    using Looker = vk7248fp_patternRun::Looker;
    const int mask = 0x15;
    const double rate = 833333.333333;
    const std::vector<uint16_t> pattern = testPattern(length, 3);
    const int64_t waitNs = vk7248fp_runPacing::infinitePollIntervalNs(16384, 3, rate);
    QSignalSpy finished(run.get(), &vk7248fp_patternRun::finished);
    run->setPacing(vk7248fp_patternRun::Pacing::Stepped);
    QVERIFY(run->start(infiniteGeneration(mask, pattern, length, rate)));

    const int passes = 24; // six FIFOs
    for (int pass = 0; pass <= passes; ++pass) {
        const int turn = turns[pass % turns.size()];
        const bool first = turn != 1, second = turn != 0;
        // Both wait, so no look of the last pass is still out.
        QVERIFY(spinUntil(
            [&] { return run->waitsForStep(Looker::First) && run->waitsForStep(Looker::Second); }));
        if (pass == passes)
            run->stop();
        else
            benchtest::bench().advanceClock(waitNs);
        if (first)
            run->step(Looker::First);
        if (second)
            run->step(Looker::Second);
    }
    QVERIFY(finished.wait(5000));
    QCOMPARE(underruns->count(), 0);
    QCOMPARE(reportsOf(*reports), QList<Report>{});
    QVERIFY(run->progress().looks >= passes);
    QCOMPARE(playedMismatch(mask, pattern, length, size_t(passes * waitNs * rate / 1e9) - 2),
             QString());
}

// A looker held on its way back from the state query (its core taken by the
// machine) while the other looks and refills: its answer, older than that
// refill, is dropped, so the FIFO is neither overfilled nor given a scan
// twice, and the held looker goes on as usual.
void tst_vk7248fp_patternRun::overtakenQueryIsDropped()
{
    using Looker = vk7248fp_patternRun::Looker;
    const int mask = 0x15;
    const double rate = 833333.333333;
    const std::vector<uint16_t> pattern = testPattern(20, 3);
    const int64_t waitNs = vk7248fp_runPacing::infinitePollIntervalNs(16384, 3, rate);
    QSignalSpy finished(run.get(), &vk7248fp_patternRun::finished);
    run->setPacing(vk7248fp_patternRun::Pacing::Stepped);
    QVERIFY(run->start(infiniteGeneration(mask, pattern, 20, rate)));
    const auto bothWait = [&] {
        return run->waitsForStep(Looker::First) && run->waitsForStep(Looker::Second);
    };

    const int rounds = 8;
    for (int round = 0; round < rounds; ++round) {
        QVERIFY(spinUntil(bothWait));
        benchtest::bench().advanceClock(waitNs);
        benchtest::bench().holdNextCall("vk7248_checkAsyncIO");
        run->step(Looker::First);
        QVERIFY(spinUntil([&] { return benchtest::bench().callHeld(); }));
        benchtest::bench().advanceClock(waitNs);
        const int64_t looks = run->progress().looks;
        run->step(Looker::Second);
        QVERIFY(spinUntil([&] { return run->waitsForStep(Looker::Second); }));
        QCOMPARE(run->progress().looks, looks + 1);
        benchtest::bench().releaseHeldCall();
        QVERIFY(spinUntil(bothWait));
        QCOMPARE(run->progress().looks, looks + 1); // the held answer counted for nothing
    }
    run->stop();
    run->step(Looker::First);
    QVERIFY(finished.wait(5000));
    QCOMPARE(underruns->count(), 0);
    QCOMPARE(reportsOf(*reports), QList<Report>{});
    QCOMPARE(playedMismatch(mask, pattern, 20, size_t(2 * rounds * waitNs * rate / 1e9) - 2),
             QString());
}

// An infinite generation of a short pattern starts with the FIFO full: at
// the top rate 20 scans alone last 24 us, the full FIFO almost 20 ms, so a
// first look 19 ms after the start finds no underrun.
void tst_vk7248fp_patternRun::startFillsTheFifo()
{
    vk7248fp_patternRun::Settings s = endless(false);
    s.scanRate = 833333.333333;
    QVERIFY(runToEnd(s, 19 * kMs, [&](int pass) {
        if (pass == 2)
            run->stop();
    }));
    QCOMPARE(underruns->count(), 0);
    QCOMPARE(reportsOf(*reports), QList<Report>{});
    QCOMPARE(benchtest::bench().lastRunStart(kCarrier, 1).scans, 16384);
    // The start's FIFO, then the refill.
    QCOMPARE(playedMismatch(0x01, testPattern(20, 1), 20, 16384 + 1), QString());
}

void tst_vk7248fp_patternRun::everyLookTopsTheFifoUp_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("length");
    QTest::newRow("one pair, 20 scans") << 0x01 << 20;
    QTest::newRow("one pair, longest") << 0x01 << 8192;
    QTest::newRow("three pairs, 20 scans") << 0x15 << 20;
    QTest::newRow("three pairs, 1366 scans") << 0x15 << 1366;
    QTest::newRow("three pairs, longest") << 0x15 << 2730;
}

// At the top rate three pairs' FIFO holds 6.5 ms of scans. Every look tops
// it up, whatever the pattern's length (the longest is half the FIFO, which
// whole repetitions could only refill once it had drained to half), and the
// next look comes before a third of it has played: no look ever finds it
// at half or below, so a wake-up late by milliseconds still finds scans to
// play.
void tst_vk7248fp_patternRun::everyLookTopsTheFifoUp()
{
    QFETCH(int, mask);
    QFETCH(int, length);
    const int groups = __builtin_popcount(unsigned(mask));
    const std::vector<uint16_t> pattern = testPattern(length, groups);
    const vk7248fp_patternRun::Settings s =
        infiniteGeneration(mask, pattern, length, 833333.333333);
    int lowest = 4;
    // Each pass moves the clock on to the run's next look and reads the
    // level that look will find; the stepper adds a nanosecond.
    QVERIFY(runToEnd(s, 1, [&](int pass) {
        benchtest::bench().advanceClock(run->lastWaitNs() - 1);
        ViInt16 state = 0;
        ViInt16 level = 0;
        ViInt32 scans = 0;
        QCOMPARE(vk7248_checkAsyncIO(vi, &state, &level, &scans), VI_SUCCESS);
        lowest = std::min(lowest, int(level));
        if (pass == 200)
            run->stop();
    }));
    QCOMPARE(underruns->count(), 0);
    QCOMPARE(reportsOf(*reports), QList<Report>{});
    QCOMPARE(lowest, 3);
    QCOMPARE(playedMismatch(mask, pattern, length, 100000 + 1), QString());
}

void tst_vk7248fp_patternRun::refusedRefillLosesNoScan_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("refused with an error: nothing taken") << int(VI_ERROR_TMO);
    QTest::newRow("taken with a warning") << int(vk7248_WARN_NSUP_ID_QUERY);
}

// A refill the card refuses took nothing, so the next one writes the same
// scans again; one it took with a warning counts as written. Either way the
// card plays the pattern with no gap and no repeat, and the status is
// reported once.
void tst_vk7248fp_patternRun::refusedRefillLosesNoScan()
{
    QFETCH(int, status);
    const std::vector<uint16_t> pattern = testPattern(7, 1);
    vk7248fp_patternRun::Settings s = endless(false);
    s.scans = 7;
    s.pattern = pattern.data();
    QVERIFY(runToEnd(s, 0, [&](int pass) {
        if (pass == 3)
            benchtest::bench().failCall("vk7248_writeAsyncIO", status, 1);
        if (pass == 40)
            run->stop();
    }));
    QCOMPARE(underruns->count(), 0);
    QCOMPARE(reportsOf(*reports),
             (QList<Report>{
                 Report{status, "vk7248_writeAsyncIO (d_vi, scansCollected, NULL, daqBuffer)"}}));
    QCOMPARE(playedMismatch(0x01, pattern, 7, 16384 * 2 + 1), QString());
}

void tst_vk7248fp_patternRun::refusalOfADryCardIsTheUnderrun_data()
{
    QTest::addColumn<bool>("dryAtNextLook");
    QTest::addColumn<bool>("stopBeforeNextLook");
    QTest::newRow("the card ran dry: the underrun alone") << true << false;
    QTest::newRow("the card still plays: the write's own report") << false << false;
    QTest::newRow("stopped before the next look: the write's own report") << false << true;
}

// A refill refused as a card answers once it has run dry (the write came
// too late) is one event: the user sees the underrun box, not a failing
// write before it. A refusal the next look shows was something else is
// still reported, also when the user stops the run first.
void tst_vk7248fp_patternRun::refusalOfADryCardIsTheUnderrun()
{
    QFETCH(bool, dryAtNextLook);
    QFETCH(bool, stopBeforeNextLook);
    const std::vector<uint16_t> pattern = testPattern(7, 1);
    vk7248fp_patternRun::Settings s = endless(false);
    s.scans = 7;
    s.pattern = pattern.data();
    QVERIFY(runToEnd(s, 0, [&](int pass) {
        if (pass == 3)
            benchtest::bench().failCall("vk7248_writeAsyncIO", vk7248_ERROR_NO_RUN, 1);
        if (pass == 4 && dryAtNextLook)
            benchtest::bench().advanceClock(1000 * kMs); // many full FIFOs at 100 kHz
        if (pass == 4 && stopBeforeNextLook)
            run->stop();
        if (pass == 40)
            run->stop();
    }));
    QCOMPARE(underruns->count(), dryAtNextLook ? 1 : 0);
    QCOMPARE(run->endedInUnderrun(), dryAtNextLook);
    const QList<Report> writeRefused{Report{
        int(vk7248_ERROR_NO_RUN), "vk7248_writeAsyncIO (d_vi, scansCollected, NULL, daqBuffer)"}};
    QCOMPARE(reportsOf(*reports), dryAtNextLook ? QList<Report>{} : writeRefused);
}

// Refills that come too late: the underrun is announced once, the run ends
// without a stop (the card ended), and the last look's state and count stay.
void tst_vk7248fp_patternRun::underrunEndsRun()
{
    const std::vector<uint16_t> pattern = testPattern(8192, 1);
    vk7248fp_patternRun::Settings s = endless(false);
    s.scans = 8192;
    s.pattern = pattern.data();
    QVERIFY(runToEnd(s, 500 * kMs));
    QCOMPARE(underruns->count(), 1);
    QVERIFY(run->endedInUnderrun());
    QCOMPARE(reportsOf(*reports), QList<Report>{});
    QCOMPARE(run->progress().state, int(vk7248_STATE_END));
    QCOMPARE(size_t(run->progress().scans),
             benchtest::bench().recordedOutput(kCarrier, 1, 1).size());
}

// A start the card refuses with an error: reported, and no run to watch.
void tst_vk7248fp_patternRun::startRefusedStartsNothing()
{
    benchtest::bench().failCall("vk7248_startPatternAcq", VI_ERROR_TMO, 1);
    QSignalSpy finished(run.get(), &vk7248fp_patternRun::finished);
    QVERIFY(!run->start(endless(true)));
    QVERIFY(!run->isRunning());
    QCOMPARE(reportsOf(*reports),
             (QList<Report>{Report{VI_ERROR_TMO, "vk7248_startPatternAcq (d_vi, (ViInt16)groups, "
                                                 "clkSrc, scanRate)"}}));
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);
    // The object is free for the next run.
    QVERIFY(runToEnd(endless(true), 1 * kMs, [&](int) { run->stop(); }));
}

void tst_vk7248fp_patternRun::abandonStopsCardInSilence_data()
{
    QTest::addColumn<bool>("acquisition");
    QTest::addColumn<bool>("destroy"); // the object goes instead of abandon()
    QTest::newRow("acquisition") << true << false;
    QTest::newRow("generation") << false << false;
    QTest::newRow("generation, destroyed") << false << true;
}

// Abandoned with every call failing: the card is stopped, nothing more is
// said, and finished() never comes.
void tst_vk7248fp_patternRun::abandonStopsCardInSilence()
{
    QFETCH(bool, acquisition);
    QFETCH(bool, destroy);
    QSignalSpy finished(run.get(), &vk7248fp_patternRun::finished);
    RunStepper stepper(run.get(), 1 * kMs, [&](int pass) {
        if (pass == 3) {
            benchtest::bench().failCall("vk7248_checkAsyncIO", VI_ERROR_TMO, -1);
            benchtest::bench().failCall("vk7248_readAsyncIO", VI_ERROR_TMO, -1);
            benchtest::bench().failCall("vk7248_stopAsyncIO", vk7248_WARN_NSUP_ID_QUERY, -1);
            reports->clear();
            if (destroy) {
                reports.reset();
                underruns.reset();
                run.reset();
            } else {
                run->abandon();
            }
        }
    });
    QVERIFY(run->start(endless(acquisition)));
    QTRY_VERIFY(!run || !run->isRunning());
    QCoreApplication::processEvents();
    if (run) {
        QCOMPARE(reports->count(), 0);
        QCOMPARE(finished.count(), 0);
    }
    benchtest::bench().clearFaults();
    ViInt16 state = 0;
    QCOMPARE(vk7248_checkAsyncIO(vi, &state, nullptr, nullptr), VI_SUCCESS);
    QCOMPARE(int(state), vk7248_STATE_END);
}

QTEST_MAIN(tst_vk7248fp_patternRun)
#include "tst_vk7248fp_patternRun.moc"
