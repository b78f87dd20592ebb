#ifndef VK7248FP_GENPATTAB_H
#define VK7248FP_GENPATTAB_H

#include "vk7248fp_capture.h"
#include "vk7248fp_captureExport.h"
#include "vk7248fp_genSetup.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class QLabel;
class QPushButton;
class vk7248fp_card;
class vk7248fp_patternPlot;
class vk7248fp_patternRun;
class vk7248fp_reportQueue;

// The "Generate Pattern" tab: builds the pattern from its set-up dialog,
// shows it one group at a time, and runs a generation on the card: once, or
// repeatedly with the FIFO refilled while the run lasts, stopping on an
// underrun. The run itself is a vk7248fp_patternRun, watched and refilled on
// its own thread, the card's only caller while it lasts, so nothing the
// window does starves the FIFO and the window never waits for the card; the
// tab shows its state at screen rate and its reports in turn. A second press of the
// button while a run lasts asks it to stop. In demo mode "Generate" does
// nothing.
class vk7248fp_genPatTab : public QWidget
{
    Q_OBJECT

public:
    static constexpr int bufferWords = 32768;

    // setupParent is the set-up dialog's parent (none gives a top-level
    // dialog, which the tab then owns); the tab itself has no parent until a
    // tab widget takes it. `card` (the demo card in demo mode) must outlive
    // the tab.
    vk7248fp_genPatTab(QWidget *setupParent, vk7248fp_card *card);
    ~vk7248fp_genPatTab() override;

    // Ends a run in progress for a window that is closing: the driver is
    // told to stop and no report follows (the user said exit). With `wait`
    // the run is over when this returns; without, its thread finishes its
    // call and the stop on its own (the tab's destructor waits for it).
    // Nothing happens when idle.
    void requestStop(bool wait = true);
    // Shows the run's reports in `queue` (shared with the rest of the
    // window) instead of the tab's own.
    void setReportQueue(vk7248fp_reportQueue *queue);
    bool isRunning() const { return running != 0; }
    vk7248fp_patternRun *patternRun() const { return run; }

    vk7248fp_patternPlot *patternPlot() const { return plot; }
    vk7248fp_genSetup *setupDialog() const { return setup; }
    QLabel *countLabel() const { return scansLabel; }
    QLabel *stateLabel() const { return genStateLabel; }
    QPushButton *setupButton() const { return setupPb; }
    QPushButton *generateButton() const { return generatePb; }
    const uint16_t *patternBuffer() const { return daqBuffer.data(); }
    int scanCount() const { return scansCollected; }
    int usedGroupCount() const { return usedGroups; }

    // The plot's menu entries that keep and share the pattern as built: one
    // period of the used groups with the set-up's rate and clock.
    vk7248fp_captureExport *captureExport() const { return exporter; }
    // Who the pattern is for, for the files.
    void setCardIdentity(const vk7248fp_captureExport::Identity &identity);

signals:
    void startStopSignal(bool stop);

public slots:
    void shiftToPart_slot();
    void selGrpToPlot_slot();
    void setupGen();
    void startGen();

private:
    void runFinished();
    void showProgress();
    void leaveRunningState();
    // The pattern now in the buffer becomes the capture that is saved.
    void keepCapture();

    vk7248fp_patternPlot *plot = nullptr;
    vk7248fp_captureExport *exporter = nullptr;
    vk7248fp_capture builtPattern;
    QLabel *scansLabel = nullptr;
    QLabel *genStateLabel = nullptr;
    QPushButton *setupPb = nullptr;
    QPushButton *generatePb = nullptr;
    QPointer<vk7248fp_genSetup> setup;
    // Without a parent the dialog is a top-level window that the tab owns.
    std::unique_ptr<vk7248fp_genSetup> ownedSetup;
    vk7248fp_card *card = nullptr;
    int32_t scansCollected = 20;
    const int *pattern = nullptr; // the dialog's pattern array
    int32_t usedGroups = 1;
    int32_t running = 0;
    // The button went down while a run lasted: its click is that run's
    // "Stop" even when the run ended before the button came up.
    bool pressedWhileRunning = false;
    vk7248fp_patternRun *run = nullptr;
    vk7248fp_reportQueue *reports = nullptr;
    vk7248fp_reportQueue *ownReports = nullptr;
    std::array<uint16_t, bufferWords> daqBuffer{};
};

#endif
