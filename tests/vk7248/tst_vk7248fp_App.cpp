// The card main window's own parts: the tabs and their locking while a run
// lasts, the page-size rule on resize, continuous read/write, and closing or
// destroying the window while a run's loop is on the stack.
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
// 10 scans a pass at 100 kHz: the default 20-scan pattern refilled on every
// pass keeps an infinite run going.
constexpr int64_t kEndlessStep = 100 * kUs;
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
    void hardwareIdentity_data();
    void hardwareIdentity();
    void ticksDoNotPileUpReports();

private:
    // A window on the bench's card, connected through "Auto Find".
    vk7248fp_App *cardWindow();
    // Starts a run that lasts until stopped: an acquisition on a clock that
    // never ticks, or an infinite generation.
    void startEndlessRun(bool acquisition);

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
    ClockStepper stepper(kEndlessStep, [&](int pass) {
        if (pass == 3) {
            for (int i = 0; i < 3; ++i)
                during << app->tabs()->isTabEnabled(i);
            if (acquisition)
                app->acquisitionTab()->acquireButton()->click();
            else
                app->generationTab()->generateButton()->click();
        }
    });
    startEndlessRun(acquisition);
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

// The window's close button while a run's loop is on the stack: with "Yes"
// the run stops on the card, the loop returns and the window can go; with
// "No" the run goes on until "Stop".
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
    ClockStepper stepper(kEndlessStep, [&](int pass) {
        if (pass == 3) {
            closedAt = pass;
            app->close();
        }
        // With "Yes" this stop would come only if closing failed to end
        // the run: the test then fails instead of hanging.
        if ((pass == 50 && answer == "No") || pass == 1000) {
            stoppedAt = pass;
            if (acquisition)
                app->acquisitionTab()->acquireButton()->click();
            else
                app->generationTab()->generateButton()->click();
        }
    });
    startEndlessRun(acquisition);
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
    } else {
        QVERIFY(stepper.passes < 10);
    }
    QLabel *state =
        acquisition ? app->acquisitionTab()->stateLabel() : app->generationTab()->stateLabel();
    QCOMPARE(state->text(), QString("End"));
    for (int i = 0; i < 3; ++i)
        QVERIFY(app->tabs()->isTabEnabled(i));
    if (!acquisition) {
        // Stopped on the card: nothing more is played.
        const size_t played = benchtest::bench().recordedOutput(kCarrier, 1, 1).size();
        benchtest::bench().advanceClock(100 * kMs);
        QCOMPARE(benchtest::bench().recordedOutput(kCarrier, 1, 1).size(), played);
    }
    // Destroying the window closes the session (checked in cleanup).
}

// The window destroyed from inside a run's loop (a nested event loop tearing
// it down): the card stops, the session closes and the loop touches nothing
// of the gone window.
void tst_vk7248fp_App::destroyedDuringRun()
{
    QVERIFY(cardWindow());
    app->show();
    vk7248fp_genPatTab *gen = app->generationTab();
    app->generationTab()->setupDialog()->infiniteBox()->setChecked(true);
    ModalAnswerer answerer; // none expected; an unplanned box is refused
    ClockStepper stepper(kEndlessStep, [&](int pass) {
        if (pass == 4)
            app.reset();
    });
    gen->startGen();
    stepper.stop();
    QVERIFY(!app);
    QCOMPARE(benchtest::bench().openObjects(), size_t(0));
    const size_t played = benchtest::bench().recordedOutput(kCarrier, 1, 1).size();
    benchtest::bench().advanceClock(100 * kMs);
    QCOMPARE(benchtest::bench().recordedOutput(kCarrier, 1, 1).size(), played);
}

void tst_vk7248fp_App::hardwareIdentity_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<int>("fault");
    QTest::newRow("demo") << true << 0;
    QTest::newRow("card") << false << 0;
    QTest::newRow("serial number warning") << false << int(vk7248_WARN_NSUP_ID_QUERY);
    QTest::newRow("serial number error") << false << int(VI_ERROR_TMO);
}

void tst_vk7248fp_App::hardwareIdentity()
{
    QFETCH(bool, demo);
    QFETCH(int, fault);
    QVERIFY(benchtest::useBench(cardBench().c_str(), kStart));
    ViSession vi = demo ? 0 : openCard();
    QVERIFY(demo || vi);
    if (fault)
        benchtest::bench().failCall("vk7248_readSerialNo", fault);
    ModalAnswerer answerer;
    answerer.answer(fault < 0 ? "No" : "OK");
    const vk7248fp_App::Identity id = vk7248fp_App::hardwareIdentity(vi);

    if (demo) {
        QCOMPARE(id.serialNumber, QString("72489481 (DEMO)"));
        QCOMPARE(id.revision, QString("1.0.1.0 (DEMO)"));
        QCOMPARE(id.deviceModel, QString("7248-AA (DEMO)"));
        QCOMPARE(answerer.seen.size(), 0);
        return;
    }
    ViUInt32 serial = 0;
    ViChar subtype[vk7248_SUBTYPE_BUFLEN] = {};
    QCOMPARE(vk7248_readSerialNo(vi, &serial, subtype), VI_SUCCESS);
    ViChar revision[vk7248_INSTR_REVISION_BUFLEN] = {};
    vk7248_revision_query(vi, nullptr, revision);
    vk7248_close(vi);

    QCOMPARE(id.revision, QString::fromLatin1(revision));
    QVERIFY(!id.revision.isEmpty());
    if (fault < 0) {
        // After an error the outputs are undefined: the box says unknown.
        QCOMPARE(id.serialNumber, QString("unknown"));
        QCOMPARE(id.deviceModel, QString("7248 (model unknown)"));
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text,
                 errorBoxText("vk7248_readSerialNo(d_vi, &serialNumber, subtype)", fault));
        return;
    }
    QCOMPARE(id.serialNumber, QString::asprintf("%08lx", static_cast<unsigned long>(serial)));
    QCOMPARE(id.serialNumber.size(), 8);
    QCOMPARE(id.deviceModel, QString("7248-%1").arg(QString::fromLatin1(subtype)));
    QCOMPARE(answerer.seen.size(), fault ? 1 : 0);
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
    app->readWriteButton()->click();
    QCOMPARE(answerer.seen.size(), 6);
    QCOMPARE(nestedTicks, 6);
    QCOMPARE(answerer.seen[5].text,
             errorBoxText("vk7248_readGroup(d_vi, vk7248_8BIT_GROUP1+gId, &val)", VI_ERROR_TMO));
}

QTEST_MAIN(tst_vk7248fp_App)
#include "tst_vk7248fp_App.moc"
