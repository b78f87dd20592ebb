#ifndef VK7248FP_CURSOROVERLAY_H
#define VK7248FP_CURSOROVERLAY_H

#include <qwt_widget_overlay.h>

#include <QColor>
#include <QPointer>

#include <array>

class QwtPlot;

// Cursors A and B drawn over the plot's canvas: a thin vertical line over all
// lanes and a small tag with the cursor's letter. Only the lines and tags are
// part of the overlay's mask, so moving a cursor repaints those few pixels
// from the canvas's backing store and never replots the curves.
class vk7248fp_cursorOverlay : public QwtWidgetOverlay
{
public:
    static constexpr int cursorCount = 2;

    // Lies over `plot`'s canvas, hidden while no cursor is in view.
    explicit vk7248fp_cursorOverlay(QwtPlot *plot);

    // The cursors' scans (plot x); -1 for a cursor that is not placed. Draws
    // them anew when their place on the canvas changed, so a call after
    // every replot and resize keeps them on their scans.
    void setCursors(int scanA, int scanB);

    static QColor color(int cursor);
    // Canvas x of the cursor's line, -1 when it is not placed or not in view.
    int lineX(int cursor) const { return m_x[size_t(cursor)]; }

protected:
    void drawOverlay(QPainter *painter) const override;
    QRegion maskHint() const override;

private:
    QRect tagRect(int cursor) const;

    QPointer<QwtPlot> m_plot;
    std::array<int, cursorCount> m_x{{-1, -1}};
};

#endif
