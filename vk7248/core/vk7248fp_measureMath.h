#ifndef VK7248FP_MEASUREMATH_H
#define VK7248FP_MEASUREMATH_H

#include <QString>
#include <QVector>

#include <cstdint>

// The arithmetic of measuring on a capture: times and frequencies as the
// readout writes them, edges of one channel (and the one a cursor snaps
// to), and the readout's texts. Like the plot's own rules, every function
// takes whatever it is given (unplaced cursors, odd rates, scans beyond
// the buffer) and stays inside the buffer.
namespace vk7248fp_measureMath {

// The rate a capture was taken at, as far as the panel knows it: the scan
// rate for the internal clock, 0 (unknown) for any other clock source or a
// rate that is not a positive number.
double knownScanRate(int clockSourceCode, double scanRateHz);

// A scan rate as typed for an external clock: "1 MHz", "250k", "250 kHz",
// "1e6" (scans per second; k, M and G multiply, "Hz" may follow). 0 for an
// empty text, -1 for one that is no rate (or none above 0 and up to 10 GHz).
double typedRate(const QString &text);

// "19.66 ms": s, ms or us by size, four significant digits, more when
// `resolution` (seconds, e.g. one scan) needs them to show a step of it.
// "0 s" for zero, "-" for what is not a number.
QString formatTime(double seconds, double resolution = 0.0);

// "833.3 kHz": Hz, kHz or MHz by size, four significant digits; "-" for zero,
// a negative or what is not a number.
QString formatFrequency(double hertz);

// Edges of bit `bit` (0 to 7) of the group at `place` of `stride` words per
// scan; edge e lies between scan e and scan e + 1 (the plot draws it at
// x = e). nextEdge gives the first edge after scan `from`, previousEdge the
// last one before it; -1 when there is none. `scans` is cut back to what the
// buffer holds; `from` may lie outside the scans (-1 searches from the start).
int nextEdge(const uint16_t *buffer, int64_t bufferWords, int stride, int place, int bit, int scans,
             int from);
int previousEdge(const uint16_t *buffer, int64_t bufferWords, int stride, int place, int bit,
                 int scans, int from);

// The edge of bit `bit` nearest to plot x `at` whose x (edge e stands at
// x = e) lies from `fromX` to `toX`; -1 when there is none there. What a
// cursor snaps to: the cursor then goes on scan e + 1.
int nearestEdge(const uint16_t *buffer, int64_t bufferWords, int stride, int place, int bit,
                int scans, double fromX, double toX, double at);

// "G1=0x3F G3=0x00": the low byte of every group in `groupMask` (bit g for
// group g + 1, stored in ascending order) at scan `scan`; a group whose word
// lies beyond the buffer is left out.
QString groupValues(const uint16_t *buffer, int64_t bufferWords, int stride, int groupMask,
                    int scan);

// One cursor's line of the readout, `name` being 'A' or 'B':
// "A: scan 12, 14.40 us, G1=0x3F" at `rateHz`, "external clock" in place of
// the time at rate 0, "scan 12 (left of view)" or "(right of view)" when
// `side` is below or above 0 (the cursor is outside the shown scans).
// `scan` < 0 means the cursor is not placed: the line then says how to
// place it.
QString cursorLine(char name, int scan, int side, double rateHz, const QString &values);

// What the plot shows: "Shown: scans 202-216 of 16384, 18.00 us" (the time
// they take at `rateHz`, left out at rate 0); "Shown: no scans" without any.
QString rangeLine(int first, int count, int scans, double rateHz);

// Where a readout line may be cut without cutting a value: before each
// value after the first, that is at every blank that follows a comma or
// comes before a group value ("G3="). Ascending positions of those blanks.
QVector<int> readoutCuts(const QString &line);

// The line between the cursors: "B-A: 766 scans, Δt = 919.2 us, 1/Δt =
// 1.088 kHz"; Δt is left out at rate 0 and 1/Δt when Δt is 0.
QString deltaLine(int scanA, int scanB, double rateHz);

} // namespace vk7248fp_measureMath

#endif
