#ifndef KISSFFTLICENSE_H
#define KISSFFTLICENSE_H

#include <QDialog>

// A modal viewer of the licence text compiled into the program.
class kissFFTLicense : public QDialog
{
    Q_OBJECT

public:
    explicit kissFFTLicense(QWidget *parent = nullptr);
};

#endif // KISSFFTLICENSE_H
