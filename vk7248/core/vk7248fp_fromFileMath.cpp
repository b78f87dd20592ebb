/*
 * Implements the rules for playing a pattern file. fillWord and fillOfWord turn fill modes into
 * words and back. value picks a group's byte for any scan under a fill. fitNotes and cutText build
 * the messages. cardRate snaps a file's rate onto the card's rate steps, and rateWords writes
 * rates for the messages. Nothing is kept between calls.
 */
#include "vk7248fp_fromFileMath.h"

#include "vk7248fp_patternMath.h"

#include <algorithm>
#include <cmath>

namespace vk7248fp_fromFileMath {

namespace {

QString groupList(int mask)
{
    QStringList groups;
    for (int g = 0; g < vk7248fp_patternMath::groupCount; ++g)
        if ((mask >> g) & 1)
            groups << QString::number(g + 1);
    // Groups are joined with ", " for sentences, where exportMath's groupsText uses blanks.
    return groups.join(QStringLiteral(", "));
}

} // namespace

QString fillWord(Fill fill)
{
    switch (fill) {
    case Fill::Repeat: return QStringLiteral("repeat");
    case Fill::Hold: return QStringLiteral("hold");
    case Fill::Zeros: return QStringLiteral("zeros");
    }
    // Reached only for a value outside the three enumerators.
    return QString();
}

bool fillOfWord(const QString &word, Fill *fill)
{
    for (Fill f : {Fill::Repeat, Fill::Hold, Fill::Zeros}) {
        // The word is trimmed and compared in any case, so " Hold " sets Fill::Hold; on no match
        // *fill is left as it was.
        if (word.trimmed().compare(fillWord(f), Qt::CaseInsensitive) == 0) {
            *fill = f;
            return true;
        }
    }
    return false;
}

uint8_t value(const std::vector<uint8_t> &values, int64_t scan, Fill fill)
{
    // Empty values, as for a group the file does not fill, or a negative scan give 0.
    if (values.empty() || scan < 0)
        return 0;
    const auto n = int64_t(values.size());
    if (scan < n)
        return values[size_t(scan)];
    switch (fill) {
    // For a file of 300 scans, scan 450 plays values[150].
    case Fill::Repeat: return values[size_t(scan % n)];
    case Fill::Hold: return values.back();
    case Fill::Zeros: return 0;
    }
    return 0;
}

QStringList fitNotes(int fromFileMask, int fileMask, int length, int fileScans, Fill fill)
{
    QStringList notes;
    // Keeps only the six group bits, and of those the groups played "From File" that the file has
    // no data for.
    const int unfilled = fromFileMask & ~fileMask & 0x3F;
    for (int g = 0; g < vk7248fp_patternMath::groupCount; ++g)
        if ((unfilled >> g) & 1)
            notes << QStringLiteral("Group %1 plays \"From File\" but the file does not fill it: "
                                    "it plays 0x00.")
                         .arg(g + 1);
    // A length note is added only when at least one "From File" group is actually filled, the file
    // has scans and the pattern runs past them.
    if ((fromFileMask & fileMask & 0x3F) && fileScans > 0 && length > fileScans) {
        const QString what = fill == Fill::Repeat ? QStringLiteral("repeat the file")
                             : fill == Fill::Hold ? QStringLiteral("hold its last value")
                                                  : QStringLiteral("are 0x00");
        // %2 appears twice: the file's scan count is also the number of the first scan past its
        // end.
        notes << QStringLiteral("The pattern is %1 scans long, the file %2: scans %2 to %3 %4.")
                     .arg(length)
                     .arg(fileScans)
                     .arg(length - 1)
                     .arg(what);
    }
    return notes;
}

CardRate cardRate(double fileRateHz, const RateSteps &steps)
{
    CardRate result;
    // NaN, infinity, zero and negative rates all fall back to the lowest settable rate.
    if (!std::isfinite(fileRateHz) || fileRateHz <= 0) {
        result.rateHz = steps.lowestHz;
        result.message = QStringLiteral("The file's rate cannot be played; %1 is used.")
                             .arg(rateWords(steps.lowestHz));
        return result;
    }
    // With panelRates, 37.5 kHz divided by the step is 37.5, which rounds away from zero to 38,
    // giving 38000 Hz, which is not exact.
    double nearest = std::clamp(fileRateHz, steps.lowestHz, steps.highestHz);
    if (steps.stepHz > 0) {
        nearest = std::round(nearest / steps.stepHz) * steps.stepHz;
        // A step past either end is no rate of the card.
        if (nearest > steps.highestHz)
            nearest -= steps.stepHz;
        if (nearest < steps.lowestHz)
            nearest += steps.stepHz;
    }
    // A millionth of a step, or of the file's own rate when any rate in range can be set.
    const double tolerance = 1e-6 * (steps.stepHz > 0 ? steps.stepHz : fileRateHz);
    result.exact = std::fabs(nearest - fileRateHz) <= tolerance;
    // With free rates, an exact match keeps the file's own value; otherwise the snapped or clamped
    // value is used.
    result.rateHz = result.exact && steps.stepHz == 0 ? fileRateHz : nearest;
    if (!result.exact)
        result.message = QStringLiteral("The file's rate of %1 cannot be set; the nearest, %2, is "
                                        "used.")
                             .arg(rateWords(fileRateHz), rateWords(nearest));
    return result;
}

QString rateWords(double rateHz)
{
    if (!std::isfinite(rateHz))
        return QStringLiteral("no rate");
    const double a = std::fabs(rateHz);
    if (a >= 1e6)
        return QStringLiteral("%1 MHz").arg(rateHz / 1e6, 0, 'g', 9);
    if (a >= 1e3)
        return QStringLiteral("%1 kHz").arg(rateHz / 1e3, 0, 'g', 9);
    return QStringLiteral("%1 Hz").arg(rateHz, 0, 'g', 9);
}

QString cutText(int64_t fileScans, int groupMask, int most)
{
    // %3 fills both places where the most scans is named.
    return QStringLiteral("The file holds %1 scans; groups %2 can play at most %3, so the "
                          "pattern is cut to %3 scans.")
        .arg(fileScans)
        .arg(groupList(groupMask))
        .arg(most);
}

} // namespace vk7248fp_fromFileMath
