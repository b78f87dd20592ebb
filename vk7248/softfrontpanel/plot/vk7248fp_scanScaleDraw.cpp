/*
 * Works out the bottom axis's ticks and label texts. divide turns the x range into label units
 * (times, or scan numbers x + 1), lets QwtLinearScaleEngine choose round ticks there, maps them
 * back to x, and drops any major tick whose label would overhang the axis. It stores the rate and
 * time unit that label reads, and clears Qwt's label cache when either changes, so divide must run
 * before labels are drawn for new settings.
 */
#include "vk7248fp_scanScaleDraw.h"

#include <qwt_scale_engine.h>

#include <cmath>

namespace vm = vk7248fp_viewMath;

QwtScaleDiv vk7248fp_scanScaleDraw::divide(double left, double right, int maxMajor, double rateHz,
                                           const QFontMetrics &metrics, int pixels)
{
    // A rate that is NaN, infinite, zero or negative means scan numbers.
    const double rate = std::isfinite(rateHz) && rateHz > 0.0 ? rateHz : 0.0;
    if (rate != m_rate)
        invalidateCache();
    m_rate = rate;
    // Ticks are chosen where the labels are round, then put back in x.
    const double from = rate > 0.0 ? vm::timeAtX(left, rate) : left + 1.0;
    const double to = rate > 0.0 ? vm::timeAtX(right, rate) : right + 1.0;
    const QwtLinearScaleEngine engine;
    double step = 0.0;
    QwtScaleDiv labels = engine.divideScale(from, to, maxMajor, 5);
    QList<double> major = labels.ticks(QwtScaleDiv::MajorTick);
    if (major.size() > 1)
        step = major[1] - major[0];
    // A scan number is whole: no ticks closer than a scan.
    if (rate == 0.0 && step > 0.0 && step < 1.0) {
        labels = engine.divideScale(from, to, maxMajor, 1, 1.0);
        major = labels.ticks(QwtScaleDiv::MajorTick);
        step = 1.0;
    }
    if (rate > 0.0) {
        const vm::TimeUnit unit = vm::axisTimeUnit(std::max(std::fabs(from), std::fabs(to)), step);
        if (unit.scale != m_unit.scale || unit.decimals != m_unit.decimals)
            invalidateCache();
        // Set before the loop, because label() below reads m_rate and m_unit.
        m_unit = unit;
    }
    QList<double> ticks[QwtScaleDiv::NTickTypes];
    const double span = right - left;
    for (int type = 0; type < QwtScaleDiv::NTickTypes; ++type) {
        for (double v : labels.ticks(type)) {
            const double x = rate > 0.0 ? vm::xAtTime(v, rate) : v - 1.0;
            // The 1e-9 slack keeps end ticks that the conversion back to x moved by round-off.
            if (x < left - 1e-9 || x > right + 1e-9)
                continue;
            if (type == QwtScaleDiv::MajorTick && span > 0.0) {
                const double at = (x - left) / span * pixels;
                const double half = metrics.horizontalAdvance(label(x).text()) / 2.0 + 1.0;
                // On a 500-pixel axis, a 30-pixel label gives half = 16, so a tick at pixel 10 or
                // 490 is dropped.
                if (at < half || at > pixels - half)
                    continue;
            }
            ticks[type] << x;
        }
    }
    // The range stays left to right even when end ticks were dropped.
    return QwtScaleDiv(left, right, ticks);
}

QwtText vk7248fp_scanScaleDraw::label(double x) const
{
    if (m_rate > 0.0)
        return QwtText(vm::axisTimeLabel(vm::timeAtX(x, m_rate), m_unit));
    return QwtText(QString::number(std::llround(x + 1.0)));
}
