/*
 * Gives the licence viewer its title and the Qwt resource path.
 */
#include "qwtLicense.h"

qwtLicense::qwtLicense(QWidget *parent)
    : vk5927fp_licenseViewer(parent, QStringLiteral("Qwt LGPL License"),
                             QStringLiteral(":/qwt-lgpl-license.txt"))
{
}
