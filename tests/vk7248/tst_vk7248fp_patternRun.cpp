// A pattern run against the simulated bench, stepped look by look on the
// manual clock: what it reports and how often, that a stop always ends it
// (also one the card refuses, or a carrier gone), that refills keep an
// infinite generation exact for every length, pair count and FIFO size up to
// the top rate (also when the card tells its FIFO wrong or not at all), how
// long the run may be kept from looking, and that an abandoned run stops the
// card in silence. The bench ends the program if two calls ever meet on the
// card's session.
#include "TabTestSupport.h"
#include "vk7248fp_patternMath.h"
#include "vk7248fp_patternRun.h"
#include "vk7248fp_runPacing.h"
#include "vk7248fp_runPlan.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>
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
// `mask` at `rate`, on a card that said its FIFO holds `fifo` words.
vk7248fp_runPlan infiniteGeneration(int mask, const std::vector<uint16_t> &pattern, int length,
                                    double rate, std::optional<int> fifo = 16384)
{
    return vk7248fp_runPlan::generation(mask, 1, rate, length, true, pattern.data(), fifo);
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

// The names of the calls the card saw since recording began, those of the
// tests' own checks left out.
QStringList calls()
{
    QStringList names;
    for (const std::string &name : benchtest::bench().recordedCalls())
        names << QString::fromStdString(name);
    return names;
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
    void refusedStopIsRetried_data();
    void refusedStopIsRetried();
    void everyStopIsSent();
    void stopNeverConfirmedEndsTheWatch_data();
    void stopNeverConfirmedEndsTheWatch();
    void idleAcquisitionLooksLessOften();
    void refillsKeepThePatternExact_data();
    void refillsKeepThePatternExact();
    void fifoOfAnySizeToldOrNot_data();
    void fifoOfAnySizeToldOrNot();
    void holdTolerance_data();
    void holdTolerance();
    void startWarningKeepsTheWatch();
    void startFillsTheFifo();
    void everyLookTopsTheFifoUp_data();
    void everyLookTopsTheFifoUp();
    void refusedRefillLosesNoScan_data();
    void refusedRefillLosesNoScan();
    void refusalOfADryCardIsTheUnderrun_data();
    void refusalOfADryCardIsTheUnderrun();
    void underrunEndsRun();
    void startRefusedStartsNothing();
    void directionsAfterAFailedReadAreLeftAlone();
    void failedReadBackDeliversNothing();
    void directionsReadAfterTheRun();
    void abandonStopsCardInSilence_data();
    void abandonStopsCardInSilence();

private:
    vk7248fp_runPlan endless(bool acquisition) const;
    // Runs until finished, stepping by `stepNs` (0: the wait the run asks
    // for); `onPass` as RunStepper's. False when it did not end.
    bool runToEnd(const vk7248fp_runPlan &plan, int64_t stepNs,
                  std::function<void(int)> onPass = {});
    // A fresh card of `fifo` words on the bench, the run made anew for it.
    bool useCard(int fifo);

    ViSession vi = 0;
    std::unique_ptr<vk7248fp_patternRun> run;
    std::unique_ptr<QSignalSpy> reports;
    std::unique_ptr<QSignalSpy> underruns;
    std::unique_ptr<QSignalSpy> unconfirmed;
    int passes = 0;
};

void tst_vk7248fp_patternRun::init()
{
    QVERIFY(useCard(16384));
}

bool tst_vk7248fp_patternRun::useCard(int fifo)
{
    cleanup();
    if (!benchtest::useBench(cardBench(fifo).c_str(), kStart))
        return false;
    vi = openCard();
    if (!vi)
        return false;
    run = std::make_unique<vk7248fp_patternRun>(cardOf(vi));
    reports = std::make_unique<QSignalSpy>(run.get(), &vk7248fp_patternRun::driverReport);
    underruns = std::make_unique<QSignalSpy>(run.get(), &vk7248fp_patternRun::underrun);
    unconfirmed = std::make_unique<QSignalSpy>(run.get(), &vk7248fp_patternRun::stopNotConfirmed);
    return true;
}

void tst_vk7248fp_patternRun::cleanup()
{
    reports.reset();
    underruns.reset();
    unconfirmed.reset();
    run.reset();
    benchtest::bench().clearFaults();
    benchtest::bench().recordCalls(false);
    if (vi)
        vk7248_close(vi);
    vi = 0;
}

vk7248fp_runPlan tst_vk7248fp_patternRun::endless(bool acquisition) const
{
    if (acquisition) // the motherboard's clock never ticks on this bench
        return vk7248fp_runPlan::acquisition(0x01, vk7248_CLK_MOTHERBOARD, 100000.0, 1000, 16384);
    static const std::vector<uint16_t> pattern = testPattern(20, 1);
    return vk7248fp_runPlan::generation(0x01, 1, 100000.0, 20, true, pattern.data(), 16384);
}

bool tst_vk7248fp_patternRun::runToEnd(const vk7248fp_runPlan &plan, int64_t stepNs,
                                       std::function<void(int)> onPass)
{
    QSignalSpy finished(run.get(), &vk7248fp_patternRun::finished);
    RunStepper stepper(run.get(), stepNs, std::move(onPass));
    if (!run->start(plan))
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
    QTest::newRow("acquisition") << int(vk7248fp_runPlan::Acquisition) << false;
    QTest::newRow("generation, one pass") << int(vk7248fp_runPlan::Generation) << false;
    QTest::newRow("generation, infinite") << int(vk7248fp_runPlan::Generation) << true;
}

// The state query fails on every call, so the run never learns that the card
// stopped: the first failure is reported once, and after the stop the run
// ends one look later, with its tail (a stop, the final state query, the
// read-back) as usual.
void tst_vk7248fp_patternRun::stopEndsRunWhateverTheQuery()
{
    QFETCH(int, kind);
    QFETCH(bool, infinite);
    const bool acquisition = kind == vk7248fp_runPlan::Acquisition;
    const std::vector<uint16_t> pattern = testPattern(8000, 1);
    // One pass of 8000 scans at 10 kHz: still playing when stopped.
    const vk7248fp_runPlan s =
        acquisition
            ? endless(true)
            : vk7248fp_runPlan::generation(0x01, 1, 10000.0, 8000, infinite, pattern.data(), 16384);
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
    QVERIFY(run->stopConfirmed());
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

void tst_vk7248fp_patternRun::refusedStopIsRetried_data()
{
    QTest::addColumn<bool>("acquisition");
    QTest::addColumn<int>("refusals");
    QTest::newRow("generation, refused once") << false << 1;
    QTest::newRow("generation, refused five times") << false << 5;
    QTest::newRow("acquisition, refused once") << true << 1;
}

// A stop the card refuses is reported once and tried again at every look
// (the refills and the underrun watch going on meanwhile); the first one the
// card takes ends the run one look later, as a stop does.
void tst_vk7248fp_patternRun::refusedStopIsRetried()
{
    QFETCH(bool, acquisition);
    QFETCH(int, refusals);
    const ViStatus error = VI_ERROR_TMO;
    benchtest::bench().failCall("vk7248_stopAsyncIO", error, refusals);
    int stoppedAt = 0;
    QVERIFY(runToEnd(endless(acquisition), 1 * kMs, [&](int pass) {
        if (pass == 5) {
            stoppedAt = pass;
            run->stop();
        }
    }));
    QCOMPARE(stoppedAt, 5);
    QCOMPARE(passes, 5 + refusals); // a retry at each look, then the look after the stop
    QCOMPARE(reportsOf(*reports), (QList<Report>{Report{error, stopText}}));
    QCOMPARE(unconfirmed->count(), 0);
    QVERIFY(run->stopConfirmed());
    QCOMPARE(underruns->count(), 0);
    // 100 scans a look at 100 kHz.
    if (!acquisition)
        QCOMPARE(playedMismatch(0x01, testPattern(20, 1), 20, size_t(passes - 1) * 100), QString());
}

// Each stop asked for sends a stop to the card, also one that comes after
// the card took the first (the run still ends one look after that).
void tst_vk7248fp_patternRun::everyStopIsSent()
{
    benchtest::bench().recordCalls(true);
    QVERIFY(runToEnd(endless(false), 1 * kMs, [&](int pass) {
        if (pass == 3) {
            run->stop();
            run->stop();
        }
    }));
    QCOMPARE(calls().count("vk7248_stopAsyncIO"), 2);
    QCOMPARE(passes, 3);
    QCOMPARE(reportsOf(*reports), QList<Report>{});
}

void tst_vk7248fp_patternRun::stopNeverConfirmedEndsTheWatch_data()
{
    QTest::addColumn<bool>("acquisition");
    QTest::addColumn<bool>("carrierGone"); // every call fails, not only the stop
    QTest::addColumn<bool>("askAgain");    // the user asks a second time
    for (bool acquisition : {false, true})
        for (bool gone : {false, true})
            for (bool again : {false, true})
                QTest::addRow("%s, %s, %s", acquisition ? "acquisition" : "generation",
                              gone ? "carrier gone" : "stop refused",
                              again ? "asked again" : "a second later")
                    << acquisition << gone << again;
}

// A card that never takes the stop cannot keep the run: a second after the
// first refusal (or at the user's next stop) the watch ends without it, the
// report says the card did not confirm the stop, the labels keep what the
// card last said (no final state query, no read-back), and each failure is
// reported once.
void tst_vk7248fp_patternRun::stopNeverConfirmedEndsTheWatch()
{
    QFETCH(bool, acquisition);
    QFETCH(bool, carrierGone);
    QFETCH(bool, askAgain);
    auto &bench = benchtest::bench();
    const ViStatus error = carrierGone ? VI_ERROR_IO : VI_ERROR_TMO;
    int stoppedAt = 0;
    int lastPass = 0;
    int stateBefore = 0;
    QVERIFY(runToEnd(endless(acquisition), 1 * kMs, [&](int pass) {
        lastPass = pass;
        if (pass == 3) {
            stateBefore = run->progress().state;
            bench.failCall("vk7248_stopAsyncIO", error, -1);
            if (carrierGone)
                for (const char *call : {"vk7248_checkAsyncIO", "vk7248_writeAsyncIO",
                                         "vk7248_readAsyncIO", "vk7248_getGroupsDirection"})
                    bench.failCall(call, error, -1);
            stoppedAt = pass;
            run->stop();
        }
        if (askAgain && pass == 6)
            run->stop();
        QVERIFY2(pass <= 3 + 1000 + 2, "the watch outlived its second");
    }));
    QCOMPARE(stoppedAt, 3);
    // 1 ms a look: the second runs out about a thousand looks later.
    if (askAgain)
        QCOMPARE(lastPass, 6);
    else
        QVERIFY2(lastPass >= 3 + 990 && lastPass <= 3 + 1001,
                 qPrintable(QString::number(lastPass)));
    QCOMPARE(unconfirmed->count(), 1);
    QVERIFY(!run->stopConfirmed());
    QCOMPARE(run->progress().state, stateBefore);
    QCOMPARE(underruns->count(), 0);
    if (acquisition)
        QVERIFY(!run->dataRead());
    // Each failing call once: no final state query, no read-back made.
    QList<Report> expected{Report{error, stopText}};
    if (carrierGone)
        expected << Report{error, acquisition ? loopCheckAcq : loopCheckGen}
                 << Report{error, "vk7248_getGroupsDirection(d_vi, &grpDir[0], &grpDir[1], "
                                  "&grpDir[2], &grpDir[3], &grpDir[4], &grpDir[5])"};
    QCOMPARE(reportsOf(*reports), expected);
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
    const vk7248fp_runPlan s = infiniteGeneration(mask, pattern, length, rate);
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

void tst_vk7248fp_patternRun::fifoOfAnySizeToldOrNot_data()
{
    QTest::addColumn<int>("fifo");     // the card's FIFO
    QTest::addColumn<int>("reported"); // what the plan was told; 0: nothing
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("length");
    QTest::addColumn<double>("rate");
    for (int fifo : {64, 1000, 16384, 65536})
        for (int mask : {0x01, 0x15}) {
            const int pairs = vk7248fp_patternMath::pairsInUse(mask);
            const int longest = std::max(fifo / (2 * pairs), 1);
            // The top rate, or what lets the FIFO last five of the shortest
            // waits between looks (a 64-word FIFO plays 77 us at the top
            // rate, which no run that sleeps between looks can serve).
            const double rate = std::min(833333.333333, double(fifo / pairs) / 500e-6);
            for (int length : {1, 20, longest}) {
                if (length > longest)
                    continue;
                QTest::addRow("%d words, mask 0x%02X, %d scans, told", fifo, mask, length)
                    << fifo << fifo << mask << length << rate;
                QTest::addRow("%d words, mask 0x%02X, %d scans, not told", fifo, mask, length)
                    << fifo << 0 << mask << length << rate;
            }
        }
    const double top = 833333.333333;
    QTest::newRow("16384 words told as 32767, 20 scans") << 16384 << 32767 << 0x01 << 20 << top;
    QTest::newRow("16384 words told as 32767, three pairs") << 16384 << 32767 << 0x15 << 20 << top;
}

// FIFOs from the smallest to the largest a card has, told right, not told
// at all, or told twice too large: an infinite generation starts with what
// surely fits, keeps the FIFO topped up by level and count, and the card
// plays the pattern repeated scan for scan, with no gap, repeat or
// underrun, and nothing reported.
void tst_vk7248fp_patternRun::fifoOfAnySizeToldOrNot()
{
    QFETCH(int, fifo);
    QFETCH(int, reported);
    QFETCH(int, mask);
    QFETCH(int, length);
    QFETCH(double, rate);
    QVERIFY(useCard(fifo));
    const int groups = __builtin_popcount(unsigned(mask));
    const std::vector<uint16_t> pattern = testPattern(length, groups);
    const std::optional<int> told = reported ? std::optional<int>(reported) : std::nullopt;
    const int pairs = vk7248fp_patternMath::pairsInUse(mask);
    const int64_t runNs = std::max<int64_t>(int64_t(4.0 * fifo / pairs / rate * 1e9), 2 * kMs);
    const int64_t until = benchtest::bench().now() + runNs;
    QVERIFY(runToEnd(infiniteGeneration(mask, pattern, length, rate, told), 0, [&](int) {
        if (benchtest::bench().now() >= until)
            run->stop();
    }));
    QCOMPARE(underruns->count(), 0);
    QCOMPARE(reportsOf(*reports), QList<Report>{});
    QCOMPARE(playedMismatch(mask, pattern, length, size_t(runNs * rate / 1e9) - 2), QString());
}

void tst_vk7248fp_patternRun::holdTolerance_data()
{
    QTest::addColumn<int>("fifo");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("length");
    for (int fifo : {16384, 65536})
        for (int mask : {0x01, 0x3F}) {
            const int pairs = vk7248fp_patternMath::pairsInUse(mask);
            const int groups = __builtin_popcount(unsigned(mask));
            const int longest = std::min(fifo / (2 * pairs), 32768 / groups);
            for (int length : {1, 20, longest})
                QTest::addRow("%d words, %d pairs, %d scans", fifo, pairs, length)
                    << fifo << mask << length;
        }
}

// At the top rate the run may be kept from looking, starting at the worst
// moment (just when a look falls due, the FIFO at its lowest), for three
// quarters of what a full FIFO plays, and the card still plays on with no
// gap; kept away for the whole of it, the card runs dry and the run says so.
void tst_vk7248fp_patternRun::holdTolerance()
{
    QFETCH(int, fifo);
    QFETCH(int, mask);
    QFETCH(int, length);
    const double rate = 833333.333333;
    const int groups = __builtin_popcount(unsigned(mask));
    const int pairs = vk7248fp_patternMath::pairsInUse(mask);
    const std::vector<uint16_t> pattern = testPattern(length, groups);
    const int64_t fullNs = int64_t(double(fifo / pairs) / rate * 1e9);
    for (const double hold : {0.75, 1.0}) {
        QVERIFY(useCard(fifo));
        int64_t playedNs = 0;
        QVERIFY(runToEnd(infiniteGeneration(mask, pattern, length, rate, fifo), 1, [&](int pass) {
            // Each pass moves the clock to the look that falls due; the
            // tenth is held on top of that.
            int64_t step = run->lastWaitNs() - 1;
            if (pass == 10)
                step += int64_t(hold * double(fullNs));
            benchtest::bench().advanceClock(step);
            playedNs += step + 1;
            if (pass == 20)
                run->stop();
        }));
        if (hold < 1.0) {
            QCOMPARE(underruns->count(), 0);
            QCOMPARE(reportsOf(*reports), QList<Report>{});
            QCOMPARE(playedMismatch(mask, pattern, length, size_t(playedNs * rate / 1e9) - 2),
                     QString());
        } else {
            QCOMPARE(underruns->count(), 1);
        }
    }
}

// A start the card takes with a warning is reported, and the run goes on
// refilling: a warning is no reason to leave the FIFO to drain.
void tst_vk7248fp_patternRun::startWarningKeepsTheWatch()
{
    benchtest::bench().failCall("vk7248_startPatternGen", vk7248_WARN_NSUP_ID_QUERY, 1);
    vk7248fp_runPlan s = endless(false);
    s.scanRate = 833333.333333;
    QVERIFY(runToEnd(s, 0, [&](int pass) {
        if (pass == 100)
            run->stop();
    }));
    QVERIFY(run->started());
    QCOMPARE(underruns->count(), 0);
    QCOMPARE(reportsOf(*reports),
             (QList<Report>{Report{vk7248_WARN_NSUP_ID_QUERY,
                                   "vk7248_startPatternGen (d_vi, groupMask, clkSrc, scanRate, "
                                   "scansCollected, daqBuffer)"}}));
    QCOMPARE(playedMismatch(0x01, testPattern(20, 1), 20, 16384 + 1), QString());
}

// An infinite generation of a short pattern starts with half the FIFO (all
// that surely fits when the card may report twice its size), and the first
// look, at once, fills it: at the top rate 20 scans alone last 24 us, the
// full FIFO almost 20 ms, so a look 19 ms later finds no underrun.
void tst_vk7248fp_patternRun::startFillsTheFifo()
{
    vk7248fp_runPlan s = endless(false);
    s.scanRate = 833333.333333;
    QVERIFY(runToEnd(s, 19 * kMs, [&](int pass) {
        if (pass == 3)
            run->stop();
    }));
    QCOMPARE(underruns->count(), 0);
    QCOMPARE(reportsOf(*reports), QList<Report>{});
    QCOMPARE(benchtest::bench().lastRunStart(kCarrier, 1).scans, 8192);
    // The start's half, the first look's half, then a refill.
    QCOMPARE(playedMismatch(0x01, testPattern(20, 1), 20, 2 * 16384 + 1), QString());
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
// next look comes before a fifth of it has played: no look ever finds it
// below three quarters, so a wake-up late by milliseconds still finds scans
// to play.
void tst_vk7248fp_patternRun::everyLookTopsTheFifoUp()
{
    QFETCH(int, mask);
    QFETCH(int, length);
    const int groups = __builtin_popcount(unsigned(mask));
    const std::vector<uint16_t> pattern = testPattern(length, groups);
    const vk7248fp_runPlan s = infiniteGeneration(mask, pattern, length, 833333.333333);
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
    QCOMPARE(lowest, 4);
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
    const vk7248fp_runPlan s =
        vk7248fp_runPlan::generation(0x01, 1, 100000.0, 7, true, pattern.data(), 16384);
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
    const vk7248fp_runPlan s =
        vk7248fp_runPlan::generation(0x01, 1, 100000.0, 7, true, pattern.data(), 16384);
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
    const vk7248fp_runPlan s =
        vk7248fp_runPlan::generation(0x01, 1, 100000.0, 8192, true, pattern.data(), 16384);
    QVERIFY(runToEnd(s, 500 * kMs));
    QCOMPARE(underruns->count(), 1);
    QVERIFY(run->endedInUnderrun());
    QCOMPARE(reportsOf(*reports), QList<Report>{});
    QCOMPARE(run->progress().state, int(vk7248_STATE_END));
    QCOMPARE(size_t(run->progress().scans),
             benchtest::bench().recordedOutput(kCarrier, 1, 1).size());
}

// A start the card refuses with an error: reported, and no run to watch:
// no state query, no stop, no read-back; only the directions are read back
// for the strips. (Watching a run that is not there would show an idle card
// "running" until the user stops it.)
void tst_vk7248fp_patternRun::startRefusedStartsNothing()
{
    benchtest::bench().failCall("vk7248_startPatternAcq", VI_ERROR_TMO, 1);
    benchtest::bench().recordCalls(true);
    QSignalSpy finished(run.get(), &vk7248fp_patternRun::finished);
    QVERIFY(run->start(endless(true)));
    QVERIFY(finished.wait(5000));
    QVERIFY(!run->isRunning());
    QVERIFY(!run->started());
    QVERIFY(!run->dataRead());
    QCOMPARE(reportsOf(*reports),
             (QList<Report>{Report{VI_ERROR_TMO, "vk7248_startPatternAcq (d_vi, (ViInt16)groups, "
                                                 "clkSrc, scanRate)"}}));
    QCOMPARE(calls(), (QStringList{"vk7248_getGroupsDirection", "vk7248_setGroupsDirection",
                                   "vk7248_startPatternAcq", "vk7248_getGroupsDirection"}));
    QCOMPARE(run->progress().looks, qint64(0));
    // The object is free for the next run.
    QVERIFY(runToEnd(endless(true), 1 * kMs, [&](int) { run->stop(); }));
}

// After a failed read of the directions the run writes none back: the other
// groups' directions are not known, and guesses written back could turn a
// group someone drives around. The run itself goes on.
void tst_vk7248fp_patternRun::directionsAfterAFailedReadAreLeftAlone()
{
    benchtest::bench().failCall("vk7248_getGroupsDirection", VI_ERROR_TMO, 1);
    benchtest::bench().recordCalls(true);
    QVERIFY(runToEnd(endless(true), 1 * kMs, [&](int) { run->stop(); }));
    const QStringList made = calls();
    QVERIFY2(!made.contains("vk7248_setGroupsDirection"), qPrintable(made.join(' ')));
    QCOMPARE(made.first(), QString("vk7248_getGroupsDirection"));
    QCOMPARE(made[1], QString("vk7248_startPatternAcq"));
    QCOMPARE(reportsOf(*reports).first().first, int(VI_ERROR_TMO));
}

// A read-back the card refuses delivers no scans, whatever its count
// argument holds after the call.
void tst_vk7248fp_patternRun::failedReadBackDeliversNothing()
{
    const vk7248fp_runPlan plan = vk7248fp_runPlan::acquisition(0x01, 1, 100000.0, 500, 16384);
    benchtest::bench().failCall("vk7248_readAsyncIO", VI_ERROR_TMO, 1);
    QVERIFY(runToEnd(plan, 1 * kMs));
    QVERIFY(run->started());
    QCOMPARE(run->progress().scans, 500);
    QVERIFY(!run->dataRead());
    QCOMPARE(run->dataScans(), 0);
    QCOMPARE(reportsOf(*reports),
             (QList<Report>{Report{VI_ERROR_TMO,
                                   "vk7248_readAsyncIO (d_vi, nScans, 1, &nScans, daqBuffer)"}}));
}

// After a run the card's directions are read once more, for the strips.
void tst_vk7248fp_patternRun::directionsReadAfterTheRun()
{
    QCOMPARE(vk7248_setGroupsDirection(vi, 0, 1, 0, 0, 1, 0), VI_SUCCESS);
    QVERIFY(runToEnd(endless(false), 1 * kMs, [&](int) { run->stop(); }));
    const auto directions = run->directionsAfterRun();
    QVERIFY(directions);
    QCOMPARE(QVector<int>(directions->begin(), directions->end()),
             (QVector<int>{1, 1, 0, 0, 1, 0}));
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
