#ifndef VK7248FP_PANELSETTINGS_H
#define VK7248FP_PANELSETTINGS_H

#include <QString>

#include <optional>

// What the panel remembers between runs besides the address history: the
// folder its file dialogs used last and, per pattern file name, where the
// user sent the file's signals. Kept in "vk7248fp.ini" beside the address
// history's "DefaultInstrDescr.ini" (the folder Quorvel under
// ALLUSERSPROFILE, else under the configuration directory). A missing or
// broken file reads as nothing remembered.
namespace vk7248fp_panelSettings {

QString filePath();

// Empty when none is remembered.
QString lastFolder();
void setLastFolder(const QString &folder);

// The channel map (vk7248fp_channelMap::toText) kept for a file named
// `fileName` (no folder) whose signals have `signature`; none for another
// file of that name.
std::optional<QString> fileMap(const QString &fileName, const QString &signature);
// An empty `map` forgets it.
void setFileMap(const QString &fileName, const QString &signature, const QString &map);

} // namespace vk7248fp_panelSettings

#endif
