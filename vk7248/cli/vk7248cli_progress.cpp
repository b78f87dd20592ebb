/*
 * Builds the words of a terminal progress line and the bytes that draw it. text() joins the scan
 * count, the card's state and the time left. secondsLeft() picks the earliest end that is known.
 * redraw() and clear() return to the line's start with a carriage return and use the width shown
 * last to blank any tail left by a longer earlier line.
 */
#include "vk7248cli_progress.h"

#include <algorithm>
#include <cmath>

namespace vk7248cli_progress {

namespace {
QString timeText(double seconds)
{
    if (seconds < 60.0) {
        // Up, so that "0.0 s" only shows at the very end.
        double tenths = std::ceil(seconds * 10.0 - 1e-9) / 10.0;
        if (!(tenths > 0.0))
            tenths = 0.0; // never "-0.0"
        // Anything from about 59.91 s rounds up to 60.0 and falls through to "1 min 0 s".
        if (tenths < 60.0)
            return QStringLiteral("%1 s").arg(tenths, 0, 'f', 1);
    }
    // The 1e12 cap keeps the cast in range. 125 s gives "2 min 5 s" and 3725 s gives "1 h 2 min".
    const int64_t whole = int64_t(std::ceil(std::min(seconds, 1e12)));
    if (whole < 3600)
        return QStringLiteral("%1 min %2 s").arg(whole / 60).arg(whole % 60);
    return QStringLiteral("%1 h %2 min").arg(whole / 3600).arg(whole % 3600 / 60);
}
} // namespace

QString text(const Facts &facts)
{
    QString t = facts.total ? QStringLiteral("%1 of %2 scans").arg(facts.scans).arg(*facts.total)
                            : QStringLiteral("%1 scans").arg(facts.scans);
    if (!facts.state.isEmpty())
        t += QStringLiteral(", ") + facts.state;
    if (facts.secondsLeft && std::isfinite(*facts.secondsLeft))
        t += QStringLiteral(", %1 left").arg(timeText(*facts.secondsLeft));
    return t;
}

std::optional<double> secondsLeft(int64_t scans, std::optional<int64_t> total, double scanRateHz,
                                  std::optional<double> untilEnd, std::optional<double> untilLimit)
{
    std::optional<double> left;
    // Non-finite times are skipped and negative ones count as 0. Of the rest, the smallest wins.
    const auto consider = [&left](double s) {
        if (!std::isfinite(s))
            return;
        s = std::max(s, 0.0);
        left = left ? std::min(*left, s) : s;
    };
    if (total && scanRateHz > 0.0 && std::isfinite(scanRateHz))
        consider(double(std::max<int64_t>(*total - scans, 0)) / scanRateHz);
    if (untilEnd)
        consider(*untilEnd);
    if (untilLimit)
        consider(*untilLimit);
    return left;
}

QByteArray redraw(const QString &text, int shownWidth)
{
    QByteArray bytes = "\r" + text.toUtf8();
    // When the new text is shorter than the line shown before, blanks are added to cover the old
    // line's tail.
    const int rest = shownWidth - int(text.size());
    if (rest > 0)
        bytes += QByteArray(rest, ' '); // over the old line's tail
    return bytes;
}

QByteArray clear(int shownWidth)
{
    if (shownWidth <= 0)
        return QByteArray();
    return "\r" + QByteArray(shownWidth, ' ') + "\r";
}

} // namespace vk7248cli_progress
