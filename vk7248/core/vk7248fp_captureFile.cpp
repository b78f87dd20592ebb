/*
 * Saves a capture to disk in one of three formats. Both save() overloads feed savePieces() through
 * a Pieces callback. savePieces() checks the path and its folder, takes the first piece before
 * opening a QSaveFile, writes piece after piece, and commits only when every write and flush
 * succeeded. The format save streams VCD and CSV as a header, then blocks of at most blockScans
 * scans, then for VCD an end piece; the sigrok form is made whole by write() first.
 */
#include "vk7248fp_captureFile.h"

#include "vk7248fp_capture.h"
#include "vk7248fp_csvWriter.h"
#include "vk7248fp_exportMath.h"
#include "vk7248fp_srWriter.h"
#include "vk7248fp_vcdWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <functional>

namespace vk7248fp_captureFile {

namespace {

bool fail(QString *error, const QString &path, const QString &reason)
{
    if (error)
        *error =
            QStringLiteral("Cannot save \"%1\": %2.").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

// The next piece of the file into `bytes`; false when there is none.
using Pieces = std::function<bool(QByteArray *bytes)>;

bool savePieces(const QString &path, const Pieces &next, QString *error)
{
    // Each check runs before QSaveFile is made, so a refused path creates nothing.
    if (path.isEmpty())
        return fail(error, path, QStringLiteral("no file name was given"));
    const QFileInfo info(path);
    // QSaveFile's own words for these cases name its temporary file, not the folder.
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists())
        return fail(error, path,
                    QStringLiteral("the folder \"%1\" does not exist")
                        .arg(QDir::toNativeSeparators(folder.filePath())));
    if (!folder.isDir())
        return fail(error, path,
                    QStringLiteral("\"%1\" is not a folder")
                        .arg(QDir::toNativeSeparators(folder.filePath())));
    if (info.isDir())
        return fail(error, path, QStringLiteral("it is a folder"));
    QByteArray bytes;
    // The first piece is taken before the file is opened; an empty first piece counts as a writer
    // that failed.
    if (!next(&bytes) || bytes.isEmpty())
        return fail(error, path, QStringLiteral("the file could not be made"));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, path, file.errorString());
    // commit() would keep a file cut short by a full disk: every write and the
    // flush are checked here, and the system's own words taken when Qt has none.
    do {
        // errno is cleared so that a code left from an earlier call is not taken as this write's
        // reason.
        errno = 0;
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            const int code = errno;
            QString reason = file.errorString();
            if (file.error() == QFileDevice::NoError || reason == QLatin1String("Unknown error"))
                reason = code ? qt_error_string(code)
                              : QStringLiteral("the file could not be written whole");
            // The temporary file is dropped, and the target keeps its contents.
            file.cancelWriting();
            return fail(error, path, reason);
        }
    } while (next(&bytes));
    if (!file.commit())
        return fail(error, path, file.errorString());
    return true;
}

} // namespace

Format formatFor(const QString &fileName, Format fallback)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(QLatin1String("vcd"), Qt::CaseInsensitive) == 0)
        return Format::Vcd;
    if (suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return Format::Csv;
    if (suffix.compare(QLatin1String("sr"), Qt::CaseInsensitive) == 0)
        return Format::Sr;
    // Only the last suffix counts: "a.csv.gz" has the suffix "gz" and takes the fallback.
    return fallback;
}

QByteArray write(Format format, const vk7248fp_capture &capture, int first, int count)
{
    switch (format) {
    case Format::Vcd: return vk7248fp_vcdWriter::write(capture, first, count);
    case Format::Csv: return vk7248fp_csvWriter::write(capture, first, count);
    case Format::Sr: return vk7248fp_srWriter::write(capture, first, count);
    }
    // Reached only for a value outside the enum; save() then refuses the empty result.
    return QByteArray();
}

bool save(const QString &path, const QByteArray &bytes, QString *error)
{
    // The callback gives `bytes` once and then reports no more, so savePieces writes it as a
    // single piece.
    bool given = false;
    return savePieces(
        path,
        [&](QByteArray *out) {
            if (given)
                return false;
            given = true;
            *out = bytes;
            return true;
        },
        error);
}

bool save(const QString &path, Format format, const vk7248fp_capture &capture, int first, int count,
          QString *error)
{
    namespace em = vk7248fp_exportMath;
    if (format == Format::Sr)
        return save(path, write(format, capture, first, count), error);
    const em::ScanRange range =
        capture.buffer ? em::scanRange(capture.scans, first, count) : em::ScanRange{0, 0};
    const int stride = em::groupsIn(capture.groupMask);
    const QString scans = em::scansText(range.first, range.count, capture.scans);
    vk7248fp_vcdWriter::Stream vcd(capture);
    vk7248fp_csvWriter::Stream csv(capture);
    // As write() makes it: the header, the scans block by block, and a VCD's
    // last time stamp.
    int done = -1; // -1: the header is next
    bool ended = false;
    return savePieces(
        path,
        [&](QByteArray *out) {
            if (done < 0) {
                done = 0;
                *out = format == Format::Vcd ? vcd.header(range.first, scans)
                                             : csv.header(range.first, scans);
                return true;
            }
            // An empty range, or a mask with no groups, ends the file after its header, with no
            // VCD end piece.
            if (range.count <= 0 || stride <= 0)
                return false;
            if (done < range.count) {
                // Worked example: 150000 scans go out as blocks of 65536, 65536 and 18928.
                const int n = std::min(blockScans, range.count - done);
                // size_t keeps the offset, the scan index times the stride, from overflowing int.
                const uint16_t *words =
                    capture.buffer + size_t(range.first + done) * size_t(stride);
                *out = format == Format::Vcd ? vcd.scans(words, n) : csv.scans(words, n);
                done += n;
                return true;
            }
            // Only VCD has a closing piece, and it is given once, after the last block.
            if (format == Format::Vcd && !ended) {
                ended = true;
                *out = vcd.end();
                return true;
            }
            return false;
        },
        error);
}

} // namespace vk7248fp_captureFile
