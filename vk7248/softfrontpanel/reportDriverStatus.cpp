/*
 * Turns a driver status into report text through vk7248fp_statusText and shows it in the error or
 * warning box.
 */
#include "reportDriverStatus.h"

#include "vk5927fp_messages.h"
#include "vk7248fp_statusText.h"

namespace st = vk7248fp_statusText;

QString driverErrorText(const QString &callText, const QString &driverText)
{
    return st::errorText(callText, driverText);
}

QString driverWarningText(const QString &driverText)
{
    return st::warningText(driverText);
}

void reportDriverStatus(int32_t status, const char *callText)
{
    // Zero means success and brings no box.
    if (status == 0)
        return;
    const QString driverText = st::driverText(status);
    // callText is read as Latin-1.
    if (status < 0)
        showErrorMessage(st::errorText(QString::fromLatin1(callText), driverText));
    else
        showWarningMessage(st::warningText(driverText));
}
