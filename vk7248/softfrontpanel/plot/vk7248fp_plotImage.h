#ifndef VK7248FP_PLOTIMAGE_H
#define VK7248FP_PLOTIMAGE_H

#include <QByteArray>

class QwtPlot;

// A plot as it is on screen (curves, channel labels, axis) as the bytes of an
// image file, at the plot's on-screen size: PNG and JPEG at the screen's
// device pixel ratio, SVG and PDF as vector drawings of the same size.
namespace vk7248fp_plotImage {

enum class Format { Png, Svg, Pdf, Jpeg };

// Empty bytes when there is nothing to draw (no plot, an empty plot widget)
// or the image could not be made.
QByteArray render(QwtPlot *plot, Format format);

} // namespace vk7248fp_plotImage

#endif
