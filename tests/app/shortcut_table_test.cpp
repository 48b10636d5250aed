// The shortcut catalogue: its rows and built-in combinations, the lookups the
// dialogs use and the combination text the menu actions get.
#include "app/key_text.h"
#include "app/shortcut_table.h"

#include <QSet>

#include <gtest/gtest.h>

namespace shortcut_table_test {

// Checks the in-memory shortcut table and the key texts below it. The table tests start from the
// built-in rows, edit them by id with entries made by combo, and look at the results through find,
// the conflict searches or keyText. The KeyText tests cover the layer beneath: key names for Qt
// key codes, the joining of tokens with "+", and the way back from text to a key sequence. The two
// meet in the rule that a default key must be a known key name. Building a text can change the
// table, so the order of calls matters for reserved combinations.
ShortcutEntry combo(const char* id, const char* key, bool ctrl = false, bool shift = false, bool alt = false)
{
    ShortcutEntry entry{QLatin1String(id)};
    entry.key = QLatin1String(key);
    entry.ctrl = ctrl;
    entry.shift = shift;
    entry.alt = alt;
    return entry;
}

// The reference is not const because keySequenceText drops a reserved combination from the row it
// is asked about.
QString keyText(ShortcutTable& table, const char* id)
{
    return table.keySequenceText(QLatin1String(id));
}

TEST(ShortcutTable_Catalogue, RowsDefaultsAndReservedRow)
{
    const ShortcutTable table;
    // The row count is 98, the sum of the menu sizes checked in the next test.
    ASSERT_EQ(table.entries.size(), ShortcutTable::kRowCount);
    int withDefault = 0;
    QSet<QString> ids;
    QSet<QString> combinations;
    for (const ShortcutEntry& row : table.entries) {
        // Until setTexts is called, the id serves as caption and the category is empty.
        EXPECT_EQ(row.caption, row.id);
        EXPECT_TRUE(row.category.isEmpty());
        ids.insert(row.id);
        if (!row.hasKey())
            continue;
        ++withDefault;
        // A built-in key outside the vocabulary would be lost on the next save and load, since a
        // load takes only known key names.
        EXPECT_TRUE(isKeyName(row.key)) << row.id.toStdString();
        // Flags come first as 0 or 1, then the key: Ctrl+N becomes "100N" and Ctrl+Shift+N "110N".
        // Equal strings therefore mean equal combinations.
        combinations.insert(QStringLiteral("%1%2%3%4").arg(row.ctrl).arg(row.shift).arg(row.alt).arg(row.key));
        ShortcutEntry clash;
        // No default may use a reserved combination, or its row would lose the key as soon as its
        // text is built.
        EXPECT_FALSE(table.findReservedConflict(row, clash)) << row.id.toStdString();
    }
    EXPECT_EQ(withDefault, ShortcutTable::kDefaultCount);
    EXPECT_EQ(ids.size(), ShortcutTable::kRowCount);
    EXPECT_EQ(combinations.size(), ShortcutTable::kDefaultCount) << "two defaults share a combination";

    ASSERT_EQ(table.reserved.size(), 1);
    const ShortcutEntry& reserved = table.reserved.first();
    // The id is compared letter by letter, so its spelling here has to match the table.
    EXPECT_EQ(reserved.id, QStringLiteral("Researved::FileClose"));
    EXPECT_EQ(reserved.caption, reserved.id);
    // Only key and modifiers are compared; the empty id given to combo does not matter.
    EXPECT_TRUE(reserved.sameCombination(combo("", "W", true)));
}

TEST(ShortcutTable_Catalogue, MenusAreContiguousRunsOfTheirPrefix)
{
    const ShortcutTable table;
    const std::pair<const char*, int> menus[] = {{"File", 9},  {"Edit", 11}, {"Layer", 13},
                                                 {"Filter", 10}, {"Select", 9}, {"Snap", 10},
                                                 {"Color", 3},  {"View", 16}, {"Tool", 17}};
    // Runs on across all menus. Each row found by prefix must be the next one in the table, which
    // proves that the menus follow each other in this order without gaps or mixing.
    int position = 0;
    for (const auto& [prefix, count] : menus) {
        QList<ShortcutEntry> rows;
        // The list is new for each menu, so its size counts that prefix alone.
        table.entriesWithPrefix(QLatin1String(prefix), rows);
        ASSERT_EQ(rows.size(), count) << prefix;
        for (const ShortcutEntry& row : rows)
            EXPECT_EQ(row.id, table.entries.at(position++).id) << prefix;
    }
    EXPECT_EQ(position, ShortcutTable::kRowCount);
    QList<ShortcutEntry> all;
    // An empty prefix matches every row.
    table.entriesWithPrefix(QString(), all);
    EXPECT_EQ(all.size(), ShortcutTable::kRowCount);
}

TEST(ShortcutTable_Catalogue, CombinationTexts)
{
    ShortcutTable table;
    // An empty text has several causes here: FileExport is a row without a key, FileOpenAsLayer is
    // not in the catalogue, and the reserved entry is not among the rows that give texts. An
    // unknown id is thus no error.
    const std::pair<const char*, const char*> texts[] = {
        {"FileNew", "Ctrl+N"},         {"FileNewClip", "Ctrl+Shift+N"}, {"ViewZoomIn", "Ctrl++"},
        {"ViewZoomOut", "Ctrl+-"},     {"LayerFill", "Insert"},         {"LayerClear", "Delete"},
        {"EditResize", "Ctrl+Alt+C"},  {"ViewOnionUpper", "Ctrl+Up"},   {"ColorTransparent", "Shift+Z"},
        {"SnapOff", "1"},              {"FileExport", ""},              {"FileOpenAsLayer", ""},
        {"Researved::FileClose", ""},
    };
    for (const auto& [id, text] : texts)
        EXPECT_EQ(keyText(table, id), QLatin1String(text)) << id;

    // All three modifiers come in the order Ctrl, Shift, Alt.
    table.assignKey(combo("FileExport", "F5", true, true, true));
    EXPECT_EQ(keyText(table, "FileExport"), QStringLiteral("Ctrl+Shift+Alt+F5"));
    // Modifiers without a key are no shortcut.
    table.assignKey(combo("FileExport", "", true));
    EXPECT_EQ(keyText(table, "FileExport"), QString());
}

TEST(ShortcutTable_Catalogue, ReservedCombinationIsDroppedWhenItsTextIsBuilt)
{
    ShortcutTable table;
    table.assignKey(combo("FileSave", "W", true));
    // This call does the dropping, so it has to come before the two checks on the row.
    EXPECT_EQ(keyText(table, "FileSave"), QString());
    EXPECT_FALSE(table.find(QStringLiteral("FileSave"))->hasKey());
    // The modifiers go along with the key, so no half combination is left behind.
    EXPECT_FALSE(table.find(QStringLiteral("FileSave"))->ctrl);
}

TEST(ShortcutTable_Edit, DefaultsReplaceUserKeysAndKeepTexts)
{
    ShortcutTable table;
    table.setTexts(QStringLiteral("FileExport"), QStringLiteral("Export"), QStringLiteral("File"));
    table.assignKey(combo("FileExport", "F5"));
    table.clearKey(QStringLiteral("FileNew"));
    // Confirms that both edits took hold before the defaults replace them.
    EXPECT_EQ(keyText(table, "FileExport"), QStringLiteral("F5"));
    EXPECT_EQ(keyText(table, "FileNew"), QString());

    table.setDefaults();
    // Restoring defaults also takes keys away: FileExport has none built in, so the user's F5 must
    // go.
    EXPECT_EQ(keyText(table, "FileExport"), QString());
    EXPECT_EQ(keyText(table, "FileNew"), QStringLiteral("Ctrl+N"));
    EXPECT_EQ(table.find(QStringLiteral("FileExport"))->caption, QStringLiteral("Export"));
    EXPECT_EQ(table.find(QStringLiteral("FileExport"))->category, QStringLiteral("File"));

    table.clearKeys();
    // Clearing has to reset the modifiers too; a row left with Ctrl alone would no longer equal an
    // empty combination.
    for (const ShortcutEntry& row : table.entries)
        EXPECT_FALSE(row.hasKey() || row.ctrl || row.shift || row.alt) << row.id.toStdString();
}

TEST(ShortcutTable_Edit, UnknownIdsChangeNothing)
{
    ShortcutTable table;
    // A list copy with its own state: later changes to the table do not show up in it.
    const QList<ShortcutEntry> before = table.entries;
    table.assignKey(combo("FileOpenAsLayer", "F9"));
    table.setTexts(QStringLiteral("FileOpenAsLayer"), QStringLiteral("x"), QStringLiteral("y"));
    table.clearKey(QStringLiteral("FileOpenAsLayer"));
    // An unknown id must not add a row. The size is settled first because the loop reads both
    // lists at the same index.
    ASSERT_EQ(table.entries.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        EXPECT_TRUE(table.entries.at(i).sameCombination(before.at(i)));
        EXPECT_EQ(table.entries.at(i).caption, before.at(i).caption);
    }
    // Callers have to test the result for null before using it.
    EXPECT_EQ(table.find(QStringLiteral("FileOpenAsLayer")), nullptr);
}

TEST(ShortcutTable_Conflicts, FirstRowWithTheCombinationIsReported)
{
    ShortcutTable table;
    // Real texts let the end of this test show that the found row is handed out with its caption
    // and category.
    table.setTexts(QStringLiteral("FileNew"), QStringLiteral("New"), QStringLiteral("File"));
    struct Case {
        ShortcutEntry candidate;
        const char* found; // null: none
    };
    // Key and all three modifiers must match. "N" with Ctrl finds FileNew, with Ctrl and Shift
    // FileNewClip, with no modifier ToolFill, and with Alt alone nothing. The candidate's own row
    // is not left out, so a caller asking about an unchanged key gets that same row back.
    const Case cases[] = {
        {combo("FileOpen", "N", true), "FileNew"},
        {combo("FileNew", "N", true), "FileNew"}, // its own row counts
        {combo("FileOpen", "n", true), nullptr},  // key names are case-sensitive
        {combo("FileOpen", "N", true, true), "FileNewClip"},
        {combo("FileOpen", "N"), "ToolFill"},
        {combo("FileOpen", "N", false, false, true), nullptr},
        {combo("FileOpen", "+", true), "ViewZoomIn"},
        {combo("FileOpen", "F5"), nullptr},
    };
    for (const Case& c : cases) {
        // The marker id shows that the output entry keeps its old content when no row matches.
        ShortcutEntry out = combo("untouched", "");
        const bool found = table.findConflict(c.candidate, out);
        EXPECT_EQ(found, c.found != nullptr) << c.candidate.key.toStdString();
        EXPECT_EQ(out.id, QLatin1String(c.found ? c.found : "untouched")) << c.candidate.key.toStdString();
    }
    ShortcutEntry out;
    ASSERT_TRUE(table.findConflict(combo("FileOpen", "N", true), out));
    EXPECT_EQ(out.caption, QStringLiteral("New"));
    EXPECT_EQ(out.category, QStringLiteral("File"));

    // Only the exact combination is reserved: W needs Ctrl, and adding Shift or Alt makes it free
    // again.
    const std::pair<ShortcutEntry, bool> reserved[] = {{combo("x", "W", true), true},
                                                       {combo("x", "W"), false},
                                                       {combo("x", "W", true, true), false},
                                                       {combo("x", "W", true, false, true), false}};
    for (const auto& [candidate, expected] : reserved) {
        ShortcutEntry clash;
        EXPECT_EQ(table.findReservedConflict(candidate, clash), expected);
    }
}

TEST(KeyText_Tokens, AppendJoinsWithPlus)
{
    // The first token gets no "+" in front. A token that is itself "+" is joined like the others,
    // so "Ctrl" and "+" give "Ctrl++".
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"", "N", "N"}, {"Ctrl", "Alt", "Ctrl+Alt"}, {"Ctrl", "+", "Ctrl++"}, {"Ctrl+Shift", "F1", "Ctrl+Shift+F1"}};
    for (const auto& [start, token, result] : cases) {
        QString text = QLatin1String(start);
        appendKeyToken(text, QLatin1String(token));
        EXPECT_EQ(text, QLatin1String(result));
    }
}

TEST(KeyText_Names, VocabularyOfQtKeys)
{
    // Two key codes share the name "^", so a name does not always lead back to the code it came
    // from.
    const std::pair<int, const char*> names[] = {
        {Qt::Key_0, "0"},           {Qt::Key_9, "9"},             {Qt::Key_A, "A"},
        {Qt::Key_Z, "Z"},           {Qt::Key_F1, "F1"},           {Qt::Key_F12, "F12"},
        {Qt::Key_Minus, "-"},       {Qt::Key_Plus, "+"},          {Qt::Key_Equal, "="},
        {Qt::Key_Acircumflex, "^"}, {Qt::Key_AsciiCircum, "^"},   {Qt::Key_Backslash, "\\"},
        {Qt::Key_At, "@"},          {Qt::Key_BracketLeft, "["},   {Qt::Key_Semicolon, ";"},
        {Qt::Key_Colon, ":"},       {Qt::Key_BracketRight, "]"},  {Qt::Key_Comma, ","},
        {Qt::Key_Period, "."},      {Qt::Key_Slash, "/"},         {Qt::Key_Backspace, "Backspace"},
        {Qt::Key_Return, "Return"}, {Qt::Key_Insert, "Insert"},   {Qt::Key_Delete, "Delete"},
        {Qt::Key_Up, "Up"},         {Qt::Key_Down, "Down"},       {Qt::Key_Left, "Left"},
        {Qt::Key_Right, "Right"},
        // Keys without a name: modifiers, F13, Escape, Space, Tab, Enter.
        {Qt::Key_Control, ""},      {Qt::Key_Shift, ""},          {Qt::Key_Alt, ""},
        {Qt::Key_F13, ""},          {Qt::Key_Escape, ""},         {Qt::Key_Space, ""},
        {Qt::Key_Tab, ""},          {Qt::Key_Enter, ""},          {0x61, ""},
    };
    for (const auto& [code, name] : names) {
        EXPECT_EQ(keyNameForQtKey(code), QLatin1String(name)) << std::hex << code;
        // Keys without a name have no text to read back, so only the empty result is checked for
        // them.
        if (*name == '\0')
            continue;
        EXPECT_TRUE(isKeyName(QLatin1String(name))) << name;
        // The name reads back as a Qt key sequence of that key, with the
        // modifiers the text carries.
        const QKeySequence sequence = keySequenceFromText(QStringLiteral("Ctrl+Alt+") + QLatin1String(name));
        // An unreadable text gives an empty sequence, so the count must be 1 before sequence[0] is
        // read.
        ASSERT_EQ(sequence.count(), 1) << name;
        // "^" reads back as Key_AsciiCircum, so that code is expected for Key_Acircumflex as well;
        // all other codes return unchanged.
        const int expected = code == Qt::Key_Acircumflex ? int(Qt::Key_AsciiCircum) : code;
        // Qt packs a combination into one number, the key code with the modifier bits set on top.
        EXPECT_EQ(sequence[0], expected | Qt::ControlModifier | Qt::AltModifier) << name;
    }
    // Near misses: a lower-case letter, function keys just outside F1 to F12 or with a leading
    // zero, a short form, a doubled letter and a trailing space. Names must match in full.
    for (const char* other : {"", "n", "F0", "F13", "F01", "Escape", "Space", "Ins", "Ctrl", "NN", "+ "})
        EXPECT_FALSE(isKeyName(QLatin1String(other))) << other;
}

TEST(KeyText_Names, ShiftCountsOnlyWithKeysThatNeedNoShiftForTheirCharacter)
{
    // Letters, digits, function keys and editing or arrow keys keep Shift as a real modifier.
    for (int key : {int(Qt::Key_0), int(Qt::Key_Q), int(Qt::Key_F12), int(Qt::Key_Backspace), int(Qt::Key_Return),
                    int(Qt::Key_Insert), int(Qt::Key_Delete), int(Qt::Key_Up), int(Qt::Key_Right)})
        EXPECT_TRUE(keyTakesShift(key)) << std::hex << key;
    // With symbol keys Shift may only be what types the character, so it does not count. Having a
    // name is therefore not enough: Key_Acircumflex has one and still gives false. Keys without a
    // name, such as Shift itself and F13, give false too.
    for (int key : {int(Qt::Key_Plus), int(Qt::Key_Minus), int(Qt::Key_At), int(Qt::Key_Colon), int(Qt::Key_Shift),
                    int(Qt::Key_F13), int(Qt::Key_Acircumflex)})
        EXPECT_FALSE(keyTakesShift(key)) << std::hex << key;
}

TEST(KeyText_Sequences, OnlySingleReadableCombinationsGiveASequence)
{
    EXPECT_EQ(keySequenceFromText(QStringLiteral("Ctrl+Shift+N")), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    EXPECT_EQ(keySequenceFromText(QStringLiteral("Ctrl++")), QKeySequence(Qt::CTRL | Qt::Key_Plus));
    // An empty result covers a missing key after "Ctrl+", unknown names, and "N, M", which Qt
    // would read as two key presses in a row.
    for (const char* bad : {"", "Ctrl+", "Ctrl+Nonsense", "N, M", "+++x"})
        EXPECT_TRUE(keySequenceFromText(QLatin1String(bad)).isEmpty()) << bad;
}

}  // namespace shortcut_table_test
