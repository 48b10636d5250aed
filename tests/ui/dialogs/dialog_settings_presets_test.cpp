// Presets on disk: what a save writes and lists, what a restore accepts,
// and how a broken index or preset file is taken.
#include "ui/dialogs/dialog_settings_presets.h"

#include "support/file_size_limit.h"
#include "support/no_plain_file.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace dialog_settings_presets_test {

class PresetDialog : public DialogSettingRestorableBase {
public:
    QString settingsKey() const override { return QStringLiteral("dialogSettings/PresetDialog/"); }
    QJsonObject toJson() const override { return settings; }
    void fromJson(const QJsonObject& object) override
    {
        settings = object;
        // Counting the calls tells a refused restore from one that delivers the same settings
        // again.
        ++restored;
    }
    QJsonObject settings;
    int restored = 0;
};

// Creates the parent folder first, so a test can write into a preset folder that no save has made
// yet. A short write counts as a failure.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A missing file gives a marker text instead of an empty array, so a comparison can tell a lost
// file from an emptied one.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class DialogSettingsPresetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        dialog_presets::setSettingsFolderForTest(dir.path());
        // The tail repeats PresetDialog::settingsKey(); if the two differed, the tests would look
        // in a folder that the saves never use.
        folder = dir.path() + QStringLiteral("/dialogSettings/PresetDialog/");
    }
    void TearDown() override { dialog_presets::setSettingsFolderForTest(QString()); }
    QTemporaryDir dir;
    QString folder;
};

TEST_F(DialogSettingsPresetsTest, TwoSavesListInOrderWithDistinctFilesAndKeepUnicodeAndLineBreaks)
{
    PresetDialog dialog;
    dialog.settings = {{QStringLiteral("radius"), 12}};
    const QString title = QStringLiteral("Weiche Kante \u00e9\u6f2b");
    const QString note = QStringLiteral("first line\nsecond line");
    ASSERT_TRUE(dialog_presets::savePreset(dialog, title, note));
    // The dialog now holds 3, so reading 12 after the restore below proves that the value came
    // from the first file.
    dialog.settings = {{QStringLiteral("radius"), 3}};
    ASSERT_TRUE(dialog_presets::savePreset(dialog, QStringLiteral("second"), QString()));

    const QJsonArray index = dialog_presets::readIndex(folder);
    ASSERT_EQ(index.size(), 2);
    const QJsonObject first = index.at(0).toObject();
    const QJsonObject second = index.at(1).toObject();
    EXPECT_EQ(first.value(QStringLiteral("title")).toString(), title);
    EXPECT_EQ(first.value(QStringLiteral("note")).toString(), note);
    EXPECT_EQ(second.value(QStringLiteral("title")).toString(), QStringLiteral("second"));
    const QString name1 = first.value(QStringLiteral("fileName")).toString();
    const QString name2 = second.value(QStringLiteral("fileName")).toString();
    // The saves follow each other directly, so the names must differ even when both fall within
    // the same second.
    EXPECT_NE(name1, name2);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}_[0-9]{14}\\.json$")).match(name1).hasMatch()) << name1.toStdString();

    // The preset file is the settings object alone, compact.
    QFile f(folder + name1);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("{\"radius\":12}"));

    dialog.restoreSettings(name1);
    EXPECT_EQ(dialog.settings.value(QStringLiteral("radius")).toInt(), 12);
}

TEST_F(DialogSettingsPresetsTest, AnIndexHoldingAnObjectBecomesAnArrayOfTheNewEntry)
{
    // The index is valid JSON but no array, so an entry cannot simply be appended to it.
    ASSERT_TRUE(WriteFile(folder + QStringLiteral("files.json"), "{}"));
    PresetDialog dialog;
    dialog.settings = {{QStringLiteral("a"), 1}};
    ASSERT_TRUE(dialog_presets::savePreset(dialog, QStringLiteral("x"), QString()));
    EXPECT_EQ(dialog_presets::readIndex(folder).size(), 1);
}

TEST_F(DialogSettingsPresetsTest, AnUnreadableIndexIsKeptAsBackupBeforeItIsReplaced)
{
    // A backup is expected where the old text could still hold entries: the list cut short and the
    // object with a member. An empty object or array has nothing to lose. In all four cases the
    // new index lists just the new preset; the old entry is not recovered from the broken text.
    struct Case {
        QByteArray index;
        bool keptAside;
    } const cases[] = {
        {QByteArray("[{\"title\":\"old\",\"fileName\":\"a.json\"}"), true}, // cut short
        {QByteArray("{\"entries\":[]}"), true},
        {QByteArray("{}"), false},
        {QByteArray("[]"), false},
    };
    for (const Case& c : cases) {
        // Also removes the backup of the case before, which would otherwise make the two cases
        // without one fail.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(WriteFile(folder + QStringLiteral("files.json"), c.index));
        PresetDialog dialog;
        dialog.settings = {{QStringLiteral("a"), 1}};
        ASSERT_TRUE(dialog_presets::savePreset(dialog, QStringLiteral("new"), QString()));
        EXPECT_EQ(dialog_presets::readIndex(folder).size(), 1) << c.index.constData();
        QFile backup(folder + QStringLiteral("files.json.bak"));
        EXPECT_EQ(backup.exists(), c.keptAside) << c.index.constData();
        if (c.keptAside && backup.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(backup.readAll(), c.index);
        }
    }
}

TEST_F(DialogSettingsPresetsTest, EmptySettingsAreNeitherWrittenNorListed)
{
    // The settings stay as constructed, an object without members, which savePreset must refuse
    // before it writes a preset or an index.
    PresetDialog dialog;
    EXPECT_FALSE(dialog_presets::savePreset(dialog, QStringLiteral("x"), QString()));
    EXPECT_TRUE(dialog_presets::readIndex(folder).isEmpty());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("files.json")));
}

TEST_F(DialogSettingsPresetsTest, PresetFilesThatAreNotAnObjectWithMembersRestoreNothing)
{
    // The explicit length 15 keeps the zero byte and what follows: 7 bytes of JSON, 1 zero and 7
    // letters. Without it the array would end at the zero and the case would test nothing new. The
    // last case is an object with a usable member, yet the deep second member makes the whole file
    // refused.
    struct Case {
        QByteArray bytes;
        int restored;
    } const cases[] = {
        {QByteArray("[]"), 0},
        {QByteArray("{}"), 0},
        {QByteArray("{\"a\":"), 0},
        {QByteArray(), 0},
        {QByteArray("{\"a\":1}"), 1},
        // Bytes after a zero byte are not part of the text.
        {QByteArray("{\"a\":1}\0garbage", 15), 1},
        // Nested 100,000 deep, as a whole and in one member.
        {QByteArray(100000, '[') + QByteArray(100000, ']'), 0},
        {"{\"a\":1,\"deep\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new dialog for each case starts the count at 0 again.
        PresetDialog dialog;
        const QString name = QStringLiteral("p%1.json").arg(n++);
        ASSERT_TRUE(WriteFile(folder + name, c.bytes));
        dialog.restoreSettings(name);
        EXPECT_EQ(dialog.restored, c.restored) << c.bytes.constData();
    }
}

TEST_F(DialogSettingsPresetsTest, NestingPastTheParsersLimitIsAnErrorAndWithinItIsKept)
{
    // The outer object adds one level to the arrays: 1000 arrays make a depth of 1001, which
    // parses, and 1025 make 1026, which does not.
    struct Case {
        int levels;
        bool parsed;
    } const cases[] = {{1000, true}, {1025, false}, {100000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        const QByteArray text = "{\"a\":" + QByteArray(c.levels, '[') + QByteArray(c.levels, ']') + "}";
        QJsonParseError error{};
        const QJsonDocument document = dialog_presets::parsePresetBytes(text, &error);
        EXPECT_EQ(error.error == QJsonParseError::NoError, c.parsed);
        EXPECT_EQ(document.isObject(), c.parsed);
        if (!c.parsed) {
            // The brackets are balanced, so depth is the only possible complaint; a different
            // error would mean that the text was refused for another reason.
            EXPECT_EQ(error.error, QJsonParseError::DeepNesting);
        }
    }
}

// Files that never end (a link to a device) or pass the length no preset
// comes near read as nothing, after at most that length.
TEST_F(DialogSettingsPresetsTest, FilesLongerThanAnyPresetReadAsNothing)
{
    // Making a link does not create the folder, so it has to exist first.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("files.json")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("endless.json")));
    EXPECT_TRUE(dialog_presets::readIndex(folder).isEmpty());
    PresetDialog dialog;
    dialog.restoreSettings(QStringLiteral("endless.json"));
    EXPECT_EQ(dialog.restored, 0);

    QFile file(folder + QStringLiteral("endless.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    bool tooLong = false;
    // Read directly to see the flag, which the empty results above cannot show: an empty array
    // alone could also mean an empty file.
    EXPECT_TRUE(dialog_presets::readPresetFile(file, &tooLong).isEmpty());
    EXPECT_TRUE(tooLong);
    const QByteArray small = "{\"a\":1}";
    ASSERT_TRUE(WriteFile(folder + QStringLiteral("small.json"), small));
    QFile smallFile(folder + QStringLiteral("small.json"));
    ASSERT_TRUE(smallFile.open(QIODevice::ReadOnly));
    // tooLong is still true from the read before, so this call must also clear it, not only set it
    // when a file is too long.
    EXPECT_EQ(dialog_presets::readPresetFile(smallFile, &tooLong), small);
    EXPECT_FALSE(tooLong);
}

// A preset or an index under a name that is no plain file is never waited
// for: a pipe or a device reads as nothing, as a file too long for a preset
// does; a folder cannot be read, which the restore says.
TEST_F(DialogSettingsPresetsTest, NamesThatAreNoFileReadAsNothingWithoutWaiting)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    // Counts and closes whatever box comes up, so a box never holds the test.
    int boxes = 0;
    // A modal box runs its own event loop, in which this timer still fires; closing the box there
    // lets restoreSettings return.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&boxes] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            ++boxes;
            box->close();
        }
    });
    closer.start();
    const QByteArray preset = "{\"a\":1}";
    int n = 0;
    for (const test::ENoPlainFile kind : test::kNoPlainFiles) {
        SCOPED_TRACE(test::NoPlainFileName(kind));
        // A new name for each kind, so that nothing left from the kind before can be met again.
        const QString name = QStringLiteral("case%1.json").arg(++n);
        const test::TNoPlainFile thing(kind, folder + name, preset);
        ASSERT_TRUE(thing.made());
        PresetDialog dialog;
        // Set back before the restore, so the count belongs to this kind alone.
        boxes = 0;
        dialog.restoreSettings(name);
        ASSERT_EQ(thing.waitedOn(), 0) << "the open waited for a writer";
        EXPECT_EQ(dialog.restored, 0);
        // Only the folder raises a message, exactly one; the other kinds restore nothing without a
        // word.
        EXPECT_EQ(boxes, kind == test::ENoPlainFile::kFolder ? 1 : 0);

        // Clears away the preset case, so the same kind can now stand in the place of the index.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        // The preset is wrapped in an array to make a valid index of one entry. If it were taken,
        // the list would have size 1 instead of being empty.
        const test::TNoPlainFile index(kind, folder + QStringLiteral("files.json"), "[" + preset + "]");
        ASSERT_TRUE(index.made());
        EXPECT_TRUE(dialog_presets::readIndex(folder).isEmpty());
        ASSERT_EQ(index.waitedOn(), 0) << "the open waited for a writer";
    }
}

TEST_F(DialogSettingsPresetsTest, AMissingDefaultPresetIsSilent)
{
    // Nothing was saved, so default.json does not exist. No timer closes boxes in this test, so a
    // modal message would keep it from ending.
    PresetDialog dialog;
    dialog.restoreSettings(QStringLiteral("default.json"));
    EXPECT_EQ(dialog.restored, 0);
}

TEST_F(DialogSettingsPresetsTest, RemovingDeletesTheEntryAndItsFilesButNothingOutsideTheFolder)
{
    PresetDialog dialog;
    dialog.settings = {{QStringLiteral("a"), 1}};
    ASSERT_TRUE(dialog_presets::savePreset(dialog, QStringLiteral("one"), QString()));
    ASSERT_TRUE(dialog_presets::savePreset(dialog, QStringLiteral("two"), QString()));
    QJsonArray index = dialog_presets::readIndex(folder);
    // Fetched before the first removal, after which entry 0 is the other preset.
    const QString first = index.at(0).toObject().value(QStringLiteral("fileName")).toString();
    // A hand-edited entry pointing outside the folder.
    const QString outside = dir.path() + QStringLiteral("/keep.txt");
    ASSERT_TRUE(WriteFile(outside, "x"));
    QJsonObject evil = index.at(1).toObject();
    // The preset folder lies two levels below the temporary one, so "../../keep.txt" leads exactly
    // to the file written above.
    evil.insert(QStringLiteral("preview"), QStringLiteral("../../keep.txt"));
    index.replace(1, evil);
    ASSERT_TRUE(dialog_presets::writeIndex(folder, index));

    // Index 0 is used twice on purpose: once "one" is gone, "two" with the outside path moves up
    // to 0. Its entry must go while keep.txt stays.
    ASSERT_TRUE(dialog_presets::removePreset(folder, 0));
    EXPECT_FALSE(QFile::exists(folder + first));
    ASSERT_TRUE(dialog_presets::removePreset(folder, 0));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(dialog_presets::readIndex(folder).isEmpty());
    // With the list empty, index 0 is out of range and the call reports failure.
    EXPECT_FALSE(dialog_presets::removePreset(folder, 0));
}

// A save that the disk stops part way (here a file-size limit) must cost
// neither the list of earlier presets nor the last settings, and must leave
// no preset file that the list does not name.
TEST_F(DialogSettingsPresetsTest, ASaveStoppedPartWayKeepsTheIndexAndTheLastSettings)
{
    PresetDialog dialog;
    dialog.settings = {{QStringLiteral("a"), 1}};
    ASSERT_TRUE(dialog_presets::savePreset(dialog, QStringLiteral("one"), QString()));
    ASSERT_TRUE(dialog.saveSettings(QStringLiteral("default.json")));
    // Both files are taken as bytes after the good saves, so any later change shows, even one that
    // would still parse.
    const QByteArray index = ReadFile(folder + QStringLiteral("files.json"));
    const QByteArray last = ReadFile(folder + QStringLiteral("default.json"));
    // Hidden and system entries are included so that a temporary file left behind by a stopped
    // save would show up too.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    ASSERT_FALSE(index.isEmpty());

    // Larger than the limit, whether in the preset file or in the index.
    const QString big(8192, QLatin1Char('x'));
    for (const char* what : {"settings", "note"}) {
        SCOPED_TRACE(what);
        // With big settings the preset file itself fails. With a big note the preset file is small
        // and can be written, but the index carrying the note fails, so the new preset file must
        // be taken away again for the file list to match.
        const bool bigNote = std::string(what) == "note";
        dialog.settings = {{QStringLiteral("a"), bigNote ? QStringLiteral("2") : big}};
        const test::TLimitedWrite run = test::writeUnderFileSizeLimit(4096, [&] {
            // The && stops at a failed savePreset, so default.json is not attempted in these two
            // runs; the separate run at the end covers it.
            const bool saved = dialog_presets::savePreset(dialog, QStringLiteral("two"), bigNote ? big : QString()) &&
                               dialog.saveSettings(QStringLiteral("default.json"));
            return saved ? test::kWritten : test::kFailedToWrite;
        });
        // Checked first because the code below means something only if the run came to its own
        // end.
        ASSERT_TRUE(run.exited) << run.describe();
        EXPECT_EQ(run.code, test::kFailedToWrite);
        EXPECT_EQ(ReadFile(folder + QStringLiteral("files.json")), index);
        EXPECT_EQ(ReadFile(folder + QStringLiteral("default.json")), last);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), files);
    }
    // The settings alone, larger than the limit.
    dialog.settings = {{QStringLiteral("a"), big}};
    const test::TLimitedWrite run = test::writeUnderFileSizeLimit(4096, [&] {
        return dialog.saveSettings(QStringLiteral("default.json")) ? test::kWritten : test::kFailedToWrite;
    });
    EXPECT_EQ(run.code, test::kFailedToWrite) << run.describe();
    EXPECT_EQ(ReadFile(folder + QStringLiteral("default.json")), last);
}

} // namespace dialog_settings_presets_test
