#pragma once
// "Brush.ini": the brush list from one run to the next, every brush's
// parameters in list order, the selected index and a format version. Tip
// images and scripts stay in the brush folders; a brush names them by bare
// file name.
//
// Besides the registered size ("width") a brush keeps its working size
// ("size") when the user changed it, so both come back after a restart.
//
// The brush panel owns the list; it reads the file once at start-up and
// writes it after every change of the list, its selection or a brush's
// values (see brush_list_append.h for keeping the engine's current brush
// valid while the list grows).
#include "engine/brush/brush_info.h"

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

// What a read yields.
struct BrushListContent {
    std::vector<vorn::CBrushInfo> brushes;
    // The stored selection ("activeIndex", 0 when absent); it may lie
    // outside the list, in which case nothing is to be selected.
    int activeIndex = 0;
    // The file had no version (or version 0): bitmap and scatter options were
    // converted from the older layout and a backup copy was made.
    bool olderFile = false;
};

class BrushListFile {
public:
    static constexpr int kVersion = 1;

    explicit BrushListFile(const QString& path) : path_(path) {}

    // The copy an older file gets before its first read: the path with
    // ".tl1523" appended. Made once, never overwritten.
    QString backupPath() const { return path_ + QStringLiteral(".tl1523"); }

    // The brushes up to the first section without "name". Every value is
    // held to its field's range: sizes 0.1..1000, the minimum size ratio and
    // the opacity 0..1, numbers that are not finite as 0 before that, the
    // group -1 or more, options within their preset's ranges (a script's
    // within int), a tip image or script whose name would reach out of its
    // folder as no file. A missing or unreadable file gives no brush; the
    // caller then builds the built-in set.
    BrushListContent read() const;

    // Replaces the file's content by the list, the selected index and the
    // version; false when the file could not be written (the old one stays).
    [[nodiscard]] bool write(const std::vector<vorn::CBrushInfo>& brushes, int activeIndex) const;
    // The same from the list's record (brushListRecord): a caller that keeps
    // the record of what the file holds makes it before the write, so that
    // nothing is left to fail once the file is in place.
    [[nodiscard]] bool write(const std::vector<std::pair<QString, QVariant>>& record) const;

private:
    QString path_;
};

// Every key and value the file holds for a list, in writing order: two
// lists the file would store alike give equal records.
using BrushListRecord = std::vector<std::pair<QString, QVariant>>;
BrushListRecord brushListRecord(const std::vector<vorn::CBrushInfo>& brushes, int activeIndex);

// The name under which the file stores a type: the brush list's names, but
// "pen" for the second edge type and for any number outside 0..15.
QString brushListFileTypeName(int type);

// The type a stored name selects, or -1 when the name selects none (the
// brush then stays a pen without a type call): "pen", unknown names and
// names in another case.
int brushTypeFromListFileName(const QString& name);
