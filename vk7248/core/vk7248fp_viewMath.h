#ifndef VK7248FP_VIEWMATH_H
#define VK7248FP_VIEWMATH_H

#include "vk7248fp_plotMath.h"

#include <QString>

#include <cstdint>

// Where scans lie on the plot's x axis and which of them a view shows.
// The plot draws scan s from x = s - 1 to x = s (the edge between scans
// s - 1 and s stands at x = s - 1), so the scan under a point is the one
// whose drawn stretch holds it, and a cursor on scan s stands on the edge
// where s begins. A view is a stretch of x, not of whole scans, so zooming
// around a point keeps that point where it is. Like the plot's other rules,
// every function takes whatever it is given and returns something usable.
namespace vk7248fp_viewMath {

constexpr double minViewScans = 8.0; // the narrowest view, in scans

struct View {
    double left = 0.0;  // x at the canvas's left edge
    double width = 0.0; // x from the left edge to the right one
    double right() const { return left + width; }
};

// The scan whose stretch [s - 1, s) holds x: floor(x) + 1, so a point on an
// edge reads the scan that begins there. Held to the scans there are (a
// point beyond them is on the nearest end); -1 with no scans or a point
// that is not a number.
int scanAt(double x, int scans);
// x of the edge where scan `scan` begins, where its cursor stands.
double lineX(int scan);

// Every scan, each with its whole stretch: x from -1 to scans - 1.
View fitView(int scans);
// The narrowest view: minViewScans, or all scans when there are fewer.
double minWidth(int scans);
// `view` held inside the capture: no narrower than minWidth, no wider than
// fitView, and no part of it beyond the first or last scan.
View clampView(View view, int scans);
// The view `factor` times as wide (below 1 zooms in) that keeps x `anchor`
// at the same place on the canvas, held inside the capture.
View zoomView(View view, double factor, double anchor, int scans);
// The view moved by `dx` (positive: to later scans), held inside.
View scrollView(View view, double dx, int scans);
// `view` itself when the cursor line of `scan` lies in it, else a view as
// wide centred on that line.
View viewShowing(View view, int scan, int scans);
// The view from scan `from` to scan `to` (either order) with a tenth of
// their distance to spare on each side, at least minWidth wide; the
// narrowest view around the one scan when both are equal.
View viewAround(int from, int to, int scans);
// After the canvas changed from `oldPixels` to `newPixels` wide: the same
// left edge and the same scans per pixel.
View resizedView(View view, int oldPixels, int newPixels, int scans);
// `view` moved as little as it takes to show the cursor lines of `first`
// and then `second` (-1: not placed); `second` wins when both do not fit.
View viewKeeping(View view, int first, int second, int scans);

// The scans a view shows any part of.
vk7248fp_plotMath::PageSpan shownScans(View view, int scans);

// The scroll bar of a view runs over the first scan it shows, + 1, from 1
// to scrollMaximum; a view set from it starts exactly at that scan.
int scrollValue(View view, int scans);
int scrollMaximum(View view, int scans);
View viewAtScroll(View view, int value, int scans);

// The times of the axis: the scan rate turns x into the time at which the
// scan that begins there began, (x + 1) / rate, and back.
double timeAtX(double x, double rateHz);
double xAtTime(double seconds, double rateHz);

// The unit an axis from 0 to `largest` seconds with ticks `step` apart
// writes its times in: s, ms, us or ns, and the decimals a step needs.
struct TimeUnit {
    double scale = 1.0; // seconds times scale is the number written
    const char *name = "s";
    int decimals = 0;
};
TimeUnit axisTimeUnit(double largest, double step);
// "1.25 ms": `seconds` in `unit`.
QString axisTimeLabel(double seconds, const TimeUnit &unit);

} // namespace vk7248fp_viewMath

#endif
