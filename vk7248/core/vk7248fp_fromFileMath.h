#ifndef VK7248FP_FROMFILEMATH_H
#define VK7248FP_FROMFILEMATH_H

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The rules of playing a pattern file on the card, for the set-up dialog and
// the command-line tool alike: the rate the card plays a file's rate at,
// what a "From File" group plays where the file has nothing for it, and
// what the messages about both say. Every function takes whatever the
// caller has (rates of 0, NaN or infinity, masks with stray bits, negative
// counts) and answers with something that can be played or shown.
namespace vk7248fp_fromFileMath {

// What a "From File" group plays past the end of the file: the file again
// from its first scan, its last value held, or 0.
enum class Fill { Repeat, Hold, Zeros };

// "repeat", "hold", "zeros" (the tool's words), and back; no value for other
// words.
QString fillWord(Fill fill);
bool fillOfWord(const QString &word, Fill *fill);

// The value of a "From File" group in scan `scan` (from 0) of a pattern:
// values[scan] while the file lasts, past its end what `fill` says. A group
// the file does not fill (no values) plays 0 throughout.
uint8_t value(const std::vector<uint8_t> &values, int64_t scan, Fill fill);

// What the loaded line says before anything plays, one sentence each: the
// groups of `fromFileMask` that the file (`fileMask`) does not fill ("Group
// 4 plays "From File" but the file does not fill it: it plays 0x00."), and a
// pattern of `length` scans longer than the file's `fileScans` ("The
// pattern is 500 scans long, the file 300: scans 300 to 499 repeat the
// file."). Empty when everything comes from the file.
QStringList fitNotes(int fromFileMask, int fileMask, int length, int fileScans, Fill fill);

// The rates a card's clock can be set to: from `lowestHz` to `highestHz`
// in whole steps of `stepHz` (0: any rate in between).
struct RateSteps {
    double lowestHz;
    double highestHz;
    double stepHz;
};
// The panel's rate box: whole kilohertz from 10 to 833.
constexpr RateSteps panelRates{10e3, 833e3, 1e3};

struct CardRate {
    double rateHz = 0; // what the card is set to
    bool exact = false;
    // Empty when exact; else names the file's rate and the one played.
    QString message;
};

// The rate a file's rate `fileRateHz` plays at: that rate when the card can
// be set to it (within a millionth of a step, as a rate written as text may
// be off in its last digit), else the nearest one it can, with a message
// naming both ("The file's rate of 37.5 kHz cannot be set; the nearest, 38
// kHz, is used."). A rate that is no rate (0, negative, NaN) gives the
// lowest, with a message.
CardRate cardRate(double fileRateHz, const RateSteps &steps);

// A rate as the messages write it: "37.5 kHz", "10 Hz", "833.333333 kHz",
// up to nine significant digits.
QString rateWords(double rateHz);

// The message for a file of `fileScans` scans on groups `groupMask` that can
// play at most `most`: "The file holds 1900000 scans; groups 1, 2 can play at
// most 8192, so the pattern is cut to 8192 scans." The count is the file's,
// not the part of it that was read.
QString cutText(int64_t fileScans, int groupMask, int most);

} // namespace vk7248fp_fromFileMath

#endif
