#ifndef REPORTDRIVERSTATUS_H
#define REPORTDRIVERSTATUS_H

#include <QString>

#include <cstdint>

// The report after a driver call: nothing for 0, the error box with
// "<call> failed due to [<text>]" for a negative status, the warning box with
// "Warning: [<text>]" for a positive one. callText names the call as written.
void reportDriverStatus(int32_t status, const char *callText);

// The two report texts, for the boxes and for tests.
QString driverErrorText(const QString &callText, const QString &driverText);
QString driverWarningText(const QString &driverText);

#endif
