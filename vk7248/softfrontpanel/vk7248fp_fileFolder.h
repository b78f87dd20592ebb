#ifndef VK7248FP_FILEFOLDER_H
#define VK7248FP_FILEFOLDER_H

#include <QString>

// The folder the panel's file dialogs open in: the one last used for saving
// or loading, kept in the panel's settings between runs
// (vk7248fp_panelSettings); the home folder at first, or when the one kept
// is gone.
namespace vk7248fp_fileFolder {

QString last();
// Remembers the folder of `filePath`.
void remember(const QString &filePath);

} // namespace vk7248fp_fileFolder

#endif
