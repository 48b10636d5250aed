#pragma once
#include <QStringList>

// Puts a path at the front of the recent-file list: native separators become
// "/"; a path already listed (exact, case-sensitive; the last equal entry
// counts) moves to the front, otherwise it is inserted there and the list is
// cut to eight entries.
void addRecentFile(QStringList& recentFiles, const QString& path);
