// The generation tab: its build, the pattern set-up, demo mode, and runs on
// the simulated bench, whose record of the output groups is compared with
// the pattern scan by scan.
#include "ModalAnswerer.h"
#include "TabTestSupport.h"
#include "vk5927fp_messages.h"
#include "vk7248fp_acqPatTab.h"
#include "vk7248fp_acqSetup.h"
#include "vk7248fp_capture.h"
#include "vk7248fp_captureFile.h"
#include "vk7248fp_genPatTab.h"
#include "vk7248fp_genSetup.h"
#include "vk7248fp_globals.h"
#include "vk7248fp_patternMath.h"
#include "vk7248fp_patternPlot.h"
#include "vk7248fp_patternRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace tabtest;
namespace pat = vk7248fp_patternMath;

namespace {

// The set-up as a user leaves it: codes per group, length, Infinite.
struct Setup {
    QVector<int> codes;
    int length = 20;
    bool infinite = false;
    double rateKHz = 100.0;
};

void applySetup(vk7248fp_genSetup *dialog, const Setup &s)
{
    for (int g = 0; g < 6; ++g) {
        dialog->patternBox(g)->setCurrentIndex(s.codes.value(g));
        emit dialog->patternBox(g)->activated(s.codes.value(g));
    }
    dialog->lengthBox()->setValue(s.length);
    dialog->infiniteBox()->setChecked(s.infinite);
    dialog->scanRateBox()->setValue(s.rateKHz);
}

// Runs setupGen() with the dialog answered: the set-up applied, then closed
// with "OK" or, with `reject`, by the close button.
void setUp(vk7248fp_genPatTab *tab, const Setup &s, bool reject = false)
{
    ModalAnswerer answerer;
    answerer.act([&](QDialog *d) {
        applySetup(qobject_cast<vk7248fp_genSetup *>(d), s);
        if (reject)
            d->reject();
        else
            d->accept();
    });
    tab->setupButton()->click();
}

// The words the pattern of one used group holds, scan by scan.
std::vector<uint8_t> groupPattern(const uint16_t *buffer, int length, int used, int slot)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < length; ++i)
        out.push_back(uint8_t(buffer[i * used + slot]));
    return out;
}

int curveLevel(const QwtPlotCurve *curve, int scanOnPage, double y0)
{
    const QPointF p = curve->sample(scanOnPage == 0 ? 0 : 2 * scanOnPage - 1);
    return p.y() > y0 + 0.4 ? 1 : 0;
}

} // namespace

class tst_vk7248fp_genPatTab : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void construction();
    void metaObjectOrder();
    void setupBuildsPattern_data();
    void setupBuildsPattern();
    void randomDrawsContinueTheSequence();
    void demoGenerateDoesNothing();

    void onePassPlaysPattern();
    void infiniteRunRepeatsWithoutGap();
    void underrun_data();
    void underrun();
    void faultsAreReported_data();
    void faultsAreReported();
    void failedDirectionReadWritesNothing();
    void clockChoicesReachTheCard();
    void clockSourcesReachTheCard_data();
    void clockSourcesReachTheCard();
    void destroyedDuringRun();
    void runGoesOnUnderModalBox();
    void startWarningLosesNoScan();
    void windowNeverWaitsForTheCard();
    void stopReleasedAfterTheEndStartsNothing();
    void capturePlaysBackFromFile_data();
    void capturePlaysBackFromFile();
    void demoShowsLoadedPattern();

private:
    vk7248fp_genPatTab *benchTab();
    std::vector<uint8_t> recorded(int group) const
    {
        return benchtest::bench().recordedOutput(kCarrier, 1, group);
    }

    std::unique_ptr<vk7248fp_genPatTab> tab;
    ViSession vi = 0;
};

void tst_vk7248fp_genPatTab::init()
{
    scansPerPage = 40;
}

void tst_vk7248fp_genPatTab::cleanup()
{
    tab.reset();
    if (vi)
        vk7248_close(vi);
    vi = 0;
    benchtest::bench().clearFaults();
}

vk7248fp_genPatTab *tst_vk7248fp_genPatTab::benchTab()
{
    if (!benchtest::useBench(cardBench().c_str(), kStart))
        return nullptr;
    vi = openCard();
    if (!vi)
        return nullptr;
    tab = std::make_unique<vk7248fp_genPatTab>(nullptr, cardOf(vi));
    return tab.get();
}

void tst_vk7248fp_genPatTab::construction()
{
    std::srand(5);
    std::vector<uint16_t> expected;
    for (int i = 0; i < 32; ++i)
        expected.push_back(uint16_t(std::rand()));
    std::srand(5);
    const int pitch = scanPitch;
    vk7248fp_genPatTab t(nullptr, 0);

    QCOMPARE(scanPitch, pitch); // only the acquisition plot sets it
    for (int i = 0; i < 32; ++i)
        QCOMPARE(t.patternBuffer()[i], expected[size_t(i)]);
    QCOMPARE(t.scanCount(), 20);
    QCOMPARE(t.usedGroupCount(), 1);
    QCOMPARE(t.setupDialog()->pattern()[0], int(pat::Random));
    for (int g = 1; g < 6; ++g)
        QCOMPARE(t.setupDialog()->pattern()[g], int(pat::Disabled));

    QCOMPARE(t.setupButton()->text(), QString("&Setup..."));
    QCOMPARE(t.setupButton()->toolTip(), QString("Displays the Pattern Generation Setup window"));
    QCOMPARE(t.generateButton()->text(), QString("Generate"));
    QCOMPARE(t.generateButton()->whatsThis(),
             QString("Starts/Stops the Pattern Generation process"));
    QCOMPARE(t.countLabel()->text(), QString("0"));
    QCOMPARE(t.countLabel()->toolTip(),
             QString("Shows the number of scans generated since the Pattern Generation started"));
    QCOMPARE(t.stateLabel()->text(), QString("Idle"));
    QCOMPARE(t.stateLabel()->toolTip(),
             QString("Shows the current state of the Pattern Generation process"));
    QCOMPARE(t.countLabel()->font().weight(), 75);
    QCOMPARE(t.stateLabel()->font().weight(), 75);
    QCOMPARE(t.patternPlot()->plot()->whatsThis(),
             QString("Displays the pattern which will be generated by selected group"));
    QCOMPARE(t.patternPlot()->groupButton(3)->toolTip(),
             QString("Selects the Group 4 to be displayed on the plot"));
    QVERIFY(!t.setupDialog()->parent());

    // The initial pattern: the first 20 random words, shown as group 1.
    const QwtPlotCurve *ch1 = t.patternPlot()->curve(0);
    QVERIFY(ch1);
    QCOMPARE(int(ch1->dataSize()), 40);
    for (int i = 0; i < 20; ++i)
        QCOMPARE(curveLevel(ch1, i, 0.2), expected[size_t(i)] & 1);
    QVERIFY(t.patternPlot()->groupButton(0)->isChecked());
    for (int g = 1; g < 6; ++g)
        QVERIFY(!t.patternPlot()->groupButton(g)->isEnabled());
}

void tst_vk7248fp_genPatTab::metaObjectOrder()
{
    const QMetaObject &mo = vk7248fp_genPatTab::staticMetaObject;
    QStringList own;
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
        own << QString::fromLatin1(mo.method(i).methodSignature());
    QCOMPARE(own, (QStringList{"startStopSignal(bool)", "shiftToPart_slot()", "selGrpToPlot_slot()",
                               "setupGen()", "startGen()"}));
}

void tst_vk7248fp_genPatTab::setupBuildsPattern_data()
{
    QTest::addColumn<QVector<int>>("codes");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("reject");
    QTest::addColumn<int>("checkedBefore");
    QTest::addColumn<int>("checkedAfter");   // -1: none
    QTest::addColumn<QVector<int>>("words"); // the first words of the buffer
    QTest::newRow("groups 2 and 5, L = 10")
        << QVector<int>{0, 2, 0, 0, 6, 0} << 10 << false << 0 << 1
        << QVector<int>{0x01, 0x00, 0x02, 0x01, 0x04, 0x02, 0x08, 0x03, 0x10, 0x04,
                        0x20, 0x05, 0x40, 0x06, 0x80, 0x07, 0x01, 0x08, 0x02, 0x09};
    QTest::newRow("only group 4, closed by the close button")
        << QVector<int>{0, 0, 0, 3, 0, 0} << 9 << true << 0 << 3
        << QVector<int>{0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F, 0xFE};
    QTest::newRow("shown group stays when still used")
        << QVector<int>{4, 0, 5, 0, 0, 0} << 3 << false << 2 << 2
        << QVector<int>{0x00, 0x55, 0xFF, 0xAA, 0x00, 0x55};
    QTest::newRow("all disabled") << QVector<int>{0, 0, 0, 0, 0, 0} << 20 << false << 0 << -1
                                  << QVector<int>{};
}

void tst_vk7248fp_genPatTab::setupBuildsPattern()
{
    QFETCH(QVector<int>, codes);
    QFETCH(int, length);
    QFETCH(bool, reject);
    QFETCH(int, checkedBefore);
    QFETCH(int, checkedAfter);
    QFETCH(QVector<int>, words);
    vk7248fp_genPatTab t(nullptr, 0);
    for (int g = 0; g < 6; ++g)
        t.patternPlot()->groupButton(g)->setEnabled(true);
    t.patternPlot()->groupButton(checkedBefore)->setChecked(true);
    t.patternPlot()->scrollBar()->setMaximum(5);
    t.patternPlot()->scrollBar()->setValue(3);
    const std::vector<uint16_t> before(t.patternBuffer(), t.patternBuffer() + 32768);

    setUp(&t, Setup{codes, length}, reject);

    int mask = 0;
    for (int g = 0; g < 6; ++g)
        mask |= codes[g] ? 1 << g : 0;
    const int used = __builtin_popcount(unsigned(mask));
    QCOMPARE(t.usedGroupCount(), used);
    QCOMPARE(t.scanCount(), length);
    for (int i = 0; i < words.size(); ++i)
        QCOMPARE(int(t.patternBuffer()[i]), words[i]);
    // Words past the pattern keep what they held.
    for (int i = length * used; i < 32768; ++i)
        QCOMPARE(t.patternBuffer()[i], before[size_t(i)]);
    for (int g = 0; g < 6; ++g) {
        QCOMPARE(t.patternPlot()->groupButton(g)->isEnabled(), bool(codes[g]));
        if (checkedAfter >= 0)
            QCOMPARE(t.patternPlot()->groupButton(g)->isChecked(), g == checkedAfter);
    }
    QCOMPARE(t.patternPlot()->currentPage(), 1);
    QCOMPARE(t.patternPlot()->scrollBar()->value(), 1);
    QCOMPARE(t.patternPlot()->scrollBar()->maximum(), length / 40 + 1);
    if (checkedAfter >= 0) {
        const int slot = __builtin_popcount(unsigned(mask) & ((1u << checkedAfter) - 1));
        for (int c = 0; c < 8; ++c)
            for (int i = 0; i < length; ++i)
                QCOMPARE(curveLevel(t.patternPlot()->curve(c), i, 0.2 + 1.2 * c),
                         (t.patternBuffer()[i * used + slot] >> c) & 1);
    } else {
        QVERIFY(!t.patternPlot()->curve(0));
    }
}

// Random groups draw rand() in order: all scans of the lower group first,
// each build going on where the last draw left the sequence.
void tst_vk7248fp_genPatTab::randomDrawsContinueTheSequence()
{
    vk7248fp_genPatTab t(nullptr, 0);
    std::srand(42);
    std::vector<int> draws;
    for (int i = 0; i < 10; ++i)
        draws.push_back(std::rand() & 0xFF);
    std::srand(42);
    setUp(&t, Setup{{1, 0, 1, 0, 0, 0}, 3});
    setUp(&t, Setup{{0, 1, 0, 0, 0, 0}, 4});
    const uint16_t *b = t.patternBuffer();
    // The second build: group 2 alone, draws 6 to 9.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(int(b[i]), draws[size_t(6 + i)]);
    // Build the first again to see its layout: group 1 draws 0 to 2, group 3 draws 3 to 5.
    std::srand(42);
    setUp(&t, Setup{{1, 0, 1, 0, 0, 0}, 3});
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(int(b[2 * i]), draws[size_t(i)]);
        QCOMPARE(int(b[2 * i + 1]), draws[size_t(3 + i)]);
    }
}

void tst_vk7248fp_genPatTab::demoGenerateDoesNothing()
{
    vk7248fp_genPatTab t(nullptr, 0);
    setUp(&t, Setup{{2, 0, 0, 0, 0, 0}, 20, true});
    QSignalSpy signal(&t, &vk7248fp_genPatTab::startStopSignal);
    t.generateButton()->click();
    QCOMPARE(signal.count(), 0);
    QCOMPARE(t.generateButton()->text(), QString("Generate"));
    QVERIFY(t.setupButton()->isEnabled());
    QCOMPARE(t.countLabel()->text(), QString("0"));
    QCOMPARE(t.stateLabel()->text(), QString("Idle"));
    QVERIFY(!t.isRunning());
}

// One pass of groups 2 and 5 plays the pattern once, scan by scan; the other
// groups keep the directions the card had.
void tst_vk7248fp_genPatTab::onePassPlaysPattern()
{
    vk7248fp_genPatTab *t = benchTab();
    QVERIFY(t);
    QCOMPARE(vk7248_setGroupsDirection(vi, 1, 0, 0, 1, 0, 0), VI_SUCCESS);
    setUp(t, Setup{{0, 2, 0, 0, 6, 0}, 300});
    QSignalSpy signal(t, &vk7248fp_genPatTab::startStopSignal);
    QStringList duringRun;
    RunStepper stepper(t->patternRun(), 170 * kUs, [&](int pass) {
        if (pass == 1)
            duringRun << t->generateButton()->text()
                      << QString::number(t->setupButton()->isEnabled())
                      << vk7248fp_patternRun::stateName(t->patternRun()->progress().state);
    });
    t->generateButton()->click();
    QVERIFY(waitForRunEnd(t));
    stepper.stop();

    // The first look queried the card before the clock moved.
    QCOMPARE(duringRun, (QStringList{"Stop", "0", "Armed"}));
    QCOMPARE(signal.count(), 2);
    QCOMPARE(signal[0][0].toBool(), false);
    QCOMPARE(signal[1][0].toBool(), true);
    QCOMPARE(t->countLabel()->text(), QString("300"));
    QCOMPARE(t->stateLabel()->text(), QString("End"));
    QCOMPARE(t->generateButton()->text(), QString("Generate"));
    QVERIFY(t->setupButton()->isEnabled());
    QCOMPARE(recorded(2), groupPattern(t->patternBuffer(), 300, 2, 0));
    QCOMPARE(recorded(5), groupPattern(t->patternBuffer(), 300, 2, 1));
    QVERIFY(recorded(1).empty());
    ViInt16 d[6];
    QCOMPARE(vk7248_getGroupsDirection(vi, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]), VI_SUCCESS);
    QCOMPARE((QVector<int>{d[0], d[1], d[2], d[3], d[4], d[5]}), (QVector<int>{1, 1, 0, 1, 1, 0}));
}

// An infinite run refills the FIFO: what the card plays is the pattern
// repeated with no gap, no repeat and no lost scan, until the user stops it;
// the stop is no underrun and needs no second stop call.
void tst_vk7248fp_genPatTab::infiniteRunRepeatsWithoutGap()
{
    vk7248fp_genPatTab *t = benchTab();
    QVERIFY(t);
    setUp(t, Setup{{1, 6, 0, 0, 0, 0}, 1000, true});
    const ViStatus warning = vk7248_WARN_NSUP_ID_QUERY;
    benchtest::bench().failCall("vk7248_stopAsyncIO", warning, -1);
    ModalAnswerer answerer;
    answerer.answer("OK");
    int countWhileRunning = 0;
    RunStepper stepper(t->patternRun(), 1 * kMs, [&](int pass) {
        if (pass == 80) {
            countWhileRunning = t->patternRun()->progress().scans;
            t->generateButton()->click();
        }
    });
    t->generateButton()->click();
    QVERIFY(waitForRunEnd(t));
    stepper.stop();

    // One box: the warning of the user's stop call; no underrun, no second stop.
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].text, "Warning: [" + driverText(warning) + "]");
    QVERIFY(countWhileRunning > 7000); // the count is not held to the length
    QVERIFY(t->countLabel()->text().toInt() >= countWhileRunning);
    QCOMPARE(t->stateLabel()->text(), QString("End"));
    QCOMPARE(t->generateButton()->text(), QString("Generate"));

    const std::vector<uint8_t> g1 = recorded(1), g2 = recorded(2);
    QVERIFY(g1.size() >= 7000);
    QCOMPARE(g2.size(), g1.size());
    const std::vector<uint8_t> p1 = groupPattern(t->patternBuffer(), 1000, 2, 0);
    const std::vector<uint8_t> p2 = groupPattern(t->patternBuffer(), 1000, 2, 1);
    for (size_t i = 0; i < g1.size(); ++i) {
        QCOMPARE(g1[i], p1[i % 1000]);
        QCOMPARE(g2[i], p2[i % 1000]);
    }
}

void tst_vk7248fp_genPatTab::underrun_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<qint64>("stepNs");
    QTest::addColumn<QString>("faultyCall"); // empty: none
    QTest::newRow("refill too slow") << 8192 << qint64(500 * kMs) << QString();
    QTest::newRow("refill failing") << 20 << qint64(100 * kUs) << "vk7248_writeAsyncIO";
}

// The FIFO runs dry: the underrun error, the run ends, and it is over
// without a stop (the card reports "End" already); the labels show where it
// ended. A refill failing on every look is reported once. What was played is
// the pattern repeated, as far as it went.
void tst_vk7248fp_genPatTab::underrun()
{
    QFETCH(int, length);
    QFETCH(qint64, stepNs);
    QFETCH(QString, faultyCall);
    vk7248fp_genPatTab *t = benchTab();
    QVERIFY(t);
    setUp(t, Setup{{3, 0, 0, 0, 0, 0}, length, true});
    const ViStatus error = vk7248_ERROR_FIFO_TIMEOUT;
    if (!faultyCall.isEmpty())
        benchtest::bench().failCall(faultyCall.toStdString(), error, -1);
    ModalAnswerer answerer;
    for (int i = 0; i < 10; ++i)
        answerer.answer("No");
    QSignalSpy signal(t, &vk7248fp_genPatTab::startStopSignal);
    RunStepper stepper(t->patternRun(), stepNs);
    t->generateButton()->click();
    QVERIFY(waitForRunEnd(t));
    stepper.stop();

    QTRY_COMPARE(answerer.seen.size(), faultyCall.isEmpty() ? 1 : 2);
    const auto &last = answerer.seen.last();
    QCOMPARE(last.text, QString("FIFO underrun happend. Pattern Generation is stopped.\nDo you "
                                "want to exit?"));
    QCOMPARE(last.icon, QMessageBox::Critical);
    for (int i = 0; i + 1 < answerer.seen.size(); ++i)
        QCOMPARE(
            answerer.seen[i].text,
            errorBoxText("vk7248_writeAsyncIO (d_vi, scansCollected, NULL, daqBuffer)", error));
    QCOMPARE(signal.count(), 2);
    QVERIFY(!t->isRunning());
    QCOMPARE(t->generateButton()->text(), QString("Generate"));
    ViInt16 state = 0;
    QCOMPARE(vk7248_checkAsyncIO(vi, &state, nullptr, nullptr), VI_SUCCESS);
    QCOMPARE(int(state), vk7248_STATE_END);
    const std::vector<uint8_t> played = recorded(1);
    QVERIFY(played.size() >= size_t(length));
    QCOMPARE(t->stateLabel()->text(), QString("End"));
    QCOMPARE(t->countLabel()->text(), QString::number(played.size()));
    const std::vector<uint8_t> p = groupPattern(t->patternBuffer(), length, 1, 0);
    for (size_t i = 0; i < played.size(); ++i)
        QCOMPARE(played[i], p[i % size_t(length)]);
}

void tst_vk7248fp_genPatTab::faultsAreReported_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("callText");
    QTest::addColumn<bool>("infinite");
    QTest::addColumn<bool>("runs");
    QTest::newRow("set directions")
        << "vk7248_setGroupsDirection"
        << "vk7248_setGroupsDirection(d_vi, grpDir[0], grpDir[1], grpDir[2], grpDir[3], grpDir[4], "
           "grpDir[5])"
        << false << false; // the groups stay inputs, so the card refuses the start
    QTest::newRow("start") << "vk7248_startPatternGen"
                           << "vk7248_startPatternGen (d_vi, groupMask, clkSrc, scanRate, "
                              "scansCollected, daqBuffer)"
                           << false << false;
    QTest::newRow("state query, one pass")
        << "vk7248_checkAsyncIO"
        << "vk7248_checkAsyncIO (d_vi, &daqState, &fifoState, &nScans)" << false << true;
    // A failed query is no underrun: the infinite run goes on.
    QTest::newRow("state query, infinite")
        << "vk7248_checkAsyncIO"
        << "vk7248_checkAsyncIO (d_vi, &daqState, &fifoState, &nScans)" << true << true;
    QTest::newRow("refill") << "vk7248_writeAsyncIO"
                            << "vk7248_writeAsyncIO (d_vi, scansCollected, NULL, daqBuffer)" << true
                            << true;
}

void tst_vk7248fp_genPatTab::faultsAreReported()
{
    QFETCH(QString, call);
    QFETCH(QString, callText);
    QFETCH(bool, infinite);
    QFETCH(bool, runs);
    vk7248fp_genPatTab *t = benchTab();
    QVERIFY(t);
    setUp(t, Setup{{2, 0, 0, 0, 0, 0}, 100, infinite});
    const ViStatus error = vk7248_ERROR_INVALID_PARAMETER;
    benchtest::bench().failCall(call.toStdString(), error, 1);
    ModalAnswerer answerer;
    answerer.answer("No");
    answerer.answer("No");
    QSignalSpy signal(t, &vk7248fp_genPatTab::startStopSignal);
    // 100 scans a look: an infinite run needs its first refill within 100 looks.
    RunStepper stepper(t->patternRun(), 1 * kMs, [&](int pass) {
        if (infinite && pass == 100)
            t->generateButton()->click();
    });
    t->generateButton()->click();
    QVERIFY(waitForRunEnd(t));
    stepper.stop();

    QTRY_VERIFY(!answerer.seen.isEmpty());
    QCOMPARE(answerer.seen[0].text, errorBoxText(callText, error));
    if (!runs) {
        // The start failed: no run is shown (the start's own report last).
        QCOMPARE(
            answerer.seen.last().text,
            errorBoxText("vk7248_startPatternGen (d_vi, groupMask, clkSrc, scanRate, "
                         "scansCollected, daqBuffer)",
                         call == "vk7248_startPatternGen" ? error : vk7248_ERROR_GROUP_NOT_OUTPUT));
        // The tab ran from the click on; the refused start ended it with
        // no look at the card.
        QCOMPARE(signal.count(), 2);
        QCOMPARE(t->countLabel()->text(), QString("0"));
        QCOMPARE(t->stateLabel()->text(), QString("Idle"));
        return;
    }
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(signal.count(), 2);
    QCOMPARE(t->stateLabel()->text(), QString("End"));
    const std::vector<uint8_t> played = recorded(1);
    QVERIFY(played.size() >= 100);
    const std::vector<uint8_t> p = groupPattern(t->patternBuffer(), 100, 1, 0);
    for (size_t i = 0; i < played.size(); ++i)
        QCOMPARE(played[i], p[i % 100]);
}

void tst_vk7248fp_genPatTab::failedDirectionReadWritesNothing()
{
    vk7248fp_genPatTab *t = benchTab();
    QVERIFY(t);
    QCOMPARE(vk7248_setGroupsDirection(vi, 1, 0, 0, 0, 0, 0), VI_SUCCESS);
    const ViStatus error = vk7248_ERROR_INVALID_SESSION;
    benchtest::bench().failCall("vk7248_getGroupsDirection", error, 1);
    ModalAnswerer answerer;
    answerer.answer("No");
    RunStepper stepper(t->patternRun(), 100 * kUs);
    t->generateButton()->click();
    QVERIFY(waitForRunEnd(t));
    stepper.stop();

    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].text,
             errorBoxText("vk7248_getGroupsDirection(d_vi, &grpDir[0], &grpDir[1], &grpDir[2], "
                          "&grpDir[3], &grpDir[4], &grpDir[5])",
                          error));
    ViInt16 d[6];
    QCOMPARE(vk7248_getGroupsDirection(vi, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]), VI_SUCCESS);
    QCOMPARE((QVector<int>{d[0], d[1], d[2], d[3], d[4], d[5]}), (QVector<int>{1, 0, 0, 0, 0, 0}));
    QCOMPARE(recorded(1).size(), size_t(20)); // group 1 was output already: the run went on
}

// "Channel 3" is clock source 5 and the rate box gives scans per second: the
// card plays at the external clock on source 5, or at 10 kHz internally.
void tst_vk7248fp_genPatTab::clockChoicesReachTheCard()
{
    vk7248fp_genPatTab *t = benchTab();
    QVERIFY(t);
    QVERIFY(benchtest::bench().setExternalClockRate(kCarrier, 1, 5, 1000.0));
    setUp(t, Setup{{6, 0, 0, 0, 0, 0}, 50, false, 10.0});
    QStringList counts;
    RunStepper stepper(t->patternRun(), 1 * kMs, [&](int pass) {
        if (pass <= 2)
            counts << QString::number(t->patternRun()->progress().scans);
    });
    t->generateButton()->click();
    QVERIFY(waitForRunEnd(t));
    QCOMPARE(counts, (QStringList{"0", "10"})); // 10 kHz: 10 scans a millisecond

    t->setupDialog()->clockSourceBox()->setCurrentIndex(4);
    counts.clear();
    stepper.passes = 0;
    t->generateButton()->click();
    QVERIFY(waitForRunEnd(t));
    stepper.stop();
    QCOMPARE(counts, (QStringList{"0", "1"})); // source 5 ticks once a millisecond
    QCOMPARE(recorded(1).size(), size_t(50));
}

void tst_vk7248fp_genPatTab::destroyedDuringRun()
{
    vk7248fp_genPatTab *t = benchTab();
    QVERIFY(t);
    setUp(t, Setup{{2, 0, 0, 0, 0, 0}, 100, true});
    RunStepper stepper(t->patternRun(), 1 * kMs, [&](int pass) {
        if (pass == 5)
            tab.reset();
    });
    t->startGen();
    QTRY_VERIFY(!tab);
    stepper.stop();
    ViInt16 state = 0;
    QCOMPARE(vk7248_checkAsyncIO(vi, &state, nullptr, nullptr), VI_SUCCESS);
    QCOMPARE(int(state), vk7248_STATE_END);
    const size_t played = recorded(1).size();
    benchtest::bench().advanceClock(100 * kMs);
    QCOMPARE(recorded(1).size(), played);
}

// A modal box (here an info box; the About box, the exit question or a
// report alike) stays open for hundreds of looks at the top rate: the run
// goes on meanwhile, refills included, and the card plays the pattern with
// no gap and no underrun.
void tst_vk7248fp_genPatTab::runGoesOnUnderModalBox()
{
    vk7248fp_genPatTab *t = benchTab();
    QVERIFY(t);
    setUp(t, Setup{{6, 0, 2, 0, 4, 0}, 20, true, 833.0});
    ModalAnswerer answerer;
    QPointer<QDialog> box;
    answerer.act([&](QDialog *d) { box = d; });
    int looksUnderBox = 0;
    RunStepper stepper(t->patternRun(), 0, [&](int pass) {
        if (pass == 5)
            QTimer::singleShot(0, [] { showInfoMessage(QStringLiteral("A box")); });
        if (box && box->isVisible())
            ++looksUnderBox;
        if (pass == 400 && box)
            box->accept();
        if (pass == 420)
            t->generateButton()->click();
    });
    t->generateButton()->click();
    QVERIFY(waitForRunEnd(t));
    stepper.stop();

    QVERIFY(looksUnderBox > 350);
    QCOMPARE(answerer.seen.size(), 1); // the info box; no underrun
    for (int g : {1, 3, 5}) {
        const int slot = g / 2;
        const std::vector<uint8_t> played = recorded(g);
        QVERIFY(played.size() > 20000);
        const std::vector<uint8_t> p = groupPattern(t->patternBuffer(), 20, 3, slot);
        for (size_t i = 0; i < played.size(); ++i)
            QCOMPARE(played[i], p[i % 20]);
    }
}

// A start the card takes with a warning ("rate coerced", say): the warning
// box stays open for seconds of the card's time while the run refills the
// FIFO behind it, so nothing plays dry; the card plays the pattern scan for
// scan until the user stops it.
void tst_vk7248fp_genPatTab::startWarningLosesNoScan()
{
    vk7248fp_genPatTab *t = benchTab();
    QVERIFY(t);
    setUp(t, Setup{{6, 0, 0, 0, 0, 0}, 8192, true, 833.0});
    benchtest::bench().failCall("vk7248_startPatternGen", vk7248_WARN_NSUP_ID_QUERY, 1);
    ModalAnswerer answerer;
    QPointer<QDialog> box;
    answerer.act([&](QDialog *d) { box = d; });
    int looksUnderBox = 0;
    RunStepper stepper(t->patternRun(), 0, [&](int pass) {
        if (box && box->isVisible())
            ++looksUnderBox;
        // 3 s of the card's time at a look every 3.9 ms.
        if (pass == 800 && box)
            box->accept();
        if (pass == 820)
            t->generateButton()->click();
    });
    t->generateButton()->click();
    QVERIFY(waitForRunEnd(t));
    stepper.stop();

    QVERIFY2(looksUnderBox > 700, qPrintable(QString::number(looksUnderBox)));
    QCOMPARE(answerer.seen.size(), 1); // the warning; no underrun
    QCOMPARE(answerer.seen[0].text,
             QString("Warning: [%1]").arg(driverText(vk7248_WARN_NSUP_ID_QUERY)));
    const std::vector<uint8_t> played = recorded(1);
    QVERIFY(played.size() >= 1000000); // what the bench keeps of a run
    const std::vector<uint8_t> p = groupPattern(t->patternBuffer(), 8192, 1, 0);
    for (size_t i = 0; i < played.size(); ++i)
        QCOMPARE(played[i], p[i % 8192]);
}

// Every call of a run is made on the run's thread: with the card holding a
// call (a slow carrier), the click that starts the run, the one that stops
// it and the window's own work return at once; the tab shows "Stop" from
// the click on, and the run goes on once the card answers.
void tst_vk7248fp_genPatTab::windowNeverWaitsForTheCard()
{
    vk7248fp_genPatTab *t = benchTab();
    QVERIFY(t);
    setUp(t, Setup{{6, 0, 0, 0, 0, 0}, 20, true, 100.0});
    auto &bench = benchtest::bench();
    for (const char *held : {"vk7248_getGroupsDirection", "vk7248_startPatternGen"}) {
        bench.holdNextCall(held);
        RunStepper stepper(t->patternRun(), 1 * kMs);
        t->generateButton()->click(); // returns with the call still held
        QTRY_VERIFY(bench.callHeld());
        QCOMPARE(t->generateButton()->text(), QString("Stop"));
        QVERIFY(!t->setupButton()->isEnabled());
        bench.releaseHeldCall();
        QTRY_VERIFY(t->patternRun()->progress().looks > 3);
        bench.holdNextCall("vk7248_stopAsyncIO");
        t->generateButton()->click();
        QTRY_VERIFY(bench.callHeld());
        QVERIFY(t->isRunning()); // the stop is out; the run ends once it is back
        bench.releaseHeldCall();
        QVERIFY(waitForRunEnd(t));
        stepper.stop();
        QCOMPARE(t->generateButton()->text(), QString("Generate"));
        QVERIFY(t->patternRun()->stopConfirmed());
    }
}

// The button went down as "Stop" and came up after the run had ended by
// itself: the click starts no new run.
void tst_vk7248fp_genPatTab::stopReleasedAfterTheEndStartsNothing()
{
    vk7248fp_genPatTab *t = benchTab();
    QVERIFY(t);
    setUp(t, Setup{{6, 0, 0, 0, 0, 0}, 20, false, 10.0});
    QSignalSpy signal(t, &vk7248fp_genPatTab::startStopSignal);
    RunStepper stepper(t->patternRun(), 100 * kUs, [&](int pass) {
        if (pass == 3)
            QTest::mousePress(t->generateButton(), Qt::LeftButton);
    });
    t->generateButton()->click();
    QVERIFY(waitForRunEnd(t));
    QCOMPARE(signal.count(), 2);
    QTest::mouseRelease(t->generateButton(), Qt::LeftButton);
    stepper.stop();
    QCoreApplication::processEvents();

    QVERIFY(!t->isRunning());
    QCOMPARE(signal.count(), 2);
    QCOMPARE(t->generateButton()->text(), QString("Generate"));
    QCOMPARE(recorded(1).size(), size_t(20));
    // The next click is a start again.
    RunStepper again(t->patternRun(), 100 * kUs);
    t->generateButton()->click();
    QVERIFY(waitForRunEnd(t));
    QCOMPARE(signal.count(), 4);
}

void tst_vk7248fp_genPatTab::capturePlaysBackFromFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("VCD") << "capture.vcd";
    QTest::newRow("CSV") << "capture.csv";
}

// Acquired on the bench, saved, loaded into the generation set-up and played
// once: what the card drives is the capture, scan for scan.
void tst_vk7248fp_genPatTab::capturePlaysBackFromFile()
{
    QFETCH(QString, name);
    vk7248fp_genPatTab *t = benchTab();
    QVERIFY(t);
    vk7248fp_acqPatTab acq(nullptr, cardOf(vi));
    for (int g = 0; g < 6; ++g)
        acq.setupDialog()->groupCheckBox(g)->setChecked(g == 0 || g == 2);
    acq.setupDialog()->setNumOfScansMax();
    acq.setupDialog()->numOfScansBox()->setValue(500);
    acq.setupDialog()->scanRateBox()->setValue(100.0);
    {
        RunStepper stepper(acq.patternRun(), 100 * kUs);
        acq.acquireButton()->click();
        QVERIFY(waitForRunEnd(&acq));
    }
    QCOMPARE(acq.scanCount(), 500);
    vk7248fp_capture capture;
    capture.buffer = acq.sampleBuffer();
    capture.scans = acq.scanCount();
    capture.groupMask = acq.groupMask();
    capture.scanRateHz = 100000.0;
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QString error;
    QVERIFY2(vk7248fp_captureFile::save(
                 path,
                 vk7248fp_captureFile::write(
                     vk7248fp_captureFile::formatFor(path, vk7248fp_captureFile::Format::Csv),
                     capture, 0, capture.scans),
                 &error),
             qPrintable(error));

    {
        ModalAnswerer answerer;
        answerer.act([&](QDialog *d) {
            auto *setup = qobject_cast<vk7248fp_genSetup *>(d);
            setup->patternBox(0)->setCurrentIndex(pat::Disabled);
            QVERIFY(setup->loadFile(path));
            d->accept();
        });
        t->setupButton()->click();
    }
    QCOMPARE(t->scanCount(), 500);
    QCOMPARE(t->setupDialog()->scanRateHz(), 100000.0);
    RunStepper stepper(t->patternRun(), 1 * kMs);
    t->generateButton()->click();
    QVERIFY(waitForRunEnd(t));
    for (int slot = 0; slot < 2; ++slot) {
        const std::vector<uint8_t> played = recorded(slot == 0 ? 1 : 3);
        QCOMPARE(played.size(), size_t(500));
        for (int i = 0; i < 500; ++i)
            QCOMPARE(int(played[size_t(i)]), acq.sampleBuffer()[2 * i + slot] & 0xFF);
    }
}

// In demo mode a file loads and its pattern is plotted; "Generate" still
// does nothing.
void tst_vk7248fp_genPatTab::demoShowsLoadedPattern()
{
    vk7248fp_genPatTab t(nullptr, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.csv");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("G2\n0x01\n0x03\n0x02\n0x80\n");
    f.close();
    ModalAnswerer answerer;
    answerer.act([&](QDialog *d) {
        QVERIFY(qobject_cast<vk7248fp_genSetup *>(d)->loadFile(path));
        d->accept();
    });
    t.setupButton()->click();
    QCOMPARE(t.scanCount(), 4);
    QVERIFY(t.patternPlot()->groupButton(1)->isEnabled());
    t.patternPlot()->groupButton(1)->setChecked(true);
    const QwtPlotCurve *ch1 = t.patternPlot()->curve(0);
    const QwtPlotCurve *ch2 = t.patternPlot()->curve(1);
    QVERIFY(ch1 && ch2);
    const int used = t.usedGroupCount();
    const int slot = 1; // group 1 keeps its random pattern in slot 0
    for (int i = 0; i < 4; ++i) {
        const int word = t.patternBuffer()[i * used + slot];
        QCOMPARE(word, QVector<int>({0x01, 0x03, 0x02, 0x80})[i]);
        QCOMPARE(curveLevel(ch1, i, 0.2), word & 1);
        QCOMPARE(curveLevel(ch2, i, 1.4), (word >> 1) & 1);
    }
    QSignalSpy signal(&t, &vk7248fp_genPatTab::startStopSignal);
    t.generateButton()->click();
    QCOMPARE(signal.count(), 0);
}

void tst_vk7248fp_genPatTab::clockSourcesReachTheCard_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("infinite");
    const char *names[] = {"Internal",  "Motherboard", "Channel 1", "Channel 2", "Channel 3",
                           "Channel 4", "Channel 5",   "Channel 6", "Channel 7", "Channel 8"};
    for (int i = 0; i < 10; ++i)
        QTest::addRow("%s, %s", names[i], i % 2 ? "infinite" : "once") << i << bool(i % 2);
}

// Every clock source reaches the card as its code, with the rate in scans
// per second, the used groups as the mask and, for one pass, the length.
void tst_vk7248fp_genPatTab::clockSourcesReachTheCard()
{
    QFETCH(int, item);
    QFETCH(bool, infinite);
    vk7248fp_genPatTab *t = benchTab();
    QVERIFY(t);
    setUp(t, Setup{{0, 2, 0, 0, 6, 0}, 50, infinite, 250.0});
    t->setupDialog()->clockSourceBox()->setCurrentIndex(item);
    RunStepper stepper(t->patternRun(), 1 * kMs, [&](int pass) {
        if (pass == 2)
            t->generateButton()->click();
    });
    t->generateButton()->click();
    QVERIFY(waitForRunEnd(t));
    const simbench::RunStart start = benchtest::bench().lastRunStart(kCarrier, 1);
    QCOMPARE(int(start.kind), int(simbench::RunStart::Kind::Generation));
    QCOMPARE(start.clockSource, item + 1);
    QCOMPARE(start.rate, 250000.0);
    QCOMPARE(start.mask, 0x12);
    QCOMPARE(start.status, int(VI_SUCCESS));
    // An infinite run starts with half the FIFO, what surely fits: two
    // pairs, 4096 scans.
    QCOMPARE(start.scans, infinite ? 4096 : 50);
}

QTEST_MAIN(tst_vk7248fp_genPatTab)
#include "tst_vk7248fp_genPatTab.moc"
