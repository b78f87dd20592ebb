#ifndef VK7248FP_EXPORTMATH_H
#define VK7248FP_EXPORTMATH_H

#include <QString>

#include <cstdint>
#include <optional>

struct vk7248fp_capture;

// The arithmetic and the shared texts of the capture writers: buffer layout,
// scan ranges, the VCD timescale and the words that describe a capture.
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

// The scan period of `rateHz` in picoseconds, rounded to the nearest
// picosecond (at least 1). This is how a rate whose period is no whole
// number of any unit is timed: the card's top rate 833.333333 kHz is taken as
// 1.2 us, 3 kHz as 333333333 ps (less than half a picosecond from the true
// period per scan; the files state the exact rate beside it). No value for
// an unknown rate or one slower than a scan per 10^6 s.
std::optional<int64_t> periodPs(double rateHz);

struct Timescale {
    int multiplier = 1;      // 1, 10 or 100
    int exponent = -6;       // seconds x 10^exponent: 0, -3, -6, -9 or -12
    int64_t periodUnits = 1; // one scan, in timescale units
    bool fromRate = false;   // false: the rate is unknown, one unit per scan
};

// The coarsest of 1/10/100 s, ms, us, ns, ps that divides periodPs(rateHz),
// so that every scan lies on a whole number of units: 10 kHz gives 100 us
// (1 unit a scan), 12.5 kHz 10 us (8), 833.333333 kHz 100 ns (12), 3 kHz
// 1 ps. Without a period, or when `scans` x the period would not fit a
// 64-bit time, one scan per 1 us (fromRate false).
Timescale timescaleFor(double rateHz, int scans);

// "100 us", as a $timescale states it: `multiplier` x 10^exponent seconds,
// the exponent being 0, -3, -6, -9, -12 or -15.
QString timescaleText(int multiplier, int exponent);

// "Internal", "Motherboard", "Channel 1" to "Channel 8"; "Source %1" for any
// other code.
QString clockSourceName(int source);

// The rate in Hz as the shortest text that reads back as the same double.
QString rateText(double rateHz);

// The groups of `groupMask`, 1-based, separated by blanks: "1 3 6".
QString groupsText(int groupMask);

// "<descriptor> FC <n> serial <serial>" (without " serial ..." when it is
// not known), or "demo" in demo mode.
QString cardText(const vk7248fp_capture &capture);

// The wire of channel `channel` (1 to 8) of group `group` (1 to 6): "G3_CH8".
QString wireName(int group, int channel);

} // namespace vk7248fp_exportMath

#endif
