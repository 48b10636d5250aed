#pragma once
// "BrushGroup.ini", the brush list's group table, and "BrushSize.ini", the
// preset sizes of the brush-size panel. Each file is owned by one object; the
// panel that changes a table writes it at once (groups after every group
// command, sizes after the size dialog), so nothing waits for a normal close.
#include "engine/brush/brush_group.h"

#include <QString>

#include <vector>

class BrushGroupsFile {
public:
    explicit BrushGroupsFile(const QString& path) : path_(path) {}

    // The groups up to the first section without "name"; a group without
    // "expand" is expanded. A missing or unreadable file gives no group.
    std::vector<vorn::TBrushGroup> read() const;
    // Replaces the file's content; false when it could not be written.
    [[nodiscard]] bool write(const std::vector<vorn::TBrushGroup>& groups) const;

private:
    QString path_;
};

// The 26 built-in sizes, 0.5 to 1000.
std::vector<double> defaultBrushSizeList();

class BrushSizesFile {
public:
    explicit BrushSizesFile(const QString& path) : path_(path) {}

    // The sizes up to the first section without "size", as stored (a value
    // that is not a finite number reads as 0); the built-in list when there
    // is none.
    std::vector<double> read() const;
    // Replaces the file's content; false when it could not be written. An
    // empty list gives an empty file, which reads back as the built-in list.
    [[nodiscard]] bool write(const std::vector<double>& sizes) const;

private:
    QString path_;
};
