#ifndef QWTLICENSE_H
#define QWTLICENSE_H

#include <QDialog>

// A modal viewer of the licence text compiled into the program.
class qwtLicense : public QDialog
{
    Q_OBJECT

public:
    explicit qwtLicense(QWidget *parent = nullptr);
};

#endif // QWTLICENSE_H
