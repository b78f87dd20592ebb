/*
 * Gives the licence viewer its title and the KISS FFT resource path.
 */
#include "kissFFTLicense.h"

kissFFTLicense::kissFFTLicense(QWidget *parent)
    : vk5927fp_licenseViewer(parent, QStringLiteral("KISS FFT BSD License"),
                             QStringLiteral(":/kiss-fft-bsd-license.txt"))
{
}
