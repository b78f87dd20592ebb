#ifndef VK7248FP_ACQSETUP_H
#define VK7248FP_ACQSETUP_H

#include "vk7248fp_clockSetting.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QSpinBox;

// Set-up of a pattern acquisition: groups, number of scans, clock source and
// scan rate. The acquisition tab keeps one and reads its widgets when a run
// starts, however the dialog was closed; the dialog starts nothing itself.
class vk7248fp_acqSetup : public QDialog
{
    Q_OBJECT

public:
    static constexpr int groupCount = 6;

    // Reads the card FIFO size once; with d_vi 0 (demo) it is 16384.
    vk7248fp_acqSetup(QWidget *parent, uint32_t d_vi);

    QCheckBox *groupCheckBox(int group) const;
    QSpinBox *numOfScansBox() const { return numOfScans; }
    QGroupBox *clockSettingBox() const { return clockBox; }
    QDoubleSpinBox *scanRateBox() const;
    QComboBox *clockSourceBox() const;
    // The FIFO size in words that the limits come from (see
    // vk7248fp_patternMath::workingFifoSize).
    int fifoWords() const { return fifoSize; }

    // What a run passes to the driver: bit i for checked group i + 1; the
    // clock-source index + 1; the scan rate in scans per second.
    int groupMask() const;
    int clockSourceCode() const;
    double scanRateHz() const;

public slots:
    void setNumOfScansMax();
    void setNumOfScansMax(int);
    void clkSrcSelected(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::array<QCheckBox *, groupCount> groupBoxes{};
    QSpinBox *numOfScans = nullptr;
    vk7248fp_clockSetting *clockBox = nullptr;
    int fifoSize = 0;
    uint32_t d_vi = 0;
};

#endif
