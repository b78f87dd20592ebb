#ifndef VK7248FP_PATTERNFILE_H
#define VK7248FP_PATTERNFILE_H

#include "vk7248fp_captureFile.h"

#include <QByteArray>
#include <QString>

struct vk7248fp_loadedPattern;
struct vk7248fp_loadProgress;

// Loading a pattern from a file of any accepted kind: the one call the
// set-up dialog and the command-line tool make. Safe to run in another
// thread (QtConcurrent); it touches nothing but its arguments.
namespace vk7248fp_patternFile {

using Format = vk7248fp_captureFile::Format;

// By content: a zip archive is a sigrok session, a text whose first visible
// character (after any byte order mark) is "$" a VCD, other text CSV. Only
// when the content tells nothing (empty, blank) the extension decides
// (.vcd, .sr; anything else CSV).
Format formatOf(const QString &fileName, const QByteArray &content);

// "VCD", "CSV", "sigrok session".
QString formatName(Format format);

// Reads the file at `path` (at most vk7248fp_importMath::maxFileBytes,
// checked before reading) with the reader of its format. False with one
// message that names the file and says what is wrong (with the line number
// for a syntax error): it cannot be read, is no regular file, is empty or too
// large, holds binary data other than a sigrok session (described by its
// first bytes, never echoed), or its content cannot be loaded. When the name
// says another format than the content, the content wins and the message
// or a note says so. `pattern` is only changed on success.
bool load(const QString &path, vk7248fp_loadedPattern *pattern, QString *error,
          vk7248fp_loadProgress *progress = nullptr);

// The same for content already in memory; `fileName` picks the format and
// names the file in the message.
bool read(const QString &fileName, const QByteArray &content, vk7248fp_loadedPattern *pattern,
          QString *error, vk7248fp_loadProgress *progress = nullptr);

// Reads the file at `path` whole, as a capture to be shown ("Open
// Capture"): the same formats, checks and messages, but files up to
// vk7248fp_importMath::maxCaptureBytes (4 GiB) and up to
// vk7248fp_loadedPattern::maxCaptureScans scans, laid out as words
// (Layout::Words). The file is mapped into memory rather than copied; a
// file that another program cuts shorter while it is read ends the program
// (the system's SIGBUS). `capture` is only changed on success; a lack of
// memory for the scans is a message like any other.
bool loadCapture(const QString &path, vk7248fp_loadedPattern *capture, QString *error,
                 vk7248fp_loadProgress *progress = nullptr);

} // namespace vk7248fp_patternFile

#endif
