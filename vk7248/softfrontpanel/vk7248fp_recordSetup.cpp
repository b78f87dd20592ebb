/*
 * Collects a recording's settings in a dialog: groups, clock, end condition, trigger and file. The
 * group check boxes keep the pretrigger box's maximum in step with the FIFO room each scan takes.
 * accept runs check and keeps the dialog open, showing the problem text, until check returns
 * empty; record then turns the end and trigger choices into a vk7248fp_runPlan::Record. The
 * readers (groupMask, filePath, csv and the clock values) read the widgets at call time.
 */
#include "vk7248fp_recordSetup.h"

#include "vk5927fp_icons.h"
#include "vk7248fp_clockSetting.h"
#include "vk7248fp_fileFolder.h"
#include "vk7248fp_patternMath.h"
#include "vk7248fp_trigger.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace pat = vk7248fp_patternMath;

namespace {
void setHelp(QWidget *widget, const QString &text)
{
    widget->setWhatsThis(text);
    widget->setToolTip(widget->whatsThis());
}
} // namespace

vk7248fp_recordSetup::vk7248fp_recordSetup(QWidget *parent, int fifoWords)
    : QDialog(parent), fifoWords(fifoWords > 0 ? fifoWords : pat::defaultFifoSize)
{
    setWindowTitle(QStringLiteral("Kestrion 7248 SFP - Recording Setup"));
    setWindowIcon(QIcon(vk5927fp_icons::windowIcon()));
    auto *mainLayout = new QVBoxLayout(this);
    auto *topRow = new QHBoxLayout;
    mainLayout->addLayout(topRow);

    auto *groupSelection = new QGroupBox(QStringLiteral("Group Selection"), this);
    topRow->addWidget(groupSelection);
    auto *groupLayout = new QVBoxLayout(groupSelection);
    for (int g = 0; g < groupCount; ++g) {
        auto *box = new QCheckBox(QStringLiteral("Group %1").arg(g + 1), groupSelection);
        setHelp(box, tr("Selects Group %1 to be recorded").arg(g + 1));
        // The setChecked below fires updatePretriggerMax before the trigger widgets are built;
        // that slot returns at once while pretrigger is null.
        connect(box, &QCheckBox::toggled, this, &vk7248fp_recordSetup::updatePretriggerMax);
        groupLayout->addWidget(box);
        groupBoxes[size_t(g)] = box;
    }
    // Group 1 starts checked, so a fresh dialog passes the group check.
    groupBoxes[0]->setChecked(true);

    auto *rightColumn = new QVBoxLayout;
    topRow->addLayout(rightColumn);
    clockBox = new vk7248fp_clockSetting(
        tr("Selects the Clock source for the recording"),
        tr("Selects the Scan rate for the recording.\nThis value is valid only if Internal "
           "Clock is selected."),
        this);
    connect(clockBox->sourceBox(), qOverload<int>(&QComboBox::activated), this,
            [this](int index) { clockBox->rateBox()->setEnabled(index == 0); });
    rightColumn->addWidget(clockBox);

    auto *endBox = new QGroupBox(tr("End"), this);
    rightColumn->addWidget(endBox);
    auto *endLayout = new QFormLayout(endBox);
    endLayout->setLabelAlignment(Qt::AlignLeft); // the radio buttons line up
    untilStop = new QRadioButton(tr("Until Stop"), endBox);
    setHelp(untilStop, tr("The recording goes on until \"Stop\" is pressed"));
    // The three end buttons share endBox and so exclude each other; with Until Stop checked,
    // record sets neither seconds nor scans.
    untilStop->setChecked(true);
    endLayout->addRow(untilStop);
    forDuration = new QRadioButton(tr("Duration:"), endBox);
    setHelp(forDuration, tr("The recording ends after this much of the card's time"));
    seconds = new QDoubleSpinBox(endBox);
    // From 1 ms to 1e7 s in millisecond steps.
    seconds->setRange(0.001, 1e7);
    seconds->setDecimals(3);
    seconds->setValue(10.0);
    seconds->setSuffix(tr(" s"));
    setHelp(seconds, forDuration->whatsThis());
    endLayout->addRow(forDuration, seconds);
    forScans = new QRadioButton(tr("Scans:"), endBox);
    setHelp(forScans, tr("The recording ends when the file holds this many scans"));
    scanCount = new QDoubleSpinBox(endBox);
    scanCount->setRange(1, 1e15);
    // A double spin box with no decimals holds counts up to 1e15, past int's range; record
    // converts the value to int64_t.
    scanCount->setDecimals(0);
    scanCount->setValue(1000000);
    setHelp(scanCount, forScans->whatsThis());
    endLayout->addRow(forScans, scanCount);

    auto *triggerGroup = new QGroupBox(tr("Trigger"), this);
    mainLayout->addWidget(triggerGroup);
    auto *triggerLayout = new QFormLayout(triggerGroup);
    triggerLayout->setLabelAlignment(Qt::AlignLeft);
    useTrigger = new QCheckBox(tr("Start at:"), triggerGroup);
    setHelp(useTrigger, tr("The file starts when the trigger fires: a condition on the groups "
                           "(G1=0x80/0xF0 G3=0x01, each group's channels in the mask holding "
                           "the value) or an edge of a channel (rising G1_CH3, falling G1_CH3, "
                           "edge G1_CH3)"));
    trigger = new QLineEdit(triggerGroup);
    trigger->setPlaceholderText(QStringLiteral("G1=0x80/0xF0  or  rising G1_CH3"));
    setHelp(trigger, useTrigger->whatsThis());
    trigger->setAccessibleName(tr("Trigger"));
    triggerLayout->addRow(useTrigger, trigger);
    pretrigger = new QSpinBox(triggerGroup);
    setHelp(pretrigger, tr("Scans before the trigger kept in the file (at most what the FIFO "
                           "holds for the groups)"));
    triggerLayout->addRow(tr("Scans before:"), pretrigger);
    posttrigger = new QSpinBox(triggerGroup);
    posttrigger->setRange(0, 2000000000);
    // 0 shows as "no end there": the trigger then sets no end.
    posttrigger->setSpecialValueText(tr("no end there"));
    setHelp(posttrigger, tr("The recording ends this many scans after the trigger scan (0: it "
                            "goes on)"));
    triggerLayout->addRow(tr("Scans after:"), posttrigger);
    // Run once the spin box exists, to set its first range from the checked groups.
    updatePretriggerMax();

    auto *fileRow = new QHBoxLayout;
    mainLayout->addLayout(fileRow);
    auto *fileLabel = new QLabel(tr("File:"), this);
    fileRow->addWidget(fileLabel);
    file = new QLineEdit(this);
    fileLabel->setBuddy(file);
    file->setAccessibleName(tr("File"));
    setHelp(file, tr("The file the scans are written to as they come: VCD (.vcd) or CSV "
                     "(.csv); what is there is replaced"));
    fileRow->addWidget(file, 1);
    auto *browse = new QPushButton(tr("Browse..."), this);
    setHelp(browse, tr("Chooses the file to record to"));
    connect(browse, &QPushButton::clicked, this, &vk7248fp_recordSetup::chooseFile);
    fileRow->addWidget(browse);

    problem = new QLabel(this);
    problem->setWordWrap(true);
    problem->hide();
    mainLayout->addWidget(problem);

    auto *buttons = new QHBoxLayout;
    mainLayout->addLayout(buttons);
    buttons->addStretch();
    auto *recordButton = new QPushButton(tr("Record"), this);
    recordButton->setDefault(true);
    setHelp(recordButton, tr("Starts the recording"));
    connect(recordButton, &QPushButton::clicked, this, &vk7248fp_recordSetup::accept);
    buttons->addWidget(recordButton);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
}

QCheckBox *vk7248fp_recordSetup::groupCheckBox(int group) const
{
    return group >= 0 && group < groupCount ? groupBoxes[size_t(group)] : nullptr;
}

int vk7248fp_recordSetup::groupMask() const
{
    int mask = 0;
    for (int g = 0; g < groupCount; ++g)
        if (groupBoxes[size_t(g)]->isChecked())
            mask |= 1 << g;
    return mask;
}

int vk7248fp_recordSetup::clockSourceCode() const
{
    return clockBox->clockSourceCode();
}

double vk7248fp_recordSetup::scanRateHz() const
{
    return clockBox->scanRateHz();
}

QString vk7248fp_recordSetup::filePath() const
{
    return file->text().trimmed();
}

bool vk7248fp_recordSetup::csv() const
{
    // Case-insensitive; any other suffix is treated as not CSV.
    return filePath().endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
}

void vk7248fp_recordSetup::updatePretriggerMax()
{
    if (!pretrigger)
        return;
    // At least one pair, so no selection cannot divide by zero; with fifoWords 4096 and pairsInUse
    // giving 2, up to 2048 scans before the trigger.
    const int pairs = std::max(pat::pairsInUse(groupMask()), 1);
    pretrigger->setRange(0, fifoWords / pairs);
}

void vk7248fp_recordSetup::chooseFile()
{
    QString chosenFilter;
    QString path = QFileDialog::getSaveFileName(
        this, tr("Record To"), vk7248fp_fileFolder::last(),
        tr("Value Change Dump (*.vcd);;Comma-separated values (*.csv)"), &chosenFilter);
    if (path.isEmpty())
        return;
    // A bare name takes the chosen filter's extension.
    if (QFileInfo(path).suffix().isEmpty())
        path += chosenFilter.contains(QLatin1String("csv")) ? QStringLiteral(".csv")
                                                            : QStringLiteral(".vcd");
    // vk7248fp_fileFolder::last() gives the next dialog's start folder.
    vk7248fp_fileFolder::remember(path);
    file->setText(path);
}

// Returns the first problem found, in the order groups, path, suffix, folder, trigger; empty when
// there is none.
QString vk7248fp_recordSetup::check() const
{
    if (groupMask() == 0)
        return tr("Select at least one group to record.");
    const QString path = filePath();
    if (path.isEmpty())
        return tr("Choose the file to record to.");
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("vcd") && suffix != QLatin1String("csv"))
        return tr("A recording is written as it comes, as VCD or CSV: give the file a name "
                  "ending in .vcd or .csv.");
    // A relative path's folder is resolved against the current directory.
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return tr("The folder of \"%1\" does not exist.").arg(path);
    if (useTrigger->isChecked()) {
        vk7248fp_trigger t;
        QString error;
        if (!vk7248fp_trigger::parse(trigger->text(), &t, &error))
            return tr("Trigger: %1").arg(error);
        // A trigger needing groups 1 and 3 (0b101) with only group 1 recorded (0b001): the AND
        // gives 0b001, not 0b101, so it is refused.
        if ((t.neededGroups() & groupMask()) != t.neededGroups())
            return tr("The trigger looks at groups that are not recorded.");
    }
    return QString();
}

vk7248fp_runPlan::Record vk7248fp_recordSetup::record() const
{
    vk7248fp_runPlan::Record r;
    // Only the checked end option is filled in.
    if (forDuration->isChecked())
        r.seconds = seconds->value();
    if (forScans->isChecked())
        r.scans = int64_t(scanCount->value());
    if (useTrigger->isChecked()) {
        vk7248fp_trigger t;
        // If the text does not parse, no trigger is set and pretrigger and posttrigger are left
        // untouched.
        if (vk7248fp_trigger::parse(trigger->text(), &t, nullptr)) {
            r.trigger = t;
            r.pretrigger = pretrigger->value();
            r.posttrigger = posttrigger->value();
        }
    }
    return r;
}

// Record is the default button, so Enter too passes through check before the dialog closes.
void vk7248fp_recordSetup::accept()
{
    const QString wrong = check();
    // The text is set even when empty; the label is then hidden, so a fixed problem's message goes
    // away.
    problem->setText(wrong);
    problem->setVisible(!wrong.isEmpty());
    if (wrong.isEmpty())
        QDialog::accept();
}
