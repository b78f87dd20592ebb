#include "vk7248fp_patternFile.h"

#include "vk7248fp_csvReader.h"
#include "vk7248fp_importMath.h"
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

// Index of the first character that is not white space; size() if none.
int firstVisible(const QByteArray &content)
{
    int i = 0;
    while (i < content.size() && std::isspace(static_cast<unsigned char>(content[i])))
        ++i;
    return i;
}

QString tooLarge()
{
    return QStringLiteral("The file is larger than %1 MiB.")
        .arg(vk7248fp_importMath::maxFileBytes / (1024 * 1024));
}

} // namespace

Format formatOf(const QString &fileName, const QByteArray &content)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("vcd"))
        return Format::Vcd;
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
        return Format::Csv;
    const int first = firstVisible(content);
    return first < content.size() && content[first] == '$' ? Format::Vcd : Format::Csv;
}

bool read(const QString &fileName, const QByteArray &content, vk7248fp_loadedPattern *pattern,
          QString *error, vk7248fp_loadProgress *progress)
{
    if (content.size() > vk7248fp_importMath::maxFileBytes)
        return fail(error, fileName, tooLarge());
    if (firstVisible(content) == content.size())
        return fail(error, fileName, QStringLiteral("The file is empty."));
    QString reason;
    const bool ok = formatOf(fileName, content) == Format::Vcd
                        ? vk7248fp_vcdReader::read(content, pattern, &reason, progress)
                        : vk7248fp_csvReader::read(content, pattern, &reason, progress);
    return ok || fail(error, fileName, reason);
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
