#ifndef QWTLICENSE_H
#define QWTLICENSE_H

#include "vk5927fp_licenseViewer.h"

// A modal viewer of the licence text compiled into the program.
class qwtLicense : public vk5927fp_licenseViewer
{
    Q_OBJECT

public:
    explicit qwtLicense(QWidget *parent = nullptr);
};

#endif
