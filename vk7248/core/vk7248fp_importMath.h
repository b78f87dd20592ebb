#ifndef VK7248FP_IMPORTMATH_H
#define VK7248FP_IMPORTMATH_H

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The rules the pattern file readers share: where a file's signals go on
// the card's 48 channels, what a file's comments say about its rate, and
// the numbers of a VCD. Every function takes any text or list and answers
// without assuming it is well formed.
namespace vk7248fp_importMath {

constexpr int channelCount = 48;
// Larger files are refused before they are read: as a pattern, and as a
// capture read whole to be shown.
constexpr int64_t maxFileBytes = 64 * 1024 * 1024;
constexpr int64_t maxCaptureBytes = int64_t(4) * 1024 * 1024 * 1024;

// A signal of a file: a VCD variable or a CSV column. `width` bits; a CSV
// column of whole group values is 8 bits wide. `place`, when the file says
// where its bit 0 belongs (this panel's files do), is that channel (0 to 47).
struct Signal {
    QString name;
    int width = 1;
    int place = -1;
};

struct Placement {
    // For each signal, the absolute channel (0 to 47) of each bit, bit 0
    // first.
    std::vector<std::vector<int>> channels;
    // Bit g: a signal went to group g + 1.
    int groupMask = 0;
    // One line per signal, e.g. "D0: group 1, channel 1", "PORTA: group 2".
    QStringList mapping;
    QStringList notes;
};

// Places the signals on the channels. A signal with a place takes it when
// its bits fit there, in one group, and are free. Then a 1-bit signal named
// G<g>_CH<n> (any case) takes channel n of group g, and one of 2 to 8 bits
// named G<g> takes group g from channel 1, bit 0 first, when those channels
// are still free. Then, in the order given, every other 1-bit signal takes the lowest free
// channel, and a wider one (a VCD vector, a CSV column of group values) the
// first run of free channels that starts a group, or else the lowest free
// channels. Fails with a message when the signals have more than 48 bits
// together or none.
bool placeSignals(const std::vector<Signal> &signalList, Placement *placement, QString *error);

// How a signal's bits on `channels` are listed in the mapping: "D0: group 1,
// channel 1", "PORTA: group 2", "bus: group 1, channels 1 to 4", or one line
// a bit ("bus[0]: group 1, channel 3") when they do not lie side by side in
// one group.
QStringList describe(const QString &name, const std::vector<int> &channels);

// The name of bit `bit` of a signal `name` of `width` bits: the name itself
// for one bit, "G2_CH4" for bit 3 of a group named G2, else "BUS[3]"; as
// vk7248fp_exportMath::fileSafeName keeps it.
QString bitName(const QString &name, int width, int bit);

// The names of the card channels the bits on `channels` land on, as a
// pattern keeps them (vk7248fp_loadedPattern::channelNames): a bit named
// after the very channel it lands on (G1_CH1 on group 1 channel 1) leaves
// it empty.
void nameChannels(const QStringList &bitNames, const std::vector<int> &channels,
                  std::array<QString, 48> *names);

// The message for a file whose `signalCount` signals have `bits` bits
// together, more than the card's 48 channels.
QString tooManySignals(int64_t signalCount, int64_t bits);

struct ChannelName {
    int group;   // 1 to 6
    int channel; // 1 to 8
};

// "G3_CH8" (any case) gives group 3 channel 8; names outside the card's
// groups and channels give no value.
std::optional<ChannelName> channelOfName(const QString &name);
// "G3" (any case) gives 3; no value for other names.
std::optional<int> groupOfName(const QString &name);

// The scan rate a comment states, in Hz: "scan rate 10000 Hz" (this panel's
// files), "Samplerate: 200 kHz" (sigrok's CSV), "... at 3 MHz" (sigrok's
// VCD); k, M and G scale. No value when none is stated or it is not a
// finite rate above 0.
std::optional<double> statedRate(const QString &text);

// True when a comment of this panel's VCD says its times count one scan per
// 1 us (an external clock, or a rate too slow to time).
bool statesOneScanPerMicrosecond(const QString &text);

// The scan a recording's trigger fired at, as a comment of its file states
// it: "Trigger: scan 1234." (counted from the file's first scan, 0). No value
// when the text states none, or a number beyond 2^63 - 1.
std::optional<int64_t> statedTrigger(const QString &text);

// The rate a sigrok session's metadata states: "200 kHz", "1 MHz", "3 Hz",
// "833333"; k, m and g (any case) scale. No value for anything else or a
// rate of 0.
std::optional<double> sigrokRate(const QString &text);

// The unit a CSV column heading gives its times in, in seconds: a heading
// that is a unit ("s", "seconds" 1; "ms", "milliseconds" 1e-3; "us", "µs",
// "microseconds" 1e-6; "ns", "nanoseconds" 1e-9; "ps", "picoseconds"
// 1e-12), or one with "time" in it, in the unit among its words ("time_us",
// "Time [ms]") or else in seconds ("Time"). No value for other headings.
std::optional<double> timeUnit(const QString &heading);

// A decimal number as digits and a power of ten, exactly: "2.5e-6" is 25 x
// 10^-7. No value for anything but an optionally signed decimal number
// whose digits fit 18 places.
struct Decimal {
    int64_t digits = 0;
    int exponent = 0;
};
std::optional<Decimal> parseDecimal(std::string_view text);

// A VCD $timescale: `multiplier` x 10^exponent seconds.
struct Timescale {
    int multiplier = 1; // 1, 10 or 100
    int exponent = 0;   // 0, -3, -6, -9, -12 or -15
};

// "1 us", "10ns", "100 fs" (the text between $timescale and $end); no
// value for anything else.
std::optional<Timescale> parseTimescale(const QString &text);
double seconds(const Timescale &timescale);

// The digits [begin, end) as a number; no value for an empty text, any
// other character, or a number beyond 2^64 - 1.
std::optional<uint64_t> parseUnsigned(const char *begin, const char *end);

// The scan period of a VCD, in units of its timescale, from the rate its
// comment states. No value when the rate gives no usable period.
std::optional<double> periodUnits(double rateHz, const Timescale &timescale);

} // namespace vk7248fp_importMath

#endif
