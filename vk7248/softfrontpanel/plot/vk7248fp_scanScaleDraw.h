#ifndef VK7248FP_SCANSCALEDRAW_H
#define VK7248FP_SCANSCALEDRAW_H

#include "vk7248fp_viewMath.h"

#include <QFontMetrics>

#include <qwt_scale_div.h>
#include <qwt_scale_draw.h>

// The pattern plot's bottom axis: scan numbers or times. The plot draws
// scan s from x = s - 1 to x = s, so a tick stands on the edge where a scan
// begins and is labelled with that scan's number, or with the time at
// which it began when the axis shows time; the ticks fall on round numbers
// of either.
class vk7248fp_scanScaleDraw : public QwtScaleDraw
{
public:
    // The ticks for x from `left` to `right` on an axis `pixels` wide that
    // has room for about `maxMajor` labels: whole scans, or round times at
    // `rateHz` (> 0 for time). Also sets how the labels read. A label that
    // would reach past either end (in `metrics`) loses its tick, so the
    // axis never asks the plot for more room and the canvas never moves.
    QwtScaleDiv divide(double left, double right, int maxMajor, double rateHz,
                       const QFontMetrics &metrics, int pixels);

    QwtText label(double x) const override;

private:
    double m_rate = 0.0; // 0: scan numbers
    vk7248fp_viewMath::TimeUnit m_unit;
};

#endif
