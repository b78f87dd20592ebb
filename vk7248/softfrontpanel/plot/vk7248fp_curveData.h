#ifndef VK7248FP_CURVEDATA_H
#define VK7248FP_CURVEDATA_H

#include "vk7248fp_scanReduction.h"

#include <qwt_series_data.h>

#include <cstdint>
#include <vector>

// The points of one channel's square wave, refilled in place on every plot
// update: from the scans themselves on the pages, from folded runs of them
// in the views. The arrays grow to the most points drawn and are then
// reused, so an update allocates nothing. The x values never decrease, so
// the bounding rectangle that the plot's autoscaling asks for comes from
// the ends and one pass over y, at the fill, instead of a walk through
// every sample on the first paint.
class vk7248fp_curveData : public QwtSeriesData<QPointF>
{
public:
    // The square wave of vk7248fp_plotMath::channelPoints with these
    // arguments (at most pointCapacity points); returns the number of points.
    int fill(const uint16_t *buffer, int bufferWords, int stride, int place, int bit, int start,
             int scans, double y0);
    // The square wave of vk7248fp_plotMath::foldedPoints over scans
    // [first, first + count) folded into `folds`; returns the number of points.
    int fillFolded(const std::vector<vk7248fp_scanReduction::Fold> &folds, int64_t first,
                   int64_t count, int bit, double y0);

    size_t size() const override { return size_t(m_size); }
    QPointF sample(size_t i) const override { return QPointF(m_x[i], m_y[i]); }
    QRectF boundingRect() const override { return d_boundingRect; }

    // Where the points lie, for telling a refill from a reallocation.
    const double *xData() const { return m_x.data(); }

private:
    void reserve(size_t points);
    int finish(int points);

    std::vector<double> m_x;
    std::vector<double> m_y;
    int m_size = 0;
};

#endif
