/*
 * Fills the x and y arrays through plotMath and records the point count and bounding rectangle
 * that Qwt reads back through size, sample and boundingRect. reserve only grows the arrays. m_size
 * and the rectangle change in finish and nowhere else.
 */
#include "vk7248fp_curveData.h"

#include "vk7248fp_plotMath.h"

#include <algorithm>

namespace pm = vk7248fp_plotMath;

void vk7248fp_curveData::reserve(size_t points)
{
    if (m_x.size() < points) {
        // Resized rather than reserved, because plotMath writes through data() up to the size
        // asked for.
        m_x.resize(points);
        m_y.resize(points);
    }
}

int vk7248fp_curveData::finish(int points)
{
    m_size = points;
    if (m_size <= 0) {
        m_size = 0;
        d_boundingRect = QRectF(1.0, 1.0, -2.0, -2.0); // Qwt's own empty rectangle
        return 0;
    }
    const auto [low, high] = std::minmax_element(m_y.data(), m_y.data() + m_size);
    // x never decreases, so the first and last points give the width; y needs the pass above.
    d_boundingRect = QRectF(m_x[0], *low, m_x[size_t(m_size) - 1] - m_x[0], *high - *low);
    return m_size;
}

int vk7248fp_curveData::fill(const uint16_t *buffer, int bufferWords, int stride, int place,
                             int bit, int start, int scans, double y0)
{
    // Two points per scan, with at most maxScansPerPage scans. Zero or negative scans skip
    // plotMath and leave the curve empty.
    const size_t needed = size_t(std::clamp(scans, 0, pm::maxScansPerPage)) * 2;
    reserve(needed);
    return finish(needed == 0 ? 0
                              : pm::channelPoints(buffer, bufferWords, stride, place, bit, start,
                                                  scans, y0, m_x.data(), m_y.data(), int(needed)));
}

int vk7248fp_curveData::fillFolded(const std::vector<vk7248fp_scanReduction::Fold> &folds,
                                   int64_t first, int64_t count, int bit, double y0)
{
    // Three points per fold plus two; for example, 10 folds allow 32 points.
    const size_t needed = folds.size() * 3 + 2;
    reserve(needed);
    return finish(
        pm::foldedPoints(folds, first, count, bit, y0, m_x.data(), m_y.data(), int(needed)));
}
