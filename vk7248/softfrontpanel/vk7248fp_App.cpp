#include "vk7248fp_App.h"

#include "reportDriverStatus.h"
#include "vk5927fp_About.h"
#include "vk5927fp_genFC.h"
#include "vk5927fp_messages.h"
#include "vk7248.h"
#include "vk7248fp_acqPatTab.h"
#include "vk7248fp_genPatTab.h"
#include "vk7248fp_globals.h"
#include "vk7248fp_grpCtrl.h"
#include "vk7248fp_patternPlot.h"
#include "vk7248fp_statusText.h"

#include <QCloseEvent>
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

vk7248fp_App::vk7248fp_App(vk5927fp_genFC *fc, bool demoOnly, const QString &address, int fcNumber)
    : vk5927fp_AppFC(fc, 0, demoOnly, QWT_VERSION_STR, false, address, fcNumber)
{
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
        grpCtrl[gId] = new vk7248fp_grpCtrl(gId, d_vi);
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
    acqTab = new vk7248fp_acqPatTab(nullptr, d_vi);
    connect(acqTab, &vk7248fp_acqPatTab::startStopSignal, this, &vk7248fp_App::startStopAcq);
    tabWidget->addTab(acqTab, QStringLiteral("Acquire Pattern"));

    genTab = new vk7248fp_genPatTab(nullptr, d_vi);
    connect(genTab, &vk7248fp_genPatTab::startStopSignal, this, &vk7248fp_App::startStopAcq);
    tabWidget->addTab(genTab, QStringLiteral("Generate Pattern"));

    pageLayout->addStretch();

    const Identity id = hardwareIdentity(d_vi);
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

    connect(this, &vk5927fp_AppFC::deviceReset, this, &vk7248fp_App::showCardDirections);
    // Ending the process from an error box stops a run first; the frame's own
    // hook, registered earlier and so run later, then closes the session.
    errorExitHook = vk5927fp_addErrorExitHook([this] { stopRuns(); });
}

vk7248fp_App::~vk7248fp_App()
{
    vk5927fp_removeErrorExitHook(errorExitHook);
    rwTimer.stop();
    // While the session is still open: the frame closes it after this body,
    // and the tabs go with the widgets after that.
    stopRuns();
}

void vk7248fp_App::stopRuns()
{
    closing = true;
    if (acqTab)
        acqTab->requestStop();
    if (genTab)
        genTab->requestStop();
}

int vk7248fp_App::scansPerPageFor(int width, int pitch)
{
    // A pitch that was never set (or a broken font) must not divide by zero.
    const int q = std::max(width, 0) / std::max(pitch, 1);
    const int pages = std::min(q / 20 + 1, maxScansPerPage / 20);
    return pages * 20;
}

vk7248fp_App::Identity vk7248fp_App::hardwareIdentity(uint32_t vi)
{
    if (vi == 0)
        return {QStringLiteral("72489481 (DEMO)"), QStringLiteral("1.0.1.0 (DEMO)"),
                QStringLiteral("7248-AA (DEMO)")};

    Identity id;
    ViUInt32 serialNumber = 0;
    // One spare byte each keeps the texts terminated whatever the driver wrote.
    char subtype[vk7248_SUBTYPE_BUFLEN + 1] = {};
    const ViStatus status = vk7248_readSerialNo(vi, &serialNumber, subtype);
    reportDriverStatus(status, vk7248fp_statusText::readSerialNoCall);
    subtype[vk7248_SUBTYPE_BUFLEN] = 0;
    if (status < 0) {
        // The call's outputs are undefined after an error.
        id.serialNumber = QStringLiteral("unknown");
        id.deviceModel = QStringLiteral("7248 (model unknown)");
    } else {
        id.serialNumber = QString::asprintf("%08lx", static_cast<unsigned long>(serialNumber));
        id.deviceModel = QStringLiteral("7248-%1").arg(QString::fromLatin1(subtype));
    }

    char revision[vk7248_INSTR_REVISION_BUFLEN + 1] = {};
    vk7248_revision_query(vi, nullptr, revision);
    revision[vk7248_INSTR_REVISION_BUFLEN] = 0;
    id.revision = QString::fromLatin1(revision);
    return id;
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
    // A run switched its groups on the card; the strips follow.
    if (stop && !closing)
        showCardDirections();
}

void vk7248fp_App::updateResetButton()
{
    const bool busy =
        rwRunning != 0 || (acqTab && acqTab->isRunning()) || (genTab && genTab->isRunning());
    resetButton->setEnabled(!busy);
}

void vk7248fp_App::showCardDirections()
{
    if (d_vi == 0)
        return;
    ViInt16 grpDir[6] = {};
    const ViStatus status = vk7248_getGroupsDirection(d_vi, &grpDir[0], &grpDir[1], &grpDir[2],
                                                      &grpDir[3], &grpDir[4], &grpDir[5]);
    reportDriverStatus(status, vk7248fp_statusText::getDirectionsCall);
    if (status < 0)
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
    // A run's loop is further down the stack, inside the event processing
    // that delivered this close: told to stop, it ends the run and returns,
    // so the event loop can end and the window be destroyed.
    if (event->isAccepted())
        stopRuns();
}
