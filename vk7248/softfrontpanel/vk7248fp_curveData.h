#ifndef VK7248FP_CURVEDATA_H
#define VK7248FP_CURVEDATA_H

#include <qwt_point_data.h>

// The points of one channel's square wave. Its x values never decrease, so
// the bounding rectangle the plot's autoscaling asks for comes from the ends
// and one pass over y, at construction, instead of a walk through every
// sample on the first paint.
class vk7248fp_curveData : public QwtPointArrayData
{
public:
    vk7248fp_curveData(const double *x, const double *y, int size);
};

#endif
