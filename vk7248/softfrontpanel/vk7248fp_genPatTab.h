#ifndef VK7248FP_GENPATTAB_H
#define VK7248FP_GENPATTAB_H

#include "vk7248fp_genSetup.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class QLabel;
class QPushButton;
class vk7248fp_patternPlot;

// The "Generate Pattern" tab: builds the pattern from its set-up dialog,
// shows it one group at a time, and runs a generation on the card: once, or
// repeatedly with the FIFO refilled while the run lasts, stopping on an
// underrun. A run is a watch loop inside startGen() that keeps the window
// live; a second press of the button enters startGen() again, nested, and
// only asks the driver to stop. In demo mode "Generate" does nothing.
class vk7248fp_genPatTab : public QWidget
{
    Q_OBJECT

public:
    static constexpr int bufferWords = 32768;

    // setupParent is the set-up dialog's parent (none gives a top-level
    // dialog, which the tab then owns); the tab itself has no parent until a
    // tab widget takes it.
    vk7248fp_genPatTab(QWidget *setupParent, uint32_t d_vi);
    ~vk7248fp_genPatTab() override;

    // The state label's text for a driver state: the five names, and
    // "Unknown" for anything else.
    static QString stateName(int state);

    // Asks a run in progress to end, for a window that is closing: the
    // driver is told to stop (no report: the session is about to go) and the
    // watch loop leaves at its next pass. Nothing happens when idle.
    void requestStop();
    bool isRunning() const { return running != 0; }

    vk7248fp_patternPlot *patternPlot() const { return plot; }
    vk7248fp_genSetup *setupDialog() const { return setup; }
    QLabel *countLabel() const { return scansLabel; }
    QLabel *stateLabel() const { return genStateLabel; }
    QPushButton *setupButton() const { return setupPb; }
    QPushButton *generateButton() const { return generatePb; }
    const uint16_t *patternBuffer() const { return daqBuffer.data(); }
    int scanCount() const { return scansCollected; }
    int usedGroupCount() const { return usedGroups; }

signals:
    void startStopSignal(bool stop);

public slots:
    void shiftToPart_slot();
    void selGrpToPlot_slot();
    void setupGen();
    void startGen();

private:
    void runGeneration(int groupMask, int clkSrc, double scanRate, bool infinite);

    vk7248fp_patternPlot *plot = nullptr;
    QLabel *scansLabel = nullptr;
    QLabel *genStateLabel = nullptr;
    QPushButton *setupPb = nullptr;
    QPushButton *generatePb = nullptr;
    QPointer<vk7248fp_genSetup> setup;
    // Without a parent the dialog is a top-level window that the tab owns.
    std::unique_ptr<vk7248fp_genSetup> ownedSetup;
    uint32_t d_vi = 0;
    int32_t scansCollected = 20;
    const int *pattern = nullptr; // the dialog's pattern array
    int32_t usedGroups = 1;
    int32_t running = 0;
    // A stop went to the driver during this run (the user's or a closing
    // window's): the FIFO it empties is then no underrun.
    bool stopSent = false;
    // The window is closing: the watch loop leaves at once.
    bool closing = false;
    std::array<uint16_t, bufferWords> daqBuffer{};
};

#endif
