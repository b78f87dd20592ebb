// The card main window's own parts: the tabs and their locking while a run
// lasts, the page-size rule on resize, continuous read/write, "Reset Device"
// and the strips around runs, and closing or destroying the window while a
// run goes on.
#include "ModalAnswerer.h"
#include "PaintCounter.h"
#include "TabTestSupport.h"
#include "vk5927fp_binSwitch.h"
#include "vk5927fp_led.h"
#include "vk7248_fc.h"
#include "vk7248fp_App.h"
#include "vk7248fp_acqPatTab.h"
#include "vk7248fp_acqSetup.h"
#include "vk7248fp_genPatTab.h"
#include "vk7248fp_genSetup.h"
#include "vk7248fp_globals.h"
#include "vk7248fp_grpCtrl.h"
#include "vk7248fp_patternPlot.h"
#include "vk7248fp_patternRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <qwt_plot_curve.h>

#include <memory>

using namespace tabtest;

namespace {
// 10 scans a look at 100 kHz: the default 20-scan pattern refilled keeps an
// infinite run going.
constexpr int64_t kEndlessStep = 100 * kUs;

QPushButton *resetButton(vk7248fp_App *app)
{
    return app->findChild<QPushButton *>(QStringLiteral("resetButton"));
}

QVector<int> shownDirections(vk7248fp_App *app)
{
    QVector<int> shown;
    for (int g = 0; g < 6; ++g)
        shown << app->groupControl(g)->directionBox()->currentIndex();
    return shown;
}
} // namespace

class tst_vk7248fp_App : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void tabsInPlace();
    void resizeRule_data();
    void resizeRule();
    void resizeRepaintsPlotOnce();
    void readWriteLocksPatternTabs();
    void readWriteTicksOnCard();
    void runLocksOtherTabs_data();
    void runLocksOtherTabs();
    void closeDuringRun_data();
    void closeDuringRun();
    void destroyedDuringRun();
    void ticksDoNotPileUpReports();
    void failingPassEndsContinuousMode_data();
    void failingPassEndsContinuousMode();
    void resetOnlyWhileIdle_data();
    void resetOnlyWhileIdle();
    void stripsFollowTheCard();
    void exitDuringFailingRunSaysNothingMore_data();
    void exitDuringFailingRunSaysNothingMore();
    void refusedStopNeverTrapsTheWindow_data();
    void refusedStopNeverTrapsTheWindow();
    void closingNeverWaitsForTheCard();
    void reportsComeOneAtATime();

private:
    // A window on the bench's card, connected through "Auto Find".
    vk7248fp_App *cardWindow();
    // Starts a run that lasts until stopped: an acquisition on a clock that
    // never ticks, or an infinite generation.
    void startEndlessRun(bool acquisition);
    vk7248fp_patternRun *run(bool acquisition) const
    {
        return acquisition ? app->acquisitionTab()->patternRun()
                           : app->generationTab()->patternRun();
    }
    QPushButton *runButton(bool acquisition) const
    {
        return acquisition ? app->acquisitionTab()->acquireButton()
                           : app->generationTab()->generateButton();
    }
    bool waitForRunEnd(bool acquisition)
    {
        return acquisition ? tabtest::waitForRunEnd(app->acquisitionTab())
                           : tabtest::waitForRunEnd(app->generationTab());
    }

    vk7248_fc fc;
    std::unique_ptr<vk7248fp_App> app;
};

void tst_vk7248fp_App::cleanup()
{
    app.reset();
    benchtest::bench().clearFaults();
    QCOMPARE(benchtest::bench().openObjects(), size_t(0));
}

vk7248fp_App *tst_vk7248fp_App::cardWindow()
{
    if (!benchtest::useBench(cardBench().c_str(), kStart))
        return nullptr;
    ModalAnswerer answerer;
    answerer.answer("Auto Find");
    app = std::make_unique<vk7248fp_App>(&fc, false);
    return app.get();
}

void tst_vk7248fp_App::startEndlessRun(bool acquisition)
{
    if (acquisition) {
        app->tabs()->setCurrentIndex(1);
        app->acquisitionTab()->setupDialog()->clockSourceBox()->setCurrentIndex(1);
        app->acquisitionTab()->acquireButton()->click();
    } else {
        app->tabs()->setCurrentIndex(2);
        app->generationTab()->setupDialog()->infiniteBox()->setChecked(true);
        app->generationTab()->setupDialog()->scanRateBox()->setValue(100.0);
        app->generationTab()->generateButton()->click();
    }
}

void tst_vk7248fp_App::tabsInPlace()
{
    app = std::make_unique<vk7248fp_App>(&fc, true);
    QTabWidget *tabs = app->tabs();
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QString("Read/Write"));
    QCOMPARE(tabs->tabText(1), QString("Acquire Pattern"));
    QCOMPARE(tabs->tabText(2), QString("Generate Pattern"));
    QCOMPARE(tabs->widget(1), static_cast<QWidget *>(app->acquisitionTab()));
    QCOMPARE(tabs->widget(2), static_cast<QWidget *>(app->generationTab()));
    QCOMPARE(scansPerPage, 40);
    QVERIFY(scanPitch > 0);
}

void tst_vk7248fp_App::resizeRule_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("pitch");
    QTest::addColumn<int>("perPage");
    QTest::newRow("800 px, pitch 18") << 800 << 18 << 60;
    QTest::newRow("800 px, pitch 20") << 800 << 20 << 60;
    QTest::newRow("narrow") << 10 << 18 << 20;
    QTest::newRow("exactly 20 scans") << 400 << 20 << 40;
    QTest::newRow("pitch never set") << 800 << 0 << 820;
    QTest::newRow("wider than the point arrays") << 100000 << 1 << 8180;
}

// Every resize sets the page size and sends both plots back to page 1 with
// their page counts anew.
void tst_vk7248fp_App::resizeRule()
{
    QFETCH(int, width);
    QFETCH(int, pitch);
    QFETCH(int, perPage);
    app = std::make_unique<vk7248fp_App>(&fc, true);
    // 1000 scans in each plot, shown from page 3.
    app->acquisitionTab()->setupDialog()->numOfScansBox()->setValue(1000);
    app->acquisitionTab()->acquireButton()->click();
    {
        ModalAnswerer answerer;
        answerer.act([](QDialog *d) {
            qobject_cast<vk7248fp_genSetup *>(d)->lengthBox()->setValue(1000);
            d->accept();
        });
        app->generationTab()->setupButton()->click();
    }
    vk7248fp_patternPlot *plots[] = {app->acquisitionTab()->patternPlot(),
                                     app->generationTab()->patternPlot()};
    for (vk7248fp_patternPlot *plot : plots) {
        plot->scrollBar()->setValue(3);
        QCOMPARE(plot->currentPage(), 3);
    }

    scanPitch = pitch;
    QResizeEvent resize(QSize(width, 700), QSize(900, 700));
    QCoreApplication::sendEvent(app.get(), &resize);

    QCOMPARE(scansPerPage, perPage);
    for (vk7248fp_patternPlot *plot : plots) {
        QCOMPARE(plot->pageCount(), 1000 / perPage + 1);
        QCOMPARE(plot->currentPage(), 1);
        QCOMPARE(plot->scrollBar()->value(), 1);
        QCOMPARE(plot->scrollBar()->maximum(), 1000 / perPage + 1);
        // Redrawn with the new page: page 1 spans min(perPage, 1000) scans.
        QCOMPARE(int(plot->curve(0)->dataSize()), 2 * std::min(perPage, 1000));
    }
}

// Resizing the window changes the page size and the canvas's size: the
// plot on screen repaints once for both.
void tst_vk7248fp_App::resizeRepaintsPlotOnce()
{
    app = std::make_unique<vk7248fp_App>(&fc, true);
    app->tabs()->setCurrentIndex(1);
    app->acquisitionTab()->setupDialog()->numOfScansBox()->setValue(1000);
    app->acquisitionTab()->acquireButton()->click();
    app->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    QCoreApplication::processEvents();
    const int perPage = scansPerPage;

    vk7248fp_patternPlot *plot = app->acquisitionTab()->patternPlot();
    PaintCounter counter(plot->plot()->canvas());

    app->resize(app->width() + 300, app->height());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(scansPerPage > perPage);
    QCOMPARE(int(plot->curve(0)->dataSize()), 2 * scansPerPage);
    QCOMPARE(counter.paints, 1);
}

void tst_vk7248fp_App::readWriteLocksPatternTabs()
{
    app = std::make_unique<vk7248fp_App>(&fc, true);
    QPushButton *rw = app->readWriteButton();
    rw->click();
    QCOMPARE(rw->text(), QString("Stop Read/Write Continuously"));
    QVERIFY(rw->isChecked());
    QVERIFY(app->readWriteTimer()->isActive());
    QCOMPARE(app->readWriteTimer()->interval(), 100);
    QVERIFY(app->tabs()->isTabEnabled(0));
    QVERIFY(!app->tabs()->isTabEnabled(1));
    QVERIFY(!app->tabs()->isTabEnabled(2));
    rw->click();
    QCOMPARE(rw->text(), QString("Start Read/Write Continuously"));
    QVERIFY(!app->readWriteTimer()->isActive());
    for (int i = 0; i < 3; ++i)
        QVERIFY(app->tabs()->isTabEnabled(i));
}

// A tick on a card: input groups show what the lines carry, output groups
// drive their switches.
void tst_vk7248fp_App::readWriteTicksOnCard()
{
    QVERIFY(cardWindow());
    vk7248fp_grpCtrl *out = app->groupControl(1);
    out->directionBox()->setCurrentIndex(1);
    emit out->directionBox()->activated(1);
    // Group 2 as output needs the card told: its button does that on write.
    out->outputSwitch(0)->setValue(1);
    out->outputSwitch(7)->setValue(1);
    app->readWriteButton()->click();
    QVERIFY(QMetaObject::invokeMethod(app->readWriteTimer(), "timeout", Qt::DirectConnection));
    app->readWriteButton()->click();

    // Group 4 alternates 0xA5 / 0x5A every 10 us; the clock stands at 1 ms.
    vk7248fp_grpCtrl *in = app->groupControl(3);
    for (int k = 0; k < 8; ++k)
        QCOMPARE(in->inputLed(k)->value() != 0, bool((0xA5 >> k) & 1));
}

void tst_vk7248fp_App::runLocksOtherTabs_data()
{
    QTest::addColumn<bool>("acquisition");
    QTest::newRow("acquisition") << true;
    QTest::newRow("generation") << false;
}

void tst_vk7248fp_App::runLocksOtherTabs()
{
    QFETCH(bool, acquisition);
    QVERIFY(cardWindow());
    app->show();
    ModalAnswerer answerer; // none expected; an unplanned box is refused
    QList<bool> during;
    RunStepper stepper(run(acquisition), kEndlessStep, [&](int pass) {
        if (pass == 3) {
            for (int i = 0; i < 3; ++i)
                during << app->tabs()->isTabEnabled(i);
            runButton(acquisition)->click();
        }
    });
    startEndlessRun(acquisition);
    QVERIFY(waitForRunEnd(acquisition));
    stepper.stop();
    QCOMPARE(during, (QList<bool>{false, acquisition, !acquisition}));
    QVERIFY(answerer.seen.isEmpty());
    for (int i = 0; i < 3; ++i)
        QVERIFY(app->tabs()->isTabEnabled(i));
}

void tst_vk7248fp_App::closeDuringRun_data()
{
    QTest::addColumn<bool>("acquisition");
    QTest::addColumn<QString>("answer");
    QTest::newRow("acquisition, closed") << true << "Yes";
    QTest::newRow("generation, closed") << false << "Yes";
    QTest::newRow("acquisition, kept open") << true << "No";
    QTest::newRow("generation, kept open") << false << "No";
}

// The window's close button while a run goes on: with "Yes" the run stops on
// the card and is over; with "No" it goes on until "Stop".
void tst_vk7248fp_App::closeDuringRun()
{
    QFETCH(bool, acquisition);
    QFETCH(QString, answer);
    QVERIFY(cardWindow());
    app->show();
    ModalAnswerer answerer;
    answerer.answer(answer);
    int closedAt = 0;
    int stoppedAt = 0;
    RunStepper stepper(run(acquisition), kEndlessStep, [&](int pass) {
        if (pass == 3) {
            closedAt = pass;
            app->close();
        }
        // With "Yes" this stop would come only if closing failed to end
        // the run: the test then fails instead of hanging.
        if ((pass == 50 && answer == "No") || pass == 1000) {
            stoppedAt = pass;
            runButton(acquisition)->click();
        }
    });
    startEndlessRun(acquisition);
    QVERIFY(waitForRunEnd(acquisition));
    stepper.stop();

    QCOMPARE(closedAt, 3);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].text, QString("Do you really want to exit?"));
    QVERIFY(!app->acquisitionTab()->isRunning());
    QVERIFY(!app->generationTab()->isRunning());
    QCOMPARE(app->isVisible(), answer == "No");
    if (answer == "No") {
        QCOMPARE(stoppedAt, 50);
        QVERIFY(stepper.passes >= 50);
        QLabel *state =
            acquisition ? app->acquisitionTab()->stateLabel() : app->generationTab()->stateLabel();
        QCOMPARE(state->text(), QString("End"));
    } else {
        QCOMPARE(stepper.passes, 3);
        QCOMPARE(stoppedAt, 0);
    }
    for (int i = 0; i < 3; ++i)
        QVERIFY(app->tabs()->isTabEnabled(i));
    // The closing window left the run's thread to send the stop on its own.
    run(acquisition)->abandon(true);
    if (!acquisition) {
        // Stopped on the card: nothing more is played.
        const size_t played = benchtest::bench().recordedOutput(kCarrier, 1, 1).size();
        benchtest::bench().advanceClock(100 * kMs);
        QCOMPARE(benchtest::bench().recordedOutput(kCarrier, 1, 1).size(), played);
    }
    // Destroying the window closes the session (checked in cleanup).
}

// The window destroyed while a run goes on: the card stops, the session
// closes and the run touches nothing of the gone window.
void tst_vk7248fp_App::destroyedDuringRun()
{
    QVERIFY(cardWindow());
    app->show();
    vk7248fp_genPatTab *gen = app->generationTab();
    app->generationTab()->setupDialog()->infiniteBox()->setChecked(true);
    ModalAnswerer answerer; // none expected; an unplanned box is refused
    RunStepper stepper(gen->patternRun(), kEndlessStep, [&](int pass) {
        if (pass == 4)
            app.reset();
    });
    gen->startGen();
    QTRY_VERIFY(!app);
    stepper.stop();
    QVERIFY(answerer.seen.isEmpty());
    QCOMPARE(benchtest::bench().openObjects(), size_t(0));
    const size_t played = benchtest::bench().recordedOutput(kCarrier, 1, 1).size();
    benchtest::bench().advanceClock(100 * kMs);
    QCOMPARE(benchtest::bench().recordedOutput(kCarrier, 1, 1).size(), played);
}

// A report box runs its own event loop, in which the read/write timer goes on
// firing; those ticks are skipped, so one failing pass gives one box per
// group and no box opens on top of another.
void tst_vk7248fp_App::ticksDoNotPileUpReports()
{
    QVERIFY(cardWindow());
    benchtest::bench().failCall("vk7248_readGroup", VI_ERROR_TMO, -1);
    app->readWriteButton()->click();
    ModalAnswerer answerer;
    int nestedTicks = 0;
    for (int box = 0; box < 12; ++box) {
        answerer.act([&](QDialog *d) {
            ++nestedTicks;
            QMetaObject::invokeMethod(app->readWriteTimer(), "timeout", Qt::DirectConnection);
            for (auto *b : d->findChildren<QAbstractButton *>())
                if (b->text().remove('&') == "No")
                    b->click();
        });
    }
    QVERIFY(QMetaObject::invokeMethod(app->readWriteTimer(), "timeout", Qt::DirectConnection));
    QCOMPARE(answerer.seen.size(), 6);
    QCOMPARE(nestedTicks, 6);
    QCOMPARE(answerer.seen[5].text,
             errorBoxText("vk7248_readGroup(d_vi, vk7248_8BIT_GROUP1+gId, &val)", VI_ERROR_TMO));
}

void tst_vk7248fp_App::failingPassEndsContinuousMode_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("outputs"); // groups (bit g) switched to output first
    QTest::addColumn<int>("boxes");
    QTest::addColumn<bool>("ends");
    QTest::newRow("every read fails") << "vk7248_readGroup" << int(VI_ERROR_TMO) << 0 << 6 << true;
    QTest::newRow("one write fails")
        << "vk7248_writeGroup" << int(VI_ERROR_TMO) << 0x08 << 1 << true;
    // A warning is no failure: the calls did their work.
    QTest::newRow("reads warn") << "vk7248_readGroup" << int(vk7248_WARN_NSUP_ID_QUERY) << 0 << 6
                                << false;
}

// A card failing on every call would bring a new box with every tick, faster
// than the user can reach the button: after the failing pass's boxes,
// answered in turn, continuous mode ends as if the button had been pressed.
void tst_vk7248fp_App::failingPassEndsContinuousMode()
{
    QFETCH(QString, call);
    QFETCH(int, status);
    QFETCH(int, outputs);
    QFETCH(int, boxes);
    QFETCH(bool, ends);
    QVERIFY(cardWindow());
    for (int g = 0; g < 6; ++g) {
        if ((outputs >> g) & 1) {
            app->groupControl(g)->directionBox()->setCurrentIndex(1);
            emit app->groupControl(g)->directionBox()->activated(1);
        }
    }
    benchtest::bench().failCall(call.toStdString(), status, -1);
    ModalAnswerer answerer;
    for (int i = 0; i < 12; ++i)
        answerer.answer(status < 0 ? "No" : "OK");
    QPushButton *rw = app->readWriteButton();
    rw->click();
    QVERIFY(QMetaObject::invokeMethod(app->readWriteTimer(), "timeout", Qt::DirectConnection));

    QCOMPARE(answerer.seen.size(), boxes);
    QCOMPARE(!app->readWriteTimer()->isActive(), ends);
    QCOMPARE(rw->isChecked(), !ends);
    QCOMPARE(rw->text(), ends ? QString("Start Read/Write Continuously")
                              : QString("Stop Read/Write Continuously"));
    QCOMPARE(app->tabs()->isTabEnabled(1), ends);
    QCOMPARE(app->tabs()->isTabEnabled(2), ends);
    if (!ends)
        rw->click();
}

void tst_vk7248fp_App::resetOnlyWhileIdle_data()
{
    QTest::addColumn<QString>("activity");
    QTest::newRow("acquisition") << "acquisition";
    QTest::newRow("generation") << "generation";
    QTest::newRow("continuous read/write") << "read/write";
}

// "Reset Device" under a running loop would leave the run watching a card
// that no longer runs: it is greyed while anything runs on the card.
void tst_vk7248fp_App::resetOnlyWhileIdle()
{
    QFETCH(QString, activity);
    QVERIFY(cardWindow());
    QPushButton *reset = resetButton(app.get());
    QVERIFY(reset);
    QVERIFY(reset->isEnabled());
    if (activity == "read/write") {
        app->readWriteButton()->click();
        QVERIFY(!reset->isEnabled());
        app->readWriteButton()->click();
        QVERIFY(reset->isEnabled());
        return;
    }
    const bool acquisition = activity == "acquisition";
    bool enabledDuring = true;
    RunStepper stepper(run(acquisition), kEndlessStep, [&](int pass) {
        if (pass == 3) {
            enabledDuring = reset->isEnabled();
            runButton(acquisition)->click();
        }
    });
    startEndlessRun(acquisition);
    QVERIFY(waitForRunEnd(acquisition));
    stepper.stop();
    QVERIFY(!enabledDuring);
    QVERIFY(reset->isEnabled());
}

// A run switches its groups on the card and "Reset Device" makes every group
// an input: the strips show what the card then reports, so a "Write" goes to
// an output.
void tst_vk7248fp_App::stripsFollowTheCard()
{
    QVERIFY(cardWindow());
    {
        ModalAnswerer setup;
        setup.act([](QDialog *d) {
            auto *dialog = qobject_cast<vk7248fp_genSetup *>(d);
            dialog->patternBox(0)->setCurrentIndex(0);
            dialog->patternBox(1)->setCurrentIndex(2);
            dialog->patternBox(4)->setCurrentIndex(6);
            d->accept();
        });
        app->generationTab()->setupButton()->click();
    }
    ModalAnswerer answerer; // none expected; an unplanned box is refused
    app->tabs()->setCurrentIndex(2);
    RunStepper stepper(run(false), 1 * kMs);
    app->generationTab()->generateButton()->click();
    QVERIFY(waitForRunEnd(false));
    stepper.stop();
    QCOMPARE(shownDirections(app.get()), (QVector<int>{0, 1, 0, 0, 1, 0}));
    QCOMPARE(app->groupControl(1)->actionButton()->text(), QString("Write"));
    QVERIFY(app->groupControl(1)->outputSwitch(0)->isVisibleTo(app->groupControl(1)));
    app->groupControl(1)->outputSwitch(2)->setValue(1);
    // A write to a group the card holds as input would bring an error box.
    app->groupControl(1)->actionButton()->click();
    QVERIFY(answerer.seen.isEmpty());

    resetButton(app.get())->click();
    QCOMPARE(shownDirections(app.get()), (QVector<int>{0, 0, 0, 0, 0, 0}));
    QCOMPARE(app->groupControl(4)->actionButton()->text(), QString("Read"));
    QVERIFY(answerer.seen.isEmpty());
}

void tst_vk7248fp_App::exitDuringFailingRunSaysNothingMore_data()
{
    QTest::addColumn<bool>("acquisition");
    QTest::newRow("acquisition") << true;
    QTest::newRow("generation") << false;
}

// The card fails every state query and stop: the first failure is reported
// once; after "Yes" to the exit question the run ends without another box.
void tst_vk7248fp_App::exitDuringFailingRunSaysNothingMore()
{
    QFETCH(bool, acquisition);
    QVERIFY(cardWindow());
    app->show();
    const ViStatus error = VI_ERROR_TMO;
    benchtest::bench().failCall("vk7248_checkAsyncIO", error, -1);
    benchtest::bench().failCall("vk7248_stopAsyncIO", error, -1);
    ModalAnswerer answerer;
    answerer.answer("No");
    answerer.answer("Yes");
    RunStepper stepper(run(acquisition), kEndlessStep, [&](int pass) {
        if (pass == 20)
            app->close();
    });
    startEndlessRun(acquisition);
    QVERIFY(waitForRunEnd(acquisition));
    stepper.stop();
    // Whatever the run would still have said arrives now, if at all.
    QCoreApplication::processEvents();

    QCOMPARE(answerer.seen.size(), 2);
    QCOMPARE(answerer.seen[0].text,
             errorBoxText(acquisition
                              ? "vk7248_checkAsyncIO (d_vi, &daqState, NULL, &nScans)"
                              : "vk7248_checkAsyncIO (d_vi, &daqState, &fifoState, &nScans)",
                          error));
    QCOMPARE(answerer.seen[1].text, QString("Do you really want to exit?"));
    QVERIFY(!app->isVisible());
    benchtest::bench().clearFaults();
}

void tst_vk7248fp_App::refusedStopNeverTrapsTheWindow_data()
{
    QTest::addColumn<bool>("acquisition");
    QTest::addColumn<QString>("card"); // how the card answers the stop
    for (bool acquisition : {true, false})
        for (const char *card : {"refuses once", "refuses always", "carrier gone"})
            QTest::addRow("%s, %s", acquisition ? "acquisition" : "generation", card)
                << acquisition << QString(card);
}

// "Stop" always ends a run. A stop the card refuses once is tried again at
// the next look and the run ends as usual; one it always refuses (or a
// carrier that no longer answers at all) ends the watch at the user's next
// "Stop": the button, the other tabs and "Reset Device" come back, and the
// boxes say once what failed and that the card did not confirm the stop.
void tst_vk7248fp_App::refusedStopNeverTrapsTheWindow()
{
    QFETCH(bool, acquisition);
    QFETCH(QString, card);
    QVERIFY(cardWindow());
    app->show();
    QPushButton *reset = resetButton(app.get());
    auto &bench = benchtest::bench();
    const ViStatus error = card == "carrier gone" ? VI_ERROR_IO : VI_ERROR_TMO;
    ModalAnswerer answerer;
    for (int i = 0; i < 4; ++i)
        answerer.answer("No");
    int pressedAgainAt = 0;
    RunStepper stepper(run(acquisition), kEndlessStep, [&](int pass) {
        if (pass == 3) {
            bench.failCall("vk7248_stopAsyncIO", error, card == "refuses once" ? 1 : -1);
            if (card == "carrier gone")
                for (const char *call : {"vk7248_checkAsyncIO", "vk7248_writeAsyncIO",
                                         "vk7248_readAsyncIO", "vk7248_getGroupsDirection"})
                    bench.failCall(call, error, -1);
            runButton(acquisition)->click();
        }
        if (pass == 8 && runButton(acquisition)->text() == "Stop") {
            pressedAgainAt = pass;
            runButton(acquisition)->click();
        }
        QVERIFY2(pass < 100, "the run outlived two presses of Stop");
    });
    startEndlessRun(acquisition);
    QVERIFY(waitForRunEnd(acquisition));
    stepper.stop();
    QTRY_COMPARE(answerer.pending(), 4 - answerer.seen.size());
    QCoreApplication::processEvents();
    bench.clearFaults();

    QCOMPARE(runButton(acquisition)->text(), QString(acquisition ? "Acquire" : "Generate"));
    QVERIFY(reset->isEnabled());
    for (int i = 0; i < 3; ++i)
        QVERIFY(app->tabs()->isTabEnabled(i));
    QStringList texts;
    for (const ModalAnswerer::Seen &seen : answerer.seen)
        texts << seen.text;
    const QString stopBox = errorBoxText("vk7248_stopAsyncIO (d_vi, 0)", error);
    QCOMPARE(texts.count(stopBox), 1);
    const bool unconfirmed = card != "refuses once";
    QCOMPARE(pressedAgainAt, unconfirmed ? 8 : 0);
    QCOMPARE(texts.filter("did not confirm the stop").size(), unconfirmed ? 1 : 0);
    QCOMPARE(texts.size(), card == "carrier gone" ? 4 : unconfirmed ? 2 : 1);
}

// Closing the window while the card holds a call (a slow carrier): the
// window goes at once; the run's thread sends the stop once the card
// answers, and the session is closed after it.
void tst_vk7248fp_App::closingNeverWaitsForTheCard()
{
    QVERIFY(cardWindow());
    app->show();
    ModalAnswerer answerer;
    answerer.answer("Yes");
    auto &bench = benchtest::bench();
    RunStepper stepper(run(false), kEndlessStep, [&](int pass) {
        if (pass == 3)
            bench.holdNextCall("vk7248_checkAsyncIO");
    });
    startEndlessRun(false);
    QTRY_VERIFY(bench.callHeld());
    app->close(); // returns with the call still held
    QVERIFY(!app->isVisible());
    QVERIFY(bench.callHeld());
    QVERIFY(!app->generationTab()->isRunning());
    bench.releaseHeldCall();
    stepper.stop();
    app.reset(); // waits for the run's stop, then closes the session
    QCOMPARE(benchtest::bench().openObjects(), size_t(0));
    const size_t played = benchtest::bench().recordedOutput(kCarrier, 1, 1).size();
    benchtest::bench().advanceClock(100 * kMs);
    QCOMPARE(benchtest::bench().recordedOutput(kCarrier, 1, 1).size(), played);
}

// A run's failures and the read of the directions after it go through one
// queue: one box at a time, each failure once.
void tst_vk7248fp_App::reportsComeOneAtATime()
{
    QVERIFY(cardWindow());
    app->show();
    auto &bench = benchtest::bench();
    int openAtOnce = 0;
    ModalAnswerer answerer;
    for (int i = 0; i < 3; ++i)
        answerer.act([&](QDialog *d) {
            int boxes = 0;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<QMessageBox *>(w) && w->isVisible())
                    ++boxes;
            openAtOnce = std::max(openAtOnce, boxes);
            d->reject();
        });
    RunStepper stepper(run(true), kEndlessStep, [&](int pass) {
        if (pass == 3) {
            bench.failCall("vk7248_checkAsyncIO", VI_ERROR_TMO, 2);
            bench.failCall("vk7248_getGroupsDirection", VI_ERROR_TMO, -1);
        }
        if (pass == 10)
            runButton(true)->click();
    });
    startEndlessRun(true);
    QVERIFY(waitForRunEnd(true));
    stepper.stop();
    QTRY_COMPARE(answerer.seen.size(), 2);
    QCoreApplication::processEvents();
    bench.clearFaults();
    QCOMPARE(openAtOnce, 1);
    QCOMPARE(answerer.seen.size(), 2);
    QCOMPARE(answerer.seen[0].text,
             errorBoxText("vk7248_checkAsyncIO (d_vi, &daqState, NULL, &nScans)", VI_ERROR_TMO));
    QCOMPARE(answerer.seen[1].text,
             errorBoxText("vk7248_getGroupsDirection(d_vi, &grpDir[0], &grpDir[1], &grpDir[2], "
                          "&grpDir[3], &grpDir[4], &grpDir[5])",
                          VI_ERROR_TMO));
}

QTEST_MAIN(tst_vk7248fp_App)
#include "tst_vk7248fp_App.moc"
