#ifndef VK7248FP_PLOTMATH_H
#define VK7248FP_PLOTMATH_H

#include "vk7248fp_scanReduction.h"

#include <cstdint>
#include <vector>

// The arithmetic of the pattern plot: which scans a page shows, where each
// channel's lane lies, and the points of a channel's square wave. Every
// function takes whatever the caller has (stale page counts, odd page sizes,
// scan counts the buffer cannot hold) and stays inside its arrays.
namespace vk7248fp_plotMath {

constexpr int sampleBufferWords = 32768;
constexpr int pointCapacity = 16384;               // x and y arrays of a curve
constexpr int maxScansPerPage = pointCapacity / 2; // a scan takes two points

struct PageSpan {
    int start; // first scan shown
    int count; // scans shown
};

// scansPerPage as the plot may use it: 1 to maxScansPerPage.
int usableScansPerPage(int scansPerPage);

// Pages of a buffer of `scans` scans: scans / scansPerPage + 1.
int pageCount(int scans, int scansPerPage);

// Scans of page `page` (1-based) out of `pageCount`. The last page always
// ends at the last scan and may overlap the page before it. The page is held
// to 1 .. pageCount, and the span to the scans that exist and to at most
// scansPerPage scans, so stale or odd arguments still give a drawable span.
PageSpan pageSpan(int page, int pageCount, int scansPerPage, int scans);

// The first page (1-based) of `pageCount` whose span holds scan `scan`, the
// page to turn to for showing it; a scan outside the buffer counts as its
// nearest end. 1 when there are no scans.
int pageOfScan(int scan, int pageCount, int scansPerPage, int scans);

// Lanes of channel c (0 to 7) of the displayed group: a running offset that
// starts at 0.2 and grows by 1.2 per channel gives the low level; the high
// level is 0.8 above it, the dashed line 0.1 below.
double laneLow(int channel);
double laneHigh(int channel);
double laneLine(int channel);

// The channel (0 to 7) whose lane holds plot height y: a lane reaches from
// its dashed line up to the next channel's. Heights below the first lane or
// above the last count as that lane; NaN as channel 0.
int laneAt(double y);

// The square wave of bit `bit` of one group: `scans` scans from scan `start`,
// the group's word being at index scan * stride + place in `buffer` (of
// `bufferWords` words). Level 0 is y0, level 1 is y0 + 0.8. Writes 2n points
// into x and y (each `capacity` long) and returns 2n; n is `scans` cut back
// to what the buffer holds and what the arrays take. 0 points for no scans.
int channelPoints(const uint16_t *buffer, int bufferWords, int stride, int place, int bit,
                  int start, int scans, double y0, double *x, double *y, int capacity);

// The square wave of bit `bit` over scans [first, first + count), each
// scan drawn from x = s - 1 to x = s, from `folds`: the runs that
// vk7248fp_scanReduction::foldColumns split those scans into. A run in
// which the channel took both levels, or that begins at another level than
// the run before it ended on, draws a vertical line over both levels at its
// left end; a stretch of runs at one level is one horizontal line. So one
// scan per run is the exact square wave, and a pulse of one scan in a run
// of thousands still shows. Writes at most 3 points a run + 2 into x and y
// (each `capacity` long, cut short when they are fuller) and returns the
// points written; 0 without runs.
int foldedPoints(const std::vector<vk7248fp_scanReduction::Fold> &folds, int64_t first,
                 int64_t count, int bit, double y0, double *x, double *y, int capacity);

} // namespace vk7248fp_plotMath

#endif
