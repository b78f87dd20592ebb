#include "vk7248fp_acqPatTab.h"

#include "vk7248fp_acqSetup.h"
#include "vk7248fp_card.h"
#include "vk7248fp_exportMath.h"
#include "vk7248fp_measureMath.h"
#include "vk7248fp_patternMath.h"
#include "vk7248fp_patternPlot.h"
#include "vk7248fp_patternRun.h"
#include "vk7248fp_recordSetup.h"
#include "vk7248fp_recordingFile.h"
#include "vk7248fp_reportQueue.h"
#include "vk7248fp_runControls.h"
#include "vk7248fp_runPlan.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <bitset>
#include <cstdlib>

namespace em = vk7248fp_exportMath;
namespace pat = vk7248fp_patternMath;

vk7248fp_acqPatTab::vk7248fp_acqPatTab(QWidget *setupParent, vk7248fp_card *card)
    : card(vk7248fp_card::orDemo(card))
{
    // The first plot shows 20 scans of group 1 from these, in demo and real
    // mode alike.
    for (int i = 0; i < 32; ++i)
        daqBuffer[i] = uint16_t(std::rand());

    auto *layout = new QVBoxLayout(this);
    plot = new vk7248fp_patternPlot(
        this, layout, "Displays the data acquired from the selected group",
        vk7248fp_patternPlot::HelpAsIs, vk7248fp_patternPlot::SetScanPitch);
    plot->setBuffer(daqBuffer.data(), bufferWords);
    plot->setContent(numOfGroups, numOfScans, groups);
    // Made first, so that its entry leads the plot's menu.
    opener = new vk7248fp_captureOpen(plot, this);
    exporter = new vk7248fp_captureExport(
        plot, [this] { return opener->isShown() ? opener->capture() : shownCapture; }, this);
    // Without a file, the card's capture is there to keep once an
    // acquisition took it (the first scans are placeholders with no date).
    connect(opener, &vk7248fp_captureOpen::shownChanged, this, [this] {
        exporter->setHasCapture(opener->isShown() ||
                                (shownCapture.date.isValid() && shownCapture.scans > 0));
    });
    exporter->saveDataAction()->setShortcut(QKeySequence::Save);

    auto *controls = new vk7248fp_runControls(
        {QStringLiteral("Displays the Data Acquisition Setup window"), QStringLiteral("Acquire"),
         QStringLiteral("Starts/Stops the Data Acquisition process"),
         QStringLiteral("Scans acquired:"),
         QStringLiteral("Shows the number of scans aquired since the Data Acquisition started"),
         QStringLiteral("Acquisition State:"),
         QStringLiteral("Shows the current state of the Data Acquisition process")},
        this);
    layout->addWidget(controls);
    setupPb = controls->setupButton();
    acquirePb = controls->runButton();
    scansLabel = controls->countLabel();
    daqStateLabel = controls->stateLabel();
    connect(acquirePb, &QPushButton::clicked, this, &vk7248fp_acqPatTab::startAcq);

    // Beside "Acquire": a recording of any length, to a file.
    recordPb = new QPushButton(tr("Record..."), controls);
    recordPb->setWhatsThis(
        tr("Records the selected groups for as long as asked, beyond what the FIFO holds, to a "
           "VCD or CSV file, and plots the last scans while it goes on; starts or stops the "
           "recording"));
    recordPb->setToolTip(recordPb->whatsThis());
    if (auto *row = qobject_cast<QHBoxLayout *>(controls->layout()))
        row->insertWidget(row->indexOf(acquirePb) + 1, recordPb);
    recordPb->setEnabled(!this->card->isDemo());
    connect(recordPb, &QPushButton::clicked, this, &vk7248fp_acqPatTab::recordClicked);
    recordLabel = new QLabel(this);
    recordLabel->setWordWrap(true);
    recordLabel->setWhatsThis(tr("Shows the recording: its file, the scans recorded, the card's "
                                 "time they cover and the file's size"));
    recordLabel->setToolTip(recordLabel->whatsThis());
    recordLabel->hide();
    layout->addWidget(recordLabel);
    connect(acquirePb, &QPushButton::pressed, this,
            [this] { pressedWhileRunning = acquiring != 0; });

    ownReports = reports = new vk7248fp_reportQueue(this);
    run = new vk7248fp_patternRun(this->card, this);
    reports->follow(run);
    connect(run, &vk7248fp_patternRun::finished, this, &vk7248fp_acqPatTab::runFinished);
    // The labels follow the run at screen rate at most, however fast it looks
    // at the card, and not at all while nothing changes.
    connect(run, &vk7248fp_patternRun::progressChanged, this, &vk7248fp_acqPatTab::showProgress);

    recordRun = new vk7248fp_patternRun(this->card, this);
    reports->follow(recordRun);
    connect(recordRun, &vk7248fp_patternRun::finished, this,
            &vk7248fp_acqPatTab::recordingFinished);
    // The labels and the live plot at most thirty times a second, whatever
    // the run's pace.
    liveTimer = new QTimer(this);
    liveTimer->setInterval(33);
    connect(liveTimer, &QTimer::timeout, this, &vk7248fp_acqPatTab::showRecording);

    layout->addStretch();

    setup = new vk7248fp_acqSetup(setupParent, this->card);
    if (!setupParent)
        ownedSetup.reset(setup);
    // A top-level dialog the tab owns, as the set-up is without a parent.
    recordSetup = std::make_unique<vk7248fp_recordSetup>(nullptr, setup->fifoWords());
    // Modal; what the dialog's widgets hold when a run starts is what counts,
    // so its result is not looked at.
    connect(setupPb, &QPushButton::clicked, setup, &QDialog::exec);
    plot->setScanRate(
        vk7248fp_measureMath::knownScanRate(setup->clockSourceCode(), setup->scanRateHz()));
    keepCapture(setup->clockSourceCode(), setup->scanRateHz());
    // No acquisition took the first scans: a file gives the time it was written.
    shownCapture.date = QDateTime();
    // Nor is there anything to save until one does.
    exporter->setHasCapture(false);

    // "Open Capture..." after the run buttons, before the labels; no file
    // is opened while a run lasts.
    QAction *openAction = opener->openAction();
    openPb = new QPushButton(openAction->text(), controls);
    openPb->setObjectName(QStringLiteral("openCaptureButton"));
    openPb->setWhatsThis(openAction->whatsThis());
    openPb->setToolTip(openPb->whatsThis());
    if (auto *row = qobject_cast<QHBoxLayout *>(controls->layout())) {
        int at = 0;
        while (at < row->count() && !row->itemAt(at)->spacerItem())
            ++at;
        row->insertWidget(at, openPb);
    }
    connect(openPb, &QPushButton::clicked, opener, &vk7248fp_captureOpen::open);
    connect(this, &vk7248fp_acqPatTab::startStopSignal, openAction, &QAction::setEnabled);
    connect(openAction, &QAction::changed, openPb,
            [this, openAction] { openPb->setEnabled(openAction->isEnabled()); });

    plot->selGrpToPlot();
}

vk7248fp_acqPatTab::~vk7248fp_acqPatTab()
{
    // A window torn down in the middle of a run must not leave the card
    // acquiring.
    requestStop(true);
}

void vk7248fp_acqPatTab::requestStop(bool wait)
{
    if (recording) {
        reports->close();
        liveTimer->stop();
        recordRun->abandon(wait);
        recording = false;
        leaveRunningState();
    } else if (wait) {
        recordRun->abandon(true);
    }
    if (!acquiring) {
        // An earlier abandon left the run's thread finishing its stop.
        if (wait)
            run->abandon(true);
        return;
    }
    reports->close();
    run->abandon(wait);
    leaveRunningState();
}

void vk7248fp_acqPatTab::setReportQueue(vk7248fp_reportQueue *queue)
{
    if (!queue || queue == reports)
        return;
    reports->unfollow(run);
    reports = queue;
    reports->follow(run);
}

void vk7248fp_acqPatTab::shiftToPart_slot()
{
    plot->shiftToPart();
}

void vk7248fp_acqPatTab::selGrpToPlot_slot()
{
    plot->selGrpToPlot();
}

void vk7248fp_acqPatTab::startAcq()
{
    const bool stopClick = pressedWhileRunning;
    pressedWhileRunning = false;

    const double scanRate = setup->scanRateHz();
    const int mask = setup->groupMask();
    const int clkSrc = setup->clockSourceCode();
    const int nGroups = int(std::bitset<pat::groupCount>(unsigned(mask)).count());
    // The dialog keeps the count within the FIFO; the buffer bound holds
    // whatever FIFO size the card reported.
    const int scans =
        std::clamp(setup->numOfScansBox()->value(), 0, bufferWords / std::max(nGroups, 1));

    if (card->isDemo()) {
        numOfScans = scans;
        groups = mask;
        numOfGroups = nGroups;
        card->demoScans(daqBuffer.data(), numOfGroups * numOfScans);
        plot->setScanRate(vk7248fp_measureMath::knownScanRate(clkSrc, scanRate));
        keepCapture(clkSrc, scanRate);
        showNewData();
        return;
    }

    if (acquiring) {
        // The click was "Stop": the run sends the stop call and ends.
        run->stop();
        return;
    }
    if (recording)
        return;
    // A "Stop" whose run ended between press and release starts nothing.
    if (stopClick)
        return;

    numOfScans = scans;
    groups = mask;
    numOfGroups = nGroups;
    // The run sets the directions and starts the card on its own thread: the
    // tab runs from the click on, and a start the card refuses ends it.
    if (!run->start(vk7248fp_runPlan::acquisition(mask, clkSrc, scanRate, scans,
                                                  setup->reportedFifoWords())))
        return;

    acquiring = 1;
    acquirePb->setText(QStringLiteral("Stop"));
    setupPb->setEnabled(false);
    emit startStopSignal(false);
    showProgress();
}

void vk7248fp_acqPatTab::showProgress()
{
    const vk7248fp_patternRun::Progress p = run->progress();
    // Until the run's first look the labels keep what they showed.
    if (p.looks == 0)
        return;
    scansLabel->setText(tr("%1").arg(p.scans));
    daqStateLabel->setText(vk7248fp_patternRun::stateName(p.state));
}

void vk7248fp_acqPatTab::leaveRunningState()
{
    acquiring = 0;
    acquirePb->setText(QStringLiteral("Acquire"));
    acquirePb->setEnabled(true);
    recordPb->setText(tr("Record..."));
    recordPb->setEnabled(!card->isDemo());
    setupPb->setEnabled(true);
    emit startStopSignal(true);
}

void vk7248fp_acqPatTab::recordClicked()
{
    if (recording) {
        recordRun->stop();
        return;
    }
    if (acquiring)
        return;
    if (recordSetup->exec() == QDialog::Accepted)
        startRecording();
}

void vk7248fp_acqPatTab::startRecording()
{
    const int mask = recordSetup->groupMask();
    const int clock = recordSetup->clockSourceCode();
    const double rate = recordSetup->scanRateHz();
    vk7248fp_capture description;
    description.groupMask = mask;
    description.clockSource = clock;
    description.scanRateHz = vk7248fp_measureMath::knownScanRate(clock, rate);
    description.descriptor = cardIdentity.descriptor;
    description.fcNumber = cardIdentity.fcNumber;
    description.serialNumber = cardIdentity.serialNumber;
    description.software = cardIdentity.software;
    description.date = QDateTime::currentDateTime();
    auto file = std::make_shared<vk7248fp_recordingFile>(
        recordSetup->csv() ? vk7248fp_recordingFile::Csv : vk7248fp_recordingFile::Vcd,
        description);
    QString error;
    if (!file->open(recordSetup->filePath(), &error)) {
        reports->postError(error);
        return;
    }
    vk7248fp_runPlan::Record record = recordSetup->record();
    record.sink = file;
    const vk7248fp_runPlan plan =
        vk7248fp_runPlan::recording(mask, clock, rate, setup->reportedFifoWords(), record);
    if (!recordRun->start(plan))
        return;
    recording = true;
    liveShown = false;
    triggerShown = false;
    // The plot now shows the recording's last scans, whose file holds them:
    // the earlier acquisition is no longer what the save entries would take.
    shownCapture = vk7248fp_capture();
    exporter->setHasCapture(false);
    recordingPath = recordSetup->filePath();
    recordPb->setText(QStringLiteral("Stop"));
    acquirePb->setEnabled(false);
    setupPb->setEnabled(false);
    recordLabel->show();
    emit startStopSignal(false);
    plot->setScanRate(description.scanRateHz);
    liveTimer->start();
    showRecording();
}

void vk7248fp_acqPatTab::showRecording()
{
    const vk7248fp_runPlan &plan = recordRun->plan();
    const vk7248fp_patternRun::Progress p = recordRun->progress();
    const double rate = vk7248fp_measureMath::knownScanRate(plan.clockSource, plan.scanRate);
    QString time;
    if (rate > 0.0)
        time = tr(", %1 s of the card's time").arg(double(p.drained) / rate, 0, 'f', 1);
    recordLabel->setText(tr("%1 \"%2\": %3 scans recorded%4, %5")
                             .arg(recording ? tr("Recording to") : tr("Recorded to"),
                                  QFileInfo(recordingPath).fileName())
                             .arg(p.recorded)
                             .arg(time, QLocale().formattedDataSize(recordRun->recordedBytes())));
    if (p.looks > 0) {
        scansLabel->setText(tr("%1").arg(p.recorded));
        daqStateLabel->setText(vk7248fp_patternRun::stateName(p.state));
    }
    // The last scans, as many as the plot's buffer holds.
    const int stride = plan.groupsInScan();
    auto words = std::make_shared<std::vector<uint16_t>>(size_t(bufferWords));
    int64_t end = 0;
    const int scans = recordRun->liveScans(words->data(), bufferWords / stride, &end);
    if (scans == 0)
        return;
    words->resize(size_t(scans) * size_t(stride));
    vk7248fp_scanView view;
    view.words = words->data();
    view.wordCount = int64_t(words->size());
    view.stride = stride;
    view.scans = scans;
    view.groupMask = plan.groupMask;
    view.scanRateHz = rate;
    view.keeper = words;
    plot->showScans(view);
    if (!liveShown) {
        plot->zoomToFit();
        liveShown = true;
    }
    // The trigger scan, when the last scans hold it, carries cursor A.
    const int64_t trigger = recordRun->triggerScanDrained();
    const int64_t first = end - scans;
    if (trigger >= first && trigger < end) {
        if (plot->cursorScan(vk7248fp_patternPlot::CursorA) != int(trigger - first))
            plot->setCursorScan(vk7248fp_patternPlot::CursorA, int(trigger - first));
        triggerShown = true;
    } else if (triggerShown) {
        // Gone from the last scans: a cursor left there would name another scan.
        plot->setCursorScan(vk7248fp_patternPlot::CursorA, -1);
        triggerShown = false;
    }
}

void vk7248fp_acqPatTab::recordingFinished()
{
    liveTimer->stop();
    recording = false;
    showRecording();
    leaveRunningState();
}

void vk7248fp_acqPatTab::runFinished()
{
    showProgress();
    leaveRunningState();
    // A start the card refused acquired nothing: the plot stays as it was.
    if (!run->started())
        return;

    numOfScans = run->dataScans();
    if (numOfScans == 0) {
        // The plot stays as drawn; its next redraw shows the empty buffer.
        // A file shown gives way to the card's scans, none, at once.
        if (opener->isShown())
            plot->newData(numOfGroups, 0, groups);
        else
            plot->setContent(numOfGroups, 0, groups);
        keepCapture(run->plan().clockSource, run->plan().scanRate);
        return;
    }
    std::copy(run->data(), run->data() + size_t(numOfScans) * size_t(numOfGroups),
              daqBuffer.begin());
    plot->setScanRate(
        vk7248fp_measureMath::knownScanRate(run->plan().clockSource, run->plan().scanRate));
    keepCapture(run->plan().clockSource, run->plan().scanRate);
    showNewData();
}

void vk7248fp_acqPatTab::showNewData()
{
    plot->newData(numOfGroups, numOfScans, groups);
}

void vk7248fp_acqPatTab::keepCapture(int clockSource, double scanRate)
{
    shownCapture.buffer = daqBuffer.data();
    shownCapture.groupMask = groups;
    shownCapture.scans = std::clamp(numOfScans, 0, bufferWords / std::max(em::groupsIn(groups), 1));
    shownCapture.clockSource = clockSource;
    shownCapture.scanRateHz = vk7248fp_measureMath::knownScanRate(clockSource, scanRate);
    shownCapture.date = QDateTime::currentDateTime();
    exporter->setHasCapture(shownCapture.scans > 0);
}

void vk7248fp_acqPatTab::setCardIdentity(const vk7248fp_captureExport::Identity &identity)
{
    cardIdentity = identity;
    exporter->setIdentity(identity);
}
