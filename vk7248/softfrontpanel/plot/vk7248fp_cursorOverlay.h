#ifndef VK7248FP_CURSOROVERLAY_H
#define VK7248FP_CURSOROVERLAY_H

#include <qwt_widget_overlay.h>

#include <QColor>
#include <QPointer>

#include <array>

class QwtPlot;

// Cursors A and B drawn over the plot: a thin vertical line over the canvas
// and a small tag with the cursor's letter in the strip above it, so no tag
// hides a level. The tag of the active cursor (the one the keys move) is
// filled, the other's only outlined. Only the lines and tags are part of
// the overlay's mask, so moving a cursor repaints those few pixels from the
// canvas's backing store and never replots the curves.
class vk7248fp_cursorOverlay : public QwtWidgetOverlay
{
public:
    static constexpr int cursorCount = 2;

    // Lies over the whole of `plot`, hidden while no cursor is in view. The
    // plot must leave tagStripHeight() free above its canvas.
    explicit vk7248fp_cursorOverlay(QwtPlot *plot);

    // Height of the strip above the canvas that the tags take.
    int tagStripHeight() const;

    // The cursors' lines as canvas x (pixels); -1 for a cursor not placed
    // or not in view. Draws them anew when anything changed.
    void setCursors(int xA, int xB, int active);

    static QColor color(int cursor);
    // Canvas x of the cursor's line, -1 when it is not placed or not in view.
    int lineX(int cursor) const { return m_x[size_t(cursor)]; }
    int activeCursor() const { return m_active; }
    // Where the cursor's tag is drawn, in the plot's coordinates; empty
    // when the cursor is not in view.
    QRect tagRect(int cursor) const;

protected:
    void drawOverlay(QPainter *painter) const override;
    QRegion maskHint() const override;

private:
    QRect canvasRect() const;
    QRect lineRect(int cursor) const;

    QPointer<QwtPlot> m_plot;
    std::array<int, cursorCount> m_x{{-1, -1}};
    int m_active = 0;
};

#endif
