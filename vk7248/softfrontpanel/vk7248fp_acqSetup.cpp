/*
 * Builds the pattern-acquisition set-up dialog: six group check boxes, a scan-count box whose
 * upper limit follows the checked groups and the card's FIFO size, the shared clock box, and an OK
 * button. The FIFO size is asked of the card once, here, and kept. Every later limit is worked out
 * from that kept size and the current group mask. The acquisition tab reads the driver values
 * through groupMask, clockSourceCode and scanRateHz.
 */
#include "vk7248fp_acqSetup.h"

#include "reportDriverStatus.h"
#include "vk5927fp_icons.h"
#include "vk7248fp_card.h"
#include "vk7248fp_clockSetting.h"
#include "vk7248fp_patternMath.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <iterator>

namespace pat = vk7248fp_patternMath;

vk7248fp_acqSetup::vk7248fp_acqSetup(QWidget *parent, vk7248fp_card *card) : QDialog(parent)
{
    auto *mainLayout = new QVBoxLayout(this);
    setWindowTitle(QStringLiteral("Kestrion 7248 SFP - DAQ Setup"));
    setWindowIcon(QIcon(vk5927fp_icons::windowIcon()));

    auto *topRow = new QHBoxLayout;
    mainLayout->addLayout(topRow);
    auto *groupSelection = new QGroupBox(QStringLiteral("Group Selection"), this);
    topRow->addWidget(groupSelection);
    auto *rightColumn = new QVBoxLayout;
    topRow->addLayout(rightColumn);
    auto *scansBox = new QGroupBox(QStringLiteral("Number Of Scans"), this);
    rightColumn->addWidget(scansBox);
    clockBox = new vk7248fp_clockSetting(
        QStringLiteral("Selects the Clock source for Data Acquisition"),
        QStringLiteral("Selects the Scan rate for Data Acquistion.\nThis value is "
                       "valid only if Internal Clock is selected."),
        this);
    rightColumn->addWidget(clockBox);

    auto *groupLayout = new QVBoxLayout(groupSelection);
    for (int i = 0; i < groupCount; ++i) {
        auto *box = new QCheckBox(QStringLiteral("Group %1").arg(i + 1), groupSelection);
        box->setToolTip(tr("Selects Group %1 to be involved in the Data Acquisition").arg(i + 1));
        // clicked carries a bool, so qOverload<> picks the argument-free overload. Each click on
        // any group works out the scan limit again.
        connect(box, &QCheckBox::clicked, this, qOverload<>(&vk7248fp_acqSetup::setNumOfScansMax));
        groupLayout->addWidget(box);
        groupBoxes[i] = box;
    }
    // Group 1 must be checked before the limit below is set, so that groupMask() is 1 there and
    // not 0.
    groupBoxes[0]->setChecked(true);

    // The driver status is reported whatever it is. When no size came back, the default FIFO size
    // is used, so the scan limit always has a base.
    const vk7248fp_card::Result fifoRead = vk7248fp_card::orDemo(card)->fifoSize(&reportedFifo);
    reportDriverStatus(fifoRead.status, fifoRead.call);
    fifoSize = reportedFifo.value_or(pat::defaultFifoSize);

    auto *scansLayout = new QVBoxLayout(scansBox);
    numOfScans = new QSpinBox(scansBox);
    numOfScans->setMinimum(1);
    // Group 1 alone is selected: the FIFO size, within the buffer.
    numOfScans->setMaximum(pat::acquisitionMaxScans(fifoSize, groupMask()).value_or(1));
    // QSpinBox clamps this to the maximum just set, so a smaller limit gives that limit instead.
    // 20 matches the tab's own starting scan count.
    numOfScans->setValue(20);
    numOfScans->setToolTip(QStringLiteral("Number of scans to collect"));
    scansLayout->addWidget(numOfScans);

    // activated fires only on a user's choice, not on setCurrentIndex. The rate box starts
    // enabled, which matches the Internal source at index 0.
    connect(clockBox->sourceBox(), qOverload<int>(&QComboBox::activated), this,
            &vk7248fp_acqSetup::clkSrcSelected);

    auto *buttonRow = new QHBoxLayout;
    mainLayout->addLayout(buttonRow);
    buttonRow->addStretch();
    auto *okButton = new QPushButton(QStringLiteral("OK"), this);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    buttonRow->addWidget(okButton);
    buttonRow->addStretch();

    // The clock box is made before the groups (the layout needs it), but the
    // keyboard goes through the dialog as it reads: groups, scans, clock, OK.
    QWidget *order[] = {groupBoxes[0],       groupBoxes[1], groupBoxes[2], groupBoxes[3],
                        groupBoxes[4],       groupBoxes[5], numOfScans,    clockBox->sourceBox(),
                        clockBox->rateBox(), okButton};
    // Chains neighbouring pairs: with ten widgets there are nine setTabOrder calls, first to
    // second, second to third, and so on.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void vk7248fp_acqSetup::showEvent(QShowEvent *event)
{
    // The base class shows the dialog first, so the focus set next lands on a visible widget.
    QDialog::showEvent(event);
    // Every showing starts at the first choice, Group 1.
    groupBoxes[0]->setFocus(Qt::OtherFocusReason);
}

QCheckBox *vk7248fp_acqSetup::groupCheckBox(int group) const
{
    // An index outside 0 to 5 gives null instead of reading past the array.
    return group >= 0 && group < groupCount ? groupBoxes[group] : nullptr;
}

int vk7248fp_acqSetup::groupMask() const
{
    // Example: with Groups 1 and 3 checked, mask = 1 | 4 = 5.
    int mask = 0;
    for (int i = 0; i < groupCount; ++i)
        if (groupBoxes[i]->isChecked())
            mask |= 1 << i;
    return mask;
}

QDoubleSpinBox *vk7248fp_acqSetup::scanRateBox() const
{
    return clockBox->rateBox();
}

QComboBox *vk7248fp_acqSetup::clockSourceBox() const
{
    return clockBox->sourceBox();
}

int vk7248fp_acqSetup::clockSourceCode() const
{
    return clockBox->clockSourceCode();
}

double vk7248fp_acqSetup::scanRateHz() const
{
    return clockBox->scanRateHz();
}

void vk7248fp_acqSetup::setNumOfScansMax()
{
    // With no group checked the limit stays as it was.
    if (const auto max = pat::acquisitionMaxScans(fifoSize, groupMask()))
        numOfScans->setMaximum(*max);
}

// The argument is ignored, so this overload can take signals that carry an int.
void vk7248fp_acqSetup::setNumOfScansMax(int)
{
    setNumOfScansMax();
}

void vk7248fp_acqSetup::clkSrcSelected(int index)
{
    // Only index 0, Internal, uses the scan rate, so the rate box is greyed out for every other
    // source.
    clockBox->rateBox()->setEnabled(index == 0);
}
