#include "reportDriverStatus.h"

#include "vk5927fp_messages.h"
#include "vk7248.h"

QString driverErrorText(const QString &callText, const QString &driverText)
{
    return QStringLiteral("%1 failed due to [%2]").arg(callText, driverText);
}

QString driverWarningText(const QString &driverText)
{
    return QStringLiteral("Warning: [%1]").arg(driverText);
}

void reportDriverStatus(int32_t status, const char *callText)
{
    if (status == 0)
        return;
    // One spare byte keeps the text terminated whatever the driver wrote.
    char message[vk7248_ERROR_MESSAGE_BUFLEN + 1] = {};
    vk7248_error_message(0, status, message);
    message[vk7248_ERROR_MESSAGE_BUFLEN] = 0;
    const QString driverText = QString::fromLatin1(message);
    if (status < 0)
        showErrorMessage(driverErrorText(QString::fromLatin1(callText), driverText));
    else
        showWarningMessage(driverWarningText(driverText));
}
