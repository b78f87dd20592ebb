#ifndef KISSFFTLICENSE_H
#define KISSFFTLICENSE_H

#include "vk5927fp_licenseViewer.h"

// A modal viewer of the licence text compiled into the program.
class kissFFTLicense : public vk5927fp_licenseViewer
{
    Q_OBJECT

public:
    explicit kissFFTLicense(QWidget *parent = nullptr);
};

#endif
