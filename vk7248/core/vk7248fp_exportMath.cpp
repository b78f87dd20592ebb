/*
 * Holds the arithmetic the capture writers share: counting and locating groups in a mask, cutting
 * scan ranges, choosing a VCD timescale and timing scans in it, and the texts for rates, clock
 * sources, groups, the card and channel names. groupsIn is what slotOf counts with, rateKnown
 * guards timescaleFor and sigrokRateText, and channelName builds on fileSafeName and wireName. No
 * function keeps state between calls.
 */
#include "vk7248fp_exportMath.h"

#include "vk7248fp_capture.h"
#include "vk7248fp_patternMath.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vk7248fp_exportMath {

namespace {
constexpr int groupCount = vk7248fp_patternMath::groupCount;
constexpr int maxNameChars = 64;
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
    // Counts the groups below `group`: mask 0b101101 and group 3 count in 0b101, giving slot 2.
    return groupsIn(groupMask & ((1 << group) - 1));
}

ScanRange scanRange(int scans, int first, int count)
{
    scans = std::max(scans, 0);
    // `scans` is made non-negative first so that each clamp gets a lower bound no higher than its
    // upper bound.
    first = std::clamp(first, 0, scans);
    count = std::clamp(count, 0, scans - first);
    return {first, count};
}

bool rateKnown(double rateHz)
{
    return std::isfinite(rateHz) && rateHz > 0;
}

Timescale timescaleFor(double rateHz)
{
    const Timescale external;
    // The negated test also catches a NaN period. Anything slower than slowestPeriodSeconds gets
    // the default: one unit of 1 us per scan, fromRate false.
    if (!rateKnown(rateHz) || !(1.0 / rateHz <= slowestPeriodSeconds))
        return external;
    // The units from 100 s down to 1 fs, coarsest first.
    struct Unit {
        int multiplier;
        int exponent;
        double seconds;
    };
    std::vector<Unit> units;
    // Builds 18 units in three multipliers per exponent (100, 10, 1 × 10^0 down to 10^-15),
    // coarsest first.
    for (int exponent = 0; exponent >= -15; exponent -= 3)
        for (int multiplier = 100; multiplier >= 1; multiplier /= 10)
            units.push_back({multiplier, exponent, multiplier * std::pow(10.0, exponent)});
    const auto scanUnits = [rateHz](const Unit &u) { return 1.0 / (rateHz * u.seconds); };
    // A period computed from a double rate may miss a whole number by a few
    // rounding steps of the division; more than that is a rate of its own.
    const auto whole = [](double n) {
        const double rounded = std::round(n);
        // The tolerance is relative, so large periods get as much slack as small ones.
        return rounded >= 1 && std::fabs(n - rounded) <= 1e-12 * rounded;
    };
    for (const Unit &u : units) {
        const double n = scanUnits(u);
        // Units get finer down the list, so n only grows; once it passes 1000, no later unit can
        // qualify.
        if (n > exactUnitsMax)
            break;
        if (whole(n))
            return {u.multiplier, u.exponent, std::round(n), true, true};
    }
    // Second pass: the coarsest unit giving at least 50 units a scan, with 1 fs taken whatever it
    // gives. At 37 kHz, 1 us gives 27.03 and 100 ns gives 270.27, so 100 ns is chosen and marked
    // inexact.
    for (const Unit &u : units) {
        const double n = scanUnits(u);
        if (n >= roundedUnitsMin || &u == &units.back())
            return whole(n) ? Timescale{u.multiplier, u.exponent, std::round(n), true, true}
                            : Timescale{u.multiplier, u.exponent, n, false, true};
    }
    return external; // not reached
}

int64_t scanTime(const Timescale &timescale, int64_t scan)
{
    // An exact period is a whole number, so the integer product rounds nothing.
    if (timescale.exact)
        return scan * int64_t(timescale.periodUnits);
    // Inexact periods are rounded per scan, not summed: scan 3 at 270.27 units is 810.81, giving
    // 811.
    return std::llround(double(scan) * timescale.periodUnits);
}

QString timescaleText(int multiplier, int exponent)
{
    static const char *const units[] = {"s", "ms", "us", "ns", "ps", "fs"};
    // -9 gives index 3, "ns"; the clamp keeps any other exponent inside the table.
    const int index = std::clamp(-exponent / 3, 0, 5);
    return QStringLiteral("%1 %2").arg(multiplier).arg(QLatin1String(units[index]));
}

QString clockSourceName(int source)
{
    if (source == 1)
        return QStringLiteral("Internal");
    if (source == 2)
        return QStringLiteral("Motherboard");
    // Codes 3 to 10 are channels 1 to 8: code 5 gives "Channel 3".
    if (source >= 3 && source <= 10)
        return QStringLiteral("Channel %1").arg(source - 2);
    return QStringLiteral("Source %1").arg(source);
}

QString rateText(double rateHz)
{
    // FloatingPointShortest gives the fewest digits that read back as the same double.
    return QString::number(rateHz, 'g', QLocale::FloatingPointShortest);
}

QString sigrokRateText(double rateHz)
{
    // sigrok-cli fails on a rate of 0 (its VCD output divides by it).
    if (!rateKnown(rateHz) || rateHz < 0.5 || rateHz >= 9e18)
        return QStringLiteral("1 MHz");
    const uint64_t hz = uint64_t(std::llround(rateHz));
    static const struct {
        uint64_t factor;
        const char *unit;
    } units[] = {{1000000000, "GHz"}, {1000000, "MHz"}, {1000, "kHz"}, {1, "Hz"}};
    for (const auto &u : units)
        if (hz % u.factor == 0)
            return QStringLiteral("%1 %2").arg(hz / u.factor).arg(QLatin1String(u.unit));
    return QStringLiteral("1 MHz"); // not reached: 1 divides every rate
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
    // An origin takes precedence over both demo mode and the card's own description.
    if (!capture.origin.isEmpty())
        return capture.origin;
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

QString fileSafeName(const QString &name)
{
    QString safe = name.trimmed().left(maxNameChars);
    // Characters are replaced one for one, so the length after the 64-character cut stays the
    // same.
    for (QChar &c : safe)
        if (c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char(',') ||
            c == QLatin1Char(';') || c == QLatin1Char('"') || c == QLatin1Char('=') ||
            c == QLatin1Char('\\'))
            c = QLatin1Char('_');
    // A VCD word that starts with "$" is a command, not a name.
    if (safe.startsWith(QLatin1Char('$')))
        safe[0] = QLatin1Char('_');
    return safe;
}

QString channelName(const vk7248fp_capture &capture, int channel)
{
    if (channel < 0 || channel >= int(capture.channelNames.size()))
        return QString();
    const QString own = fileSafeName(capture.channelNames[size_t(channel)]);
    // A name that cleans down to nothing falls back to the wire name: channel 13 gives "G2_CH6". A
    // channel outside the list gives an empty text instead.
    return own.isEmpty() ? wireName(channel / 8 + 1, channel % 8 + 1) : own;
}

QString scansText(int64_t first, int64_t count, int64_t total)
{
    if (count <= 0)
        return QStringLiteral("none of %1").arg(total);
    // The last scan is inclusive: first 100 with count 100 gives "100 to 199".
    return QStringLiteral("%1 to %2 of %3").arg(first).arg(first + count - 1).arg(total);
}

} // namespace vk7248fp_exportMath
