#include "vk7248fp_statusText.h"

#include "vk7248.h"

namespace vk7248fp_statusText {

QString driverText(int32_t status)
{
    // One spare byte keeps the text terminated whatever the driver wrote.
    char message[vk7248_ERROR_MESSAGE_BUFLEN + 1] = {};
    vk7248_error_message(0, status, message);
    message[vk7248_ERROR_MESSAGE_BUFLEN] = 0;
    return QString::fromLatin1(message);
}

QString errorText(const QString &callText, const QString &driverText)
{
    return QStringLiteral("%1 failed due to [%2]").arg(callText, driverText);
}

QString warningText(const QString &driverText)
{
    return QStringLiteral("Warning: [%1]").arg(driverText);
}

} // namespace vk7248fp_statusText
