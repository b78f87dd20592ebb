#ifndef VK7248FP_EXPORTMATH_H
#define VK7248FP_EXPORTMATH_H

#include <QString>

#include <cstdint>
#include <optional>

struct vk7248fp_capture;

// The arithmetic and the shared texts of the capture writers: buffer layout,
// scan ranges, the VCD timescale, channel names and the words that describe a
// capture.
// Every function takes whatever the caller has (masks with stray bits,
// ranges past the end, rates of zero, NaN or infinity) and answers with
// something a file can hold.
namespace vk7248fp_exportMath {

// Groups of `groupMask` among the six: the words per scan of a buffer.
int groupsIn(int groupMask);

// Index of group `group` (0 to 5) among the groups of `groupMask`, in
// ascending order; -1 when the group is not in the mask.
int slotOf(int groupMask, int group);

struct ScanRange {
    int first;
    int count;
};

// The scans [first, first + count) cut to the `scans` a capture holds; a
// negative first or count is taken as 0.
ScanRange scanRange(int scans, int first, int count);

// True for a rate a file can state: finite and above 0.
bool rateKnown(double rateHz);

// Slower than a scan per 10^6 s is taken as no rate at all.
constexpr double slowestPeriodSeconds = 1e6;

// Most timescale units a scan may take for its times to count as exact, and
// fewest it takes otherwise: each time is then rounded by at most half a
// unit, 1 % of a scan period.
constexpr int exactUnitsMax = 1000;
constexpr int roundedUnitsMin = 50;

struct Timescale {
    int multiplier = 1;     // 1, 10 or 100
    int exponent = -6;      // seconds x 10^exponent: 0, -3, -6, -9, -12 or -15
    double periodUnits = 1; // one scan, in timescale units
    bool exact = true;      // periodUnits is a whole number: no time is rounded
    bool fromRate = false;  // false: the rate is unknown, one unit per scan
};

// The timescale of a VCD at `rateHz`, chosen so that every reader (sigrok-cli
// and PulseView take the timescale as their sample rate) meets few units per
// scan: the coarsest of 1/10/100 s, ms, us, ns, ps, fs in which a scan is a
// whole number of units, up to 1000 (10 kHz: 100 us, 1 unit a scan; 12.5 kHz:
// 10 us, 8; the card's top rate 2.5 MHz / 3: 100 ns, 12); else the coarsest
// in which a scan is at least 50 units (37 kHz: 100 ns, 270.27...), each time
// rounded to its unit. Without a rate, or one slower than a scan per 10^6 s:
// one scan per 1 us (fromRate false). It does not depend on how many scans
// follow, so a file can be written before they are known.
Timescale timescaleFor(double rateHz);

// The time of scan `scan` (counted from scan 0 at time 0) in units of
// `timescale`: scan x periodUnits, rounded to the nearest unit.
int64_t scanTime(const Timescale &timescale, int64_t scan);

// "100 us", as a $timescale states it: `multiplier` x 10^exponent seconds,
// the exponent being 0, -3, -6, -9, -12 or -15.
QString timescaleText(int multiplier, int exponent);

// "Internal", "Motherboard", "Channel 1" to "Channel 8"; "Source %1" for any
// other code.
QString clockSourceName(int source);

// The rate in Hz as the shortest text that reads back as the same double.
QString rateText(double rateHz);

// The rate as a sigrok session's metadata states it, in whole Hz: "200 kHz",
// "1 MHz", "833333 Hz" (GHz, MHz and kHz when the rate is a whole number of
// them). An unknown rate, or one below half a hertz, is "1 MHz": one scan
// per 1 us, as this panel's VCD files time it (sigrok's tools cannot take a
// rate of 0).
QString sigrokRateText(double rateHz);

// The groups of `groupMask`, 1-based, separated by blanks: "1 3 6".
QString groupsText(int groupMask);

// "<descriptor> FC <n> serial <serial>" (without " serial ..." when it is
// not known), or "demo" in demo mode; the capture's origin instead when it
// has one (scans read from a file).
QString cardText(const vk7248fp_capture &capture);

// The wire of channel `channel` (1 to 8) of group `group` (1 to 6): "G3_CH8".
QString wireName(int group, int channel);

// A channel name as every format can hold it: blanks, control characters,
// commas, semicolons, quotes, equals signs, backslashes and a leading "$"
// become "_", and at most 64 characters are kept. Empty for a name with
// nothing to show.
QString fileSafeName(const QString &name);

// The name absolute channel `channel` (0 to 47) goes by in `capture`'s files:
// its own name when it has one, else its wire name ("G1_CH1").
QString channelName(const vk7248fp_capture &capture, int channel);

// The range [first, first + count) of a capture of `total` scans, as the
// files state it: "100 to 199 of 1000", or "none of 1000".
QString scansText(int64_t first, int64_t count, int64_t total);

} // namespace vk7248fp_exportMath

#endif
