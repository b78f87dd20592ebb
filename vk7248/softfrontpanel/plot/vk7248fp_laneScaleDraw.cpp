/*
 * Labels the plot's eight lanes on the right axis. lanes() gives the 0 to 10 scale one major tick
 * at each lane's middle, and label() answers only at those ticks, in bold for the followed lane.
 * setLabels() tells the caller whether a repaint is needed, and reserveFor() fixes the margin to
 * the widest bold label.
 */
#include "vk7248fp_laneScaleDraw.h"

#include "vk7248fp_plotMath.h"

#include <QFontMetrics>

#include <cmath>

namespace pm = vk7248fp_plotMath;

namespace {

constexpr int laneCount = 8;

double middle(int lane)
{
    return (pm::laneLow(lane) + pm::laneHigh(lane)) / 2.0;
}

} // namespace

vk7248fp_laneScaleDraw::vk7248fp_laneScaleDraw()
{
    enableComponent(Backbone, false);
    enableComponent(Ticks, false);
    setSpacing(4);
}

QwtScaleDiv vk7248fp_laneScaleDraw::lanes()
{
    QList<double> ticks[QwtScaleDiv::NTickTypes];
    for (int c = 0; c < laneCount; ++c)
        ticks[QwtScaleDiv::MajorTick] << middle(c);
    return QwtScaleDiv(0.0, 10.0, ticks);
}

bool vk7248fp_laneScaleDraw::setLabels(const QStringList &labels, int followed)
{
    if (labels == m_labels && followed == m_followed)
        return false;
    m_labels = labels;
    m_followed = followed;
    invalidateCache();
    return true;
}

void vk7248fp_laneScaleDraw::reserveFor(const QFont &font, const QString &widest)
{
    m_bold = font;
    m_bold.setBold(true);
    setMinimumExtent(QFontMetrics(m_bold).horizontalAdvance(widest) + spacing() + 4);
    invalidateCache();
}

QwtText vk7248fp_laneScaleDraw::label(double y) const
{
    for (int c = 0; c < laneCount && c < m_labels.size(); ++c) {
        // Ticks come back as the doubles lanes() made, so a small tolerance matches them; any
        // other value, or a lane past the labels given, gets an empty text.
        if (std::fabs(y - middle(c)) > 1e-6)
            continue;
        QwtText text(m_labels[c]);
        if (c == m_followed)
            text.setFont(m_bold);
        return text;
    }
    return QwtText();
}
