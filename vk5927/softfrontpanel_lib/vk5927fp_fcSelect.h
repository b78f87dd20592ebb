#ifndef VK5927FP_FCSELECT_H
#define VK5927FP_FCSELECT_H

#include "vk5927fp_searchThreads.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <cstdint>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class vk5927fp_genFC;

// The dialog in which the user picks a found function card; it also carries
// the outcome of the whole connection dialogue back to the panel frame.
class vk5927fp_fcSelect : public QDialog
{
    Q_OBJECT

public:
    vk5927fp_fcSelect(vk5927fp_genFC *fc, int multiSelect);
    ~vk5927fp_fcSelect() override;

    virtual int findFC();
    int connectFC();

    // The warning for the typed entries, or empty text when they are valid.
    static QString addressEntryProblem(const QStringList &descriptors, const QList<int> &fcNumbers);

    QPushButton *okButton;
    QTreeWidget *tree;
    QPushButton *cancelButton;
    QList<QTreeWidgetItem *> selectedItems;
    QString descriptor;
    int16_t fcNumbers[256] = {};
    int32_t demoMode = 0;
    int32_t fcCount = 0;
    uint32_t vi = 0;
    vk5927fp_genFC *fc;

public slots:
    void dblClick(QTreeWidgetItem *item);
    void okPressed();

private:
    QString modelText() const;

    vk5927fp_searchThreads searchThreads;
};

#endif
