#ifndef VK7248FP_CHANNELMEASURE_H
#define VK7248FP_CHANNELMEASURE_H

#include "vk7248fp_scanReduction.h"
#include "vk7248fp_scanView.h"

#include <QString>
#include <QVector>

#include <cstdint>

// Measuring one channel over a span of scans, as a logic analyser does:
// its edges, its periods and frequency, the widths of its pulses and its
// duty cycle. Edges count only inside the span (between two of its scans),
// and a period or pulse only when both its edges lie inside, so a pulse cut
// by either end of the span is not measured. Times are in scans; the rows
// turn them into seconds at a known rate.
namespace vk7248fp_channelMeasure {

// Lengths in scans of the periods or pulses seen.
struct Stat {
    int64_t count = 0;
    int64_t min = 0;
    int64_t max = 0;
    int64_t sum = 0; // lengths within a capture: no overflow
    double mean() const { return count > 0 ? double(sum) / double(count) : 0.0; }
    void add(int64_t length)
    {
        min = count == 0 || length < min ? length : min;
        max = count == 0 || length > max ? length : max;
        sum += length;
        ++count;
    }
};

struct Result {
    int64_t first = 0; // the span measured
    int64_t count = 0;
    int64_t rising = 0;
    int64_t falling = 0;
    Stat period; // from a rising edge to the next
    Stat high;   // positive pulses: from a rising edge to the next falling one
    Stat low;    // negative pulses: from a falling edge to the next rising one
    // Scans at 1 in the whole periods, and the scans of those periods.
    int64_t dutyHigh = 0;
    int64_t dutySpan = 0;
    // The share of the whole periods spent at 1 (0 to 1); -1 without one.
    double duty() const { return dutySpan > 0 ? double(dutyHigh) / double(dutySpan) : -1.0; }
};

// Channel `bit` (0 to 7) of the group at `place` over scans [first, first +
// count) of `view`, cut to its usable scans. An edge "at scan s" is the
// change between scans s - 1 and s. With the view's `reduction` (as far as
// it goes), stretches at one level are stepped over block by block: the
// same result, in about the time of the edges rather than of the scans.
Result measure(const vk7248fp_scanView &view, int place, int bit, int64_t first, int64_t count,
               const vk7248fp_scanReduction *reduction = nullptr);

// The measurements as the panel's table and the tool write them: a row per
// quantity, a count in `mean` alone, a length as mean, min and max.
// Lengths are times at `rateHz`, scans at rate 0 (an external clock, where
// the frequency stays "-"); what could not be measured is "-".
struct Row {
    QString name;
    QString mean;
    QString min;
    QString max;
};
QVector<Row> rows(const Result &result, double rateHz);

// The rows as tab-separated text with a heading line, for the clipboard
// and the tool: "Quantity\tMean\tMin\tMax", then one line a row.
QString rowsText(const QVector<Row> &rows);

} // namespace vk7248fp_channelMeasure

#endif
