/*
 * Builds the shortcut catalogue from one constant table, then edits and searches it by linear
 * scans over the row list, matching either an id or a whole combination. The constructor appends
 * bare rows first and hands out the built-in keys second, because keys are assigned by looking up
 * rows that already exist. Combinations stay split into key text and three flags until
 * keySequenceText joins them. That call also strips a row holding a reserved combination, so
 * asking for a text can change the catalogue.
 */
#include "app/shortcut_table.h"

#include "app/key_text.h"

namespace {

// Modifier bits of the built-in combinations.
constexpr int C = 1;
constexpr int S = 2;
constexpr int A = 4;

// The modifiers are a sum of C, S and A: EditResolution has C | A = 5, which entryOf splits into
// ctrl and alt set and shift clear.
struct CatalogueRow {
    const char* id;
    int modifiers;
    // Null: the row has no built-in combination.
    const char* key;
};

// Catalogue order: grouped by menu, every id starting with its menu's prefix,
// since the shortcut dialog picks a menu's rows by that prefix.
constexpr CatalogueRow kCatalogue[] = {
    {"FileNew", C, "N"}, {"FileNewClip", C | S, "N"}, {"FileOpen", C, "O"}, {"FileSave", C, "S"},
    {"FileSaveAs", C | S, "S"}, {"FileExport", 0, nullptr}, {"FilePrint", C, "P"}, {"FileEnv", C, "K"},
    {"FileShortcut", 0, nullptr},

    {"EditUndo", C, "Z"}, {"EditRedo", C, "Y"}, {"EditCut", C, "X"}, {"EditCopy", C, "C"}, {"EditPaste", C, "V"},
    {"EditTrim", 0, nullptr}, {"EditRotLeft", 0, nullptr}, {"EditRotRight", 0, nullptr},
    {"EditRotMirror", 0, nullptr}, {"EditResolution", C | A, "I"}, {"EditResize", C | A, "C"},

    {"LayerAdd32", 0, nullptr}, {"LayerAdd8", 0, nullptr}, {"LayerAdd1", 0, nullptr},
    {"LayerAddMask", 0, nullptr}, {"LayerAddStencil", 0, nullptr}, {"LayerAddFolder", 0, nullptr},
    {"LayerDuplicate", C, "J"}, {"LayerMerge", C, "E"}, {"LayerPropProtect", 0, nullptr},
    {"LayerPropClipping", 0, nullptr}, {"LayerPropLock", 0, nullptr}, {"LayerFill", 0, "Insert"},
    {"LayerClear", 0, "Delete"},

    {"FilterLevel", C, "L"}, {"FilterHue", C, "U"}, {"FilterToneCurve", 0, nullptr},
    {"FilterChannelOp", 0, nullptr}, {"FilterChromaticAberration", 0, nullptr}, {"FilterGauss", 0, nullptr},
    {"FilterMosaic", 0, nullptr}, {"FilterExtract", 0, nullptr}, {"FilterCloud", 0, nullptr},
    {"FilterSand", 0, nullptr},

    {"SelectAll", C, "A"}, {"SelectDeselect", C, "D"}, {"SelectInverse", C | S, "I"},
    {"SelectExpand", 0, nullptr}, {"SelectContract", 0, nullptr}, {"SelectTransform", C, "T"},
    {"SelectMesh", 0, nullptr}, {"SelectBorder", C, "B"}, {"SelectHighlight", 0, nullptr},

    {"SnapOff", 0, "1"}, {"SnapParallel", 0, "2"}, {"SnapCrisscross", 0, "3"}, {"SnapFour", 0, "4"},
    {"SnapRadial", 0, "5"}, {"SnapCircle", 0, "6"}, {"SnapCurve", 0, "7"}, {"Snap3D", 0, "8"},
    {"SnapDrawCurve", 0, nullptr}, {"SnapDrawCurveFade", 0, nullptr},

    {"ColorTransparent", S, "Z"}, {"ColorSwap", 0, "X"}, {"ColorInit", 0, "D"},

    {"ViewZoomIn", C, "+"}, {"ViewZoomOut", C, "-"}, {"ViewZoomAdjust", C, "0"}, {"ViewZoom100", 0, nullptr},
    {"ViewZoom200", 0, nullptr}, {"ViewRight", 0, "Right"}, {"ViewLeft", 0, "Left"}, {"ViewFlipInit", 0, "Up"},
    {"ViewFlip", 0, "Down"}, {"ViewGrid", C, "G"}, {"ViewOnion", 0, nullptr}, {"ViewOnionNextPrev", 0, nullptr},
    {"ViewOnionBase", 0, nullptr}, {"ViewOnionPlay", 0, nullptr}, {"ViewOnionUpper", C, "Up"},
    {"ViewOnionLower", C, "Down"},

    {"ToolBrush", 0, "B"}, {"ToolEraser", 0, "E"}, {"ToolDotBrush", S, "B"}, {"ToolMove", 0, "V"},
    {"ToolFill", 0, "N"}, {"ToolBucket", 0, "G"}, {"ToolGradient", S, "G"}, {"ToolSelect", 0, "M"},
    {"ToolLasso", 0, "L"}, {"ToolWand", 0, "W"}, {"ToolSelectPen", 0, "S"}, {"ToolSelectErase", S, "S"},
    {"ToolText", 0, "T"}, {"ToolObject", 0, "O"}, {"ToolDivide", S, "O"}, {"ToolSpoit", 0, "I"},
    {"ToolHand", 0, "H"},
};
// A row added or removed without changing kRowCount stops the build here.
static_assert(sizeof(kCatalogue) / sizeof(kCatalogue[0]) == ShortcutTable::kRowCount);

// Turns a constant row into the value type the list works with. A null key becomes an empty
// string, which hasKey reports as no shortcut.
ShortcutEntry entryOf(const char* id, int modifiers, const char* key)
{
    ShortcutEntry entry{QLatin1String(id)};
    entry.ctrl = (modifiers & C) != 0;
    entry.shift = (modifiers & S) != 0;
    entry.alt = (modifiers & A) != 0;
    entry.key = key ? QLatin1String(key) : QString();
    return entry;
}

// Copies the whole matching row out and stops at the first hit. Keyless combinations compare equal
// as well, so a candidate without key and modifiers finds the first blank row.
bool findIn(const QList<ShortcutEntry>& list, const ShortcutEntry& candidate, ShortcutEntry& outEntry)
{
    for (const ShortcutEntry& row : list) {
        if (row.sameCombination(candidate)) {
            outEntry = row;
            return true;
        }
    }
    return false;
}

} // namespace

ShortcutTable::ShortcutTable()
{
    buildActionList();
    setDefaults();
}

// Leaves the rows with their ids as captions and without keys; setDefaults has to follow for the
// built-in combinations. Both lists are emptied first, so a second call does not double them. The
// backup is not touched.
void ShortcutTable::buildActionList()
{
    entries.clear();
    reserved.clear();
    for (const CatalogueRow& row : kCatalogue)
        entries.append(ShortcutEntry(QLatin1String(row.id)));
    // Ctrl+W closes a canvas window on its own, outside the menus.
    reserved.append(entryOf("Researved::FileClose", C, "W"));
}

void ShortcutTable::setDefaults()
{
    // Rows with a null key are skipped below, so without this step they would keep a combination
    // assigned earlier.
    clearKeys();
    for (const CatalogueRow& row : kCatalogue) {
        if (row.key)
            assignKey(entryOf(row.id, row.modifiers, row.key));
    }
}

void ShortcutTable::clearKeys()
{
    for (ShortcutEntry& row : entries)
        row.clearCombination();
}

// Copies key and modifiers without looking for another row that already holds them; a caller that
// wants combinations to be unique asks findConflict first.
void ShortcutTable::assignKey(const ShortcutEntry& entry)
{
    for (ShortcutEntry& row : entries) {
        if (row.id == entry.id) {
            row.takeCombination(entry);
            return;
        }
    }
}

void ShortcutTable::clearKey(const QString& id)
{
    for (ShortcutEntry& row : entries) {
        if (row.id == id)
            row.clearCombination();
    }
}

void ShortcutTable::setTexts(const QString& id, const QString& caption, const QString& category)
{
    for (ShortcutEntry& row : entries) {
        if (row.id == id) {
            row.caption = caption;
            row.category = category;
            return;
        }
    }
}

bool ShortcutTable::findConflict(const ShortcutEntry& candidate, ShortcutEntry& outEntry) const
{
    return findIn(entries, candidate, outEntry);
}

bool ShortcutTable::findReservedConflict(const ShortcutEntry& candidate, ShortcutEntry& outEntry) const
{
    return findIn(reserved, candidate, outEntry);
}

// The output list is not emptied first, so results of several calls add up. The prefix
// "SnapDrawCurve" gives two rows, SnapDrawCurve itself and SnapDrawCurveFade.
void ShortcutTable::entriesWithPrefix(const QString& prefix, QList<ShortcutEntry>& outEntries) const
{
    for (const ShortcutEntry& row : entries) {
        if (row.id.startsWith(prefix))
            outEntries.append(row);
    }
}

// The pointer leads into the storage of entries. Use it before the list is next changed:
// rebuilding it, or a write that detaches it from a shared copy, can leave the pointer on old
// data.
const ShortcutEntry* ShortcutTable::find(const QString& id) const
{
    for (const ShortcutEntry& row : entries) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

QString ShortcutTable::keySequenceText(const QString& id)
{
    for (ShortcutEntry& row : entries) {
        if (row.id != id)
            continue;
        // Modifiers without a key are no shortcut: "Ctrl+" alone would read
        // back as Ctrl with the plus key.
        if (!row.hasKey())
            return QString();
        ShortcutEntry clash;
        // The row is cleared as well as refused, so the catalogue no longer lists a combination
        // that is not installed.
        if (findReservedConflict(row, clash)) {
            row.clearCombination();
            return QString();
        }
        QString text;
        if (row.ctrl)
            appendKeyToken(text, QStringLiteral("Ctrl"));
        if (row.shift)
            appendKeyToken(text, QStringLiteral("Shift"));
        if (row.alt)
            appendKeyToken(text, QStringLiteral("Alt"));
        appendKeyToken(text, row.key);
        return text;
    }
    return QString();
}
