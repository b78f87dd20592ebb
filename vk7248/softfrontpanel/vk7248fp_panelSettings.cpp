/*
 * Reads and writes the panel's remembered values through an INI file opened anew in each call, so
 * every read sees the last write. A file's map is stored under its percent-encoded name together
 * with the signals' signature, and fileMap returns it only when that signature matches.
 */
#include "vk7248fp_panelSettings.h"

#include "vk5927fp_fcEnterAddress.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace vk7248fp_panelSettings {

namespace {

// A file name as one key of the INI file: "/" and "\" would open groups.
QString keyOf(const QString &fileName)
{
    // Percent-encoding turns each slash and backslash into an escape, so "a/b.txt" becomes the
    // single key "Mappings/a%2Fb.txt".
    return QStringLiteral("Mappings/") + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

} // namespace

QString filePath()
{
    const QString history = vk5927fp_fcEnterAddress::settingsFilePath(
        qEnvironmentVariable("ALLUSERSPROFILE"),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    // Only the folder of the history file's path is used; the INI sits beside it.
    return QFileInfo(history).absolutePath() + QStringLiteral("/vk7248fp.ini");
}

QString lastFolder()
{
    QSettings settings(filePath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("Files/LastFolder")).toString();
}

void setLastFolder(const QString &folder)
{
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Files/LastFolder"), folder);
}

std::optional<QString> fileMap(const QString &fileName, const QString &signature)
{
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.beginGroup(keyOf(fileName));
    // A stored signature that differs from `signature` gives none.
    if (settings.value(QStringLiteral("Signals")).toString() != signature)
        return std::nullopt;
    const QString map = settings.value(QStringLiteral("Channels")).toString();
    if (map.isEmpty())
        return std::nullopt;
    return map;
}

void setFileMap(const QString &fileName, const QString &signature, const QString &map)
{
    QSettings settings(filePath(), QSettings::IniFormat);
    if (map.isEmpty()) {
        // Removing the whole group drops signature and map together.
        settings.remove(keyOf(fileName));
        return;
    }
    settings.beginGroup(keyOf(fileName));
    settings.setValue(QStringLiteral("Signals"), signature);
    settings.setValue(QStringLiteral("Channels"), map);
}

} // namespace vk7248fp_panelSettings
