#ifndef VK7248FP_CLOCKSETTING_H
#define VK7248FP_CLOCKSETTING_H

#include <QGroupBox>

class QComboBox;
class QDoubleSpinBox;

// The "Clock Setting" box both set-up dialogs show: the scan clock's source
// and the internal clock's rate. Each dialog gives its own tooltips and
// connects the source box itself.
class vk7248fp_clockSetting : public QGroupBox
{
    Q_OBJECT

public:
    vk7248fp_clockSetting(const QString &sourceTip, const QString &rateTip, QWidget *parent);

    QComboBox *sourceBox() const { return source; }
    QDoubleSpinBox *rateBox() const { return rate; }

    // What a run passes to the driver: the source index + 1 (1 internal,
    // 2 motherboard, 3 to 10 channel 1 to 8); the rate in scans per second.
    int clockSourceCode() const;
    double scanRateHz() const;

private:
    QComboBox *source;
    QDoubleSpinBox *rate;
};

#endif
