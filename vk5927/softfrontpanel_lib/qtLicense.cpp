#include "qtLicense.h"

namespace {
// The licence of the Qt that the program runs with.
QString qtLicenseResource()
{
    return QString::fromLatin1(qVersion()).startsWith(QLatin1Char('4'))
               ? QStringLiteral(":/qt-lgpl-license.txt")
               : QStringLiteral(":/qt5-lgpl-license.txt");
}
} // namespace

qtLicense::qtLicense(QWidget *parent)
    : vk5927fp_licenseViewer(parent, QStringLiteral("Qt LGPL License"), qtLicenseResource())
{
}
