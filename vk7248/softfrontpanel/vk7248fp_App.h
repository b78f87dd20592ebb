#ifndef VK7248FP_APP_H
#define VK7248FP_APP_H

#include "vk5927fp_AppFC.h"

#include <QTimer>

class QPushButton;
class QTabWidget;
class vk7248_fc;
class vk7248fp_acqPatTab;
class vk7248fp_card;
class vk7248fp_genPatTab;
class vk7248fp_grpCtrl;
class vk7248fp_patternRun;
class vk7248fp_reportQueue;

// The digital I/O card's main window: Read/Write, Acquire Pattern and
// Generate Pattern on the function-card frame.
class vk7248fp_App : public vk5927fp_AppFC
{
    Q_OBJECT

public:
    // The panel asks how to connect; demoOnly starts in demo mode without
    // asking, and an address (with its FC number) is opened without asking.
    explicit vk7248fp_App(vk7248_fc *fc, bool demoOnly = false, const QString &address = QString(),
                          int fcNumber = 0);
    ~vk7248fp_App() override;

    // Page size for a window width: a multiple of 20, at least 20, and never
    // more scans than the plot's point arrays hold.
    static int scansPerPageFor(int width, int pitch);

    // The card this window works with (the demo card in demo mode).
    vk7248fp_card *card() const { return m_card; }

    QTabWidget *tabs() const { return tabWidget; }
    vk7248fp_acqPatTab *acquisitionTab() const { return acqTab; }
    vk7248fp_genPatTab *generationTab() const { return genTab; }
    vk7248fp_grpCtrl *groupControl(int gId) const { return grpCtrl[gId]; }
    QPushButton *readWriteButton() const { return rwButton; }
    QTimer *readWriteTimer() { return &rwTimer; }

private slots:
    void rwStartStop();
    void rwTimerCallback();
    void startStopAcq(bool stop);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Ends the runs for a window that goes: with `wait` their threads have
    // ended when this returns.
    void stopRuns(bool wait);
    // Each strip shows the direction the card reports for its group.
    void showCardDirections();
    // After a run, the strips show the directions the run read back.
    void showDirectionsAfter(const vk7248fp_patternRun *run);
    // "Reset Device" only while nothing runs on the card.
    void updateResetButton();

    vk7248fp_card *m_card = nullptr;
    vk7248fp_reportQueue *reports = nullptr;
    QTabWidget *tabWidget;
    vk7248fp_acqPatTab *acqTab = nullptr;
    vk7248fp_genPatTab *genTab = nullptr;
    vk7248fp_grpCtrl *grpCtrl[6];
    QPushButton *rwButton;
    int32_t rwRunning = 0;
    QTimer rwTimer;
    bool rwTickBusy = false;
    // The window is going: runs are ended without a word.
    bool closing = false;
    int errorExitHook = 0;
};

#endif
