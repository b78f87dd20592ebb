#ifndef QTLICENSE_H
#define QTLICENSE_H

#include "vk5927fp_licenseViewer.h"

// A modal viewer of the licence text compiled into the program.
class qtLicense : public vk5927fp_licenseViewer
{
    Q_OBJECT

public:
    explicit qtLicense(QWidget *parent = nullptr);
};

#endif
