/*
 * Turns a Qwt plot, at its current widget size, into the bytes of a PNG, JPEG, SVG or PDF file
 * held in memory. render checks the plot and its size, then hands off to raster, svg or pdf. Each
 * of these opens a QBuffer over a QByteArray, sets up a paint device on it and calls draw, which
 * paints the whole plot into a rectangle of that logical size. A missing plot, an empty size, or
 * an image that cannot be made or saved gives empty bytes.
 */
#include "vk7248fp_plotImage.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <qwt_plot.h>
#include <qwt_plot_renderer.h>

namespace vk7248fp_plotImage {

namespace {

void draw(QwtPlot *plot, QPaintDevice *device, const QSize &size)
{
    QPainter painter(device);
    // The rectangle is in logical units; on a raster image the device pixel ratio set by raster
    // scales it to real pixels.
    QwtPlotRenderer().render(plot, &painter, QRectF(QPointF(0, 0), QSizeF(size)));
}

QByteArray raster(QwtPlot *plot, const QSize &size, const char *format)
{
    // With a 400x300 plot at ratio 2, the image is 800x600 pixels; the painter still works in
    // 400x300 because the ratio is set on the image.
    const qreal ratio = plot->devicePixelRatioF();
    // JPEG keeps no transparency: the plot's background fills the image anyway.
    QImage image(size * ratio, qstrcmp(format, "JPEG") == 0 ? QImage::Format_RGB32
                                                            : QImage::Format_ARGB32_Premultiplied);
    // A null image, for example one whose pixels could not be allocated, gives empty bytes.
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(ratio);
    // Filled first, so that parts the renderer leaves unpainted show the widget's background and
    // not uninitialised pixels.
    image.fill(plot->palette().color(plot->backgroundRole()));
    draw(plot, &image, size);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG is saved at quality 95; -1 leaves PNG at Qt's default.
    if (!image.save(&buffer, format, qstrcmp(format, "JPEG") == 0 ? 95 : -1))
        return {};
    return bytes;
}

QByteArray svg(QwtPlot *plot, const QSize &size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    // The logical DPI makes sizes given in points come out as they do on screen.
    generator.setResolution(plot->logicalDpiX());
    generator.setTitle(plot->windowTitle());
    draw(plot, &generator, size);
    return bytes;
}

QByteArray pdf(QwtPlot *plot, const QSize &size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // One page of the plot's size, at the screen's resolution: a pixel
        // on screen is a unit on the page, so the sizes of text and lines
        // stay as they are shown.
        const int dpi = plot->logicalDpiX() > 0 ? plot->logicalDpiX() : 96;
        QPdfWriter writer(&buffer);
        writer.setResolution(dpi);
        // A 960x480 plot at 96 dpi gives a page of 720x360 points.
        writer.setPageSize(QPageSize(QSizeF(size) * 72.0 / dpi, QPageSize::Point, QString(),
                                     QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        draw(plot, &writer, size);
    }
    // The writer's scope has closed by here, so its output is in the buffer.
    return bytes;
}

} // namespace

QByteArray render(QwtPlot *plot, Format format)
{
    if (!plot)
        return {};
    const QSize size = plot->size();
    if (size.isEmpty())
        return {};
    switch (format) {
    case Format::Png: return raster(plot, size, "PNG");
    case Format::Jpeg: return raster(plot, size, "JPEG");
    case Format::Svg: return svg(plot, size);
    case Format::Pdf: return pdf(plot, size);
    }
    // Reached only by a value outside the enum.
    return {};
}

} // namespace vk7248fp_plotImage
