#ifndef VK5927FP_ABOUT_H
#define VK5927FP_ABOUT_H

#include <QDialog>
#include <QLabel>
#include <QList>
#include <QString>

class QFormLayout;
class QPushButton;

// The About box shared by the maker's panels: product header, copyright and
// logo, the third-party libraries with their licences, the software revisions
// and one hardware information page per device, paged with "< Previous" and
// "Next >".
//
// Object names for looking widgets up: "commonLibVersionLabel",
// "driverVersionLabel", "sfpVersionLabel", "deviceModelLabel",
// "revisionLabel", "serialNumberLabel" (the value labels); "prevButton",
// "nextButton", "okButton"; "headerLabel", "copyrightLabel", "logoLabel";
// "licensesGroup", "softwareGroup", "hardwareGroup" (the group boxes);
// "qtLink", "qtLicenseLink", "qwtLicenseLink", "kissFftLicenseLink",
// "licensesWebPageLink".
class vk5927fp_About : public QDialog
{
    Q_OBJECT

public:
    // The texts are zero-terminated 8-bit strings.  Without a common library
    // version its row is left out; without a Qwt version the Qwt row.
    vk5927fp_About(const char *sfpVersion, const char *driverVersion, const char *model,
                   const char *copyright, QWidget *parent, const char *commonLibVersion = nullptr,
                   const char *qwtVersion = nullptr, bool showKissFft = false);

    // Empty versions are taken from what the software rows show when the
    // device is added.
    void addDevice(const QString &serialNumber, const QString &revision, const QString &deviceModel,
                   const QString &driverVersion = QString(), const QString &sfpVersion = QString());

    void addInfo(const QString &rowText, const QString &value, bool hardware);
    void addHardwareInfo(const QString &rowText, const QString &value);
    void addDeviceModel(const QString &value);
    void addRevision(const QString &value);
    void addSerialNumber(const QString &value);

    QString deviceModel() const;
    QString revision() const;

public slots:
    void next();
    void prev();
    void showKissFFTLicense();
    void showQtLicense();
    void showQwtLicense();
    void openLicensesWebPage();

private:
    struct deviceRecord {
        QString driverVersion;
        QString sfpVersion;
        QString deviceModel;
        QString revision;
        QString serialNumber;
    };

    enum valueLabelIndex {
        commonLibVersionLabel,
        driverVersionLabel,
        sfpVersionLabel,
        deviceModelLabel,
        revisionLabel,
        serialNumberLabel,
        valueLabelCount
    };

    void showRecord(const deviceRecord &record);

    int m_currentPage = 0;
    QFormLayout *m_softwareForm = nullptr;
    QFormLayout *m_hardwareForm = nullptr;
    QLabel m_valueLabels[valueLabelCount];
    QPushButton *m_nextButton = nullptr;
    QPushButton *m_prevButton = nullptr;
    deviceRecord m_currentRecord;
    QList<deviceRecord> m_devices;
};

#endif // VK5927FP_ABOUT_H
