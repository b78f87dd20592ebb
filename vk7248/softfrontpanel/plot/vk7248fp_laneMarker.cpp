#include "vk7248fp_laneMarker.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <qwt_scale_map.h>
#include <qwt_symbol.h>

#include <cmath>

namespace {

constexpr size_t keptLabels = 6; // one a group

// Smallest rectangle of `image` (in device pixels) holding every pixel that
// is not fully transparent.
QRect paintedRect(const QImage &image)
{
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

bool integral(qreal v)
{
    return v == std::round(v);
}

} // namespace

bool vk7248fp_laneMarker::Geometry::operator==(const Geometry &other) const
{
    return canvasRect == other.canvasRect && position == other.position && font == other.font &&
           pixelRatio == other.pixelRatio && pen == other.pen && painterPen == other.painterPen &&
           lineStyle == other.lineStyle && alignment == other.alignment &&
           spacing == other.spacing && orientation == other.orientation;
}

void vk7248fp_laneMarker::draw(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap,
                               const QRectF &canvasRect) const
{
    // Pixmaps land on the very pixels the marker would paint only on a
    // raster device, shifted by whole pixels at a whole pixel ratio.
    const QTransform &transform = painter->transform();
    const bool pixelExact =
        painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster &&
        transform.type() <= QTransform::TxTranslate && integral(transform.dx()) &&
        integral(transform.dy()) && integral(painter->device()->devicePixelRatioF());
    // Kept pixmaps cover a horizontal band: a lane's line and label.
    const QwtSymbol *markerSymbol = symbol();
    const bool band = lineStyle() == HLine && !canvasRect.isEmpty() &&
                      !(markerSymbol && markerSymbol->style() != QwtSymbol::NoSymbol);
    if (!pixelExact || !band) {
        if (m_labelShown) {
            QwtPlotMarker::draw(painter, xMap, yMap, canvasRect);
        } else {
            // As QwtPlotMarker::draw() draws the line, without the label.
            const QPointF pos(xMap.transform(xValue()), yMap.transform(yValue()));
            drawLines(painter, canvasRect, pos);
        }
        return;
    }

    Geometry geometry;
    geometry.canvasRect = canvasRect;
    // A horizontal line and its label lie where the canvas and y say,
    // whatever x the page has scrolled to.
    geometry.position = QPointF(0.0, yMap.transform(yValue()));
    geometry.font = painter->font();
    geometry.pixelRatio = painter->device()->devicePixelRatioF();
    geometry.pen = linePen();
    geometry.painterPen = painter->pen();
    geometry.lineStyle = lineStyle();
    geometry.alignment = labelAlignment();
    geometry.spacing = spacing();
    geometry.orientation = labelOrientation();
    if (!m_geometry || !(*m_geometry == geometry)) {
        m_geometry = geometry;
        m_line.reset();
        m_labels.clear();
    }

    if (!m_line)
        m_line = render(Piece::Line, painter);
    if (!m_labelShown) {
        if (!m_line->pixmap.isNull())
            painter->drawPixmap(m_line->at, m_line->pixmap);
        return;
    }
    const Part *labelPart = nullptr;
    for (const auto &[text, part] : m_labels) {
        if (text == label())
            labelPart = &part;
    }
    if (!labelPart) {
        if (m_labels.size() >= keptLabels)
            m_labels.erase(m_labels.begin());
        m_labels.emplace_back(label(), render(Piece::Label, painter));
        labelPart = &m_labels.back().second;
    }
    const Part *parts[] = {&*m_line, labelPart};
    for (const Part *part : parts) {
        if (!part->pixmap.isNull())
            painter->drawPixmap(part->at, part->pixmap);
    }
}

vk7248fp_laneMarker::Part vk7248fp_laneMarker::render(Piece piece, const QPainter *painter) const
{
    // A band around the line wide and high enough for anything Qwt draws
    // for it, cut down to what was painted.
    const QSizeF text = label().textSize(m_geometry->font);
    const QRectF &canvas = m_geometry->canvasRect;
    const double marginX = text.width() + spacing() + 8.0;
    const double marginY = text.height() + spacing() + 8.0;
    const QRect band = QRectF(QPointF(canvas.left() - marginX, m_geometry->position.y() - marginY),
                              QPointF(canvas.right() + marginX, m_geometry->position.y() + marginY))
                           .toAlignedRect();
    const qreal ratio = m_geometry->pixelRatio;
    QImage image(band.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setFont(m_geometry->font);
        p.setRenderHints(painter->renderHints());
        p.translate(-band.topLeft());
        // The painter as QwtPlotMarker::draw() leaves it for each piece: a
        // label without a colour of its own takes the line's.
        p.setPen(m_geometry->painterPen);
        if (piece == Piece::Line) {
            drawLines(&p, canvas, m_geometry->position);
        } else {
            if (lineStyle() != NoLine)
                p.setPen(linePen());
            drawLabel(&p, canvas, m_geometry->position);
        }
    }
    QRect painted = paintedRect(image);
    if (painted.isEmpty())
        return {};
    // Whole logical pixels, so the pixmap goes back where it was cut from.
    const int r = int(ratio);
    painted.setCoords(painted.left() / r * r, painted.top() / r * r,
                      (painted.right() / r + 1) * r - 1, (painted.bottom() / r + 1) * r - 1);
    QPixmap pixmap = QPixmap::fromImage(image.copy(painted));
    pixmap.setDevicePixelRatio(ratio);
    return {pixmap, band.topLeft() + painted.topLeft() / r};
}
