/*
 * Pure functions that place scans on the plot's x axis and keep views inside the capture. Most
 * view results pass through clampView, which replaces non-finite fields with those of the fit view
 * and then clamps the width before the left edge, so any input yields a usable view. shownScans
 * links a view to whole scans, and the scroll bar functions build on it. The time functions only
 * scale x by the scan rate.
 */
#include "vk7248fp_viewMath.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vk7248fp_viewMath {

namespace {

bool finite(double v)
{
    return std::isfinite(v);
}

} // namespace

int scanAt(double x, int scans)
{
    // x == x is false only for NaN.
    if (scans <= 0 || !(x == x))
        return -1;
    // For example, x = 2.5 gives floor 2 + 1 = 3, and x = -1 gives scan 0; infinities are clamped
    // to the ends.
    const double s = std::floor(x) + 1.0;
    return int(std::clamp(s, 0.0, double(scans - 1)));
}

double lineX(int scan)
{
    return double(scan) - 1.0;
}

View fitView(int scans)
{
    // With no scans, the view still has a width of 1.
    return {-1.0, double(std::max(scans, 1))};
}

double minWidth(int scans)
{
    // For example, 5 scans give a width of 5, and 100 scans give 8.
    return std::min(minViewScans, double(std::max(scans, 1)));
}

View clampView(View view, int scans)
{
    const View fit = fitView(scans);
    double width = finite(view.width) ? view.width : fit.width;
    // The width is clamped first, so the range for left is never empty. With 100 scans, the fit is
    // {-1, 100} and its right edge is 99; a view {95, 20} keeps a width of 20, and its left is
    // held to [-1, 79], giving 79.
    width = std::clamp(width, minWidth(scans), fit.width);
    double left = finite(view.left) ? view.left : fit.left;
    left = std::clamp(left, fit.left, fit.right() - width);
    return {left, width};
}

View zoomView(View view, double factor, double anchor, int scans)
{
    view = clampView(view, scans);
    if (!finite(factor) || factor <= 0.0)
        return view;
    if (!finite(anchor))
        anchor = view.left + view.width / 2.0;
    const View fit = fitView(scans);
    const double width = std::clamp(view.width * factor, minWidth(scans), fit.width);
    // The anchor keeps its share of the width on either side.
    const double left = anchor - (anchor - view.left) * width / view.width;
    return clampView({left, width}, scans);
}

View scrollView(View view, double dx, int scans)
{
    if (!finite(dx))
        dx = 0.0;
    return clampView({view.left + dx, view.width}, scans);
}

View viewShowing(View view, int scan, int scans)
{
    view = clampView(view, scans);
    if (scans <= 0 || scan < 0)
        return view;
    // A scan past the end is treated as the last one.
    const double x = lineX(std::min(scan, scans - 1));
    if (x >= view.left && x <= view.right())
        return view;
    return clampView({x - view.width / 2.0, view.width}, scans);
}

View viewAround(int from, int to, int scans)
{
    if (scans <= 0)
        return fitView(scans);
    const double a = lineX(std::clamp(std::min(from, to), 0, scans - 1));
    const double b = lineX(std::clamp(std::max(from, to), 0, scans - 1));
    // For example, from 10 to 30: a = 9 and b = 29, the margin is 2, left is 7 and width is 24.
    const double margin = (b - a) / 10.0;
    double left = a - margin;
    double width = b - a + 2.0 * margin;
    const double narrowest = minWidth(scans);
    if (width < narrowest) {
        // A view that is too narrow grows equally on both sides, so the scans stay centred.
        left -= (narrowest - width) / 2.0;
        width = narrowest;
    }
    return clampView({left, width}, scans);
}

View resizedView(View view, int oldPixels, int newPixels, int scans)
{
    if (oldPixels <= 0 || newPixels <= 0)
        return clampView(view, scans);
    // Scaling the width by the pixel ratio keeps the scans per pixel the same.
    return clampView({view.left, view.width * newPixels / oldPixels}, scans);
}

View viewKeeping(View view, int first, int second, int scans)
{
    view = clampView(view, scans);
    // The scans are handled in order, so whatever the second scan needs overrides the first.
    for (int scan : {first, second}) {
        if (scan < 0 || scan >= scans)
            continue;
        const double x = lineX(scan);
        // A little inside the edge, so the line is not lost under the frame.
        const double margin = view.width / 20.0;
        if (x < view.left)
            view.left = x - margin;
        else if (x > view.right())
            view.left = x + margin - view.width;
    }
    return clampView(view, scans);
}

vk7248fp_plotMath::PageSpan shownScans(View view, int scans)
{
    if (scans <= 0)
        return {0, 0};
    view = clampView(view, scans);
    // Scan s is shown when [s - 1, s) meets [left, right).
    const double first = std::floor(view.left) + 1.0;
    const double last = std::ceil(view.right());
    const int a = int(std::clamp(first, 0.0, double(scans - 1)));
    // Holding b at or above a makes the count at least 1.
    const int b = int(std::clamp(last, double(a), double(scans - 1)));
    return {a, b - a + 1};
}

int scrollValue(View view, int scans)
{
    return shownScans(view, scans).start + 1;
}

int scrollMaximum(View view, int scans)
{
    view = clampView(view, scans);
    // The 1e-9 keeps an exact whole number from rounding down. With 100 scans and a width of 20,
    // floor(80) = 80 gives a maximum of 81. Value 81 starts at scan 80, whose left is 79 and whose
    // right reaches 99, the fit's right edge.
    const double last = std::floor(double(std::max(scans, 1)) - view.width + 1e-9);
    return int(std::max(last, 0.0)) + 1;
}

View viewAtScroll(View view, int value, int scans)
{
    view = clampView(view, scans);
    // A value v starts the view at scan v - 1, with its left edge on that scan's cursor line.
    const int start = std::clamp(value, 1, scrollMaximum(view, scans)) - 1;
    return clampView({lineX(start), view.width}, scans);
}

double timeAtX(double x, double rateHz)
{
    // x = -1, the start of scan 0, is time 0.
    return (x + 1.0) / rateHz;
}

double xAtTime(double seconds, double rateHz)
{
    return seconds * rateHz - 1.0;
}

TimeUnit axisTimeUnit(double largest, double step)
{
    static const TimeUnit units[] = {{1.0, "s", 0}, {1e3, "ms", 0}, {1e6, "us", 0}, {1e9, "ns", 0}};
    const double top = std::fabs(largest);
    size_t u = 0;
    // The loop moves to a smaller unit while the largest time reads below 1. For example, 0.004 s
    // reads 0.004 in s and 4 in ms, so ms is chosen. Zero or a non-finite value stays in s.
    while (u + 1 < std::size(units) && finite(top) && top * units[u].scale < 1.0 && top > 0.0)
        ++u;
    TimeUnit unit = units[u];
    // As many decimals as a step needs to be written exactly.
    const double v = std::fabs(step) * unit.scale;
    if (finite(v) && v > 0.0) {
        // For example, a step of 0.00025 s is 0.25 ms; it shifts to 0.25, then 2.5, then 25, which
        // is whole, so 2 decimals are used. At most 9 decimals are used.
        for (unit.decimals = 0; unit.decimals < 9; ++unit.decimals) {
            const double shifted = v * std::pow(10.0, unit.decimals);
            if (std::fabs(shifted - std::round(shifted)) < 1e-6 * std::max(1.0, shifted))
                break;
        }
    }
    return unit;
}

QString axisTimeLabel(double seconds, const TimeUnit &unit)
{
    double v = seconds * unit.scale;
    // No "-0" for a tick that is zero but for rounding.
    if (std::fabs(v) < 0.5 * std::pow(10.0, -unit.decimals))
        v = 0.0;
    return QString::number(v, 'f', unit.decimals) + QLatin1Char(' ') + QLatin1String(unit.name);
}

} // namespace vk7248fp_viewMath
