#ifndef VK5927FP_LICENSEVIEWER_H
#define VK5927FP_LICENSEVIEWER_H

#include <QDialog>

// What the three licence viewers share: a modal dialog showing one licence
// text compiled into the program, with an "Ok" button.
class vk5927fp_licenseViewer : public QDialog
{
    Q_OBJECT

protected:
    vk5927fp_licenseViewer(QWidget *parent, const QString &title, const QString &resource);
};

#endif
