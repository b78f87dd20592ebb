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

namespace vk7248fp_patternFile {

namespace {

bool fail(QString *error, const QString &path, const QString &reason)
{
    if (error)
        *error =
            QStringLiteral("Cannot load \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

// Index of the first character that is not white space (nor a byte order
// mark); size() if none.
int firstVisible(const QByteArray &content)
{
    int i = content.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < content.size() && std::isspace(static_cast<unsigned char>(content[i])))
        ++i;
    return i;
}

bool isZip(const QByteArray &content)
{
    return content.startsWith("PK\x03\x04") || content.startsWith("PK\x05\x06");
}

// Text has no NUL and no byte that cannot start or continue UTF-8 (or a
// Latin-1 letter) in its first few kilobytes.
bool looksBinary(const QByteArray &content)
{
    const int n = std::min(content.size(), 4096);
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
QString binaryStart(const QByteArray &content)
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
    QString bytes = QString::fromLatin1(content.left(8).toHex(' ').toUpper());
    for (const auto &k : kinds)
        if (content.startsWith(k.magic))
            return bytes + QStringLiteral(" (%1)").arg(QLatin1String(k.kind));
    return bytes;
}

QString tooLarge()
{
    return QStringLiteral("The file is larger than %1 MiB.")
        .arg(vk7248fp_importMath::maxFileBytes / (1024 * 1024));
}

} // namespace

Format formatOf(const QString &fileName, const QByteArray &content)
{
    if (isZip(content))
        return Format::Sr;
    const int first = firstVisible(content);
    if (first < content.size())
        return content[first] == '$' ? Format::Vcd : Format::Csv;
    // Nothing to tell by: the name says.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("vcd")  ? Format::Vcd
           : suffix == QLatin1String("sr") ? Format::Sr
                                           : Format::Csv;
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
    if (content.size() > vk7248fp_importMath::maxFileBytes)
        return fail(error, fileName, tooLarge());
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
    switch (format) {
    case Format::Vcd: ok = vk7248fp_vcdReader::read(content, pattern, &reason, progress); break;
    case Format::Csv: ok = vk7248fp_csvReader::read(content, pattern, &reason, progress); break;
    case Format::Sr: ok = vk7248fp_srReader::read(content, pattern, &reason, progress); break;
    }
    if (!ok)
        return fail(error, fileName,
                    readAs.isEmpty() ? reason : readAs + QLatin1Char(' ') + reason);
    if (!readAs.isEmpty())
        pattern->notes.prepend(readAs);
    return true;
}

bool load(const QString &path, vk7248fp_loadedPattern *pattern, QString *error,
          vk7248fp_loadProgress *progress)
{
    const QFileInfo info(path);
    if (info.isDir())
        return fail(error, path, QStringLiteral("It is a folder."));
    // A pipe or device could block the read or never end.
    if (info.exists() && !info.isFile())
        return fail(error, path, QStringLiteral("It is not a regular file."));
    if (info.size() > vk7248fp_importMath::maxFileBytes)
        return fail(error, path, tooLarge());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, path, file.errorString() + QLatin1Char('.'));
    // Bounded even if the file grew since its size was taken.
    const QByteArray content = file.read(vk7248fp_importMath::maxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(error, path, file.errorString() + QLatin1Char('.'));
    return read(path, content, pattern, error, progress);
}

} // namespace vk7248fp_patternFile
