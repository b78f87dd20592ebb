#include "vk7248fp_acqPatTab.h"

#include "reportDriverStatus.h"
#include "vk7248.h"
#include "vk7248fp_acqSetup.h"
#include "vk7248fp_measureMath.h"
#include "vk7248fp_patternMath.h"
#include "vk7248fp_patternPlot.h"
#include "vk7248fp_runControls.h"
#include "vk7248fp_runDirections.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <bitset>
#include <cstdlib>

namespace pat = vk7248fp_patternMath;

vk7248fp_acqPatTab::vk7248fp_acqPatTab(QWidget *setupParent, uint32_t vi) : d_vi(vi)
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

    layout->addStretch();

    setup = new vk7248fp_acqSetup(setupParent, d_vi);
    if (!setupParent)
        ownedSetup.reset(setup);
    // Modal; what the dialog's widgets hold when a run starts is what counts,
    // so its result is not looked at.
    connect(setupPb, &QPushButton::clicked, setup, &QDialog::exec);
    plot->setScanRate(
        vk7248fp_measureMath::knownScanRate(setup->clockSourceCode(), setup->scanRateHz()));

    plot->selGrpToPlot();
}

vk7248fp_acqPatTab::~vk7248fp_acqPatTab()
{
    // A window torn down in the middle of a run must not leave the card
    // acquiring; the polling loop notices the tab is gone and returns.
    requestStop();
}

QString vk7248fp_acqPatTab::stateName(int state)
{
    switch (state) {
    case vk7248_STATE_IDLE: return QStringLiteral("Idle");
    case vk7248_STATE_ARMED: return QStringLiteral("Armed");
    case vk7248_STATE_PRE_TRIG: return QStringLiteral("Pre-Trig");
    case vk7248_STATE_POST_TRIG: return QStringLiteral("Post-Trig");
    case vk7248_STATE_END: return QStringLiteral("End");
    default: return QStringLiteral("Unknown");
    }
}

void vk7248fp_acqPatTab::requestStop()
{
    if (!acquiring || stopRequested)
        return;
    stopRequested = true;
    if (d_vi)
        vk7248_stopAsyncIO(d_vi, 0);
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
    const double scanRate = setup->scanRateHz();
    const int mask = setup->groupMask();
    const int clkSrc = setup->clockSourceCode();
    const int nGroups = int(std::bitset<pat::groupCount>(unsigned(mask)).count());
    // The dialog keeps the count within the FIFO; the buffer bound holds
    // whatever FIFO size the card reported.
    const int scans =
        std::clamp(setup->numOfScansBox()->value(), 0, bufferWords / std::max(nGroups, 1));

    if (d_vi == 0) {
        numOfScans = scans;
        groups = mask;
        numOfGroups = nGroups;
        for (int i = 0; i < numOfGroups * numOfScans; ++i)
            daqBuffer[i] = uint16_t(std::rand());
        plot->setScanRate(vk7248fp_measureMath::knownScanRate(clkSrc, scanRate));
        showNewData();
        return;
    }

    if (acquiring) {
        // The click was "Stop": the run in progress ends in its own loop.
        reportDriverStatus(vk7248_stopAsyncIO(d_vi, 0), "vk7248_stopAsyncIO (d_vi, 0)");
        return;
    }

    numOfScans = scans;
    groups = mask;
    numOfGroups = nGroups;
    runAcquisition(clkSrc, scanRate);
}

void vk7248fp_acqPatTab::runAcquisition(int clkSrc, double scanRate)
{
    ViInt16 daqState = 0;
    ViInt32 nScans = 0;

    vk7248fp_runDirections(d_vi, groups, 0);

    const ViStatus startStatus =
        vk7248_startPatternAcq(d_vi, ViInt16(groups), ViUInt16(clkSrc), scanRate);
    reportDriverStatus(startStatus,
                       "vk7248_startPatternAcq (d_vi, (ViInt16)groups, clkSrc, scanRate)");
    // No run was started: polling would only show one that is not there
    // until the user pressed "Stop".
    if (startStatus < 0)
        return;

    acquiring = 1;
    stopRequested = false;
    acquirePb->setText(QStringLiteral("Stop"));
    setupPb->setEnabled(false);
    emit startStopSignal(false);

    // Closing the window may destroy the tab while the events are processed.
    const QPointer<vk7248fp_acqPatTab> alive(this);
    while (nScans < numOfScans && daqState != vk7248_STATE_END && !stopRequested) {
        reportDriverStatus(vk7248_checkAsyncIO(d_vi, &daqState, nullptr, &nScans),
                           "vk7248_checkAsyncIO (d_vi, &daqState, NULL, &nScans)");
        if (!alive)
            return;
        nScans = std::clamp<ViInt32>(nScans, 0, numOfScans);
        scansLabel->setText(tr("%1").arg(nScans));
        daqStateLabel->setText(stateName(daqState));
        QCoreApplication::processEvents();
        if (!alive)
            return;
    }

    acquiring = 0;
    acquirePb->setText(QStringLiteral("Acquire"));
    setupPb->setEnabled(true);
    emit startStopSignal(true);
    if (!alive)
        return;

    if (daqState != vk7248_STATE_END) {
        reportDriverStatus(vk7248_stopAsyncIO(d_vi, 0), "vk7248_stopAsyncIO (d_vi, 0)");
        reportDriverStatus(vk7248_checkAsyncIO(d_vi, &daqState, nullptr, nullptr),
                           "vk7248_checkAsyncIO (d_vi, &daqState, NULL, NULL)");
        if (!alive)
            return;
        daqStateLabel->setText(stateName(daqState));
    }

    const ViInt32 wanted = nScans;
    ViInt32 delivered = wanted;
    const ViStatus readStatus = vk7248_readAsyncIO(d_vi, wanted, 1, &delivered, daqBuffer.data());
    reportDriverStatus(readStatus, "vk7248_readAsyncIO (d_vi, nScans, 1, &nScans, daqBuffer)");
    if (!alive)
        return;
    // A failed read delivers nothing, whatever the count argument holds
    // afterwards; a count beyond what was asked would reach past the scans.
    numOfScans = readStatus < 0 ? 0 : std::clamp<ViInt32>(delivered, 0, wanted);
    if (numOfScans == 0) {
        // The plot stays as drawn; its next redraw shows the empty buffer.
        plot->setContent(numOfGroups, 0, groups);
        return;
    }
    plot->setScanRate(vk7248fp_measureMath::knownScanRate(clkSrc, scanRate));
    showNewData();
}

void vk7248fp_acqPatTab::showNewData()
{
    plot->newData(numOfGroups, numOfScans, groups);
}
