#ifndef VK7248FP_ACQSETUP_H
#define VK7248FP_ACQSETUP_H

#include "vk7248fp_clockSetting.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QSpinBox;
class vk7248fp_card;

// Set-up of a pattern acquisition: groups, number of scans, clock source and
// scan rate. The acquisition tab keeps one and reads its widgets when a run
// starts, however the dialog was closed; the dialog starts nothing itself.
class vk7248fp_acqSetup : public QDialog
{
    Q_OBJECT

public:
    static constexpr int groupCount = 6;

    // Reads the card's FIFO size once (the demo card's is 16384); `card`
    // must outlive the dialog.
    vk7248fp_acqSetup(QWidget *parent, vk7248fp_card *card);

    QCheckBox *groupCheckBox(int group) const;
    QSpinBox *numOfScansBox() const { return numOfScans; }
    QGroupBox *clockSettingBox() const { return clockBox; }
    QDoubleSpinBox *scanRateBox() const;
    QComboBox *clockSourceBox() const;
    // The FIFO size in words that the limits come from (see
    // vk7248fp_patternMath::workingFifoSize).
    int fifoWords() const { return fifoSize; }
    // What the card said of its FIFO: none when it did not say.
    std::optional<int> reportedFifoWords() const { return reportedFifo; }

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
    std::optional<int> reportedFifo;
};

#endif
