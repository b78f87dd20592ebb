#include "vk7248fp_patternFile.h"

#include "vk7248fp_csvReader.h"
#include "vk7248fp_importMath.h"
#include "vk7248fp_loadedPattern.h"
#include "vk7248fp_srReader.h"
#include "vk7248fp_vcdReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <new>
#include <string_view>

namespace vk7248fp_patternFile {

namespace {

bool fail(QString *error, const QString &path, const QString &reason)
{
    if (error)
        *error =
            QStringLiteral("Cannot load \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

bool startsWith(std::string_view content, std::string_view start)
{
    return content.substr(0, start.size()) == start;
}

// Index of the first character that is not white space (nor a byte order
// mark); size() if none.
size_t firstVisible(std::string_view content)
{
    size_t i = startsWith(content, "\xEF\xBB\xBF") ? 3 : 0;
    while (i < content.size() && std::isspace(static_cast<unsigned char>(content[i])))
        ++i;
    return i;
}

bool isZip(std::string_view content)
{
    return startsWith(content, "PK\x03\x04") || startsWith(content, "PK\x05\x06");
}

// Text has no NUL and no byte that cannot start or continue UTF-8 (or a
// Latin-1 letter) in its first few kilobytes.
bool looksBinary(std::string_view content)
{
    const int n = int(std::min<size_t>(content.size(), 4096));
    int odd = 0;
    for (int i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(content[i]);
        if (c == 0)
            return true;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v')
            ++odd;
    }
    return odd * 20 > n;
}

// "89 50 4E 47 0D 0A 1A 0A (a PNG image)": how a binary file begins.
QString binaryStart(std::string_view content)
{
    static const struct {
        const char *magic;
        const char *kind;
    } kinds[] = {{"\x89PNG", "a PNG image"},
                 {"\xFF\xD8\xFF", "a JPEG image"},
                 {"GIF8", "a GIF image"},
                 {"%PDF", "a PDF document"},
                 {"\x1F\x8B", "gzip data"},
                 {"\x7F"
                  "ELF",
                  "a program"},
                 {"BM", "a bitmap image"},
                 {"\xD0\xCF\x11\xE0", "an Office document"}};
    const std::string_view first = content.substr(0, 8);
    QString bytes =
        QString::fromLatin1(QByteArray(first.data(), int(first.size())).toHex(' ').toUpper());
    for (const auto &k : kinds)
        if (startsWith(content, k.magic))
            return bytes + QStringLiteral(" (%1)").arg(QLatin1String(k.kind));
    return bytes;
}

QString tooLarge(int64_t maxBytes)
{
    return maxBytes % (int64_t(1) << 30) == 0
               ? QStringLiteral("The file is larger than %1 GiB.").arg(maxBytes >> 30)
               : QStringLiteral("The file is larger than %1 MiB.").arg(maxBytes >> 20);
}

Format formatOf(const QString &fileName, std::string_view content)
{
    if (isZip(content))
        return Format::Sr;
    const size_t first = firstVisible(content);
    if (first < content.size())
        return content[first] == '$' ? Format::Vcd : Format::Csv;
    // Nothing to tell by: the name says.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("vcd")  ? Format::Vcd
           : suffix == QLatin1String("sr") ? Format::Sr
                                           : Format::Csv;
}

// The reading shared by patterns and captures: `content` is the whole file.
bool readContent(const QString &fileName, std::string_view content, int64_t maxBytes,
                 vk7248fp_loadedPattern *pattern, QString *error, vk7248fp_loadProgress *progress,
                 const vk7248fp_loadedPattern::Limits &limits)
{
    if (int64_t(content.size()) > maxBytes)
        return fail(error, fileName, tooLarge(maxBytes));
    if (firstVisible(content) == content.size())
        return fail(error, fileName, QStringLiteral("The file is empty."));
    const Format format = formatOf(fileName, content);
    if (format != Format::Sr && looksBinary(content))
        return fail(error, fileName,
                    QStringLiteral("It holds binary data, starting with the bytes %1: no VCD, "
                                   "CSV or sigrok session.")
                        .arg(binaryStart(content)));
    // A name that says another format than the content: the content wins,
    // and the messages say how the file was read.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const std::optional<Format> named =
        suffix == QLatin1String("vcd") ? std::optional(Format::Vcd)
        : suffix == QLatin1String("csv") || suffix == QLatin1String("txt")
            ? std::optional(Format::Csv)
        : suffix == QLatin1String("sr") ? std::optional(Format::Sr)
                                        : std::nullopt;
    QString readAs;
    if (named && *named != format)
        readAs = QStringLiteral("The file is named .%1 but holds %2 and was read as such.")
                     .arg(suffix, formatName(format));
    QString reason;
    bool ok = false;
    const char *data = content.data();
    const auto size = int64_t(content.size());
    try {
        switch (format) {
        case Format::Vcd:
            ok = vk7248fp_vcdReader::read(data, size, pattern, &reason, progress, limits);
            break;
        case Format::Csv:
            ok = vk7248fp_csvReader::read(data, size, pattern, &reason, progress, limits);
            break;
        case Format::Sr:
            ok = vk7248fp_srReader::read(data, size, pattern, &reason, progress, limits);
            break;
        }
    } catch (const std::bad_alloc &) {
        ok = false;
        reason = QStringLiteral("There is not enough memory to read it.");
    }
    if (!ok)
        return fail(error, fileName,
                    readAs.isEmpty() ? reason : readAs + QLatin1Char(' ') + reason);
    if (!readAs.isEmpty())
        pattern->notes.prepend(readAs);
    return true;
}

// The checks before a file is read: no folder, no device, not too large.
bool checkFile(const QString &path, int64_t maxBytes, QString *error)
{
    const QFileInfo info(path);
    if (info.isDir())
        return fail(error, path, QStringLiteral("It is a folder."));
    // A pipe or device could block the read or never end.
    if (info.exists() && !info.isFile())
        return fail(error, path, QStringLiteral("It is not a regular file."));
    if (info.size() > maxBytes)
        return fail(error, path, tooLarge(maxBytes));
    return true;
}

} // namespace

Format formatOf(const QString &fileName, const QByteArray &content)
{
    return formatOf(fileName, std::string_view(content.constData(), size_t(content.size())));
}

QString formatName(Format format)
{
    switch (format) {
    case Format::Vcd: return QStringLiteral("VCD");
    case Format::Csv: return QStringLiteral("CSV");
    case Format::Sr: return QStringLiteral("sigrok session");
    }
    return QString();
}

bool read(const QString &fileName, const QByteArray &content, vk7248fp_loadedPattern *pattern,
          QString *error, vk7248fp_loadProgress *progress)
{
    return readContent(fileName, std::string_view(content.constData(), size_t(content.size())),
                       vk7248fp_importMath::maxFileBytes, pattern, error, progress, {});
}

bool load(const QString &path, vk7248fp_loadedPattern *pattern, QString *error,
          vk7248fp_loadProgress *progress)
{
    if (!checkFile(path, vk7248fp_importMath::maxFileBytes, error))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, path, file.errorString() + QLatin1Char('.'));
    // Bounded even if the file grew since its size was taken.
    const QByteArray content = file.read(vk7248fp_importMath::maxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(error, path, file.errorString() + QLatin1Char('.'));
    return read(path, content, pattern, error, progress);
}

bool loadCapture(const QString &path, vk7248fp_loadedPattern *capture, QString *error,
                 vk7248fp_loadProgress *progress)
{
    const int64_t maxBytes = vk7248fp_importMath::maxCaptureBytes;
    if (!checkFile(path, maxBytes, error))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, path, file.errorString() + QLatin1Char('.'));
    // Read as it was when opened, even if it grows meanwhile; one more byte
    // tells a file grown past the limit.
    const int64_t size = std::min<int64_t>(file.size(), maxBytes + 1);
    if (size == 0)
        return fail(error, path, QStringLiteral("The file is empty."));
    // Mapped, not copied: the text of a long capture may be many times the
    // size of its scans.
    if (const uchar *mapped = file.map(0, size)) {
        const bool ok = readContent(
            path, std::string_view(reinterpret_cast<const char *>(mapped), size_t(size)), maxBytes,
            capture, error, progress, vk7248fp_loadedPattern::captureLimits());
        file.unmap(const_cast<uchar *>(mapped));
        return ok;
    }
    // A file system that cannot map files: read into memory instead.
    std::string content;
    try {
        content.resize(size_t(size));
    } catch (const std::bad_alloc &) {
        return fail(error, path, QStringLiteral("There is not enough memory to read it."));
    }
    int64_t got = 0;
    while (got < size) {
        const qint64 n = file.read(content.data() + got, size - got);
        if (n < 0)
            return fail(error, path, file.errorString() + QLatin1Char('.'));
        if (n == 0)
            break;
        got += n;
    }
    content.resize(size_t(got));
    return readContent(path, content, maxBytes, capture, error, progress,
                       vk7248fp_loadedPattern::captureLimits());
}

} // namespace vk7248fp_patternFile
