/*
 * Dialog holding one address row, or eight rows plus a count box when the model code reads 8532 or
 * 8540 in hex. loadDefaults fills the rows' boxes from an INI group named after the model text.
 * readEntries writes the rows back as history and hands out the descriptors and FC numbers of the
 * first count rows. The expected order is loadDefaults, then exec, then readEntries after
 * acceptance. countChanged keeps only the first count rows enabled.
 */
#include "vk5927fp_fcEnterAddress.h"

#include "vk5927fp_fcEnterAddressFc.h"
#include "vk5927fp_genFC.h"
#include "vk5927fp_icons.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {
// Offered in row 1, place 1 when the settings hold nothing there.
const char *const defaultDescriptor = "TCPIP::192.168.2.100::INSTR";

// For example, row 2, place 3 gives the key 2.3.Descriptor.
QString descriptorKey(int row, int place)
{
    return QStringLiteral("%1.%2.Descriptor").arg(row).arg(place);
}
} // namespace

QString vk5927fp_fcEnterAddress::settingsFilePath(const QString &allUsersProfile,
                                                  const QString &configDir)
{
    // An empty or unset ALLUSERSPROFILE falls back to the configuration folder; separators are
    // made native after the fixed subpath is joined on.
    const QString base = allUsersProfile.isEmpty() ? configDir : allUsersProfile;
    return QDir::toNativeSeparators(QDir::fromNativeSeparators(base) +
                                    QStringLiteral("/Quorvel/DefaultInstrDescr.ini"));
}

// For example, current B with items A, B, C gives B, A, C; current always comes first, even when
// it is empty.
QStringList vk5927fp_fcEnterAddress::history(const QString &current, const QStringList &items)
{
    QStringList result;
    result.append(current);
    for (const QString &item : items)
        if (!result.contains(item))
            result.append(item);
    return result;
}

vk5927fp_fcEnterAddress::vk5927fp_fcEnterAddress(vk5927fp_genFC *fc)
{
    settingsPath =
        settingsFilePath(qEnvironmentVariable("ALLUSERSPROFILE"),
                         QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    // The model code in hex, right-aligned to width 4 with spaces: 0x8532 gives 8532, and a null
    // fc gives three spaces then 0.
    modelText = QStringLiteral("%1").arg(fc ? fc->modelCode : 0, 4, 16, QLatin1Char(' '));
    const bool multiCard = modelText == QLatin1String("8532") || modelText == QLatin1String("8540");
    setWindowTitle(QStringLiteral("Kestrion ") + modelText +
                   (multiCard ? QStringLiteral(" SFP: Enter Addresses of Function Cards")
                              : QStringLiteral(" SFP: Enter Function Card Address")));
    setWindowIcon(QIcon(vk5927fp_icons::windowIcon()));

    countBox = new QComboBox(this);
    countBox->setObjectName(QStringLiteral("countBox"));
    // Each item's index is the count minus 1.
    for (int i = 1; i <= 8; ++i)
        countBox->addItem(QString::number(i));
    countBox->setVisible(multiCard);

    auto *buttonLine = new QHBoxLayout;
    if (multiCard) {
        buttonLine->addWidget(new QLabel(QStringLiteral("Count: "), this));
        buttonLine->addWidget(countBox);
    }
    buttonLine->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttonLine->addWidget(ok);
    buttonLine->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    // Rows past the last one made stay null; loadDefaults and readEntries stop at the first null
    // row.
    for (int n = 0; n < (multiCard ? 8 : 1); ++n) {
        rows[n] = new vk5927fp_fcEnterAddressFc(fc);
        rows[n]->setParent(this);
        layout->addWidget(rows[n]);
        layout->addSpacing(10);
    }
    layout->addLayout(buttonLine);

    connect(countBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &vk5927fp_fcEnterAddress::countChanged);
    countChanged();
}

vk5927fp_fcEnterAddress::~vk5927fp_fcEnterAddress() = default;

void vk5927fp_fcEnterAddress::countChanged()
{
    // Row n is enabled while n is below the count: index 2 means count 3, which enables rows 0 to
    // 2.
    for (int n = 0; n < 8; ++n)
        if (rows[n])
            rows[n]->setEnabled(n + 1 <= countBox->currentIndex() + 1);
    adjustSize();
}

void vk5927fp_fcEnterAddress::loadDefaults()
{
    // A missing, unreadable or broken file reads as empty: defaults apply.
    QSettings settings(settingsPath, QSettings::IniFormat);
    settings.beginGroup(modelText);
    for (int n = 1; n <= 8 && rows[n - 1]; ++n) {
        QComboBox *box = rows[n - 1]->descriptorBox;
        box->clear();
        // Reads up to five places per row and skips empty ones, except that an empty first place
        // in row 1 puts the default descriptor first.
        for (int k = 1; k <= 5; ++k) {
            const QString value = settings.value(descriptorKey(n, k)).toString();
            if (!value.isEmpty())
                box->addItem(value);
            else if (n == 1 && k == 1)
                box->addItem(QString::fromLatin1(defaultDescriptor));
        }
        if (box->count() > 0)
            box->setCurrentIndex(0);
        bool ok = false;
        int fcNumber = settings.value(QStringLiteral("%1.FC_Number").arg(n), QStringLiteral("0"))
                           .toString()
                           .toInt(&ok);
        QComboBox *fcBox = rows[n - 1]->fcNumberBox;
        // FC_Number is read as text; a non-number, or anything outside 0 to 8 (the nine
        // fcNumberBox items), becomes 0, the Select item.
        if (!ok || fcNumber < 0 || fcNumber >= fcBox->count())
            fcNumber = 0;
        fcBox->setCurrentIndex(fcNumber);
    }
    bool ok = false;
    int count =
        settings.value(QStringLiteral("FC_Count"), QStringLiteral("1")).toString().toInt(&ok);
    // Stored 1-based: 3 gives index 2, while 0, 9 or a non-number give index 0, which is count 1.
    count -= 1;
    if (!ok || count < 0 || count >= countBox->count())
        count = 0;
    countBox->setCurrentIndex(count);
    settings.endGroup();
}

void vk5927fp_fcEnterAddress::readEntries(QStringList &descriptors, QList<int> &fcNumbers)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    settings.beginGroup(modelText);
    descriptors.clear();
    fcNumbers.clear();
    // Every existing row is written back, but only rows within the count go into the output lists.
    for (int n = 1; n <= 8 && rows[n - 1]; ++n) {
        QComboBox *box = rows[n - 1]->descriptorBox;
        const QString current = box->currentText();
        settings.setValue(descriptorKey(n, 1), current);
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items.append(box->itemText(i));
        const QStringList places = history(current, items);
        // Places past the history's length are written empty, which clears old entries; history
        // beyond five is dropped.
        for (int k = 1; k <= 5; ++k)
            settings.setValue(descriptorKey(n, k), k <= places.size() ? places[k - 1] : QString());
        const int fcNumber = rows[n - 1]->fcNumberBox->currentIndex();
        settings.setValue(QStringLiteral("%1.FC_Number").arg(n), fcNumber);
        if (n <= countBox->currentIndex() + 1) {
            descriptors.append(current);
            fcNumbers.append(fcNumber);
        }
    }
    // Stored 1-based, as loadDefaults reads it.
    settings.setValue(QStringLiteral("FC_Count"), countBox->currentIndex() + 1);
    settings.endGroup();
    // Written now, so a read-only or unwritable file is simply not updated.
    settings.sync();
}
