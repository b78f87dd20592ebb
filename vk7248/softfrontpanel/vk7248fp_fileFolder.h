#ifndef VK7248FP_FILEFOLDER_H
#define VK7248FP_FILEFOLDER_H

#include <QString>

// The folder the panel's file dialogs open in: the one last used for saving
// or loading, for as long as the panel runs (the home folder at first).
namespace vk7248fp_fileFolder {

QString last();
// Remembers the folder of `filePath`.
void remember(const QString &filePath);

} // namespace vk7248fp_fileFolder

#endif
