#include "vk5927fp_About.h"

#include "clickableLabel.h"
#include "kissFFTLicense.h"
#include "qtLicense.h"
#include "qwtLicense.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#ifndef SFP_LICENSE_HOST
#error "SFP_LICENSE_HOST must name the scheme and host of the licence web page"
#endif

namespace {
// Entry i names m_valueLabels[i], so the order must follow the label indices used below, from
// commonLibVersionLabel through serialNumberLabel.
const char *const valueLabelNames[] = {"commonLibVersionLabel", "driverVersionLabel",
                                       "sfpVersionLabel",       "deviceModelLabel",
                                       "revisionLabel",         "serialNumberLabel"};

// Decides by the runtime version string; the result chooses the text of the Qt licence link.
bool qtIsVersion4()
{
    return QString::fromLatin1(qVersion()).startsWith(QLatin1Char('4'));
}
} // namespace

vk5927fp_About::vk5927fp_About(const char *sfpVersion, const char *driverVersion, const char *model,
                               const char *copyright, QWidget *parent, const char *commonLibVersion,
                               const char *qwtVersion, bool showKissFft)
    : QDialog(parent)
{
    for (int i = 0; i < valueLabelCount; ++i)
        m_valueLabels[i].setObjectName(QString::fromLatin1(valueLabelNames[i]));

    const QString modelText = QString::fromLatin1(model);
    // One line height, used for spacing and margins so that the layout scales with the font.
    const int h = fontMetrics().height();

    setWindowTitle(tr("About Kestrion %1 Soft Front Panel").arg(modelText));
    setMinimumSize(380, 300);
    resize(380, 300);

    auto *mainLayout = new QVBoxLayout(this);
    // The window takes the size its layout asks for, so it grows as addDevice and addInfo add
    // rows.
    mainLayout->setSizeConstraint(QLayout::SetFixedSize);

    auto *headerLabel =
        new QLabel(QStringLiteral("<font size='5' bold>Kestrion %1 VXIplug&play Driver<br>"
                                  "Soft Front Panel Application</font>")
                       .arg(modelText),
                   this);
    headerLabel->setObjectName(QStringLiteral("headerLabel"));
    headerLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    mainLayout->addWidget(headerLabel);

    auto *copyrightLabel = new QLabel(QString::fromLatin1(copyright), this);
    copyrightLabel->setObjectName(QStringLiteral("copyrightLabel"));
    copyrightLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    mainLayout->addWidget(copyrightLabel);

    mainLayout->addSpacing(h);

    auto *bodyRow = new QHBoxLayout;
    mainLayout->addLayout(bodyRow);

    auto *logoLabel = new QLabel(this);
    logoLabel->setObjectName(QStringLiteral("logoLabel"));
    logoLabel->setStyleSheet(QStringLiteral("QLabel {background-color:#1A2C5E}"));
    logoLabel->setAlignment(Qt::AlignTop);
    logoLabel->setContentsMargins(10, 10, 10, 10);
    logoLabel->setPixmap(QPixmap(QStringLiteral(":/quorvel-logo.bmp")));
    bodyRow->addWidget(logoLabel);

    auto *rightColumn = new QVBoxLayout;
    bodyRow->addLayout(rightColumn);

    // Third-party libraries.  Row and column 0 stay empty as a margin; the
    // rows keep their numbers whether or not the optional ones are present.
    auto *licensesGroup = new QGroupBox(QStringLiteral("Third-Party Licenses"), this);
    licensesGroup->setObjectName(QStringLiteral("licensesGroup"));
    auto *licensesGrid = new QGridLayout(licensesGroup);
    licensesGrid->setHorizontalSpacing(h);
    licensesGrid->setContentsMargins(h, h, h, h);

    // The Qt link and its version text share one cell with no spacing, so they read as one phrase.
    auto *qtCell = new QWidget(licensesGroup);
    auto *qtCellLayout = new QHBoxLayout(qtCell);
    qtCellLayout->setContentsMargins(0, 0, 0, 0);
    qtCellLayout->setSpacing(0);
    qtCellLayout->setAlignment(Qt::AlignLeft);
    auto *qtLink = new clickableLabel(QStringLiteral("Qt"), qtCell);
    qtLink->setObjectName(QStringLiteral("qtLink"));
    qtCellLayout->addWidget(qtLink);
    qtCellLayout->addWidget(
        new QLabel(tr(" libraries version %1:").arg(QString::fromLatin1(qVersion())), qtCell));
    // Clicking "Qt" opens Qt's own About box.
    connect(qtLink, &clickableLabel::clicked, qApp, &QApplication::aboutQt);
    licensesGrid->addWidget(qtCell, 1, 1);

    // The link text depends on the Qt major version, in the same way as the resource that
    // qtLicense loads.
    auto *qtLicenseLink = new clickableLabel(
        qtIsVersion4() ? QStringLiteral("LGPL v2.1") : QStringLiteral("LGPL v3"), licensesGroup);
    qtLicenseLink->setObjectName(QStringLiteral("qtLicenseLink"));
    connect(qtLicenseLink, &clickableLabel::clicked, this, &vk5927fp_About::showQtLicense);
    licensesGrid->addWidget(qtLicenseLink, 1, 2);

    // A null qwtVersion leaves row 2 of the grid empty; a false showKissFft does the same for row
    // 3.
    if (qwtVersion) {
        licensesGrid->addWidget(
            new QLabel(tr("Qwt library version %1:").arg(QString::fromLatin1(qwtVersion)),
                       licensesGroup),
            2, 1);
        auto *qwtLicenseLink = new clickableLabel(QStringLiteral("LGPL v2.1"), licensesGroup);
        qwtLicenseLink->setObjectName(QStringLiteral("qwtLicenseLink"));
        connect(qwtLicenseLink, &clickableLabel::clicked, this, &vk5927fp_About::showQwtLicense);
        licensesGrid->addWidget(qwtLicenseLink, 2, 2);
    }

    if (showKissFft) {
        licensesGrid->addWidget(new QLabel(QStringLiteral("KISS FFT library:"), licensesGroup), 3,
                                1);
        auto *kissFftLicenseLink = new clickableLabel(QStringLiteral("BSD"), licensesGroup);
        kissFftLicenseLink->setObjectName(QStringLiteral("kissFftLicenseLink"));
        connect(kissFftLicenseLink, &clickableLabel::clicked, this,
                &vk5927fp_About::showKissFFTLicense);
        licensesGrid->addWidget(kissFftLicenseLink, 3, 2);
    }

    auto *webPageLink =
        new clickableLabel(QStringLiteral("Learn more about licenses"), licensesGroup);
    webPageLink->setObjectName(QStringLiteral("licensesWebPageLink"));
    connect(webPageLink, &clickableLabel::clicked, this, &vk5927fp_About::openLicensesWebPage);
    licensesGrid->addWidget(webPageLink, 4, 1);

    rightColumn->addWidget(licensesGroup);

    auto *softwareGroup = new QGroupBox(QStringLiteral("Software Revisions"), this);
    softwareGroup->setObjectName(QStringLiteral("softwareGroup"));
    m_softwareForm = new QFormLayout(softwareGroup);
    m_softwareForm->setHorizontalSpacing(h);
    m_softwareForm->setContentsMargins(h, h, h, h);
    // When commonLibVersion is null there is no row, and its label stays unused.
    if (commonLibVersion) {
        m_valueLabels[commonLibVersionLabel].setText(QString::fromLatin1(commonLibVersion));
        m_softwareForm->addRow(QStringLiteral("Kestrion Common Library:"),
                               &m_valueLabels[commonLibVersionLabel]);
    }
    m_valueLabels[driverVersionLabel].setText(QString::fromLatin1(driverVersion));
    m_softwareForm->addRow(QStringLiteral("Instrument Driver:"),
                           &m_valueLabels[driverVersionLabel]);
    m_valueLabels[sfpVersionLabel].setText(QString::fromLatin1(sfpVersion));
    m_softwareForm->addRow(QStringLiteral("Soft Front Panel:"), &m_valueLabels[sfpVersionLabel]);
    rightColumn->addWidget(softwareGroup);

    // The hardware form stays empty until addDevice or addInfo adds rows.
    auto *hardwareGroup = new QGroupBox(QStringLiteral("Hardware Information"), this);
    hardwareGroup->setObjectName(QStringLiteral("hardwareGroup"));
    m_hardwareForm = new QFormLayout(hardwareGroup);
    m_hardwareForm->setHorizontalSpacing(h);
    m_hardwareForm->setContentsMargins(h, h, h, h);
    rightColumn->addWidget(hardwareGroup);

    auto *buttonRow = new QHBoxLayout;
    rightColumn->addLayout(buttonRow);
    m_prevButton = new QPushButton(QStringLiteral("< Previous"), this);
    m_prevButton->setObjectName(QStringLiteral("prevButton"));
    m_nextButton = new QPushButton(QStringLiteral("Next >"), this);
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    auto *okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    for (QPushButton *button : {m_prevButton, m_nextButton, okButton}) {
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        buttonRow->addWidget(button);
    }
    // Paging appears only once there is a second device.
    m_prevButton->setEnabled(false);
    m_prevButton->hide();
    m_nextButton->hide();
    connect(m_nextButton, &QPushButton::clicked, this, &vk5927fp_About::next);
    connect(m_prevButton, &QPushButton::clicked, this, &vk5927fp_About::prev);
    // OK only hides the dialog, so the object and its devices remain and it can be shown again.
    connect(okButton, &QPushButton::clicked, this, &QWidget::hide);
}

void vk5927fp_About::addDevice(const QString &serialNumber, const QString &revision,
                               const QString &deviceModel, const QString &driverVersion,
                               const QString &sfpVersion)
{
    // Only the first device creates the three hardware rows on the shared labels and fills them.
    // The second device reveals the paging buttons, and later ones are only stored. With three
    // calls, the rows are added once, the buttons appear on the second, and m_devices holds 3.
    if (m_devices.isEmpty()) {
        m_hardwareForm->addRow(QStringLiteral("Device Model:"), &m_valueLabels[deviceModelLabel]);
        m_hardwareForm->addRow(QStringLiteral("Revision:"), &m_valueLabels[revisionLabel]);
        m_hardwareForm->addRow(QStringLiteral("Serial Number:"), &m_valueLabels[serialNumberLabel]);
        m_valueLabels[deviceModelLabel].setText(deviceModel);
        m_valueLabels[revisionLabel].setText(revision);
        m_valueLabels[serialNumberLabel].setText(serialNumber);
    } else if (m_devices.size() == 1) {
        m_prevButton->show();
        m_nextButton->show();
    }

    // A device without versions of its own keeps those shown when it came.
    m_currentRecord.driverVersion =
        driverVersion.isEmpty() ? m_valueLabels[driverVersionLabel].text() : driverVersion;
    m_currentRecord.sfpVersion =
        sfpVersion.isEmpty() ? m_valueLabels[sfpVersionLabel].text() : sfpVersion;
    m_currentRecord.deviceModel = deviceModel;
    m_currentRecord.revision = revision;
    m_currentRecord.serialNumber = serialNumber;
    m_devices.append(m_currentRecord);
}

// Hardware rows update the matching m_currentRecord field only when the row text matches exactly,
// colon included. Their labels are new ones, so paging never changes them.
void vk5927fp_About::addInfo(const QString &rowText, const QString &value, bool hardware)
{
    if (!hardware) {
        m_softwareForm->addRow(rowText, new QLabel(value, this));
        return;
    }
    m_hardwareForm->addRow(rowText, new QLabel(value, this));
    if (rowText == QLatin1String("Serial Number:"))
        m_currentRecord.serialNumber = value;
    else if (rowText == QLatin1String("Revision:"))
        m_currentRecord.revision = value;
    else if (rowText == QLatin1String("Device Model:"))
        m_currentRecord.deviceModel = value;
}

void vk5927fp_About::addHardwareInfo(const QString &rowText, const QString &value)
{
    addInfo(rowText, value, true);
}

void vk5927fp_About::addDeviceModel(const QString &value)
{
    addInfo(QStringLiteral("Device Model:"), value, true);
}

void vk5927fp_About::addRevision(const QString &value)
{
    addInfo(QStringLiteral("Revision:"), value, true);
}

void vk5927fp_About::addSerialNumber(const QString &value)
{
    addInfo(QStringLiteral("Serial Number:"), value, true);
}

// Reflects the last addDevice call or matching addInfo call, not the page being shown.
QString vk5927fp_About::deviceModel() const
{
    return m_currentRecord.deviceModel;
}

QString vk5927fp_About::revision() const
{
    return m_currentRecord.revision;
}

// There is no bounds check: the call relies on Next being disabled at the last index. With 3
// devices, two presses move from 0 to 2 and disable Next.
void vk5927fp_About::next()
{
    ++m_currentPage;
    if (m_currentPage == m_devices.size() - 1)
        m_nextButton->setEnabled(false);
    m_prevButton->setEnabled(true);
    showRecord(m_devices.at(m_currentPage));
}

// Relies on Previous being disabled at index 0.
void vk5927fp_About::prev()
{
    --m_currentPage;
    if (m_currentPage == 0)
        m_prevButton->setEnabled(false);
    m_nextButton->setEnabled(true);
    showRecord(m_devices.at(m_currentPage));
}

void vk5927fp_About::showKissFFTLicense()
{
    // The viewer lives on the stack; exec blocks until it is closed, and the viewer is destroyed
    // on return.
    kissFFTLicense viewer(this);
    viewer.exec();
}

void vk5927fp_About::showQtLicense()
{
    qtLicense viewer(this);
    viewer.exec();
}

void vk5927fp_About::showQwtLicense()
{
    qwtLicense viewer(this);
    viewer.exec();
}

// SFP_LICENSE_HOST is joined to the path by literal concatenation, so it must be a string literal.
void vk5927fp_About::openLicensesWebPage()
{
    // Failing to reach a browser is not worth a message: the page is extra.
    QDesktopServices::openUrl(
        QUrl(QStringLiteral(SFP_LICENSE_HOST "/about/third-party-license-usage/")));
}

// Versions are shown only where the record has them, so a device without
// its own keeps those on screen.
void vk5927fp_About::showRecord(const deviceRecord &record)
{
    if (!record.driverVersion.isEmpty())
        m_valueLabels[driverVersionLabel].setText(record.driverVersion);
    if (!record.sfpVersion.isEmpty())
        m_valueLabels[sfpVersionLabel].setText(record.sfpVersion);
    // Model, revision and serial number are always replaced, even by empty text.
    m_valueLabels[deviceModelLabel].setText(record.deviceModel);
    m_valueLabels[revisionLabel].setText(record.revision);
    m_valueLabels[serialNumberLabel].setText(record.serialNumber);
}
