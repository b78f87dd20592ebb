/*
 * Wraps a channel's sample arrays for Qwt and works out their bounding rectangle once, using x
 * order.
 */
#include "vk7248fp_curveData.h"

#include <algorithm>

vk7248fp_curveData::vk7248fp_curveData(const double *x, const double *y, int size)
    : QwtPointArrayData(x, y, size_t(std::max(size, 0)))
{
    if (size <= 0)
        return; // Qwt's own empty rectangle
    const auto [low, high] = std::minmax_element(y, y + size);
    // x 0 to 99 with y 0 or 1 gives a rectangle at (0, 0), 99 wide, 1 high.
    d_boundingRect = QRectF(x[0], *low, x[size - 1] - x[0], *high - *low);
}
