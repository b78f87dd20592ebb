/*
 * Builds one group's strip and connects it to the card: the direction box and the button are its
 * only inputs, and each handler reports every driver call it makes through reportDriverStatus.
 * dirChanged swaps LEDs and switches through showView, then asks the card to change this group's
 * direction. showDirection only mirrors a direction learned elsewhere. pbClicked reads into the
 * LEDs or writes the switches' bits, chosen by the box's index at click time, so the visible
 * widgets and the box must agree, which showView keeps. The card pointer is fixed once in the
 * constructor.
 */
#include "vk7248fp_grpCtrl.h"

#include "reportDriverStatus.h"
#include "vk5927fp_binSwitch.h"
#include "vk5927fp_led.h"
#include "vk7248fp_card.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// Both the What's This and the tooltip get the same text, so the two never differ.
void setHelp(QWidget *widget, const QString &text)
{
    widget->setWhatsThis(text);
    widget->setToolTip(widget->whatsThis());
}
} // namespace

vk7248fp_grpCtrl::vk7248fp_grpCtrl(int gId, vk7248fp_card *card)
    : gId(gId), card(vk7248fp_card::orDemo(card))
{
    // Groups count from 0 in code and from 1 on screen: gId 0 shows as "Group 1".
    setTitle(QStringLiteral("Group %1").arg(gId + 1));
    auto *layout = new QHBoxLayout(this);

    layout->addWidget(new QLabel(QStringLiteral("Direction"), this));
    // Index 0 is Input and index 1 is Output; showDirection, dirChanged and pbClicked all rely on
    // this order.
    dirBox = new QComboBox(this);
    dirBox->addItem(QStringLiteral("Input"));
    dirBox->addItem(QStringLiteral("Output"));
    setHelp(dirBox, tr("Specifies the direction of Group %1 (Input or Output)").arg(gId + 1));
    layout->addWidget(dirBox);
    layout->addSpacing(15);

    // i runs from 1 to 8 for the labels; channel k = i - 1 is bit k of the group's value.
    for (int i = 1; i <= 8; ++i) {
        vk5927fp_led *led =
            new vk5927fp_led(QStringLiteral("%1").arg(i), Qt::blue, Qt::magenta, this);
        setHelp(led, tr("Shows the state of input channel %1 of Group %2;\nGrey color means low "
                        "voltage input (Logical '0')\nBlue color means high voltage input "
                        "(Logical '1')")
                         .arg(i)
                         .arg(gId + 1));
        layout->addWidget(led, 0, Qt::AlignVCenter);
        leds[i - 1] = led;

        auto *sw = new vk5927fp_binSwitch("1", "0", 0);
        sw->setParent(this);
        // The switches start hidden because the box starts at Input (index 0), where only the LEDs
        // show.
        sw->hide();
        setHelp(sw, tr("Specifies the state of output channel %1 of Group %2;\nLower position of "
                       "binary switch specifies low voltage output (Logical '0'),\nUpper position "
                       "specifies high voltage output (Logical '1');\nThe selected output is "
                       "generated only after pressing \"Write\" button.")
                        .arg(i)
                        .arg(gId + 1));
        layout->addWidget(sw, 0, Qt::AlignVCenter);
        switches[i - 1] = sw;
    }
    layout->addSpacing(15);

    button = new QPushButton(QStringLiteral("Read"), this);
    setHelp(button, tr("Forces the reading from all channels of Group %1").arg(gId + 1));
    layout->addWidget(button);
    layout->addStretch();

    // activated fires only on the user's choices, not on setCurrentIndex, so showDirection never
    // calls back into the card.
    connect(dirBox, QOverload<int>::of(&QComboBox::activated), this, &vk7248fp_grpCtrl::dirChanged);
    connect(button, &QPushButton::clicked, this, &vk7248fp_grpCtrl::pbClicked);
}

vk7248fp_grpCtrl::~vk7248fp_grpCtrl() = default;

void vk7248fp_grpCtrl::showDirection(int16_t direction)
{
    // Any nonzero direction counts as output; 1 and -1 both select index 1.
    const bool output = direction != 0;
    dirBox->setCurrentIndex(output ? 1 : 0);
    showView(output);
}

// The button's text and help follow the view, but pbClicked picks read or write from the box, not
// from the text.
void vk7248fp_grpCtrl::showView(bool output)
{
    for (int k = 0; k < 8; ++k) {
        leds[k]->setVisible(!output);
        switches[k]->setVisible(output);
    }
    if (output) {
        button->setText(QStringLiteral("Write"));
        setHelp(button, tr("Forces the output for all channels of Group %1").arg(gId + 1));
    } else {
        button->setText(QStringLiteral("Read"));
        setHelp(button, tr("Forces the reading from all channels of Group %1").arg(gId + 1));
    }
}

void vk7248fp_grpCtrl::dirChanged(int index)
{
    const bool output = index != 0;
    showView(output);
    // Only this group changes, and only when the card has it the other way;
    // after a failed read nothing is written (the card object's rule).
    const vk7248fp_card::DirectionChange change =
        card->setGroupsDirection(1 << gId, output ? 1 : 0, true);
    // The read status is always reported; a write status only when the card made a write.
    reportDriverStatus(change.read.status, change.read.call);
    if (change.write)
        reportDriverStatus(change.write->status, change.write->call);
}

void vk7248fp_grpCtrl::pbClicked()
{
    int16_t val = 0;
    lastStatus = 0;
    if (dirBox->currentIndex() != 0) {
        // Switch k set puts bit k in val; switches 1 and 3 up give 0x05.
        for (int k = 0; k < 8; ++k)
            if (switches[k]->value() != 0)
                val |= int16_t(1 << k);
        const vk7248fp_card::Result write = card->writeGroup(gId, val);
        lastStatus = write.status;
        reportDriverStatus(write.status, write.call);
        return;
    }
    // val starts at 0, so any bit the read does not set shows as low.
    const vk7248fp_card::Result read = card->readGroup(gId, &val);
    lastStatus = read.status;
    reportDriverStatus(read.status, read.call);
    // LED k lights when bit k is set: val 0x81 lights LEDs 1 and 8.
    for (int k = 0; k < 8; ++k)
        leds[k]->setValue(val & (1 << k));
}
