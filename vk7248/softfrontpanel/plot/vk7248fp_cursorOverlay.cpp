/*
 * Draws cursors A and B as one-pixel vertical lines over the canvas, each with a lettered tag in
 * the strip above it. setCursors stores the canvas x of each cursor (-1 when absent) and the
 * active cursor, then hides the overlay or asks it to redraw. maskHint and drawOverlay both take
 * their rectangles from lineRect and tagRect, so the mask covers exactly what is painted. tagRect
 * moves a tag aside when the two tags would overlap.
 */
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
    // The mask comes from maskHint rather than from the painted pixels; the overlay stays hidden
    // until setCursors places a cursor.
    setMaskMode(MaskHint);
    setRenderMode(DrawOverlay);
    hide();
}

int vk7248fp_cursorOverlay::tagStripHeight() const
{
    // A 4-pixel margin around the text line; each tag is 2 pixels less than the strip.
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
    // An unchanged call returns early, so a mouse move within the same pixel repaints nothing.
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
    // Cursor x is relative to the canvas, while the overlay covers the whole plot, so the canvas
    // origin is added.
    return QRect(canvas.x() + x, canvas.y(), 1, canvas.height());
}

QRect vk7248fp_cursorOverlay::tagRect(int cursor) const
{
    if (m_x[size_t(cursor)] < 0)
        return QRect();
    const QFontMetrics metrics(font());
    // Sized by the letter B, plus 8 pixels, so both tags have the same width.
    const QSize size(metrics.horizontalAdvance(QLatin1Char('B')) + 8, tagStripHeight() - 2);
    const QRect canvas = canvasRect();
    const int top = std::max(canvas.y() - size.height() - 1, 0);
    const auto lineOf = [&](int c) { return canvas.x() + m_x[size_t(c)]; };
    // Right of the line, or left of it at the canvas's right end.
    const auto placed = [&](int c) {
        const int line = lineOf(c);
        // For example, with the canvas right edge at 500, a tag 20 wide and the line at 490, 491 +
        // 20 passes 500, so the tag starts at 470.
        const int x = line + 1 + size.width() <= canvas.right() ? line + 1 : line - size.width();
        return QRect(QPoint(x, top), size);
    };
    const int other = 1 - cursor;
    QRect tag = placed(cursor);
    if (m_x[size_t(other)] < 0 || !placed(other).intersects(tag))
        return tag;
    // Where the two would meet, the left cursor's tag goes left of its
    // line, or, with no room there, the right one's after the left one's.
    const bool leftOne =
        lineOf(cursor) < lineOf(other) || (lineOf(cursor) == lineOf(other) && cursor == 0);
    const int leftLine = std::min(lineOf(cursor), lineOf(other));
    const bool roomLeft = leftLine - size.width() >= 0;
    // For example, with lines at 100 and 105 and tags 20 wide, the tags at 101 and 106 overlap, so
    // A's tag moves to 80. With lines at 10 and 15 there is no room on the left, so B's tag moves
    // to just after A's.
    if (leftOne && roomLeft)
        return QRect(QPoint(leftLine - size.width(), top), size);
    if (!leftOne && !roomLeft)
        return tag.translated(placed(other).right() + 1 - tag.left(), 0);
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
            // The rectangle is shrunk by one pixel so a cosmetic outline stays inside the tag that
            // was filled.
            painter->drawRect(tag.adjusted(0, 0, -1, -1));
        }
        painter->drawText(tag, Qt::AlignCenter, QLatin1String(cursorNames[c]));
    }
}
