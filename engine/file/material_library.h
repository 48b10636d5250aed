#pragma once
// The material library on disk: one folder per kind under the settings
// folder, each with its "material.ini", the copied images named by their UTC
// time of adding, and the "previews/" and "icons/" pictures made from them.
#include <QDateTime>
#include <QString>
#include <vector>

namespace vorn {

class CImage32;

struct TMaterialRecord {
    QString label;
    QString fileName;
    int width = 0;
    int height = 0;
};

struct TMaterialFolderRecord {
    QString label;
    std::vector<TMaterialRecord> materials;
};

// One kind's content in display order: folders first, then top-level
// materials.
struct TMaterialKindRecord {
    std::vector<TMaterialFolderRecord> folders;
    std::vector<TMaterialRecord> materials;
};

// "tile", "tone", "item" for kinds 1..3, empty otherwise.
QString MaterialKindFolderName(int kind);
// settingsFolder ends in "/"; the root has no trailing "/".
QString MaterialLibraryFolder(const QString& settingsFolder);
// Kind folder, ending in "/".
QString MaterialKindFolder(const QString& settingsFolder, int kind);
// The time-stamp name of a material copied from source: "yyyyMMddHHmmsszzz"
// in UTC, ".", the source's suffix.
QString MaterialFileName(const QString& sourcePath, const QDateTime& utc);

// Rewrites the kind's INI file whole: folder_N and material_N groups in a
// depth-first walk, a material inside a folder naming it by `folder`.
bool WriteMaterialIni(const QString& iniPath, const TMaterialKindRecord& kind);
// A missing file, or one too large to read, reads as an empty kind (the next
// write keeps the large one aside); numbering stops at the first gap;
// a folder without a label gets defaultFolderLabel. Memory running out
// throws std::bad_alloc, never gives a shortened list.
TMaterialKindRecord ReadMaterialIni(const QString& iniPath, const QString& defaultFolderLabel);

// Copies source into the kind folder under a fresh time-stamp name, reads it
// back and writes its icon and preview. A name taken by an earlier add (two
// adds in one millisecond) moves on to the next millisecond. On any failure
// the files written so far are removed and false is returned.
bool AddMaterialFile(const QString& settingsFolder, int kind, const QString& sourcePath, const QString& label,
                     TMaterialRecord& out, const QDateTime& utc = QDateTime::currentDateTimeUtc());

} // namespace vorn
