// The acquisition tab: its build, demo runs, and runs against the simulated
// bench with the bench clock stepped in step with the run's looks at the card.
#include "ModalAnswerer.h"
#include "TabTestSupport.h"
#include "vk5927fp_messages.h"
#include "vk7248fp_acqPatTab.h"
#include "vk7248fp_acqSetup.h"
#include "vk7248fp_globals.h"
#include "vk7248fp_loadedPattern.h"
#include "vk7248fp_patternFile.h"
#include "vk7248fp_patternPlot.h"
#include "vk7248fp_patternRun.h"
#include "vk7248fp_recordSetup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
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
#include <qwt_plot_marker.h>
#include <qwt_text.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace tabtest;

namespace {

void chooseGroups(vk7248fp_acqSetup *setup, int mask)
{
    for (int g = 0; g < 6; ++g)
        setup->groupCheckBox(g)->setChecked((mask >> g) & 1);
    setup->setNumOfScansMax();
}

// Bit `bit` of scan `scan` as the plot's curve of that channel draws it:
// point 2i - 1 carries the level of scan i of the page.
int curveLevel(const QwtPlotCurve *curve, int scanOnPage, double y0)
{
    const QPointF p = curve->sample(scanOnPage == 0 ? 0 : 2 * scanOnPage - 1);
    return p.y() > y0 + 0.4 ? 1 : 0;
}

} // namespace

class tst_vk7248fp_acqPatTab : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void construction();
    void metaObjectOrder();
    void demoRun_data();
    void demoRun();

    void acquiresStimulusEndToEnd();
    void noExternalClockStaysArmedUntilStop();
    void stopCallsByEnding_data();
    void stopCallsByEnding();
    void faultsAreReported_data();
    void faultsAreReported();
    void failedDirectionReadWritesNothing();
    void largeFifoStaysInsideBuffer_data();
    void largeFifoStaysInsideBuffer();
    void destroyedDuringRun();
    void runEndsUnderModalBox();
    void clockSourcesReachTheCard_data();
    void clockSourcesReachTheCard();
    void stopReleasedAfterTheEndStartsNothing();
    void recordsThroughTheTab_data();
    void recordsThroughTheTab();
    void recordSetupSaysWhatIsWrong_data();
    void recordSetupSaysWhatIsWrong();
    void recordingOverrunIsTold();
    void recordingFileThatCannotBeOpenedStartsNothing();
    void demoRecordsNothing();

private:
    // Answers the recording set-up: group 1 and 3, 100 kHz, into `path`,
    // ending after `scans` scans (0: until Stop), with `trigger` if any.
    static void answerRecordSetup(ModalAnswerer &answerer, const QString &path, int scans,
                                  const QString &trigger = QString(), int pretrigger = 0,
                                  int posttrigger = 0);
    // A tab on the bench's card; the session stays open until cleanup.
    vk7248fp_acqPatTab *benchTab(int fifoSize = 16384);

    std::unique_ptr<vk7248fp_acqPatTab> tab;
    ViSession vi = 0;
};

void tst_vk7248fp_acqPatTab::init()
{
    scansPerPage = 40;
}

void tst_vk7248fp_acqPatTab::cleanup()
{
    tab.reset();
    if (vi)
        vk7248_close(vi);
    vi = 0;
    benchtest::bench().clearFaults();
}

vk7248fp_acqPatTab *tst_vk7248fp_acqPatTab::benchTab(int fifoSize)
{
    if (!benchtest::useBench(cardBench(fifoSize).c_str(), kStart))
        return nullptr;
    vi = openCard();
    if (!vi)
        return nullptr;
    tab = std::make_unique<vk7248fp_acqPatTab>(nullptr, cardOf(vi));
    return tab.get();
}

void tst_vk7248fp_acqPatTab::construction()
{
    std::srand(77);
    std::vector<uint16_t> expected;
    for (int i = 0; i < 32; ++i)
        expected.push_back(uint16_t(std::rand()));
    std::srand(77);
    scanPitch = 0;
    vk7248fp_acqPatTab t(nullptr, 0);

    for (int i = 0; i < 32; ++i)
        QCOMPARE(t.sampleBuffer()[i], expected[i]);
    QCOMPARE(t.scanCount(), 20);
    QCOMPARE(t.groupMask(), 1);
    QCOMPARE(t.groupCount(), 1);
    QVERIFY(!t.isRunning());
    QVERIFY(scanPitch > 0); // the acquisition plot sets the pitch

    QCOMPARE(t.setupButton()->text(), QString("&Setup..."));
    QCOMPARE(t.setupButton()->toolTip(), QString("Displays the Data Acquisition Setup window"));
    QCOMPARE(t.acquireButton()->text(), QString("Acquire"));
    QCOMPARE(t.acquireButton()->whatsThis(), QString("Starts/Stops the Data Acquisition process"));
    QCOMPARE(t.countLabel()->text(), QString("0"));
    QCOMPARE(t.countLabel()->toolTip(),
             QString("Shows the number of scans aquired since the Data Acquisition started"));
    QCOMPARE(t.stateLabel()->text(), QString("Idle"));
    QCOMPARE(t.stateLabel()->whatsThis(),
             QString("Shows the current state of the Data Acquisition process"));
    QCOMPARE(t.countLabel()->font().weight(), 75);
    QCOMPARE(t.stateLabel()->font().weight(), 75);
    QCOMPARE(t.patternPlot()->plot()->toolTip(),
             QString("Displays the data acquired from the selected group"));
    QVERIFY(t.setupDialog());
    QVERIFY(!t.setupDialog()->parent());
    const QStringList labels = [&] {
        QStringList l;
        for (QLabel *label : t.findChildren<QLabel *>())
            l << label->text();
        return l;
    }();
    QVERIFY(labels.contains("Scans acquired:"));
    QVERIFY(labels.contains("Acquisition State:"));

    // The first plot: 20 scans of group 1 from the random words.
    const QwtPlotCurve *ch1 = t.patternPlot()->curve(0);
    QVERIFY(ch1);
    QCOMPARE(int(ch1->dataSize()), 40);
    for (int i = 0; i < 20; ++i)
        QCOMPARE(curveLevel(ch1, i, 0.2), expected[i] & 1);

    // Top to bottom: plot, scroll bar, group buttons, controls.
    t.show();
    QVERIFY(t.patternPlot()->plot()->y() < t.patternPlot()->scrollBar()->y());
    QVERIFY(t.patternPlot()->scrollBar()->y() < t.patternPlot()->groupButton(0)->y());
    QVERIFY(t.patternPlot()->groupButton(0)->y() < t.acquireButton()->mapTo(&t, QPoint(0, 0)).y());
    QVERIFY(t.setupButton()->x() < t.acquireButton()->x());
    QVERIFY(t.acquireButton()->x() < t.countLabel()->x());
    QVERIFY(t.countLabel()->x() < t.stateLabel()->x());
}

void tst_vk7248fp_acqPatTab::metaObjectOrder()
{
    const QMetaObject &mo = vk7248fp_acqPatTab::staticMetaObject;
    QStringList own;
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
        own << QString::fromLatin1(mo.method(i).methodSignature());
    QCOMPARE(own, (QStringList{"startStopSignal(bool)", "shiftToPart_slot()", "selGrpToPlot_slot()",
                               "startAcq()"}));
    QCOMPARE(mo.method(mo.methodOffset()).methodType(), QMetaMethod::Signal);
}

void tst_vk7248fp_acqPatTab::demoRun_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("checkedBefore"); // group button checked before the run
    QTest::addColumn<int>("checkedAfter");  // -1: none
    QTest::newRow("groups 1 and 3, group 2 shown") << 0x05 << 100 << 1 << 0;
    QTest::newRow("groups 1 and 3, group 3 shown") << 0x05 << 100 << 2 << 2;
    QTest::newRow("all groups, most scans") << 0x3F << 5461 << 0 << 0;
    QTest::newRow("group 6 only") << 0x20 << 1 << 0 << 5;
    QTest::newRow("no group") << 0x00 << 20 << 0 << -1;
}

void tst_vk7248fp_acqPatTab::demoRun()
{
    QFETCH(int, mask);
    QFETCH(int, scans);
    QFETCH(int, checkedBefore);
    QFETCH(int, checkedAfter);
    vk7248fp_acqPatTab t(nullptr, 0);
    chooseGroups(t.setupDialog(), mask);
    t.setupDialog()->numOfScansBox()->setValue(scans);
    QCOMPARE(t.setupDialog()->numOfScansBox()->value(), scans);
    // A button is enabled only once the buffer holds its group: start from
    // all six enabled, as after a run of every group.
    for (int g = 0; g < 6; ++g)
        t.patternPlot()->groupButton(g)->setEnabled(true);
    t.patternPlot()->groupButton(checkedBefore)->setChecked(true);
    const std::vector<uint16_t> before(t.sampleBuffer(), t.sampleBuffer() + 32768);

    const int groups = __builtin_popcount(unsigned(mask));
    std::srand(1234);
    std::vector<uint16_t> expected;
    for (int i = 0; i < groups * scans; ++i)
        expected.push_back(uint16_t(std::rand()));
    std::srand(1234);
    QSignalSpy signal(&t, &vk7248fp_acqPatTab::startStopSignal);
    t.acquireButton()->click();

    for (int i = 0; i < groups * scans; ++i)
        QCOMPARE(t.sampleBuffer()[i], expected[size_t(i)]);
    for (int i = groups * scans; i < 32768; ++i)
        QCOMPARE(t.sampleBuffer()[i], before[size_t(i)]);
    QCOMPARE(t.groupMask(), mask);
    QCOMPARE(t.groupCount(), groups);
    QCOMPARE(t.scanCount(), scans);
    for (int g = 0; g < 6; ++g) {
        QCOMPARE(t.patternPlot()->groupButton(g)->isEnabled(), bool((mask >> g) & 1));
        if (checkedAfter >= 0)
            QCOMPARE(t.patternPlot()->groupButton(g)->isChecked(), g == checkedAfter);
    }
    QCOMPARE(t.patternPlot()->pageCount(), scans / 40 + 1);
    QCOMPARE(t.patternPlot()->scrollBar()->maximum(), scans / 40 + 1);
    if (checkedAfter < 0) {
        QVERIFY(!t.patternPlot()->curve(0));
    } else {
        // The shown group's channel 1 follows bit 0 of its words.
        const int place = __builtin_popcount(unsigned(mask) & ((1u << checkedAfter) - 1));
        const QwtPlotCurve *ch1 = t.patternPlot()->curve(0);
        QVERIFY(ch1);
        for (int i = 0; i < std::min(scans, 40); ++i)
            QCOMPARE(curveLevel(ch1, i, 0.2), expected[size_t(i * groups + place)] & 1);
    }
    // Demo runs neither lock tabs nor change the labels.
    QCOMPARE(signal.count(), 0);
    QCOMPARE(t.countLabel()->text(), QString("0"));
    QCOMPARE(t.stateLabel()->text(), QString("Idle"));
    QCOMPARE(t.acquireButton()->text(), QString("Acquire"));
}

// Groups 1 and 3, 1000 scans at 100 kHz: every scan and channel is what the
// bench drove, the count never shows more than asked, and the plot shows it.
void tst_vk7248fp_acqPatTab::acquiresStimulusEndToEnd()
{
    vk7248fp_acqPatTab *t = benchTab();
    QVERIFY(t);
    // Group 2 drives outputs and must keep doing so; group 1 starts as output.
    QCOMPARE(vk7248_setGroupsDirection(vi, 1, 1, 0, 0, 0, 1), VI_SUCCESS);
    chooseGroups(t->setupDialog(), 0x05);
    t->setupDialog()->numOfScansBox()->setValue(1000);
    t->setupDialog()->scanRateBox()->setValue(100.0);

    QSignalSpy signal(t, &vk7248fp_acqPatTab::startStopSignal);
    QStringList duringRun;
    const int64_t start = benchtest::bench().now();
    // 13 scans a look, so the driver's count passes 1000 before the run sees it.
    RunStepper stepper(t->patternRun(), 130 * kUs, [&](int pass) {
        if (pass == 1)
            duringRun << t->acquireButton()->text()
                      << QString::number(t->setupButton()->isEnabled())
                      << QString::number(signal.count());
        if (pass == 40)
            duringRun << vk7248fp_patternRun::stateName(t->patternRun()->progress().state);
    });
    t->acquireButton()->click();
    QVERIFY(waitForRunEnd(t));
    stepper.stop();

    QCOMPARE(duringRun, (QStringList{"Stop", "0", "1", "Post-Trig"}));
    QCOMPARE(signal.count(), 2);
    QCOMPARE(signal[0][0].toBool(), false);
    QCOMPARE(signal[1][0].toBool(), true);
    QCOMPARE(t->acquireButton()->text(), QString("Acquire"));
    QVERIFY(t->setupButton()->isEnabled());
    QCOMPARE(t->countLabel()->text(), QString("1000"));
    QCOMPARE(t->stateLabel()->text(), QString("End"));
    QCOMPARE(t->scanCount(), 1000);

    ViInt16 d[6];
    QCOMPARE(vk7248_getGroupsDirection(vi, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]), VI_SUCCESS);
    QCOMPARE((QVector<int>{d[0], d[1], d[2], d[3], d[4], d[5]}), (QVector<int>{0, 1, 0, 0, 0, 1}));

    // Scan k is taken 10 us x (k + 1) after the start, when both stimuli
    // have made start / 10 us + k + 1 steps.
    const uint16_t *buffer = t->sampleBuffer();
    for (int k = 0; k < 1000; ++k) {
        const int64_t step = start / (10 * kUs) + k + 1;
        QCOMPARE(int(buffer[2 * k]), int(step & 0xFF));
        QCOMPARE(int(buffer[2 * k + 1]), 1 << (step % 8));
    }

    // The plot: group 1 on page 1, then group 3 on the last page.
    vk7248fp_patternPlot *plot = t->patternPlot();
    QCOMPARE(plot->pageCount(), 26);
    QVERIFY(plot->groupButton(0)->isChecked());
    QVERIFY(plot->groupButton(2)->isEnabled());
    QVERIFY(!plot->groupButton(1)->isEnabled());
    for (int c = 0; c < 8; ++c) {
        const double y0 = 0.2 + 1.2 * c;
        for (int i = 0; i < 40; ++i)
            QCOMPARE(curveLevel(plot->curve(c), i, y0), (buffer[2 * i] >> c) & 1);
    }
    plot->groupButton(2)->setChecked(true);
    plot->scrollBar()->setValue(26);
    QCOMPARE(plot->currentPage(), 26);
    QCOMPARE(plot->marker(0)->label().text(), QString("CH17"));
    for (int c = 0; c < 8; ++c) {
        const double y0 = 0.2 + 1.2 * c;
        QCOMPARE(plot->curve(c)->sample(0).x(), 960.0);
        for (int i = 0; i < 40; ++i)
            QCOMPARE(curveLevel(plot->curve(c), i, y0), (buffer[2 * (960 + i) + 1] >> c) & 1);
    }
}

// Channel 1 as clock source with nothing on it: the run stays "Armed" until
// the user presses "Stop"; it then ends cleanly with nothing read back.
void tst_vk7248fp_acqPatTab::noExternalClockStaysArmedUntilStop()
{
    vk7248fp_acqPatTab *t = benchTab();
    QVERIFY(t);
    t->setupDialog()->clockSourceBox()->setCurrentIndex(2);
    const std::vector<uint16_t> before(t->sampleBuffer(), t->sampleBuffer() + 40);
    ModalAnswerer answerer; // no box is expected; one would be recorded

    QSignalSpy signal(t, &vk7248fp_acqPatTab::startStopSignal);
    QStringList states;
    RunStepper stepper(t->patternRun(), 10 * kMs, [&](int pass) {
        if (pass % 25 == 0) {
            const auto p = t->patternRun()->progress();
            states << vk7248fp_patternRun::stateName(p.state) << QString::number(p.scans);
        }
        if (pass == 100)
            t->acquireButton()->click(); // "Stop"
    });
    t->acquireButton()->click();
    QVERIFY(waitForRunEnd(t));
    stepper.stop();

    QCOMPARE(states, (QStringList{"Armed", "0", "Armed", "0", "Armed", "0", "Armed", "0"}));
    // The look after the stop sees "End" and ends the run without a wait.
    QCOMPARE(stepper.passes, 100);

    QCOMPARE(signal.count(), 2);
    QCOMPARE(t->stateLabel()->text(), QString("End"));
    QCOMPARE(t->acquireButton()->text(), QString("Acquire"));
    QVERIFY(!t->isRunning());
    QCOMPARE(t->scanCount(), 0);
    QVERIFY(answerer.seen.isEmpty());
    // Nothing read: the buffer and the plot keep the former data.
    for (int i = 0; i < 40; ++i)
        QCOMPARE(t->sampleBuffer()[i], before[size_t(i)]);
    QVERIFY(t->patternPlot()->curve(0));
    QCOMPARE(int(t->patternPlot()->curve(0)->dataSize()), 40);
    // The next redraw shows the channel lines without curves.
    t->patternPlot()->selGrpToPlot();
    QVERIFY(t->patternPlot()->marker(0));
    QCOMPARE(int(t->patternPlot()->curve(0)->dataSize()), 0);

    ViInt16 state = 0;
    QCOMPARE(vk7248_checkAsyncIO(vi, &state, nullptr, nullptr), VI_SUCCESS);
    QCOMPARE(int(state), vk7248_STATE_END);
}

// Stop calls are counted through a warning the bench adds to each: a run
// that reaches its count sends one stop and a last state query; a run the
// user stops sends only the user's stop.
void tst_vk7248fp_acqPatTab::stopCallsByEnding_data()
{
    QTest::addColumn<bool>("userStops");
    QTest::addColumn<QString>("count");
    QTest::newRow("count reached") << false << "20";
    QTest::newRow("user stop") << true << "10";
}

void tst_vk7248fp_acqPatTab::stopCallsByEnding()
{
    QFETCH(bool, userStops);
    vk7248fp_acqPatTab *t = benchTab();
    QVERIFY(t);
    t->setupDialog()->scanRateBox()->setValue(100.0);
    const ViStatus warning = vk7248_WARN_NSUP_ID_QUERY;
    benchtest::bench().failCall("vk7248_stopAsyncIO", warning, -1);
    ModalAnswerer answerer;
    for (int i = 0; i < 3; ++i)
        answerer.answer("OK");

    RunStepper stepper(t->patternRun(), 100 * kUs, [&](int pass) {
        if (userStops && pass == 1)
            t->acquireButton()->click();
    });
    t->acquireButton()->click();
    QVERIFY(waitForRunEnd(t));
    stepper.stop();

    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].text, "Warning: [" + driverText(warning) + "]");
    QCOMPARE(answerer.seen[0].icon, QMessageBox::Warning);
    QTEST(t->countLabel()->text(), "count");
    QCOMPARE(t->stateLabel()->text(), QString("End"));
    QTEST(QString::number(t->scanCount()), "count");
}

void tst_vk7248fp_acqPatTab::faultsAreReported_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("callText");
    QTest::addColumn<bool>("runs");     // the polling loop is entered
    QTest::addColumn<int>("scansRead"); // what the tab holds afterwards
    QTest::newRow("set directions")
        << "vk7248_setGroupsDirection"
        << "vk7248_setGroupsDirection(d_vi, grpDir[0], grpDir[1], grpDir[2], grpDir[3], grpDir[4], "
           "grpDir[5])"
        << true << 20;
    QTest::newRow("start") << "vk7248_startPatternAcq"
                           << "vk7248_startPatternAcq (d_vi, (ViInt16)groups, clkSrc, scanRate)"
                           << false << 20;
    QTest::newRow("state query") << "vk7248_checkAsyncIO"
                                 << "vk7248_checkAsyncIO (d_vi, &daqState, NULL, &nScans)" << true
                                 << 20;
    QTest::newRow("stop") << "vk7248_stopAsyncIO"
                          << "vk7248_stopAsyncIO (d_vi, 0)" << true << 20;
    QTest::newRow("read back") << "vk7248_readAsyncIO"
                               << "vk7248_readAsyncIO (d_vi, nScans, 1, &nScans, daqBuffer)" << true
                               << 0;
}

// One failure of a call: its report, and the run going on (or, for the
// start, ending) as it should.
void tst_vk7248fp_acqPatTab::faultsAreReported()
{
    QFETCH(QString, call);
    QFETCH(QString, callText);
    QFETCH(bool, runs);
    QFETCH(int, scansRead);
    vk7248fp_acqPatTab *t = benchTab();
    QVERIFY(t);
    t->setupDialog()->scanRateBox()->setValue(100.0);
    const ViStatus error = vk7248_ERROR_FIFO_TIMEOUT;
    benchtest::bench().failCall(call.toStdString(), error, 1);
    ModalAnswerer answerer;
    answerer.answer("No");
    QSignalSpy signal(t, &vk7248fp_acqPatTab::startStopSignal);
    const uint16_t first = t->sampleBuffer()[0];

    RunStepper stepper(t->patternRun(), 100 * kUs);
    t->acquireButton()->click();
    QVERIFY(waitForRunEnd(t));
    stepper.stop();

    QTRY_COMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].text, errorBoxText(callText, error));
    QCOMPARE(answerer.seen[0].icon, QMessageBox::Critical);
    QCOMPARE(answerer.seen[0].buttons, (QStringList{"Yes", "No"}));
    // The tab runs from the click on; a start the card refuses ends it at
    // once, with no look at the card.
    QCOMPARE(signal.count(), 2);
    QCOMPARE(t->acquireButton()->text(), QString("Acquire"));
    QVERIFY(t->setupButton()->isEnabled());
    QVERIFY(!t->isRunning());
    QCOMPARE(t->countLabel()->text(), QString(runs ? "20" : "0"));
    if (runs) {
        QCOMPARE(t->scanCount(), scansRead);
        if (scansRead == 0) // a failed read-back leaves the buffer alone
            QCOMPARE(t->sampleBuffer()[0], first);
    }
}

// A failed direction query is reported and nothing is written back: group 1,
// which the user drives, stays an output.
void tst_vk7248fp_acqPatTab::failedDirectionReadWritesNothing()
{
    vk7248fp_acqPatTab *t = benchTab();
    QVERIFY(t);
    QCOMPARE(vk7248_setGroupsDirection(vi, 1, 0, 1, 0, 0, 0), VI_SUCCESS);
    chooseGroups(t->setupDialog(), 0x02);
    t->setupDialog()->scanRateBox()->setValue(100.0);
    const ViStatus error = vk7248_ERROR_INVALID_SESSION;
    benchtest::bench().failCall("vk7248_getGroupsDirection", error, 1);
    ModalAnswerer answerer;
    answerer.answer("No");

    RunStepper stepper(t->patternRun(), 100 * kUs);
    t->acquireButton()->click();
    QVERIFY(waitForRunEnd(t));
    stepper.stop();

    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].text,
             errorBoxText("vk7248_getGroupsDirection(d_vi, &grpDir[0], &grpDir[1], &grpDir[2], "
                          "&grpDir[3], &grpDir[4], &grpDir[5])",
                          error));
    ViInt16 d[6];
    QCOMPARE(vk7248_getGroupsDirection(vi, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]), VI_SUCCESS);
    QCOMPARE((QVector<int>{d[0], d[1], d[2], d[3], d[4], d[5]}), (QVector<int>{1, 0, 1, 0, 0, 0}));
    QCOMPARE(t->scanCount(), 20); // the run itself went on
}

// FIFO sizes the card may report: whatever they are, a run of the most
// scans the dialog allows fits the 32768-word buffer.
void tst_vk7248fp_acqPatTab::largeFifoStaysInsideBuffer_data()
{
    QTest::addColumn<int>("fifo");     // what the card holds
    QTest::addColumn<int>("reported"); // what it reports (signed 16 bits)
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("maxScans");
    QTest::newRow("32767 words, one full pair") << 32767 << 32767 << 0x03 << 16384;
    QTest::newRow("32767 words, one group") << 32767 << 32767 << 0x01 << 32767;
    // Not a FIFO size: the documented 16384 words are assumed.
    QTest::newRow("32768 read as negative") << 32768 << -32768 << 0x03 << 16384;
    QTest::newRow("zero") << 16384 << 0 << 0x0F << 8192;
}

void tst_vk7248fp_acqPatTab::largeFifoStaysInsideBuffer()
{
    QFETCH(int, fifo);
    QFETCH(int, reported);
    QFETCH(int, mask);
    QFETCH(int, maxScans);
    QVERIFY(benchtest::useBench(cardBench(fifo).c_str(), kStart));
    QVERIFY(benchtest::bench().setReportedFifoSize(kCarrier, 1, reported));
    vi = openCard();
    QVERIFY(vi);
    tab = std::make_unique<vk7248fp_acqPatTab>(nullptr, cardOf(vi));
    chooseGroups(tab->setupDialog(), mask);
    QSpinBox *scans = tab->setupDialog()->numOfScansBox();
    QCOMPARE(scans->maximum(), maxScans);
    scans->setValue(scans->maximum());
    tab->setupDialog()->scanRateBox()->setValue(833.0);

    RunStepper stepper(tab->patternRun(), 10 * kMs);
    tab->acquireButton()->click();
    QVERIFY(waitForRunEnd(tab.get()));
    stepper.stop();

    const int groups = __builtin_popcount(unsigned(mask));
    QCOMPARE(tab->scanCount(), maxScans);
    QVERIFY(tab->scanCount() * groups <= 32768);
}

// The tab destroyed while its run goes on (as by a window torn down): the
// run stops on the card and nothing touches the gone tab.
void tst_vk7248fp_acqPatTab::destroyedDuringRun()
{
    vk7248fp_acqPatTab *t = benchTab();
    QVERIFY(t);
    t->setupDialog()->clockSourceBox()->setCurrentIndex(1); // no clock: runs until stopped
    ModalAnswerer answerer;
    RunStepper stepper(t->patternRun(), 1 * kMs, [&](int pass) {
        if (pass == 5)
            tab.reset();
    });
    t->startAcq();
    QTRY_VERIFY(!tab);
    stepper.stop();
    QVERIFY(answerer.seen.isEmpty());
    ViInt16 state = 0;
    QCOMPARE(vk7248_checkAsyncIO(vi, &state, nullptr, nullptr), VI_SUCCESS);
    QCOMPARE(int(state), vk7248_STATE_END);
}

// A modal box opened early in a run stays open: the run goes on under it,
// ends, and its data reach the plot while the box is still up.
void tst_vk7248fp_acqPatTab::runEndsUnderModalBox()
{
    vk7248fp_acqPatTab *t = benchTab();
    QVERIFY(t);
    t->setupDialog()->numOfScansBox()->setValue(1000);
    t->setupDialog()->scanRateBox()->setValue(100.0);
    ModalAnswerer answerer;
    QPointer<QDialog> box;
    answerer.act([&](QDialog *d) { box = d; });
    bool endedUnderBox = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, [&] {
        if (box && box->isVisible() && !t->isRunning()) {
            endedUnderBox = true;
            box->accept();
        }
    });
    watch.start();
    RunStepper stepper(t->patternRun(), 100 * kUs, [&](int pass) {
        if (pass == 2)
            QTimer::singleShot(0, [] { showInfoMessage(QStringLiteral("A box")); });
    });
    t->acquireButton()->click();
    QVERIFY(waitForRunEnd(t));
    QTRY_VERIFY(endedUnderBox);
    QCOMPARE(t->scanCount(), 1000);
    QCOMPARE(t->countLabel()->text(), QString("1000"));
}

// The button went down as "Stop" and came up after the run had reached its
// count: the click starts no new run.
void tst_vk7248fp_acqPatTab::stopReleasedAfterTheEndStartsNothing()
{
    vk7248fp_acqPatTab *t = benchTab();
    QVERIFY(t);
    t->setupDialog()->scanRateBox()->setValue(100.0);
    QSignalSpy signal(t, &vk7248fp_acqPatTab::startStopSignal);
    RunStepper stepper(t->patternRun(), 10 * kUs, [&](int pass) {
        if (pass == 1)
            QTest::mousePress(t->acquireButton(), Qt::LeftButton);
    });
    t->acquireButton()->click();
    QVERIFY(waitForRunEnd(t));
    QTest::mouseRelease(t->acquireButton(), Qt::LeftButton);
    stepper.stop();
    QCoreApplication::processEvents();
    QVERIFY(!t->isRunning());
    QCOMPARE(signal.count(), 2);
    QCOMPARE(t->acquireButton()->text(), QString("Acquire"));
}

void tst_vk7248fp_acqPatTab::clockSourcesReachTheCard_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("code");
    const char *names[] = {"Internal",  "Motherboard", "Channel 1", "Channel 2", "Channel 3",
                           "Channel 4", "Channel 5",   "Channel 6", "Channel 7", "Channel 8"};
    for (int i = 0; i < 10; ++i)
        QTest::newRow(names[i]) << i << i + 1;
}

// Every clock source reaches the card as its code, with the rate in scans
// per second and the groups as the mask.
void tst_vk7248fp_acqPatTab::clockSourcesReachTheCard()
{
    QFETCH(int, item);
    QFETCH(int, code);
    vk7248fp_acqPatTab *t = benchTab();
    QVERIFY(t);
    chooseGroups(t->setupDialog(), 0x12);
    t->setupDialog()->clockSourceBox()->setCurrentIndex(item);
    t->setupDialog()->scanRateBox()->setValue(250.0);
    RunStepper stepper(t->patternRun(), 1 * kMs, [&](int pass) {
        if (pass == 2)
            t->acquireButton()->click();
    });
    t->acquireButton()->click();
    QVERIFY(waitForRunEnd(t));
    const simbench::RunStart start = benchtest::bench().lastRunStart(kCarrier, 1);
    QCOMPARE(int(start.kind), int(simbench::RunStart::Kind::Acquisition));
    QCOMPARE(start.clockSource, code);
    QCOMPARE(start.rate, 250000.0);
    QCOMPARE(start.mask, 0x12);
    QCOMPARE(start.status, int(VI_SUCCESS));
}

void tst_vk7248fp_acqPatTab::answerRecordSetup(ModalAnswerer &answerer, const QString &path,
                                               int scans, const QString &trigger, int pretrigger,
                                               int posttrigger)
{
    answerer.act([=](QDialog *d) {
        auto *setup = qobject_cast<vk7248fp_recordSetup *>(d);
        if (!setup) {
            d->reject();
            return;
        }
        setup->groupCheckBox(2)->setChecked(true);
        setup->clockSetting()->rateBox()->setValue(100.0);
        setup->fileEdit()->setText(path);
        if (scans > 0) {
            setup->scansButton()->setChecked(true);
            setup->scanCountBox()->setValue(scans);
        }
        if (!trigger.isEmpty()) {
            setup->triggerBox()->setChecked(true);
            setup->triggerEdit()->setText(trigger);
            setup->pretriggerBox()->setValue(pretrigger);
            setup->posttriggerBox()->setValue(posttrigger);
        }
        setup->accept();
    });
}

void tst_vk7248fp_acqPatTab::recordsThroughTheTab_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("scans"); // the end; 0: until Stop
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("posttrigger");
    QTest::newRow("50000 scans to VCD") << "r.vcd" << 50000 << QString() << 0;
    QTest::newRow("until Stop, to CSV") << "r.csv" << 0 << QString() << 0;
    QTest::newRow("a trigger") << "r.vcd" << 0 << "G1=0x80" << 500;
    // The plot keeps the last 16384 scans of two groups.
    QTest::newRow("a trigger gone from the plot") << "r.vcd" << 0 << "G1=0x80" << 20000;
}

// "Record...": the set-up answered, the run drains the card at its own pace
// into the file while the tab shows "Stop", the figures and the last scans
// (the trigger under cursor A); at the end the tab is back as it was and
// the file holds the scans.
void tst_vk7248fp_acqPatTab::recordsThroughTheTab()
{
    QFETCH(QString, name);
    QFETCH(int, scans);
    QFETCH(QString, trigger);
    QFETCH(int, posttrigger);
    vk7248fp_acqPatTab *t = benchTab();
    QVERIFY(t);
    // An acquisition first: its scans are not what the recording shows, so
    // the save entries must not offer them afterwards.
    t->setupDialog()->numOfScansBox()->setValue(100);
    {
        RunStepper acquisition(t->patternRun(), 1000 * kUs);
        t->acquireButton()->click();
        QVERIFY(waitForRunEnd(t));
    }
    QVERIFY(t->captureExport()->saveDataAction()->isEnabled());
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    ModalAnswerer answerer;
    answerRecordSetup(answerer, path, scans, trigger, 10, posttrigger);
    QSignalSpy signal(t, &vk7248fp_acqPatTab::startStopSignal);
    bool stopShown = false, acquireOff = false;
    int liveScans = 0;
    bool triggerLive = false; // cursor A on the trigger while the run went on
    RunStepper stepper(t->recordingRun(), 0, [&](int pass) {
        // As the live timer would, without waiting for it.
        t->showRecording();
        triggerLive =
            triggerLive || t->patternPlot()->cursorScan(vk7248fp_patternPlot::CursorA) >= 0;
        stopShown = stopShown || t->recordButton()->text() == "Stop";
        acquireOff = acquireOff || !t->acquireButton()->isEnabled();
        liveScans = std::max(liveScans, t->patternPlot()->scanView().scans);
        if (scans == 0 && trigger.isEmpty() && pass == 60)
            t->recordButton()->click();
        QVERIFY2(pass < 2000, "the recording does not end");
    });
    t->recordButton()->click();
    QVERIFY(waitForRunEnd(t));
    stepper.stop();

    QVERIFY(stopShown);
    QVERIFY(acquireOff);
    QCOMPARE(signal.count(), 2);
    QCOMPARE(t->recordButton()->text(), QString("Record..."));
    QVERIFY(t->acquireButton()->isEnabled());
    QVERIFY(!t->isRunning());
    QVERIFY(liveScans > 0);
    QVERIFY(!t->captureExport()->saveDataAction()->isEnabled());
    QVERIFY2(t->recordingLabel()->text().startsWith(QString("Recorded to \"%1\": ").arg(name)),
             qPrintable(t->recordingLabel()->text()));
    vk7248fp_loadedPattern p;
    QString error;
    QVERIFY2(vk7248fp_patternFile::load(path, &p, &error), qPrintable(error));
    QCOMPARE(p.groupMask, 0x05);
    const qint64 recorded = t->recordingRun()->progress().recorded;
    QVERIFY(recorded > 0);
    QCOMPARE(qint64(p.fileScans), recorded);
    if (scans > 0)
        QCOMPARE(recorded, qint64(scans));
    QVERIFY(t->recordingLabel()->text().contains(QString::number(recorded) + " scans"));
    if (trigger.isEmpty())
        QVERIFY(!triggerLive);
    if (!trigger.isEmpty()) {
        QCOMPARE(recorded, qint64(10 + 1 + posttrigger));
        QCOMPARE(t->recordingRun()->triggerScan(), qint64(10));
        const int a = t->patternPlot()->cursorScan(vk7248fp_patternPlot::CursorA);
        if (posttrigger >= 16384) {
            // Past the last scans shown: no cursor names another scan.
            QVERIFY(triggerLive);
            QCOMPARE(a, -1);
            QCOMPARE(answerer.seen.size(), 1);
            return;
        }
        // The trigger scan is among the last scans the plot shows: cursor A
        // stands on it.
        QVERIFY(a > 0);
        const vk7248fp_scanView &view = t->patternPlot()->scanView();
        const int place = view.placeOf(0);
        QVERIFY(place >= 0);
        QCOMPARE(view.words[qint64(a) * view.stride + place] & 0xff, 0x80);
        QVERIFY(view.words[qint64(a - 1) * view.stride + place] != 0x80);
    }
    QCOMPARE(answerer.seen.size(), 1);
}

void tst_vk7248fp_acqPatTab::recordSetupSaysWhatIsWrong_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("problem");
    QTest::newRow("no file") << ""
                             << ""
                             << "Choose the file to record to.";
    QTest::newRow("a sigrok session") << "x.sr"
                                      << ""
                                      << "A recording is written as it comes, as VCD or CSV: "
                                         "give the file a name ending in .vcd or .csv.";
    QTest::newRow("a folder that is not there") << "/nonexistent/x.vcd"
                                                << ""
                                                << "The folder of \"/nonexistent/x.vcd\" does "
                                                   "not exist.";
    QTest::newRow("a trigger on a group not recorded")
        << "x.vcd"
        << "G4=1"
        << "The trigger looks at groups that are not recorded.";
    QTest::newRow("a trigger that is none") << "x.vcd"
                                            << "rising G1_CH9"
                                            << "Trigger: ";
}

// "Record" with something wrong starts nothing: the dialog stays, saying
// what is wrong.
void tst_vk7248fp_acqPatTab::recordSetupSaysWhatIsWrong()
{
    QFETCH(QString, file);
    QFETCH(QString, trigger);
    QFETCH(QString, problem);
    vk7248fp_recordSetup setup(nullptr, 16384);
    QTemporaryDir dir;
    setup.fileEdit()->setText(file.isEmpty() || file.startsWith('/') ? file : dir.filePath(file));
    if (!trigger.isEmpty()) {
        setup.triggerBox()->setChecked(true);
        setup.triggerEdit()->setText(trigger);
    }
    setup.show();
    setup.accept();
    QVERIFY(setup.isVisible());
    QCOMPARE(setup.result(), int(QDialog::Rejected));
    QVERIFY2(setup.problemLabel()->text().startsWith(problem),
             qPrintable(setup.problemLabel()->text()));
    QVERIFY(!setup.problemLabel()->isHidden());
}

// The watch held away longer than the FIFO lasts: the recording ends, the
// box says so once, and the file keeps what came.
void tst_vk7248fp_acqPatTab::recordingOverrunIsTold()
{
    vk7248fp_acqPatTab *t = benchTab();
    QVERIFY(t);
    QTemporaryDir dir;
    const QString path = dir.filePath("o.vcd");
    ModalAnswerer answerer;
    answerRecordSetup(answerer, path, 0);
    answerer.answer("No");
    RunStepper stepper(t->recordingRun(), 0, [&](int pass) {
        if (pass == 10)
            benchtest::bench().advanceClock(1000 * kMs);
        QVERIFY2(pass < 100, "the recording outlived its overrun");
    });
    t->recordButton()->click();
    QVERIFY(waitForRunEnd(t));
    stepper.stop();
    QTRY_COMPARE(answerer.seen.size(), 2);
    QVERIFY2(answerer.seen[1].text.startsWith("FIFO overrun happened"),
             qPrintable(answerer.seen[1].text));
    vk7248fp_loadedPattern p;
    QString error;
    QVERIFY2(vk7248fp_patternFile::load(path, &p, &error), qPrintable(error));
    QCOMPARE(qint64(p.fileScans), t->recordingRun()->progress().recorded);
}

// Demo mode has no card to record from: the button is greyed.
// A file the system will not open (here a folder with the file's name)
// is said in a box, and no run starts: the card is not touched.
void tst_vk7248fp_acqPatTab::recordingFileThatCannotBeOpenedStartsNothing()
{
    vk7248fp_acqPatTab *t = benchTab();
    QVERIFY(t);
    QTemporaryDir dir;
    const QString path = dir.filePath("taken.vcd");
    QVERIFY(QDir().mkdir(path));
    ModalAnswerer answerer;
    answerRecordSetup(answerer, path, 0);
    answerer.answer("OK");
    QSignalSpy signal(t, &vk7248fp_acqPatTab::startStopSignal);
    t->recordButton()->click();
    QTRY_COMPARE(answerer.seen.size(), 2);
    QVERIFY2(answerer.seen[1].text.startsWith(QString("Cannot record to \"%1\"").arg(path)),
             qPrintable(answerer.seen[1].text));
    QVERIFY(!t->recordingRun()->isRunning());
    QCOMPARE(signal.count(), 0);
    QCOMPARE(t->recordButton()->text(), QString("Record..."));
    QVERIFY(t->acquireButton()->isEnabled());
}

void tst_vk7248fp_acqPatTab::demoRecordsNothing()
{
    vk7248fp_acqPatTab t(nullptr, nullptr);
    QVERIFY(!t.recordButton()->isEnabled());
    QVERIFY(!t.recordButton()->toolTip().isEmpty());
}

QTEST_MAIN(tst_vk7248fp_acqPatTab)
#include "tst_vk7248fp_acqPatTab.moc"
