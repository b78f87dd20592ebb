#include "vk7248fp_App.h"

#include "reportDriverStatus.h"
#include "vk5927fp_About.h"
#include "vk5927fp_messages.h"
#include "vk7248_fc.h"
#include "vk7248fp_acqPatTab.h"
#include "vk7248fp_captureOpen.h"
#include "vk7248fp_card.h"
#include "vk7248fp_genPatTab.h"
#include "vk7248fp_globals.h"
#include "vk7248fp_grpCtrl.h"
#include "vk7248fp_patternPlot.h"
#include "vk7248fp_patternRun.h"
#include "vk7248fp_reportQueue.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <qwt_global.h>

#include <algorithm>

namespace {
// A curve of n scans has 2n points and the plot's arrays hold 16384.
constexpr int maxScansPerPage = 8192;
} // namespace

vk7248fp_App::vk7248fp_App(vk7248_fc *fc, bool demoOnly, const QString &address, int fcNumber)
    : vk5927fp_AppFC(fc, 0, demoOnly, QWT_VERSION_STR, false, address, fcNumber)
{
    // Every call on the session the frame opened goes through its card
    // object; without a card object at all the window shows the demo.
    m_card = fc ? fc->card(d_vi) : vk7248fp_card::demo();
    reports = new vk7248fp_reportQueue(this);

    auto *mainLayout = new QVBoxLayout;
    setMainLayout(mainLayout);
    auto *pageLayout = new QVBoxLayout;
    auto *buttonRow = new QHBoxLayout;

    scansPerPage = 40;
    rwRunning = 0;

    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    mainLayout->addWidget(tabWidget);

    auto *page = new QWidget;
    page->setLayout(pageLayout);
    for (int gId = 0; gId < 6; ++gId) {
        grpCtrl[gId] = new vk7248fp_grpCtrl(gId, m_card);
        pageLayout->addWidget(grpCtrl[gId]);
    }
    auto *buttonBox = new QGroupBox(page);
    buttonBox->setLayout(buttonRow);
    pageLayout->addWidget(buttonBox);

    rwButton = new QPushButton(QStringLiteral("Start Read/Write Continuously"), buttonBox);
    rwButton->setObjectName(QStringLiteral("rwButton"));
    rwButton->setCheckable(true);
    buttonRow->addStretch();
    buttonRow->addWidget(rwButton);
    rwButton->setWhatsThis(
        QStringLiteral("Starts/Stops continuous read/write operation on all groups"));
    rwButton->setToolTip(rwButton->whatsThis());
    connect(rwButton, &QPushButton::clicked, this, &vk7248fp_App::rwStartStop);

    connect(&rwTimer, &QTimer::timeout, this, &vk7248fp_App::rwTimerCallback);

    tabWidget->addTab(page, QStringLiteral("Read/Write"));

    // The tabs take no parent: the tab widget adopts them.
    acqTab = new vk7248fp_acqPatTab(nullptr, m_card);
    acqTab->setReportQueue(reports);
    connect(acqTab, &vk7248fp_acqPatTab::startStopSignal, this, &vk7248fp_App::startStopAcq);
    connect(acqTab, &vk7248fp_acqPatTab::startStopSignal, this, [this](bool stop) {
        if (stop)
            showDirectionsAfter(acqTab->patternRun());
    });
    tabWidget->addTab(acqTab, QStringLiteral("Acquire Pattern"));

    genTab = new vk7248fp_genPatTab(nullptr, m_card);
    genTab->setReportQueue(reports);
    connect(genTab, &vk7248fp_genPatTab::startStopSignal, this, &vk7248fp_App::startStopAcq);
    connect(genTab, &vk7248fp_genPatTab::startStopSignal, this, [this](bool stop) {
        if (stop)
            showDirectionsAfter(genTab->patternRun());
    });
    tabWidget->addTab(genTab, QStringLiteral("Generate Pattern"));

    pageLayout->addStretch();

    vk7248fp_card::Result serialRead;
    const vk7248fp_card::Identity id = m_card->identity(&serialRead);
    reportDriverStatus(serialRead.status, serialRead.call);
    aboutBox->addDevice(id.serialNumber, id.revision, id.deviceModel, QString(), QString());

    vk7248fp_captureExport::Identity card;
    card.descriptor = descriptor;
    card.fcNumber = fcNumbers[0];
    card.serialNumber = id.serialNumber;
    card.demo = demoMode != 0;
    card.software =
        QStringLiteral("Kestrion 7248 Soft Front Panel ") + (fc ? fc->sfpVersion() : QString());
    acqTab->setCardIdentity(card);
    genTab->setCardIdentity(card);
    // The title names the file the acquisition tab shows, while it shows one.
    connect(acqTab->captureOpener(), &vk7248fp_captureOpen::shownChanged, this,
            [this, title = windowTitle()] {
                const QString path = acqTab->captureOpener()->path();
                setWindowTitle(path.isEmpty()
                                   ? title
                                   : QFileInfo(path).fileName() + QStringLiteral(" - ") + title);
            });

    connect(this, &vk5927fp_AppFC::deviceReset, this, &vk7248fp_App::showCardDirections);
    // Ending the process from an error box stops a run first; the frame's own
    // hook, registered earlier and so run later, then closes the session.
    errorExitHook = vk5927fp_addErrorExitHook([this] { stopRuns(true); });
}

vk7248fp_App::~vk7248fp_App()
{
    vk5927fp_removeErrorExitHook(errorExitHook);
    rwTimer.stop();
    // While the session is still open: the frame closes it after this body,
    // and the tabs go with the widgets after that. A run abandoned when the
    // window closed may still be sending its stop; the close comes after it.
    stopRuns(true);
}

void vk7248fp_App::stopRuns(bool wait)
{
    closing = true;
    reports->close();
    if (acqTab)
        acqTab->requestStop(wait);
    if (genTab)
        genTab->requestStop(wait);
}

int vk7248fp_App::scansPerPageFor(int width, int pitch)
{
    // A pitch that was never set (or a broken font) must not divide by zero.
    const int q = std::max(width, 0) / std::max(pitch, 1);
    const int pages = std::min(q / 20 + 1, maxScansPerPage / 20);
    return pages * 20;
}

void vk7248fp_App::rwStartStop()
{
    if (rwRunning == 0) {
        rwButton->setText(QStringLiteral("Stop Read/Write Continuously"));
        rwRunning = 1;
        tabWidget->setTabEnabled(1, false);
        tabWidget->setTabEnabled(2, false);
        rwTimer.start(100);
    } else {
        rwButton->setText(QStringLiteral("Start Read/Write Continuously"));
        rwRunning = 0;
        tabWidget->setTabEnabled(1, true);
        tabWidget->setTabEnabled(2, true);
        rwTimer.stop();
    }
    updateResetButton();
}

void vk7248fp_App::rwTimerCallback()
{
    // A report box of this pass runs its own event loop, in which the timer
    // keeps firing; those ticks are skipped rather than stacking one box on
    // another for as long as the first stays open.
    if (rwTickBusy)
        return;
    rwTickBusy = true;
    bool failed = false;
    for (vk7248fp_grpCtrl *group : grpCtrl) {
        group->pbClicked();
        failed = failed || group->lastCallStatus() < 0;
    }
    rwTickBusy = false;
    // A card that keeps failing would bring new boxes on every tick, faster
    // than the user can reach the button: after the pass's reports the
    // continuous mode ends as if the button had been pressed.
    if (failed && rwRunning) {
        rwButton->setChecked(false);
        rwStartStop();
    }
}

void vk7248fp_App::startStopAcq(bool stop)
{
    for (int i = 0; i < 3; ++i)
        if (i != tabWidget->currentIndex())
            tabWidget->setTabEnabled(i, stop);
    updateResetButton();
}

void vk7248fp_App::showDirectionsAfter(const vk7248fp_patternRun *run)
{
    // A run switched its groups on the card; the strips follow what the
    // card reported after it (the run's own last call).
    if (closing || run->isRunning())
        return;
    if (const auto directions = run->directionsAfterRun())
        for (int g = 0; g < 6; ++g)
            grpCtrl[g]->showDirection((*directions)[size_t(g)]);
}

void vk7248fp_App::updateResetButton()
{
    const bool busy =
        rwRunning != 0 || (acqTab && acqTab->isRunning()) || (genTab && genTab->isRunning());
    resetButton->setEnabled(!busy);
}

void vk7248fp_App::showCardDirections()
{
    if (m_card->isDemo())
        return;
    int16_t grpDir[6] = {};
    const vk7248fp_card::Result read = m_card->getDirections(grpDir);
    reportDriverStatus(read.status, read.call);
    if (!read.ok())
        return;
    for (int g = 0; g < 6; ++g)
        grpCtrl[g]->showDirection(grpDir[g]);
}

void vk7248fp_App::resizeEvent(QResizeEvent *event)
{
    vk5927fp_AppFC::resizeEvent(event);
    scansPerPage = scansPerPageFor(event->size().width(), scanPitch);
    // Both plots go back to page 1 with the new page size.
    if (acqTab)
        acqTab->patternPlot()->refitPages();
    if (genTab)
        genTab->patternPlot()->refitPages();
}

void vk7248fp_App::closeEvent(QCloseEvent *event)
{
    vk5927fp_AppFC::closeEvent(event);
    // The window goes at once: the runs' threads finish their call and the
    // card's stop on their own, and the window's destruction waits for them
    // before the frame closes the session.
    if (event->isAccepted())
        stopRuns(false);
}
