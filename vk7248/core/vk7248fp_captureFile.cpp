#include "vk7248fp_captureFile.h"

#include "vk7248fp_csvWriter.h"
#include "vk7248fp_srWriter.h"
#include "vk7248fp_vcdWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace vk7248fp_captureFile {

namespace {

bool fail(QString *error, const QString &path, const QString &reason)
{
    if (error)
        *error =
            QStringLiteral("Cannot save \"%1\": %2.").arg(QDir::toNativeSeparators(path), reason);
    return false;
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
    return fallback;
}

QByteArray write(Format format, const vk7248fp_capture &capture, int first, int count)
{
    switch (format) {
    case Format::Vcd: return vk7248fp_vcdWriter::write(capture, first, count);
    case Format::Csv: return vk7248fp_csvWriter::write(capture, first, count);
    case Format::Sr: return vk7248fp_srWriter::write(capture, first, count);
    }
    return QByteArray();
}

bool save(const QString &path, const QByteArray &bytes, QString *error)
{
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
    if (bytes.isEmpty())
        return fail(error, path, QStringLiteral("the file could not be made"));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, path, file.errorString());
    // commit() would keep a file cut short by a full disk: the write and the
    // flush are checked here, and the system's own words taken when Qt has none.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const int code = errno;
        QString reason = file.errorString();
        if (file.error() == QFileDevice::NoError || reason == QLatin1String("Unknown error"))
            reason = code ? qt_error_string(code)
                          : QStringLiteral("the file could not be written whole");
        file.cancelWriting();
        return fail(error, path, reason);
    }
    if (!file.commit())
        return fail(error, path, file.errorString());
    return true;
}

} // namespace vk7248fp_captureFile
