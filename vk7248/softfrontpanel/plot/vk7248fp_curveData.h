#ifndef VK7248FP_CURVEDATA_H
#define VK7248FP_CURVEDATA_H

#include <qwt_series_data.h>

#include <cstdint>
#include <vector>

// The points of one channel's square wave, refilled in place on every plot
// update: the arrays grow to the largest page shown and are then reused, so
// an update allocates nothing. The x values never decrease, so the bounding
// rectangle that the plot's autoscaling asks for comes from the ends and one
// pass over y, at the fill, instead of a walk through every sample on the
// first paint.
class vk7248fp_curveData : public QwtSeriesData<QPointF>
{
public:
    // The square wave of vk7248fp_plotMath::channelPoints with these
    // arguments (at most pointCapacity points); returns the number of points.
    int fill(const uint16_t *buffer, int bufferWords, int stride, int place, int bit, int start,
             int scans, double y0);

    size_t size() const override { return size_t(m_size); }
    QPointF sample(size_t i) const override { return QPointF(m_x[i], m_y[i]); }
    QRectF boundingRect() const override { return d_boundingRect; }

    // Where the points lie, for telling a refill from a reallocation.
    const double *xData() const { return m_x.data(); }

private:
    std::vector<double> m_x;
    std::vector<double> m_y;
    int m_size = 0;
};

#endif
