#include "vk7248fp_fileFolder.h"

#include <QDir>
#include <QFileInfo>

namespace vk7248fp_fileFolder {

namespace {
QString &folder()
{
    static QString value = QDir::homePath();
    return value;
}
} // namespace

QString last()
{
    return folder();
}

void remember(const QString &filePath)
{
    if (!filePath.isEmpty())
        folder() = QFileInfo(filePath).absolutePath();
}

} // namespace vk7248fp_fileFolder
