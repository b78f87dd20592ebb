#ifndef VK5927FP_FCENTERADDRESS_H
#define VK5927FP_FCENTERADDRESS_H

#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;
class vk5927fp_fcEnterAddressFc;
class vk5927fp_genFC;

// The dialog in which the user types the carrier's descriptor and the card's
// FC number, with the last five descriptors of each row remembered.
class vk5927fp_fcEnterAddress : public QDialog
{
    Q_OBJECT

public:
    explicit vk5927fp_fcEnterAddress(vk5927fp_genFC *fc);
    ~vk5927fp_fcEnterAddress() override;

    void loadDefaults();
    void readEntries(QStringList &descriptors, QList<int> &fcNumbers);

    // Where the address history lives: under allUsersProfile when it is set,
    // else under the user's configuration folder.
    static QString settingsFilePath(const QString &allUsersProfile, const QString &configDir);
    QString settingsFile() const { return settingsPath; }

    // The history of a row: the current text first, then the box's items,
    // duplicates dropped (first kept).
    static QStringList history(const QString &current, const QStringList &items);

    vk5927fp_fcEnterAddressFc *rows[8] = {};
    QString modelText;
    QString settingsPath;
    QComboBox *countBox;

public slots:
    void countChanged();
};

#endif
