#ifndef VK7248FP_LANESCALEDRAW_H
#define VK7248FP_LANESCALEDRAW_H

#include <QFont>
#include <QStringList>

#include <qwt_scale_div.h>
#include <qwt_scale_draw.h>

// The channel labels of the pattern plot's lanes, in a margin of their own
// beside the canvas (the right axis), so no label hides a level: a label
// at the middle of each lane, no ticks and no line. The channel whose edges
// the keys follow is written in bold.
class vk7248fp_laneScaleDraw : public QwtScaleDraw
{
public:
    vk7248fp_laneScaleDraw();

    // The axis's ticks: one at the middle of each of the eight lanes.
    static QwtScaleDiv lanes();

    // Labels of lanes 0 to 7 (empty for none), the followed one (-1: none).
    // True when they differ from those shown, so the axis must be redrawn.
    bool setLabels(const QStringList &labels, int followed);
    const QStringList &labels() const { return m_labels; }
    int followed() const { return m_followed; }

    // The axis's font, and room for the widest label there may be in it, so
    // the margin never changes width (and the canvas never moves) when the
    // group does.
    void reserveFor(const QFont &font, const QString &widest);

    QwtText label(double y) const override;

private:
    QStringList m_labels;
    int m_followed = -1;
    QFont m_bold; // the axis's font, bold
};

#endif
