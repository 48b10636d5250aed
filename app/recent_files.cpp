/*
 * Keeps a most-recent-first path list, comparing paths with their separators made alike.
 */
#include "app/recent_files.h"

#include "app/config_file.h"

#include <QDir>

void addRecentFile(QStringList& recentFiles, const QString& path)
{
    const QString normal = QDir::fromNativeSeparators(path);
    const int found = recentFiles.lastIndexOf(normal);
    if (found >= 0) {
        recentFiles.move(found, 0);
        return;
    }
    recentFiles.prepend(normal);
    // A loop, because the list handed in may already exceed the limit by several.
    while (recentFiles.size() > kRecentFileCount)
        recentFiles.removeLast();
}
