#include "vk7248fp_exportMath.h"

#include "vk7248fp_capture.h"
#include "vk7248fp_patternMath.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vk7248fp_exportMath {

namespace {
constexpr int groupCount = vk7248fp_patternMath::groupCount;
// Slower than a scan per 10^6 s is taken as no rate at all: such a period
// in picoseconds (10^18) is as far as a 64-bit time can safely go.
constexpr double maxPeriodPs = 1e18;
} // namespace

int groupsIn(int groupMask)
{
    int count = 0;
    for (int g = 0; g < groupCount; ++g)
        count += (groupMask >> g) & 1;
    return count;
}

int slotOf(int groupMask, int group)
{
    if (group < 0 || group >= groupCount || !((groupMask >> group) & 1))
        return -1;
    return groupsIn(groupMask & ((1 << group) - 1));
}

ScanRange scanRange(int scans, int first, int count)
{
    scans = std::max(scans, 0);
    first = std::clamp(first, 0, scans);
    count = std::clamp(count, 0, scans - first);
    return {first, count};
}

bool rateKnown(double rateHz)
{
    return std::isfinite(rateHz) && rateHz > 0;
}

std::optional<int64_t> periodPs(double rateHz)
{
    if (!rateKnown(rateHz))
        return std::nullopt;
    const double period = 1e12 / rateHz;
    if (!(period <= maxPeriodPs))
        return std::nullopt;
    return std::max<int64_t>(1, std::llround(period));
}

Timescale timescaleFor(double rateHz, int scans)
{
    const Timescale external;
    const std::optional<int64_t> period = periodPs(rateHz);
    if (!period)
        return external;
    // 100 s down to 1 ps: the first unit that divides the period is the coarsest.
    int64_t unitPs = 100'000'000'000'000;
    for (int exponent = 0; exponent >= -12; exponent -= 3) {
        for (int multiplier = 100; multiplier >= 1; multiplier /= 10, unitPs /= 10) {
            if (*period % unitPs != 0)
                continue;
            Timescale ts{multiplier, exponent, *period / unitPs, true};
            if (scans > 0 && ts.periodUnits > std::numeric_limits<int64_t>::max() / scans)
                return external;
            return ts;
        }
    }
    return external; // not reached: 1 ps divides every period
}

QString timescaleText(int multiplier, int exponent)
{
    static const char *const units[] = {"s", "ms", "us", "ns", "ps", "fs"};
    const int index = std::clamp(-exponent / 3, 0, 5);
    return QStringLiteral("%1 %2").arg(multiplier).arg(QLatin1String(units[index]));
}

QString clockSourceName(int source)
{
    if (source == 1)
        return QStringLiteral("Internal");
    if (source == 2)
        return QStringLiteral("Motherboard");
    if (source >= 3 && source <= 10)
        return QStringLiteral("Channel %1").arg(source - 2);
    return QStringLiteral("Source %1").arg(source);
}

QString rateText(double rateHz)
{
    return QString::number(rateHz, 'g', QLocale::FloatingPointShortest);
}

QString groupsText(int groupMask)
{
    QStringList groups;
    for (int g = 0; g < groupCount; ++g)
        if ((groupMask >> g) & 1)
            groups << QString::number(g + 1);
    return groups.join(QLatin1Char(' '));
}

QString cardText(const vk7248fp_capture &capture)
{
    if (capture.demo)
        return QStringLiteral("demo");
    QString text = QStringLiteral("%1 FC %2").arg(capture.descriptor).arg(capture.fcNumber);
    if (!capture.serialNumber.isEmpty())
        text += QStringLiteral(" serial ") + capture.serialNumber;
    return text;
}

QString wireName(int group, int channel)
{
    return QStringLiteral("G%1_CH%2").arg(group).arg(channel);
}

} // namespace vk7248fp_exportMath
