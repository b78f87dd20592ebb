#ifndef VK7248FP_ACQPATTAB_H
#define VK7248FP_ACQPATTAB_H

#include "vk7248fp_acqSetup.h"
#include "vk7248fp_capture.h"
#include "vk7248fp_captureExport.h"
#include "vk7248fp_captureOpen.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;
class vk7248fp_card;
class vk7248fp_patternPlot;
class vk7248fp_patternRun;
class vk7248fp_recordSetup;
class vk7248fp_reportQueue;

// The "Acquire Pattern" tab: runs a pattern acquisition on the card, watches
// it while it lasts, reads the scans back and plots them one group at a time.
// In demo mode the scans come from rand(). The run itself is a
// vk7248fp_patternRun on its own thread, the card's only caller while it
// lasts, so nothing the window does holds it up and the window never waits
// for the card; the tab shows its state at screen rate and its reports in
// turn. A second click on the button while a run lasts asks it to stop.
class vk7248fp_acqPatTab : public QWidget
{
    Q_OBJECT

public:
    static constexpr int bufferWords = 32768;

    // setupParent is the set-up dialog's parent (none gives a top-level
    // dialog, which the tab then owns); the tab itself has no parent until a
    // tab widget takes it. `card` (the demo card in demo mode) must outlive
    // the tab.
    vk7248fp_acqPatTab(QWidget *setupParent, vk7248fp_card *card);
    ~vk7248fp_acqPatTab() override;

    // Ends a run in progress for a window that is closing: the driver is
    // told to stop and no report follows (the user said exit). With `wait`
    // the run is over when this returns; without, its thread finishes its
    // call and the stop on its own (the tab's destructor waits for it).
    // Nothing happens when idle.
    void requestStop(bool wait = true);
    // Shows the run's reports in `queue` (shared with the rest of the
    // window) instead of the tab's own.
    void setReportQueue(vk7248fp_reportQueue *queue);
    bool isRunning() const { return acquiring != 0 || recording; }
    bool isRecording() const { return recording; }
    vk7248fp_patternRun *patternRun() const { return run; }

    vk7248fp_patternPlot *patternPlot() const { return plot; }
    vk7248fp_acqSetup *setupDialog() const { return setup; }
    QLabel *countLabel() const { return scansLabel; }
    QLabel *stateLabel() const { return daqStateLabel; }
    QPushButton *setupButton() const { return setupPb; }
    QPushButton *acquireButton() const { return acquirePb; }
    // "Record...": a recording beyond the FIFO, to a file, watched and
    // plotted live; its run, set-up dialog and line of figures.
    QPushButton *recordButton() const { return recordPb; }
    vk7248fp_patternRun *recordingRun() const { return recordRun; }
    vk7248fp_recordSetup *recordSetupDialog() const { return recordSetup.get(); }
    QLabel *recordingLabel() const { return recordLabel; }
    // The recording's line and the last scans in the plot, as the live
    // timer shows them, at most 30 times a second.
    void showRecording();
    const uint16_t *sampleBuffer() const { return daqBuffer.data(); }
    int scanCount() const { return numOfScans; }
    int groupMask() const { return groups; }
    int groupCount() const { return numOfGroups; }

    // The plot's menu entries that keep and share the last capture: the
    // scans the plot shows with the run's groups, rate and clock, until the
    // next run brings new ones.
    vk7248fp_captureExport *captureExport() const { return exporter; }
    // "Open Capture...": a file's capture shown in the plot (and saved from
    // it) until the next acquisition; its button sits beside the run buttons.
    vk7248fp_captureOpen *captureOpener() const { return opener; }
    QPushButton *openCaptureButton() const { return openPb; }
    // Who took the captures, for the files.
    void setCardIdentity(const vk7248fp_captureExport::Identity &identity);

signals:
    void startStopSignal(bool stop);

public slots:
    void shiftToPart_slot();
    void selGrpToPlot_slot();
    void startAcq();

private:
    void recordClicked();
    void startRecording();
    void recordingFinished();
    void runFinished();
    void showProgress();
    void leaveRunningState();
    void showNewData();
    // The scans now in the buffer become the capture that is saved.
    void keepCapture(int clockSource, double scanRate);

    vk7248fp_patternPlot *plot = nullptr;
    vk7248fp_captureExport *exporter = nullptr;
    vk7248fp_capture shownCapture;
    vk7248fp_captureOpen *opener = nullptr;
    QPushButton *openPb = nullptr;
    QLabel *scansLabel = nullptr;
    QLabel *daqStateLabel = nullptr;
    QPushButton *setupPb = nullptr;
    QPushButton *acquirePb = nullptr;
    QPointer<vk7248fp_acqSetup> setup;
    // Without a parent the dialog is a top-level window that the tab owns.
    std::unique_ptr<vk7248fp_acqSetup> ownedSetup;
    vk7248fp_card *card = nullptr;
    int32_t numOfScans = 20;
    int32_t groups = 1;
    int32_t numOfGroups = 1;
    int32_t acquiring = 0;
    // The button went down while a run lasted: its click is that run's
    // "Stop" even when the run ended before the button came up.
    bool pressedWhileRunning = false;
    vk7248fp_patternRun *run = nullptr;
    vk7248fp_reportQueue *reports = nullptr;
    vk7248fp_reportQueue *ownReports = nullptr;
    vk7248fp_captureExport::Identity cardIdentity;
    QPushButton *recordPb = nullptr;
    std::unique_ptr<vk7248fp_recordSetup> recordSetup;
    vk7248fp_patternRun *recordRun = nullptr;
    QLabel *recordLabel = nullptr;
    QTimer *liveTimer = nullptr;
    bool recording = false;
    bool liveShown = false;
    bool triggerShown = false; // cursor A stands on the trigger scan
    QString recordingPath;
    std::array<uint16_t, bufferWords> daqBuffer{};
};

#endif
