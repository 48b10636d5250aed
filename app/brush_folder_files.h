#pragma once
// Files that become brushes: copying a tip image or a script into the user's
// brush folders, and reading brush files for an import or a drop.
#include "engine/brush/brush_info.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Copies `source` into `folder` (which ends in "/") and returns the bare name
// of the copy: the seconds since 1970, "_" and the source's file name, with a
// counter ("<seconds>_2_<file name>", "_3_" ...) when that name is taken, so
// two files of one name copied within a second stay apart and no copy is ever
// mistaken for an older file. `baseName` receives the source's base name (up
// to its first "."). An empty result means nothing was copied (the source is
// unreadable or the folder not writable): the caller adds no brush.
QString copyIntoBrushFolder(const QString& source, const QString& folder, QString* baseName);
// The same at a given time, for tests.
QString copyIntoBrushFolderAt(const QString& source, const QString& folder, QString* baseName, qint64 secondsSince1970);

// Reads one brush file into a fresh default record; false when the file
// cannot be read as a brush.
using BrushFileReader = std::function<bool(const QString& path, vorn::CBrushInfo& outBrush)>;

struct BrushImport {
    // The brushes read, in the order of the paths.
    std::vector<vorn::CBrushInfo> brushes;
    // The files that could not be read; none of them gave a brush.
    QStringList unreadable;
};

// Reads every file; an unreadable one is skipped and listed (and logged), so
// it never enters the list as a default brush.
BrushImport readBrushFiles(const QStringList& paths, const BrushFileReader& reader);

// The warning the brush panel shows after an import or a drop with
// unreadable files: one line per file under a short explanation.
QString unreadableBrushFilesText(const QStringList& paths);
