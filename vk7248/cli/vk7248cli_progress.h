#ifndef VK7248CLI_PROGRESS_H
#define VK7248CLI_PROGRESS_H

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// The progress line of a run on a terminal: its words, and the bytes that
// draw it over the line shown before or clear it, leaving no character of a
// longer earlier line behind. Pure rules, any numbers.
namespace vk7248cli_progress {

// What a run's progress line tells.
struct Facts {
    int64_t scans = 0;                 // scans done (acquired or played)
    std::optional<int64_t> total;      // of how many, when known
    QString state;                     // the card's state, "Post-Trig"
    std::optional<double> secondsLeft; // when known
};

// "1200 of 16384 scans, Post-Trig, 1.5 s left"; without a total "1200
// scans", without the time nothing after the state. Times are rounded up to
// the tenth below a minute, so the line never says "0.0 s left" before the
// end, and as "2 min 5 s" above.
QString text(const Facts &facts);

// Seconds until the run is over: the scans still to do at `scanRateHz`
// (none when the rate or the total is not known), the time to a run's own
// end and to the tool's time limit, whichever comes first; none when
// nothing is known. Never below 0.
std::optional<double> secondsLeft(int64_t scans, std::optional<int64_t> total, double scanRateHz,
                                  std::optional<double> untilEnd, std::optional<double> untilLimit);

// The bytes that put `text` in place of a line of `shownWidth` characters:
// back to the line's start, the text, and blanks over what is left of the
// old line (the cursor then rests after them).
QByteArray redraw(const QString &text, int shownWidth);
// The bytes that blank a line of `shownWidth` characters and leave the
// cursor at its start; nothing when none is shown.
QByteArray clear(int shownWidth);

} // namespace vk7248cli_progress

#endif
