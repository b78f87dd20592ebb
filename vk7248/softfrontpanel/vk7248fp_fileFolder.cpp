/*
 * Gives the folder file dialogs open in and records the folder of each file used, through the
 * panel settings.
 */
#include "vk7248fp_fileFolder.h"

#include "vk7248fp_panelSettings.h"

#include <QDir>
#include <QFileInfo>

namespace vk7248fp_fileFolder {

QString last()
{
    const QString kept = vk7248fp_panelSettings::lastFolder();
    // A kept folder that no longer exists falls back to home.
    if (!kept.isEmpty() && QFileInfo(kept).isDir())
        return kept;
    return QDir::homePath();
}

void remember(const QString &filePath)
{
    // An empty path leaves the kept folder unchanged.
    if (!filePath.isEmpty())
        vk7248fp_panelSettings::setLastFolder(QFileInfo(filePath).absolutePath());
}

} // namespace vk7248fp_fileFolder
