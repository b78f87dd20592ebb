#ifndef QTLICENSE_H
#define QTLICENSE_H

#include <QDialog>

// A modal viewer of the licence text compiled into the program.
class qtLicense : public QDialog
{
    Q_OBJECT

public:
    explicit qtLicense(QWidget *parent = nullptr);
};

#endif // QTLICENSE_H
