#ifndef VK7248FP_RECORDSETUP_H
#define VK7248FP_RECORDSETUP_H

#include "vk7248fp_runPlan.h"

#include <QDialog>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class vk7248fp_clockSetting;

// What a recording is to be, asked before it starts: the groups, the clock
// and rate (as the acquisition's set-up has them), the file (VCD or CSV, by
// its name), the end (until Stop, a duration of the card's time, or a
// number of scans) and an optional trigger (a condition on the groups or an
// edge of a channel, with the scans kept before it and an end after it).
// "Record" checks what was typed and says what is wrong before anything
// starts; the choices stay between showings.
class vk7248fp_recordSetup : public QDialog
{
    Q_OBJECT

public:
    static constexpr int groupCount = 6;

    // `fifoWords` bounds the scans kept before a trigger.
    vk7248fp_recordSetup(QWidget *parent, int fifoWords);

    QCheckBox *groupCheckBox(int group) const;
    vk7248fp_clockSetting *clockSetting() const { return clockBox; }
    QLineEdit *fileEdit() const { return file; }
    QRadioButton *untilStopButton() const { return untilStop; }
    QRadioButton *durationButton() const { return forDuration; }
    QRadioButton *scansButton() const { return forScans; }
    QDoubleSpinBox *secondsBox() const { return seconds; }
    QDoubleSpinBox *scanCountBox() const { return scanCount; }
    QCheckBox *triggerBox() const { return useTrigger; }
    QLineEdit *triggerEdit() const { return trigger; }
    QSpinBox *pretriggerBox() const { return pretrigger; }
    QSpinBox *posttriggerBox() const { return posttrigger; }
    QLabel *problemLabel() const { return problem; }

    // What was chosen, once "Record" was accepted (the sink not yet made).
    int groupMask() const;
    int clockSourceCode() const;
    double scanRateHz() const;
    QString filePath() const;
    bool csv() const;
    vk7248fp_runPlan::Record record() const;

    // What is wrong with the choices, as one line; empty when they can be
    // recorded.
    QString check() const;

public slots:
    void accept() override;

private:
    void chooseFile();
    void updatePretriggerMax();

    int fifoWords;
    std::array<QCheckBox *, groupCount> groupBoxes{};
    vk7248fp_clockSetting *clockBox = nullptr;
    QLineEdit *file = nullptr;
    QRadioButton *untilStop = nullptr;
    QRadioButton *forDuration = nullptr;
    QRadioButton *forScans = nullptr;
    QDoubleSpinBox *seconds = nullptr;
    QDoubleSpinBox *scanCount = nullptr;
    QCheckBox *useTrigger = nullptr;
    QLineEdit *trigger = nullptr;
    QSpinBox *pretrigger = nullptr;
    QSpinBox *posttrigger = nullptr;
    QLabel *problem = nullptr;
};

#endif
