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

// The call texts that more than one place reports: the panel's strips, tabs
// and dialogs, the run and the command-line tool name a call alike.
inline constexpr const char *getDirectionsCall =
    "vk7248_getGroupsDirection(d_vi, &grpDir[0], &grpDir[1], &grpDir[2], &grpDir[3], "
    "&grpDir[4], &grpDir[5])";
inline constexpr const char *setDirectionsCall =
    "vk7248_setGroupsDirection(d_vi, grpDir[0], grpDir[1], grpDir[2], grpDir[3], grpDir[4], "
    "grpDir[5])";
inline constexpr const char *readGroupCall = "vk7248_readGroup(d_vi, vk7248_8BIT_GROUP1+gId, &val)";
inline constexpr const char *writeGroupCall =
    "vk7248_writeGroup(d_vi, vk7248_8BIT_GROUP1+gId, val)";
inline constexpr const char *getFifoSizeCall = "vk7248_getFifoSize(d_vi, &fifoSize)";
inline constexpr const char *readSerialNoCall = "vk7248_readSerialNo(d_vi, &serialNumber, subtype)";

} // namespace vk7248fp_statusText

#endif
