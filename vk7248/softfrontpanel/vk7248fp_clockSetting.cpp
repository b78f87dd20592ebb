/*
 * Builds the "Clock Setting" group box: a source list of Internal, Motherboard and Channel 1 to 8,
 * and a scan-rate box in whole kilohertz. The two accessors turn the current choices into the
 * numbers the driver is given.
 */
#include "vk7248fp_clockSetting.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

vk7248fp_clockSetting::vk7248fp_clockSetting(const QString &sourceTip, const QString &rateTip,
                                             QWidget *parent)
    : QGroupBox(QStringLiteral("Clock Setting"), parent)
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Source:"), this), 0, 0);
    source = new QComboBox(this);
    source->addItem(QStringLiteral("Internal"));
    source->addItem(QStringLiteral("Motherboard"));
    for (int c = 1; c <= 8; ++c)
        source->addItem(QStringLiteral("Channel %1").arg(c));
    source->setToolTip(sourceTip);
    layout->addWidget(source, 0, 1);

    layout->addWidget(new QLabel(QStringLiteral("Scan Rate:"), this), 1, 0);
    auto *rateLayout = new QHBoxLayout;
    rate = new QDoubleSpinBox(this);
    // With no decimals the box offers the whole kilohertz 10 to 833.
    rate->setRange(10.0, 833.333333);
    rate->setValue(10.0);
    rate->setSingleStep(1.0);
    rate->setDecimals(0);
    rate->setSuffix(QStringLiteral(" kHz"));
    rate->setToolTip(rateTip);
    rateLayout->addWidget(rate);
    layout->addLayout(rateLayout, 1, 1);
}

int vk7248fp_clockSetting::clockSourceCode() const
{
    return source->currentIndex() + 1;
}

double vk7248fp_clockSetting::scanRateHz() const
{
    // The box shows kilohertz, so 10 kHz becomes 10000.0 scans per second. With no decimals the
    // result is always a whole thousand.
    return rate->value() * 1000.0;
}
