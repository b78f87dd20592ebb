#ifndef VK7248FP_EXPORTCHOICE_H
#define VK7248FP_EXPORTCHOICE_H

#include "vk7248fp_exportMath.h"

#include <QString>
#include <QStringList>

// What the user asks for when keeping a capture from the window: the file a
// save dialog's answer names with its format, and the scans between the
// cursors. Every function takes whatever the caller has (cursors not
// placed or past the end, filter indexes out of range, odd names) and
// answers with something a save can use.
namespace vk7248fp_exportChoice {

struct Target {
    QString path;   // empty when the dialog was cancelled
    int format = 0; // index into the extensions
};

// The file and format for the name `typed` in a dialog whose filters have
// the `extensions` ("vcd", "csv"; without dots; "jpg|jpeg" for a format of
// two), filter `chosen` selected. A name with one of the extensions (in any
// case) takes that format; any other name takes the chosen filter's format,
// and a name without extension (or ending in a dot) gets the filter's (first)
// extension. A `chosen` outside the filters is taken as the first.
Target targetFor(const QString &typed, const QStringList &extensions, int chosen);

// The extensions of the formats a plot image is saved in, one entry a
// format as targetFor takes them: PNG, SVG, PDF, JPEG.
const QStringList &imageExtensions();
// Why an image cannot be saved under `path`: its extension names no image
// format the panel writes (a GIF, a TIFF, any other). Empty for a name
// with one of imageExtensions().
QString imageRefusal(const QString &path);

// The index of `filter` among `filters`; 0 when it is none of them.
int filterIndex(const QStringList &filters, const QString &filter);

// The scans from cursor `a` to cursor `b`, both included, in either order,
// cut to the `scans` a capture holds; none (count 0) when a cursor is not
// placed (negative).
vk7248fp_exportMath::ScanRange betweenCursors(int a, int b, int scans);

} // namespace vk7248fp_exportChoice

#endif
