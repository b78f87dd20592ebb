/*
 * Builds one horizontal row: a setup button, a run button, and captioned count and state labels,
 * each with its help text from Texts. The page reaches the buttons and labels through the
 * accessors to connect and update them.
 */
#include "vk7248fp_runControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// Gives the widget the same text as its What's This and as its tooltip.
void setHelp(QWidget *widget, const QString &text)
{
    widget->setWhatsThis(text);
    widget->setToolTip(widget->whatsThis());
}
} // namespace

vk7248fp_runControls::vk7248fp_runControls(const Texts &texts, QWidget *parent) : QGroupBox(parent)
{
    auto *row = new QHBoxLayout(this);

    setupPb = new QPushButton(QStringLiteral("&Setup..."), this);
    setHelp(setupPb, texts.setupHelp);
    row->addWidget(setupPb);

    runPb = new QPushButton(texts.runText, this);
    setHelp(runPb, texts.runHelp);
    row->addWidget(runPb);

    row->addStretch();
    row->addWidget(new QLabel(texts.countCaption, this));
    count = new QLabel(QStringLiteral("0"), this);
    setHelp(count, texts.countHelp);
    row->addWidget(count);
    row->addSpacing(20);
    row->addWidget(new QLabel(texts.stateCaption, this));
    state = new QLabel(QStringLiteral("Idle"), this);
    setHelp(state, texts.stateHelp);
    row->addWidget(state);

    // Both values share one bold font derived from count's own font.
    QFont bold = count->font();
    bold.setWeight(75);
    count->setFont(bold);
    state->setFont(bold);
}
