// "Shortcut.ini": what a save writes, what a load applies, and round trips of
// every key name.
#include "app/key_text.h"
#include "app/shortcut_table.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace shortcut_file_test {

// Checks the shortcut file from both sides. Some tests save a table and read the result with
// QSettings or load it into a second table; others write INI text by hand and look at what a load
// makes of it. The fixture gives each test its own temporary folder, so files of one test cannot
// reach another. Results are mostly compared as combination texts through keyText, the same form
// the menu actions get.
class ShortcutFileTest : public ::testing::Test {
protected:
    // Only builds the name inside the temporary folder; nothing is created, which the missing-file
    // case relies on.
    QString path(const char* name = "Shortcut.ini") const { return dir.filePath(QLatin1String(name)); }

    // Writes an INI text as it stands.
    QString writeRaw(const char* name, const char* text) const
    {
        // The local QFile closes when the function returns, so the whole text is on disk before
        // the caller loads it.
        QFile file(path(name));
        // EXPECT and not ASSERT, because ASSERT leaves with a plain return and cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    }

    // Removes the folder and its contents when the fixture is destroyed.
    QTemporaryDir dir;
};

// Takes the table by non-const reference because building a text can change it: a row holding a
// reserved combination loses its key on the way.
QString keyText(ShortcutTable& table, const char* id)
{
    return table.keySequenceText(QLatin1String(id));
}

TEST_F(ShortcutFileTest, SaveWritesEveryRowInCatalogueOrder)
{
    const ShortcutTable table;
    ASSERT_TRUE(table.save(path()));
    QSettings file(path(), QSettings::IniFormat);
    // One INI group per row, named by the row's position counted from 0.
    EXPECT_EQ(file.childGroups().size(), ShortcutTable::kRowCount);
    EXPECT_EQ(file.value("0/id").toString(), QStringLiteral("FileNew"));
    EXPECT_EQ(file.value("0/key").toString(), QStringLiteral("N"));
    // Flags are stored as the words "true" and "false".
    EXPECT_EQ(file.value("0/ctrl").toString(), QStringLiteral("true"));
    EXPECT_EQ(file.value("0/shift").toString(), QStringLiteral("false"));
    EXPECT_EQ(file.value("0/alt").toString(), QStringLiteral("false"));
    EXPECT_EQ(file.value("5/id").toString(), QStringLiteral("FileExport"));
    // A row without a key still gets a "key" entry. value() would give an empty string for a
    // missing entry too, so contains() is needed to tell the two apart.
    EXPECT_TRUE(file.contains("5/key"));
    EXPECT_EQ(file.value("5/key").toString(), QString());
    // The last row: the catalogue has 98 rows, numbered 0 to 97.
    EXPECT_EQ(file.value("97/id").toString(), QStringLiteral("ToolHand"));
    // Captions and categories stay out of the file; they come from the menu texts.
    EXPECT_FALSE(file.contains("0/caption"));
    EXPECT_FALSE(file.contains("0/category"));
}

TEST_F(ShortcutFileTest, EveryKeyNameRoundTrips)
{
    // Each name of the vocabulary, each with a different modifier set, on
    // consecutive rows; then back into a fresh catalogue.
    const char* names[] = {"0", "9", "A", "Z", "F1", "F12", "-", "+", "=", "^", "\\", "@", "[", ";", ":", "]",
                           ",", ".", "/", "Backspace", "Return", "Insert", "Delete", "Up", "Down", "Left", "Right"};
    ShortcutTable written;
    // Without this the rows after the listed names would keep their built-in keys, and the
    // comparison below could not show that a load removes defaults.
    written.clearKeys();
    int i = 0;
    for (const char* name : names) {
        // A copy: the changes reach the table only through assignKey, which finds the row by its
        // id.
        ShortcutEntry entry = written.entries.at(i);
        entry.key = QString::fromUtf8(name);
        // The three low bits of i pick the modifiers, repeating after eight names. For i = 6, the
        // "-" key, Ctrl is off and Shift and Alt are on.
        entry.ctrl = i & 1;
        entry.shift = i & 2;
        entry.alt = i & 4;
        written.assignKey(entry);
        ++i;
    }
    ASSERT_TRUE(written.save(path()));

    // Starts with the built-in keys, so rows saved without a key match only if the load clears
    // them.
    ShortcutTable read;
    read.load(path());
    for (int row = 0; row < ShortcutTable::kRowCount; ++row) {
        const ShortcutEntry& a = written.entries.at(row);
        const ShortcutEntry& b = read.entries.at(row);
        EXPECT_EQ(b.id, a.id);
        EXPECT_TRUE(b.sameCombination(a)) << a.id.toStdString() << " " << a.key.toStdString();
        EXPECT_EQ(read.keySequenceText(b.id), written.keySequenceText(a.id));
    }
}

TEST_F(ShortcutFileTest, DefaultsRoundTripIncludingCtrlPlus)
{
    ShortcutTable written;
    ASSERT_TRUE(written.save(path()));
    ShortcutTable read;
    // With the defaults gone, each key compared below must have come from the file.
    read.clearKeys();
    read.load(path());
    // The key name is itself "+", so the text ends in two plus signs and must not be split at the
    // last one.
    EXPECT_EQ(keyText(read, "ViewZoomIn"), QStringLiteral("Ctrl++"));
    for (int row = 0; row < ShortcutTable::kRowCount; ++row)
        EXPECT_TRUE(read.entries.at(row).sameCombination(written.entries.at(row)));
}

TEST_F(ShortcutFileTest, LoadCases)
{
    struct Case {
        const char* name;
        const char* ini; // null: no file at all
        std::vector<std::pair<const char*, const char*>> texts;
    };
    // An existing file replaces the whole key set: all rows lose their keys, then sections 0, 1, 2
    // and so on are applied until one is missing. In the gap case sections 0 and 1 count and 3 is
    // never reached, so FileSave ends up empty. In the flag case "1" reads as true, but "yes" as
    // false, although QVariant::toBool would turn that string into true.
    const Case cases[] = {
        {"missing file keeps the defaults", nullptr, {{"FileNew", "Ctrl+N"}, {"ToolHand", "H"}}},
        {"one section: every other row loses its key", "[0]\nid=FileExport\nkey=F5\n",
         {{"FileExport", "F5"}, {"FileNew", ""}, {"ToolHand", ""}}},
        {"no section 0: nothing read, every key gone", "[1]\nid=FileNew\nkey=N\nctrl=true\n",
         {{"FileNew", ""}, {"ToolBrush", ""}}},
        {"a gap ends the reading",
         "[0]\nid=FileNew\nkey=F2\n[1]\nid=FileOpen\nkey=F3\n[3]\nid=FileSave\nkey=F4\n",
         {{"FileNew", "F2"}, {"FileOpen", "F3"}, {"FileSave", ""}}},
        {"an unknown id is skipped and reading goes on",
         "[0]\nid=FileOpenAsLayer\nkey=F2\n[1]\nid=FileOpen\nkey=F3\n", {{"FileOpen", "F3"}}},
        {"an id alone gives no shortcut", "[0]\nid=FileNew\n", {{"FileNew", ""}}},
        {"the later of two sections wins", "[0]\nid=FileNew\nkey=F2\n[1]\nid=FileNew\nkey=F3\nalt=true\n",
         {{"FileNew", "Alt+F3"}}},
        {"section numbers need not match positions", "[0]\nid=ToolHand\nkey=F7\nshift=true\n",
         {{"ToolHand", "Shift+F7"}}},
        {"flags that do not convert read as false", "[0]\nid=FileNew\nkey=N\nctrl=yes\nshift=1\nalt=\n",
         {{"FileNew", "Shift+N"}}},
        {"a reserved combination gives no shortcut", "[0]\nid=FileSave\nkey=W\nctrl=true\n", {{"FileSave", ""}}},
        {"two rows may share a combination", "[0]\nid=FileNew\nkey=F2\n[1]\nid=FileOpen\nkey=F2\n",
         {{"FileNew", "F2"}, {"FileOpen", "F2"}}},
        // Only key names the capture dialog produces are taken: "w" would
        // otherwise parse as W and slip past the reserved Ctrl+W.
        {"key names outside the vocabulary give no shortcut",
         "[0]\nid=FileNew\nkey=w\nctrl=true\n[1]\nid=FileOpen\nkey=\"Q, Ctrl+W\"\n[2]\nid=FileSave\nkey=Escape\n"
         "[3]\nid=FileSaveAs\nkey=F9\n",
         {{"FileNew", ""}, {"FileOpen", ""}, {"FileSave", ""}, {"FileSaveAs", "F9"}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A separate name for each case keeps the missing-file case from finding a file and one
        // case from reading another's.
        const QByteArray name = "case" + QByteArray::number(n++) + ".ini";
        const QString file = c.ini ? writeRaw(name.constData(), c.ini) : path(name.constData());
        // A new table with the built-in keys for each case, so an empty text means the load took
        // the key away.
        ShortcutTable table;
        table.load(file);
        for (const auto& [id, text] : c.texts)
            EXPECT_EQ(keyText(table, id), QString::fromUtf8(text)) << c.name << ": " << id;
    }
}

TEST_F(ShortcutFileTest, LoadReplacesOnlyCombinations)
{
    ShortcutTable table;
    // Texts are set before the load, so that a load rebuilding the rows from scratch would lose
    // them.
    table.setTexts(QStringLiteral("FileNew"), QStringLiteral("New"), QStringLiteral("File"));
    table.load(writeRaw("t.ini", "[0]\nid=FileNew\nkey=F2\n"));
    const ShortcutEntry* row = table.find(QStringLiteral("FileNew"));
    EXPECT_EQ(row->caption, QStringLiteral("New"));
    EXPECT_EQ(row->category, QStringLiteral("File"));
    EXPECT_EQ(row->key, QStringLiteral("F2"));
}

TEST_F(ShortcutFileTest, FailedSaveReportsAndKeepsTheOldFile)
{
    ShortcutTable table;
    ASSERT_TRUE(table.save(path()));
    QFile old(path());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The raw bytes of a good save, compared again after the failed ones.
    const QByteArray before = old.readAll();
    old.close();

    // A folder in place of the file cannot be replaced, even by root.
    const QString blocked = path("blocked.ini");
    // Creates a folder under the very name the save wants to use for its file.
    ASSERT_TRUE(QDir().mkpath(blocked));
    EXPECT_FALSE(table.save(blocked));
    // A file where the parent folder should be.
    EXPECT_FALSE(table.save(path() + QStringLiteral("/inside.ini")));
    // Opening the file again starts at its beginning, so readAll returns the full content. The
    // second failed save used this same file as a parent folder and must not have changed it.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), before);
}

}  // namespace shortcut_file_test
