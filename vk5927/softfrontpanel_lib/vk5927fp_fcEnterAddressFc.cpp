/*
 * Builds one address row: an editable descriptor box with its label on the first line, and the FC
 * number box with its label on the second. The fc argument is not used. The owning dialog fills
 * and reads both boxes through their public pointers.
 */
#include "vk5927fp_fcEnterAddressFc.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

vk5927fp_fcEnterAddressFc::vk5927fp_fcEnterAddressFc(vk5927fp_genFC *)
{
    auto *layout = new QVBoxLayout(this);
    // No margins of its own; the dialog adds the spacing between rows.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *first = new QHBoxLayout;
    auto *second = new QHBoxLayout;
    layout->addLayout(first);
    layout->addLayout(second);

    descriptorBox = new QComboBox(this);
    descriptorBox->setObjectName(QStringLiteral("descriptorBox"));
    descriptorBox->setEditable(true);
    // Typed text is taken as it stands; the history is kept by the dialog.
    descriptorBox->setInsertPolicy(QComboBox::NoInsert);
    // Width scales with the font height, twenty times it.
    descriptorBox->setMinimumWidth(20 * fontMetrics().height());
    descriptorBox->setToolTip(QStringLiteral(
        "Enter the Instrument descriptor for the Function Card you want to connect to.<br>"
        "Examples:<br><b>VXI0::1::INSTR</b> - VXI mainframe 0, Module with Logical Address 1<br>"
        "<b>TCPIP::192.168.2.60::INSTR</b> - Network Instrument with IP Address 192.168.2.60"));
    auto *descriptorLabel = new QLabel(QStringLiteral("Instrument Descriptor:"), this);
    descriptorLabel->setBuddy(descriptorBox);
    first->addWidget(descriptorLabel);
    first->addWidget(descriptorBox);

    fcNumberBox = new QComboBox(this);
    fcNumberBox->setObjectName(QStringLiteral("fcNumberBox"));
    // Index 0 is Select and indices 1 to 8 are FC 1 to FC 8, so the index equals the card number
    // and 0 means none chosen.
    fcNumberBox->addItem(QStringLiteral("Select"));
    for (int i = 1; i <= 8; ++i)
        fcNumberBox->addItem(QStringLiteral("FC %1").arg(i));
    fcNumberBox->setToolTip(QStringLiteral("Select the Function Card Number"));
    auto *fcLabel = new QLabel(QStringLiteral("Function Card Number:"), this);
    fcLabel->setBuddy(fcNumberBox);
    second->addWidget(fcLabel);
    second->addWidget(fcNumberBox);
    second->addStretch();
}

vk5927fp_fcEnterAddressFc::~vk5927fp_fcEnterAddressFc() = default;
