#ifndef VK7248FP_CAPTUREFILE_H
#define VK7248FP_CAPTUREFILE_H

#include <QByteArray>
#include <QString>

struct vk7248fp_capture;

// Saving a capture: which format a file name asks for, the bytes of that
// format (VCD, CSV or a sigrok session), and a write that either replaces the file whole or leaves
// it as it was.
namespace vk7248fp_captureFile {

enum class Format { Vcd, Csv, Sr };

// The format of a file name's extension (.vcd, .csv or .sr, in any case);
// any other name takes `fallback`, e.g. the filter chosen in a file dialog.
Format formatFor(const QString &fileName, Format fallback);

// The bytes of `capture`'s scans [first, first + count) in `format`.
QByteArray write(Format format, const vk7248fp_capture &capture, int first, int count);

// Writes `bytes` to `path` through a temporary file that replaces it only
// when everything was written. On failure (a missing folder, no permission,
// a full disk) returns false with one message naming the file and the
// reason; no partial file is left and an existing file keeps its contents.
// Empty bytes (a writer that could not make its file) are refused the same
// way.
bool save(const QString &path, const QByteArray &bytes, QString *error);

// Saves `capture`'s scans [first, first + count) in `format` to `path` the
// same way, whole or not at all: the bytes write() gives, VCD and CSV written
// piece by piece (blocks of blockScans), so that no capture, however long,
// needs its whole file in memory.
constexpr int blockScans = 65536;
bool save(const QString &path, Format format, const vk7248fp_capture &capture, int first, int count,
          QString *error);

} // namespace vk7248fp_captureFile

#endif
