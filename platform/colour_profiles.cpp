/*
 * Builds lists of colour folders by probing candidate paths and keeping those that exist.
 * SystemFolders walks the shared data folders; SystemColorDirectories puts the user's two
 * candidates in front of that list, while GetSystemColorDirectory takes just its first entry.
 * Nothing is cached, so each call looks at the disk again.
 */
#include "platform/colour_profiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace vorn {

namespace {

void AddIfFolder(const QString& path, QStringList& folders)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return;
    // The canonical path has its symbolic links resolved, so two data folders that lead to the
    // same directory give one entry.
    const QString canonical = info.canonicalFilePath();
    if (!folders.contains(canonical))
        folders.append(canonical);
}

QStringList SystemFolders()
{
    QStringList folders;
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    for (const QString& dataDir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        // standardLocations lists the writable folder as well; skipping it keeps the user's own
        // folder out of the system-wide result.
        if (dataDir != user)
            AddIfFolder(dataDir + QStringLiteral("/color/icc"), folders);
    }
    return folders;
}

} // namespace

std::vector<std::wstring> SystemColorDirectories()
{
    QStringList folders;
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!user.isEmpty()) {
        AddIfFolder(user + QStringLiteral("/icc"), folders);
        AddIfFolder(user + QStringLiteral("/color/icc"), folders);
    }
    for (const QString& folder : SystemFolders()) {
        if (!folders.contains(folder))
            folders.append(folder);
    }
    std::vector<std::wstring> result;
    for (const QString& folder : folders)
        result.push_back(folder.toStdWString());
    return result;
}

std::wstring GetSystemColorDirectory()
{
    const QStringList folders = SystemFolders();
    return folders.isEmpty() ? std::wstring() : folders.first().toStdWString();
}

} // namespace vorn
