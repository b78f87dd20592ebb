#include "vk7248fp_cursorOverlay.h"

#include <QFontMetrics>
#include <QPainter>

#include <qwt_plot.h>
#include <qwt_scale_map.h>

#include <cmath>

namespace {
const char *const cursorNames[] = {"A", "B"};
} // namespace

vk7248fp_cursorOverlay::vk7248fp_cursorOverlay(QwtPlot *plot)
    : QwtWidgetOverlay(plot->canvas()), m_plot(plot)
{
    setMaskMode(MaskHint);
    setRenderMode(DrawOverlay);
    hide();
}

QColor vk7248fp_cursorOverlay::color(int cursor)
{
    // Apart from each other, from the green curves, the black lane lines and
    // the gray canvas.
    return cursor == 0 ? QColor(0, 0, 200) : QColor(200, 0, 0);
}

void vk7248fp_cursorOverlay::setCursors(int scanA, int scanB)
{
    std::array<int, cursorCount> x{{-1, -1}};
    const int scans[cursorCount] = {scanA, scanB};
    if (m_plot) {
        const QwtScaleMap map = m_plot->canvasMap(QwtPlot::xBottom);
        const QRect area = parentWidget()->contentsRect();
        for (int c = 0; c < cursorCount; ++c) {
            if (scans[c] < 0)
                continue;
            const double px = map.transform(scans[c]);
            if (std::isfinite(px) && px >= area.left() && px <= area.right())
                x[size_t(c)] = int(std::lround(px));
        }
    }
    if (x == m_x && isHidden() == (x[0] < 0 && x[1] < 0))
        return;
    m_x = x;
    if (m_x[0] < 0 && m_x[1] < 0)
        hide();
    else
        updateOverlay();
}

QRect vk7248fp_cursorOverlay::tagRect(int cursor) const
{
    const QFontMetrics metrics(font());
    const QSize size(metrics.horizontalAdvance(QLatin1Char('B')) + 6, metrics.height() + 2);
    // Right of the line, or left of it at the canvas's right end.
    const int lineX = m_x[size_t(cursor)];
    const int x = lineX + 1 + size.width() <= width() ? lineX + 1 : lineX - size.width();
    QRect tag(QPoint(x, 2), size);
    // B's tag hangs below A's where the two would meet.
    if (cursor == 1 && m_x[0] >= 0 && tagRect(0).intersects(tag))
        tag.translate(0, size.height());
    return tag;
}

QRegion vk7248fp_cursorOverlay::maskHint() const
{
    QRegion region;
    for (int c = 0; c < cursorCount; ++c) {
        if (m_x[size_t(c)] < 0)
            continue;
        region += QRect(m_x[size_t(c)], 0, 1, height());
        region += tagRect(c);
    }
    return region;
}

void vk7248fp_cursorOverlay::drawOverlay(QPainter *painter) const
{
    for (int c = 0; c < cursorCount; ++c) {
        const int x = m_x[size_t(c)];
        if (x < 0)
            continue;
        const QColor colour = color(c);
        painter->setPen(QPen(colour, 0));
        painter->drawLine(x, 0, x, height() - 1);
        const QRect tag = tagRect(c);
        painter->fillRect(tag, colour);
        painter->setPen(Qt::white);
        painter->drawText(tag, Qt::AlignCenter, QLatin1String(cursorNames[c]));
    }
}
