#include "vk7248fp_cursorOverlay.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include <qwt_plot.h>

namespace {
const char *const cursorNames[] = {"A", "B"};
} // namespace

vk7248fp_cursorOverlay::vk7248fp_cursorOverlay(QwtPlot *plot) : QwtWidgetOverlay(plot), m_plot(plot)
{
    setMaskMode(MaskHint);
    setRenderMode(DrawOverlay);
    hide();
}

int vk7248fp_cursorOverlay::tagStripHeight() const
{
    return QFontMetrics(font()).height() + 4;
}

QColor vk7248fp_cursorOverlay::color(int cursor)
{
    // Apart from each other, from the green curves, the black lane lines and
    // the gray canvas.
    return cursor == 0 ? QColor(0, 0, 200) : QColor(200, 0, 0);
}

void vk7248fp_cursorOverlay::setCursors(int xA, int xB, int active)
{
    const std::array<int, cursorCount> x{{xA, xB}};
    const bool none = xA < 0 && xB < 0;
    if (x == m_x && active == m_active && isHidden() == none)
        return;
    m_x = x;
    m_active = active;
    if (none)
        hide();
    else
        updateOverlay();
}

QRect vk7248fp_cursorOverlay::canvasRect() const
{
    return m_plot && m_plot->canvas() ? m_plot->canvas()->geometry() : QRect();
}

QRect vk7248fp_cursorOverlay::lineRect(int cursor) const
{
    const int x = m_x[size_t(cursor)];
    if (x < 0)
        return QRect();
    const QRect canvas = canvasRect();
    return QRect(canvas.x() + x, canvas.y(), 1, canvas.height());
}

QRect vk7248fp_cursorOverlay::tagRect(int cursor) const
{
    if (m_x[size_t(cursor)] < 0)
        return QRect();
    const QFontMetrics metrics(font());
    const QSize size(metrics.horizontalAdvance(QLatin1Char('B')) + 8, tagStripHeight() - 2);
    const QRect canvas = canvasRect();
    const int top = std::max(canvas.y() - size.height() - 1, 0);
    // Right of the line, or left of it at the canvas's right end.
    const auto placed = [&](int c, bool left) {
        const int line = canvas.x() + m_x[size_t(c)];
        const bool room = line + 1 + size.width() <= canvas.right();
        const int x = left || !room ? line - size.width() : line + 1;
        return QRect(QPoint(x, top), size);
    };
    QRect tag = placed(cursor, false);
    const int other = 1 - cursor;
    if (m_x[size_t(other)] < 0)
        return tag;
    // Where the two would meet, the left cursor's tag goes left of its line.
    if (placed(other, false).intersects(tag)) {
        const bool leftOne = m_x[size_t(cursor)] < m_x[size_t(other)] ||
                             (m_x[size_t(cursor)] == m_x[size_t(other)] && cursor == 0);
        if (leftOne)
            tag = placed(cursor, true);
    }
    return tag;
}

QRegion vk7248fp_cursorOverlay::maskHint() const
{
    QRegion region;
    for (int c = 0; c < cursorCount; ++c) {
        if (m_x[size_t(c)] < 0)
            continue;
        region += lineRect(c);
        region += tagRect(c);
    }
    return region;
}

void vk7248fp_cursorOverlay::drawOverlay(QPainter *painter) const
{
    for (int c = 0; c < cursorCount; ++c) {
        if (m_x[size_t(c)] < 0)
            continue;
        const QColor colour = color(c);
        const QRect line = lineRect(c);
        painter->setPen(QPen(colour, 0));
        painter->drawLine(line.topLeft(), line.bottomLeft());
        const QRect tag = tagRect(c);
        if (c == m_active) {
            painter->fillRect(tag, colour);
            painter->setPen(Qt::white);
        } else {
            painter->fillRect(tag, Qt::white);
            painter->setPen(QPen(colour, 0));
            painter->drawRect(tag.adjusted(0, 0, -1, -1));
        }
        painter->drawText(tag, Qt::AlignCenter, QLatin1String(cursorNames[c]));
    }
}
