/*
 * Turns what the user gives at save time into something a save can use. targetFor picks the file
 * path and format from the typed name and the dialog's extension list. imageRefusal checks a name
 * against imageExtensions. filterIndex maps a filter's text back to its index. betweenCursors
 * leaves the cutting to vk7248fp_exportMath::scanRange. No state is kept between calls;
 * imageExtensions builds its list once and hands out the same one every time.
 */
#include "vk7248fp_exportChoice.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace vk7248fp_exportChoice {

Target targetFor(const QString &typed, const QStringList &extensions, int chosen)
{
    Target target;
    // `chosen` is clamped before anything else because it later indexes `extensions` to pick the
    // suffix that gets appended.
    if (chosen < 0 || chosen >= extensions.size())
        chosen = 0;
    target.format = chosen;
    // A cancelled dialog keeps an empty path, but the format is still the one chosen.
    if (typed.isEmpty())
        return target;
    target.path = typed;
    // QFileInfo takes the text after the last dot of the file name: "run.csv" gives "csv", and
    // "run." or "run" give an empty suffix.
    const QString suffix = QFileInfo(typed).suffix();
    for (int i = 0; i < extensions.size(); ++i) {
        for (const QString &alternative : extensions[i].split(QLatin1Char('|'))) {
            // A known suffix wins over the selected filter: typing "run.vcd" with the csv filter
            // chosen gives the vcd index.
            if (suffix.compare(alternative, Qt::CaseInsensitive) == 0) {
                target.format = i;
                return target;
            }
        }
    }
    // Only a name without a suffix gets one; "run.txt" stays as it is and takes the chosen format.
    // A path ending in a separator has no file name, so nothing is added to it. The non-empty
    // check keeps extensions[chosen] valid, since `chosen` may have been reset to 0.
    if (suffix.isEmpty() && !extensions.isEmpty() && !QFileInfo(typed).fileName().isEmpty()) {
        if (!typed.endsWith(QLatin1Char('.')))
            target.path += QLatin1Char('.');
        // The first spelling of a format with two is used: "jpg|jpeg" adds "jpg".
        target.path += extensions[chosen].section(QLatin1Char('|'), 0, 0);
    }
    return target;
}

const QStringList &imageExtensions()
{
    static const QStringList extensions{QStringLiteral("png"), QStringLiteral("svg"),
                                        QStringLiteral("pdf"), QStringLiteral("jpg|jpeg")};
    return extensions;
}

QString imageRefusal(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    // A name without a suffix is not refused; targetFor will add one.
    if (suffix.isEmpty())
        return QString();
    for (const QString &extension : imageExtensions())
        for (const QString &alternative : extension.split(QLatin1Char('|')))
            if (suffix.compare(alternative, Qt::CaseInsensitive) == 0)
                return QString();
    return QStringLiteral("Cannot save \"%1\": a plot image is saved as PNG, JPEG, SVG or PDF "
                          "(.png, .jpg, .svg or .pdf), not as .%2.")
        .arg(QDir::toNativeSeparators(path), suffix);
}

int filterIndex(const QStringList &filters, const QString &filter)
{
    // indexOf gives -1 for a filter that is not in the list, and max turns that into 0.
    return std::max(0, int(filters.indexOf(filter)));
}

vk7248fp_exportMath::ScanRange betweenCursors(int a, int b, int scans)
{
    // A negative cursor means it is not placed.
    if (a < 0 || b < 0)
        return {0, 0};
    const int first = std::min(a, b);
    // As a 64-bit sum: the far cursor may sit anywhere an int reaches.
    const long long count = (long long)std::max(a, b) - first + 1;
    // Example: a 10, b 3 gives first 3 and count 8. Capping at `scans` keeps the count inside int
    // before the cast; scanRange then cuts it to scans - first.
    return vk7248fp_exportMath::scanRange(scans, first, int(std::min<long long>(count, scans)));
}

} // namespace vk7248fp_exportChoice
