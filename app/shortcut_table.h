#pragma once
// The keyboard-shortcut catalogue: one row for each of the 98 menu commands a
// key can be bound to, with the command's id, its localised menu title and
// caption and its key combination, and the combinations no command may take.
// The application context owns the one catalogue of a run; the shortcut file,
// the two shortcut dialogs and the installation on the menu actions all read
// and edit it. Application thread only.
#include <QList>
#include <QString>

// One row of the catalogue; a plain value.
struct ShortcutEntry {
    ShortcutEntry() = default;
    // A row with this id as caption, no category and no combination.
    explicit ShortcutEntry(const QString& entryId) : id(entryId), caption(entryId) {}

    // The key by which the file, the dialogs and the installer name the command.
    QString id;
    // Menu title and command text in the interface language, without mnemonics.
    QString category;
    QString caption;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    // A name of the key vocabulary (key_text.h); empty: no shortcut.
    QString key;

    bool hasKey() const { return !key.isEmpty(); }
    // Same key text (case-sensitive) and the same three modifiers.
    bool sameCombination(const ShortcutEntry& other) const
    {
        return key == other.key && ctrl == other.ctrl && shift == other.shift && alt == other.alt;
    }
    // Key and modifiers taken from `other`; id and texts stay.
    void takeCombination(const ShortcutEntry& other)
    {
        key = other.key;
        ctrl = other.ctrl;
        shift = other.shift;
        alt = other.alt;
    }
    void clearCombination() { takeCombination(ShortcutEntry()); }
};

class ShortcutTable {
public:
    // The catalogue rows with their default combinations and the reserved row.
    ShortcutTable();

    static constexpr int kRowCount = 98;
    static constexpr int kDefaultCount = 63;

    // Empties the lists and appends the catalogue rows in catalogue order and
    // the one reserved combination, Ctrl+W.
    void buildActionList();
    // Every row cleared, then the built-in combinations; texts stay.
    void setDefaults();
    void clearKeys();
    // The first row with the entry's id takes its combination; an unknown id
    // changes nothing.
    void assignKey(const ShortcutEntry& entry);
    void clearKey(const QString& id);
    // The first row with this id takes the texts; an unknown id changes nothing.
    void setTexts(const QString& id, const QString& caption, const QString& category);
    // The first row (all fields) whose combination equals the candidate's,
    // the candidate's own row included; `outEntry` is left alone when there
    // is none.
    bool findConflict(const ShortcutEntry& candidate, ShortcutEntry& outEntry) const;
    bool findReservedConflict(const ShortcutEntry& candidate, ShortcutEntry& outEntry) const;
    // Appends a copy of every row whose id starts with the prefix (an empty
    // prefix takes all), in catalogue order.
    void entriesWithPrefix(const QString& prefix, QList<ShortcutEntry>& outEntries) const;
    // The row with this id, null when there is none.
    const ShortcutEntry* find(const QString& id) const;

    // The combination as the key-sequence text "Ctrl+Shift+N": the modifiers
    // in the order Ctrl, Shift, Alt and the key, joined by "+". Empty for an
    // unknown id and a row without a key; a row holding a reserved
    // combination loses it here and gives an empty text.
    QString keySequenceText(const QString& id);

    // Writes every row to the shortcut file, replacing what it held; false
    // when the file could not be written (the old file then stays intact).
    [[nodiscard]] bool save(const QString& path) const;
    // When the file exists: every combination cleared, then each section's
    // combination given to the row of its id, up to the first section
    // without an id. A missing file changes nothing.
    void load(const QString& path);

    // The live catalogue, in catalogue order.
    QList<ShortcutEntry> entries;
    // The copy File > Shortcuts takes before its dialog and puts back on Cancel.
    QList<ShortcutEntry> backup;
    QList<ShortcutEntry> reserved;
};
