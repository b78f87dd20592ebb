#ifndef VK7248FP_GENSETUP_H
#define VK7248FP_GENSETUP_H

#include "vk7248fp_clockSetting.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QSpinBox;

// Set-up of a pattern generation: the pattern of each group (or none), the
// pattern length, once or repeatedly, clock source and scan rate. The
// generation tab keeps one, shows it from its Setup button and reads its
// widgets; the pattern itself is built by vk7248fp_patternMath::buildPattern.
class vk7248fp_genSetup : public QDialog
{
    Q_OBJECT

public:
    static constexpr int groupCount = 6;

    // Reads the card FIFO size once; with d_vi 0 (demo) it is 16384.
    vk7248fp_genSetup(QWidget *parent, uint32_t d_vi);

    QComboBox *patternBox(int group) const;
    QSpinBox *lengthBox() const { return length; }
    QCheckBox *infiniteBox() const { return infinite; }
    QGroupBox *clockSettingBox() const { return clockBox; }
    QDoubleSpinBox *scanRateBox() const;
    QComboBox *clockSourceBox() const;
    // The FIFO size in words that the limits come from (see
    // vk7248fp_patternMath::workingFifoSize).
    int fifoWords() const { return fifoSize; }

    // The pattern read-out: stores each pattern box's current index in the
    // pattern array and returns the array, whose address never changes. The
    // array changes only here.
    const int *readPattern();
    const int *pattern() const { return patternCodes.data(); }

    // What a run passes to the driver: the clock-source index + 1; the scan
    // rate in scans per second.
    int clockSourceCode() const;
    double scanRateHz() const;

public slots:
    void setNumOfScansMax();
    void setNumOfScansMax(int);
    void clkSrcSelected(int index);

private:
    std::array<QComboBox *, groupCount> patternBoxes{};
    QSpinBox *length = nullptr;
    QCheckBox *infinite = nullptr;
    vk7248fp_clockSetting *clockBox = nullptr;
    int fifoSize = 0;
    uint32_t d_vi = 0;
    std::array<int, groupCount> patternCodes{};
};

#endif
