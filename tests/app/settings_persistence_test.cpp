// The settings files across runs: what one run writes the next one reads,
// a change survives a killed process, failed writes are reported, and no
// byte string in a settings file upsets a reader.
#include "app/brush_groups_file.h"
#include "app/brush_list_file.h"
#include "app/palette_file.h"
#include "app/settings_folder.h"
#include "app/shortcut_table.h"
#include "engine/support/file_system.h"
#include "engine/support/ini_rewrite.h"
#include "tests/support/fresh_app_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSharedMemory>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>

namespace settings_persistence_test {

// The lists one run works on, read from and written to one settings folder.
struct SettingsRun {
    // All files are read once, here, so a run holds the settings as they were when it was
    // constructed. To see what another run wrote, a test has to construct a new SettingsRun after
    // the write.
    explicit SettingsRun(const SettingsPaths& p)
        : paths(p), brushFile(p.brushIniPath), groupFile(p.brushGroupIniPath), sizeFile(p.brushSizeIniPath),
          paletteFile(p.paletteIniPath)
    {
        const BrushListContent content = brushFile.read();
        brushes = content.brushes;
        activeIndex = content.activeIndex;
        groups = groupFile.read();
        sizes = sizeFile.read();
        palette = paletteFile.read();
        shortcuts.load(p.shortcutIniPath);
    }

    SettingsPaths paths;
    BrushListFile brushFile;
    BrushGroupsFile groupFile;
    BrushSizesFile sizeFile;
    PaletteFile paletteFile;
    std::vector<vorn::CBrushInfo> brushes;
    int activeIndex = 0;
    std::vector<vorn::TBrushGroup> groups;
    std::vector<double> sizes;
    std::vector<vorn::CMangaPalette> palette;
    // The table keeps no path of its own: load() and save() are both given the one from paths.
    ShortcutTable shortcuts;
};

class SettingsPersistenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests that call start() count on finding no settings files from an earlier test;
        // FirstStartGivesDefaults would otherwise read those instead of the defaults.
        test_support::FreshAppData();
    }

    SettingsPaths start()
    {
        // The segment lives only for this call. Its destructor detaches it, so a second start() in
        // the same test does not find it still held by the first; the returned paths do not depend
        // on it.
        QSharedMemory segment;
        return initSettingsFolder(segment);
    }
};

vorn::CBrushInfo brush(const wchar_t* name, int type, int group)
{
    vorn::CBrushInfo b;
    // The type goes first, so that the name and group assigned below stand whatever SetType() does
    // to other fields.
    b.SetType(type);
    b.name = name;
    b.group = group;
    return b;
}

// What a user does in the first run: each change is written as it is made,
// the way the panels and dialogs write their files.
void changeEverything(SettingsRun& run)
{
    // The three brushes cover a first group, a second group and the group value -1. Index 1,
    // Water, is written as the active brush, so a reader that fell back to 0 would be noticed.
    run.brushes = {brush(L"Pencil", 0, 0), brush(L"Water", 2, 1), brush(L"Tip", 10, -1)};
    run.brushes[2].bitmapFile = L"1700000000_leaf.png";
    // A failing ASSERT returns from this helper only and the caller goes on. In the killed run the
    // child then still kills itself, and the missing change shows in expectChangesKept().
    ASSERT_TRUE(run.brushFile.write(run.brushes, 1));
    run.groups = {{true, L"Dry"}, {false, L"Wet"}};
    ASSERT_TRUE(run.groupFile.write(run.groups));
    run.sizes = {2, 4, 8};
    ASSERT_TRUE(run.sizeFile.write(run.sizes));
    // This appends, while expectChangesKept() wants exactly one entry, so the run must have
    // started with an empty palette.
    run.palette.push_back({0xff336699u, L"Sky"});
    ASSERT_TRUE(run.paletteFile.write(run.palette));
    ShortcutEntry key{QStringLiteral("FileExport")};
    key.key = QStringLiteral("F5");
    // assignKey() changes the table in memory; the file gets the key only through the save()
    // below.
    run.shortcuts.assignKey(key);
    ASSERT_TRUE(run.shortcuts.save(run.paths.shortcutIniPath));
}

void expectChangesKept(const SettingsRun& run)
{
    // The size checks are ASSERTs because the lines after them index into the lists: with fewer
    // brushes the function returns before brushes[2] is touched.
    ASSERT_EQ(run.brushes.size(), 3u);
    EXPECT_EQ(run.brushes[1].name, L"Water");
    EXPECT_EQ(run.brushes[1].group, 1);
    EXPECT_EQ(run.brushes[2].bitmapFile, L"1700000000_leaf.png");
    EXPECT_EQ(run.activeIndex, 1);
    ASSERT_EQ(run.groups.size(), 2u);
    EXPECT_EQ(run.groups[1].name, L"Wet");
    EXPECT_FALSE(run.groups[1].expanded);
    EXPECT_EQ(run.sizes, (std::vector<double>{2, 4, 8}));
    ASSERT_EQ(run.palette.size(), 1u);
    EXPECT_EQ(run.palette[0].color, 0xff336699u);
    EXPECT_EQ(run.palette[0].name, L"Sky");
    EXPECT_EQ(run.shortcuts.find(QStringLiteral("FileExport"))->key, QStringLiteral("F5"));
}

TEST_F(SettingsPersistenceTest, FirstStartGivesDefaults)
{
    const SettingsRun first(start());
    EXPECT_TRUE(first.brushes.empty()); // the brush panel then builds its built-in set
    EXPECT_TRUE(first.groups.empty());
    // Unlike the other lists, a missing size file gives the default list and not an empty one.
    EXPECT_EQ(first.sizes, defaultBrushSizeList());
    EXPECT_TRUE(first.palette.empty());
    EXPECT_EQ(first.shortcuts.find(QStringLiteral("FileNew"))->key, QStringLiteral("N"));
}

TEST_F(SettingsPersistenceTest, SecondRunOnTheFolderKeepsTheChanges)
{
    {
        // The inner scope destroys the first run before the second is built, so the changes can
        // reach the second only through the files.
        SettingsRun first(start());
        changeEverything(first);
    }
    const SettingsRun second(start());
    expectChangesKept(second);
    // Each write replaced its file; none left a temporary file behind.
    const QStringList files = QDir(second.paths.settingsFolder).entryList(QDir::Files, QDir::Name);
    // The list is exact: the marker comes from start(), the five ini files from
    // changeEverything(). A change that makes a start or a run write another file, such as
    // Config.ini, has to add it here.
    EXPECT_EQ(files, (QStringList{"Brush.ini", "BrushGroup.ini", "BrushSize.ini", "Palette.ini", "Shortcut.ini",
                                  "_Abort.dat"}));
}

TEST_F(SettingsPersistenceTest, RunKilledAfterTheChangesKeepsThem)
{
    const SettingsPaths paths = start();
    // The statement runs in a child process, so its lists never reach this one. SIGKILL cannot be
    // caught: no destructor or exit handler runs, and only what each write() had already handed to
    // the system survives. The empty pattern accepts whatever the child printed.
    EXPECT_EXIT(
        {
            SettingsRun run(paths);
            changeEverything(run);
            std::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // This reuses the paths from before the child and calls no second start(), so what is read
    // comes from the child's writes alone.
    const SettingsRun after(paths);
    expectChangesKept(after);
}

TEST_F(SettingsPersistenceTest, FailedWritesAreReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A file where the folder should be: no write can succeed, even as root.
    const QString blocked = plain.fileName() + QStringLiteral("/x.ini");
    EXPECT_FALSE(BrushListFile(blocked).write({brush(L"a", 0, -1)}, 0));
    EXPECT_FALSE(BrushGroupsFile(blocked).write({{true, L"g"}}));
    EXPECT_FALSE(BrushSizesFile(blocked).write({1.0}));
    EXPECT_FALSE(PaletteFile(blocked).write({{0xff000000u, L"k"}}));
    EXPECT_FALSE(ShortcutTable().save(blocked));

    // A folder in place of the file: the new content cannot replace it, and
    // its temporary file is removed again.
    const QString folder = dir.filePath(QStringLiteral("Palette.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(PaletteFile(folder).write({{0xff000000u, L"k"}}));
    // The listing takes in folders as well as files: Palette.ini here is the folder, still in
    // place after the failed write.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"Palette.ini", "plain"}));
}

TEST_F(SettingsPersistenceTest, NamesWithIniSyntaxRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Written unescaped, these would split into a list, start a comment, a section or a typed
    // value, end the line early or lose their outer blanks.
    const std::wstring names[] = {L"a, b", L"\"quoted\"", L" padded ", L"semi;colon", L"@Variant(x)", L"@at",
                                  L"back\\slash", L"line\nbreak", L"[section]", L"key=value", L"#hash", L"タブ\t"};
    std::vector<vorn::CBrushInfo> brushes;
    std::vector<vorn::TBrushGroup> groups;
    std::vector<vorn::CMangaPalette> palette;
    for (const std::wstring& name : names) {
        brushes.push_back(brush(name.c_str(), 10, -1));
        // The same text also serves as tip image name, to try the check on file names with each of
        // them.
        brushes.back().bitmapFile = name;
        groups.push_back({false, name});
        palette.push_back({0xff010203u, name});
    }
    // The three writers share this path, so each file has to be read back before the next writer
    // takes it over.
    const QString path = dir.filePath(QStringLiteral("names.ini"));
    ASSERT_TRUE(BrushListFile(path).write(brushes, 0));
    const BrushListContent readBrushes = BrushListFile(path).read();
    ASSERT_TRUE(BrushGroupsFile(path).write(groups));
    const std::vector<vorn::TBrushGroup> readGroups = BrushGroupsFile(path).read();
    ASSERT_TRUE(PaletteFile(path).write(palette));
    const std::vector<vorn::CMangaPalette> readPalette = PaletteFile(path).read();
    // An escaping error can change the number of entries too, so the sizes are settled before the
    // loop uses one index for all lists.
    ASSERT_EQ(readBrushes.brushes.size(), brushes.size());
    ASSERT_EQ(readGroups.size(), groups.size());
    ASSERT_EQ(readPalette.size(), palette.size());
    for (size_t i = 0; i < brushes.size(); ++i) {
        EXPECT_EQ(readBrushes.brushes[i].name, names[i]) << i;
        // A tip image lies in its folder: a name that would reach out of it names none.
        EXPECT_EQ(readBrushes.brushes[i].bitmapFile, vorn::IsBareFileName(names[i]) ? names[i] : L"") << i;
        EXPECT_EQ(readGroups[i].name, names[i]) << i;
        EXPECT_EQ(readPalette[i].name, names[i]) << i;
    }
}

TEST_F(SettingsPersistenceTest, WritingReplacesAFileThatDoesNotParse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Palette.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[0\nname=\"unterminated\n\x00\xff[[[=\n0/name=zz\n");
    file.close();
    ASSERT_TRUE(PaletteFile(path).write({{0xff445566u, L"fresh"}}));
    const std::vector<vorn::CMangaPalette> read = PaletteFile(path).read();
    // Exactly one entry: nothing of the old content may be carried into the new file.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].name, L"fresh");
    EXPECT_EQ(read[0].color, 0xff445566u);
}

// Reads the file with every reader; only the absence of a crash, hang or
// sanitizer report is the point, plus the readers' own invariants.
void readWithEveryReader(const QString& path)
{
    const BrushListContent brushes = BrushListFile(path).read();
    for (const vorn::CBrushInfo& b : brushes.brushes) {
        // The count must stay within the capacity whatever number the file claims.
        EXPECT_LE(b.options.count, vorn::TBrushOptions::kCapacity);
        // Every comparison with NaN is false, so written as ranges these checks reject NaN as well
        // as values out of bounds. The same holds for minR and alpha below.
        EXPECT_TRUE(b.size >= 0.1 && b.size <= 1000 && b.R >= 0.1 && b.R <= 1000);
        EXPECT_GE(b.group, -1);
        EXPECT_TRUE(b.minR >= 0 && b.minR <= 1 && b.alpha >= 0 && b.alpha <= 1);
    }
    const std::vector<double> sizes = BrushSizesFile(path).read();
    // With no usable size in the file the reader has to fall back on some list, never on none.
    EXPECT_FALSE(sizes.empty());
    for (double size : sizes)
        EXPECT_TRUE(std::isfinite(size));
    (void)BrushGroupsFile(path).read();
    (void)PaletteFile(path).read();
    ShortcutTable table;
    table.load(path);
    // The rows are fixed by the program: a file may change their keys but neither add nor remove a
    // row.
    EXPECT_EQ(table.entries.size(), ShortcutTable::kRowCount);
}

TEST_F(SettingsPersistenceTest, ArbitraryBytesAreReadWithoutHarm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Valid files of every kind as seeds for mutation.
    const QString seedPath = dir.filePath(QStringLiteral("seed.ini"));
    std::vector<QByteArray> seeds;
    // Takes the seed file as it is at the moment of the call, so it has to run after each write
    // and before the next writer reuses seedPath.
    const auto keepSeed = [&] {
        QFile f(seedPath);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        seeds.push_back(f.readAll());
    };
    ASSERT_TRUE(BrushListFile(seedPath).write({brush(L"a", 9, 0), brush(L"b", 12, -1)}, 1));
    keepSeed();
    ASSERT_TRUE(PaletteFile(seedPath).write({{0xff102030u, L"c"}}));
    keepSeed();
    ASSERT_TRUE(ShortcutTable().save(seedPath));
    keepSeed();

    // The fixed seed makes each run produce the same 240 files, so a failure can be repeated.
    QRandomGenerator random(20240611);
    static const char kAlphabet[] = "[]=/\\\"@()\n\r\t ;#,0123456789abcnrVariantversionoptiongroupsizeid\x00\xff\x86";
    // The alphabet contains a zero byte, so its length comes from sizeof; the 1 taken off is only
    // the terminator.
    const QByteArray alphabet(kAlphabet, sizeof(kAlphabet) - 1);
    for (int i = 0; i < 240; ++i) {
        QByteArray bytes;
        // The inputs take turns by i: 0 gives up to 2047 characters of ini syntax, 1 a damaged
        // valid file, 2 up to 1023 bytes of any value. Length 0 can occur and tests an empty file.
        if (i % 3 == 0) {
            const int length = random.bounded(2048);
            for (int k = 0; k < length; ++k)
                bytes.append(alphabet.at(random.bounded(alphabet.size())));
        } else if (i % 3 == 1) {
            // Writing to this copy detaches it, so the seed itself stays intact for later rounds.
            bytes = seeds[random.bounded(int(seeds.size()))];
            // One to 15 bytes are overwritten, the upper bound being excluded. The length stays
            // the same, so most of the file's structure survives and the readers get past its
            // start.
            for (int k = random.bounded(1, 16); k > 0; --k)
                bytes[random.bounded(bytes.size())] = char(random.bounded(256));
        } else {
            const int length = random.bounded(1024);
            for (int k = 0; k < length; ++k)
                bytes.append(char(random.bounded(256)));
        }
        const QString path = dir.filePath(QStringLiteral("f%1.ini").arg(i));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // QFile buffers what is written; closing it puts all the bytes in the file before the
        // readers open it.
        file.close();
        readWithEveryReader(path);
    }
}

TEST_F(SettingsPersistenceTest, OversizedFilesAreNotParsed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("huge.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text holds something for each reader, so a result below that looks like a missing file
    // shows that the size stopped the read, not a lack of entries.
    file.write("[0]\nname=a\nid=FileNew\nkey=F2\nsize=3\n");
    // One byte over the limit is the smallest size to be refused. Growing the file keeps the text
    // at its start.
    ASSERT_TRUE(file.resize(vorn::kMaxIniFileBytes + 1)); // sparse
    file.close();
    EXPECT_TRUE(BrushListFile(path).read().brushes.empty());
    EXPECT_TRUE(BrushGroupsFile(path).read().empty());
    EXPECT_EQ(BrushSizesFile(path).read(), defaultBrushSizeList());
    EXPECT_TRUE(PaletteFile(path).read().empty());
    ShortcutTable table;
    table.load(path);
    // Ctrl+N is the built-in combination; had the file been parsed, the key would be F2.
    EXPECT_EQ(table.keySequenceText(QStringLiteral("FileNew")), QStringLiteral("Ctrl+N"));
}

}  // namespace settings_persistence_test
