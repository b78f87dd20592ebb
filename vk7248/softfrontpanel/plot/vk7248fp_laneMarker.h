#ifndef VK7248FP_LANEMARKER_H
#define VK7248FP_LANEMARKER_H

#include <qwt_plot_marker.h>
#include <qwt_text.h>

#include <QFont>
#include <QPen>
#include <QPixmap>
#include <QRectF>

#include <optional>
#include <vector>

// A lane's channel marker: a QwtPlotMarker that looks exactly like one but
// paints its dashed line and its label from pixmaps it keeps, because
// stroking the dashes and laying out the text on every replot costs as much
// as drawing a short page's curves. The line is kept for the canvas's
// geometry, a label for each text it showed (a group toggle comes back to
// labels already drawn). Printing to a vector device, a scaled painter, a
// marker with a symbol or with another line than a horizontal one draws as
// QwtPlotMarker does (without the label when it is not shown).
class vk7248fp_laneMarker : public QwtPlotMarker
{
public:
    // Whether the label is drawn on the canvas: the plot shows its lanes'
    // labels in a margin of their own, so no label hides a level; the
    // label stays the marker's all the same.
    void setLabelShown(bool shown) { m_labelShown = shown; }
    bool labelShown() const { return m_labelShown; }

    void draw(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap,
              const QRectF &canvasRect) const override;

private:
    // Everything but the label text that decides how the marker looks.
    struct Geometry {
        QRectF canvasRect;
        QPointF position;
        QFont font;
        qreal pixelRatio = 1.0;
        QPen pen;
        QPen painterPen;
        int lineStyle = 0;
        Qt::Alignment alignment;
        int spacing = 0;
        Qt::Orientation orientation = Qt::Horizontal;
        bool operator==(const Geometry &other) const;
    };
    struct Part {
        QPixmap pixmap; // null when the part draws nothing
        QPoint at;
    };
    enum class Piece { Line, Label };

    Part render(Piece piece, const QPainter *painter) const;

    bool m_labelShown = true;
    mutable std::optional<Geometry> m_geometry;
    mutable std::optional<Part> m_line;
    mutable std::vector<std::pair<QwtText, Part>> m_labels;
};

#endif
