#ifndef VK7248FP_STATUSTEXT_H
#define VK7248FP_STATUSTEXT_H

#include <QString>

#include <cstdint>

// The words of a driver call's report, wherever it is shown: the panel's
// boxes and the command-line tool's standard error.
namespace vk7248fp_statusText {

// The driver's own text for a status.
QString driverText(int32_t status);
// "<call> failed due to [<driver text>]", for a negative status.
QString errorText(const QString &callText, const QString &driverText);
// "Warning: [<driver text>]", for a positive one.
QString warningText(const QString &driverText);

} // namespace vk7248fp_statusText

#endif
