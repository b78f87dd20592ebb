#include "vk7248fp_plotMath.h"

#include <algorithm>

namespace vk7248fp_plotMath {

namespace {
constexpr double laneStart = 0.2;
constexpr double lanePitch = 1.2;
constexpr double levelStep = 0.8;
constexpr double lineBelow = 0.1;
} // namespace

int usableScansPerPage(int scansPerPage)
{
    return std::clamp(scansPerPage, 1, maxScansPerPage);
}

int pageCount(int scans, int scansPerPage)
{
    return std::max(scans, 0) / usableScansPerPage(scansPerPage) + 1;
}

PageSpan pageSpan(int page, int pageCount, int scansPerPage, int scans)
{
    const int g = usableScansPerPage(scansPerPage);
    const int n = std::max(scans, 0);
    const int p = std::max(pageCount, 1);
    page = std::clamp(page, 1, p);

    // Page products stay in 64 bits: page and page size come from outside.
    int64_t start = int64_t(page - 1) * g;
    int64_t count = std::min(g, n);
    if (page >= p) {
        if (p < 2) {
            count = n - int64_t(p - 1) * g;
        } else {
            start = int64_t(n) - g;
            count = g;
        }
    }
    // Only reached with a page count that does not belong to these scans.
    start = std::clamp<int64_t>(start, 0, n);
    count = std::clamp<int64_t>(count, 0, std::min<int64_t>(g, n - start));
    return {int(start), int(count)};
}

int pageOfScan(int scan, int pageCount, int scansPerPage, int scans)
{
    const int n = std::max(scans, 0);
    if (n == 0)
        return 1;
    // The pages before the last are whole and side by side; the last one
    // ends at the last scan, so whatever lies beyond them is on it.
    const int s = std::clamp(scan, 0, n - 1);
    return std::min(s / usableScansPerPage(scansPerPage) + 1, std::max(pageCount, 1));
}

double laneLow(int channel)
{
    // Summed as a running offset, so the levels are the very doubles an
    // offset walked channel by channel gives.
    double y = laneStart;
    for (int c = 0; c < channel; ++c)
        y += lanePitch;
    return y;
}

double laneHigh(int channel)
{
    return laneLow(channel) + levelStep;
}

double laneLine(int channel)
{
    return laneLow(channel) - lineBelow;
}

int laneAt(double y)
{
    if (!(y == y))
        return 0;
    const double fromFirstLine = y - laneLine(0);
    if (fromFirstLine < 0)
        return 0;
    return int(std::min(fromFirstLine / lanePitch, 7.0));
}

int channelPoints(const uint16_t *buffer, int bufferWords, int stride, int place, int bit,
                  int start, int scans, double y0, double *x, double *y, int capacity)
{
    if (!buffer || stride < 1 || place < 0 || place >= stride || bit < 0 || bit > 7 || start < 0 ||
        scans < 1 || capacity < 2)
        return 0;
    // Scans whose word lies inside the buffer, and no more than the arrays take.
    const int64_t readable = (int64_t(bufferWords) - place + stride - 1) / stride - start;
    const int n = int(std::min<int64_t>({int64_t(scans), readable, int64_t(capacity / 2)}));
    if (n < 1)
        return 0;

    const uint16_t *word = buffer + int64_t(start) * stride + place;
    auto level = [&](int i) {
        return (word[int64_t(i) * stride] >> bit) & 1 ? y0 + levelStep : y0;
    };

    if (n == 1) {
        x[0] = x[1] = start;
        y[0] = y[1] = level(0);
        return 2;
    }
    // Each change of level becomes a vertical edge: the edge between scan
    // i - 1 and scan i stands at x = start + i - 1.
    x[0] = x[1] = start;
    double previous = level(0);
    y[0] = previous;
    double current = level(1);
    y[1] = current;
    for (int i = 2; i < n; ++i) {
        previous = current;
        current = level(i);
        x[2 * i - 2] = x[2 * i - 1] = start + i - 1;
        y[2 * i - 2] = previous;
        y[2 * i - 1] = current;
    }
    x[2 * n - 2] = x[2 * n - 1] = start + n - 1;
    y[2 * n - 2] = y[2 * n - 1] = current;
    return 2 * n;
}

int foldedPoints(const std::vector<vk7248fp_scanReduction::Fold> &folds, int64_t first,
                 int64_t count, int bit, double y0, double *x, double *y, int capacity)
{
    const int64_t runs = int64_t(folds.size());
    if (runs < 1 || count < runs || bit < 0 || bit > 7 || capacity < 2)
        return 0;
    int n = 0;
    const auto add = [&](double px, int level) {
        if (n < capacity) {
            x[n] = px;
            y[n] = level ? y0 + levelStep : y0;
            ++n;
        }
    };
    int previous = (folds[0].first >> bit) & 1;
    add(double(first) - 1.0, previous);
    for (int64_t j = 0; j < runs; ++j) {
        const vk7248fp_scanReduction::Fold &fold = folds[size_t(j)];
        const int firstLevel = (fold.first >> bit) & 1;
        const int lastLevel = (fold.last >> bit) & 1;
        if (firstLevel != previous || fold.changes(bit)) {
            // The run starts where vk7248fp_scanReduction::foldColumns
            // starts it, and its scan's edge stands one x before.
            const double at = double(first + j * count / runs) - 1.0;
            if (j > 0)
                add(at, previous);
            if (previous == lastLevel)
                add(at, 1 - previous);
            add(at, lastLevel);
        }
        previous = lastLevel;
    }
    add(double(first + count) - 1.0, previous);
    return n;
}

} // namespace vk7248fp_plotMath
