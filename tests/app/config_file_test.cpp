// Config.ini through its one owner: the option table with its defaults and
// the transform-filter rule, the recent-file keys (entries dropped from the
// list must not come back), the installation identifier and the panel keys.
// Every write must be on disk at once, so a second reader sees it, and
// replaces the file whole or not at all.
#include "app/config_file.h"
#include "app/interface_language.h"
#include "engine/text/text_engine.h"
#include "app/recent_files.h"
#include "tests/support/file_size_limit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace config_file_test {

class ConfigFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Config.ini")); }
    void writeRaw(const QString& key, const QVariant& value)
    {
        QSettings raw(path(), QSettings::IniFormat);
        raw.setIniCodec("UTF-8");
        raw.setValue(key, value);
    }
    QVariant readRaw(const QString& key)
    {
        QSettings raw(path(), QSettings::IniFormat);
        raw.setIniCodec("UTF-8");
        return raw.value(key);
    }
};

QByteArray bytesOf(const QString& file)
{
    QFile read(file);
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
}

// What another process adds to the file, unseen by this one's settings
// objects.
void appendRaw(const QString& file, const QByteArray& text)
{
    QFile append(file);
    ASSERT_TRUE(append.open(QIODevice::Append));
    ASSERT_EQ(append.write(text), text.size());
}

// The three files and a write of each, which a full disk may stop.
struct FileWrite {
    const char* fileName;
    // The content there before.
    std::function<bool(const QString&)> writeOld;
    std::function<bool(const QString&)> writeNew;
};

const QByteArray kGeometry(300, 'g');

std::vector<FileWrite> fileWrites(const QByteArray& state)
{
    return {
        {"Config.ini",
         [](const QString& file) { return ConfigFile(file).writeRecentFiles({QStringLiteral("/k.kvx")}); },
         [state](const QString& file) { return ConfigFile(file).writeLayout(state, kGeometry); }},
        {"Language.ini", [](const QString& file) { return writeLanguageChoice(file, 3); },
         [](const QString& file) { return writeLanguageChoice(file, 5); }},
        {"Initialize.ini", [](const QString& file) { return writeInitialLayout(file, "g", "s"); },
         [state](const QString& file) { return writeInitialLayout(file, kGeometry, state); }},
    };
}

TEST_F(ConfigFileTest, OptionsKeepDefaultsWhenMissingAndReadStoredValues)
{
    MainOptions options;
    ConfigFile(path()).readOptions(options);
    const MainOptions defaults;
    EXPECT_EQ(options.jpegQuality, defaults.jpegQuality);
    EXPECT_EQ(options.transformFilter, 2);
    EXPECT_TRUE(options.enableNativePressure);
    EXPECT_TRUE(options.initAA);

    writeRaw(QStringLiteral("env/jpeg"), 80);
    writeRaw(QStringLiteral("env/huion"), true);
    writeRaw(QStringLiteral("env/enableNativePressure"), false);
    writeRaw(QStringLiteral("tool/frameWidth"), 4);
    MainOptions read;
    ConfigFile(path()).readOptions(read);
    EXPECT_EQ(read.jpegQuality, 80);
    EXPECT_TRUE(read.huion);
    EXPECT_FALSE(read.enableNativePressure);
    EXPECT_EQ(read.frameWidth, 4);
}

TEST_F(ConfigFileTest, TransformFiltersOfZeroReadBackAsTwo)
{
    const struct {
        const char* stored;
        int expected;
        int anchor; // no such rule for the anchor: 0 stays 0
    } kCases[] = {{"0", 2, 0}, {"1", 1, 1}, {"2", 2, 2}, {"abc", 2, 0}};
    for (const auto& c : kCases) {
        writeRaw(QStringLiteral("etc/transformFilter"), QString::fromLatin1(c.stored));
        writeRaw(QStringLiteral("etc/meshFilter"), QString::fromLatin1(c.stored));
        writeRaw(QStringLiteral("etc/transformAnchor"), QString::fromLatin1(c.stored));
        MainOptions options;
        ConfigFile(path()).readOptions(options);
        EXPECT_EQ(options.transformFilter, c.expected) << c.stored;
        EXPECT_EQ(options.meshFilter, c.expected) << c.stored;
        EXPECT_EQ(options.transformAnchor, c.anchor) << c.stored;
    }
}

TEST_F(ConfigFileTest, RecentFilesSkipMissingKeysAndDroppedEntriesDoNotComeBack)
{
    writeRaw(QStringLiteral("mru/file0"), QStringLiteral("/a.kvx"));
    writeRaw(QStringLiteral("mru/file2"), QStringLiteral("/c.kvx"));
    ConfigFile config(path());
    QStringList files = config.readRecentFiles();
    EXPECT_EQ(files, QStringList({QStringLiteral("/a.kvx"), QStringLiteral("/c.kvx")}));

    files.removeFirst();
    ASSERT_TRUE(config.writeRecentFiles(files));
    // On disk at once, and the old third key is gone.
    EXPECT_EQ(readRaw(QStringLiteral("mru/file0")).toString(), QStringLiteral("/c.kvx"));
    EXPECT_FALSE(readRaw(QStringLiteral("mru/file1")).isValid());
    EXPECT_FALSE(readRaw(QStringLiteral("mru/file2")).isValid());
    EXPECT_EQ(ConfigFile(path()).readRecentFiles(), QStringList({QStringLiteral("/c.kvx")}));
}

TEST_F(ConfigFileTest, RecentListMovesReopenedPathsToTheFrontAndKeepsEight)
{
    QStringList list;
    for (int i = 0; i < 10; ++i)
        addRecentFile(list, QStringLiteral("/f%1.kvx").arg(i));
    ASSERT_EQ(list.size(), kRecentFileCount);
    EXPECT_EQ(list.first(), QStringLiteral("/f9.kvx"));
    EXPECT_EQ(list.last(), QStringLiteral("/f2.kvx"));
    addRecentFile(list, QStringLiteral("/f5.kvx"));
    EXPECT_EQ(list.first(), QStringLiteral("/f5.kvx"));
    EXPECT_EQ(list.size(), kRecentFileCount);
    EXPECT_EQ(list.count(QStringLiteral("/f5.kvx")), 1);
    // Case matters: another file on a case-sensitive file system.
    addRecentFile(list, QStringLiteral("/F5.kvx"));
    EXPECT_EQ(list.at(1), QStringLiteral("/f5.kvx"));
}

TEST_F(ConfigFileTest, IdentifierIsStoredWhenMadeAndKeptAfterwards)
{
    QString made;
    {
        ConfigFile config(path());
        made = config.installationUuid();
        // On disk before any close: a killed run keeps it.
        EXPECT_EQ(readRaw(QStringLiteral("uuid")).toString(), made);
    }
    EXPECT_TRUE(made.startsWith(QLatin1Char('{')) && made.endsWith(QLatin1Char('}')));
    EXPECT_EQ(ConfigFile(path()).installationUuid(), made);
}

TEST_F(ConfigFileTest, PanelVisibilityIsStoredNegatedAndTwoPanelsStartHidden)
{
    ConfigFile config(path());
    for (int i = 0; i < kDockPanelCount; ++i) {
        const auto panel = static_cast<DockPanel>(i);
        const bool startsHidden = panel == DockPanel::Palette || panel == DockPanel::Reference;
        EXPECT_EQ(config.readPanelHidden(panel, false), startsHidden) << i;
    }
    ASSERT_TRUE(config.writePanelHidden(DockPanel::Layer, true));
    ASSERT_TRUE(config.writePanelHidden(DockPanel::Palette, false));
    EXPECT_EQ(readRaw(QStringLiteral("layer/visible")).toBool(), false);
    EXPECT_TRUE(ConfigFile(path()).readPanelHidden(DockPanel::Layer, false));
    EXPECT_FALSE(ConfigFile(path()).readPanelHidden(DockPanel::Palette, false));
}

TEST_F(ConfigFileTest, KeysOfOtherComponentsAreWrittenAtOnce)
{
    ConfigFile config(path());
    ASSERT_TRUE(config.setValue(QStringLiteral("main/openFolder"), QStringLiteral("/home/a")));
    EXPECT_EQ(readRaw(QStringLiteral("main/openFolder")).toString(), QStringLiteral("/home/a"));
    MainOptions options;
    options.jpegQuality = 70;
    ASSERT_TRUE(config.writeOptions(options));
    EXPECT_EQ(readRaw(QStringLiteral("env/jpeg")).toInt(), 70);
    EXPECT_TRUE(readRaw(QStringLiteral("env/nativeText")).toBool());
}

// A file asking for the other text engine still reads as the native one, and
// the next close says so.
TEST_F(ConfigFileTest, TheNativeTextEngineStaysWhateverTheFileSays)
{
    writeRaw(QStringLiteral("env/nativeText"), false);
    vorn::UseQtTextEngine();
    ConfigFile config(path());
    MainOptions options;
    config.readOptions(options);
    EXPECT_TRUE(vorn::IsGdiTextEngineCurrent());
    ASSERT_TRUE(config.writeOptions(options));
    EXPECT_TRUE(readRaw(QStringLiteral("env/nativeText")).toBool());
}

// Another process may store keys between two writes: a write keeps them,
// and what it wrote is what a fresh reader reads. Closing writes nothing
// back over it.
TEST_F(ConfigFileTest, AWriteKeepsKeysStoredMeanwhileAndIsWhatAFreshReaderReads)
{
    const QByteArray state(2000, 's');
    {
        ConfigFile config(path());
        ASSERT_TRUE(config.setValue(QStringLiteral("a/x"), 1));
        appendRaw(path(), "[other]\nkey=5\n");
        ASSERT_TRUE(config.writeLayout(state, kGeometry));
        EXPECT_EQ(config.windowState(), state);
        EXPECT_EQ(config.value(QStringLiteral("other/key")).toInt(), 5);
        const ConfigFile fresh(path());
        EXPECT_EQ(fresh.windowState(), state);
        EXPECT_EQ(fresh.geometry(), kGeometry);
        EXPECT_EQ(fresh.value(QStringLiteral("a/x")).toInt(), 1);
        EXPECT_EQ(fresh.value(QStringLiteral("other/key")).toInt(), 5);
        appendRaw(path(), "[late]\nkey=6\n");
    }
    EXPECT_EQ(readRaw(QStringLiteral("late/key")).toInt(), 6);

    const QString language = dir.filePath(QStringLiteral("Language.ini"));
    appendRaw(language, "[other]\nkey=5\n");
    ASSERT_TRUE(writeLanguageChoice(language, 4));
    EXPECT_EQ(readLanguageChoice(language), 4);
    EXPECT_EQ(QSettings(language, QSettings::IniFormat).value(QStringLiteral("other/key")).toInt(), 5);

    const QString initialize = dir.filePath(QStringLiteral("Initialize.ini"));
    ASSERT_TRUE(writeInitialLayout(initialize, kGeometry, state));
    QByteArray geometry, initialState;
    readInitialLayout(initialize, geometry, initialState);
    EXPECT_EQ(geometry, kGeometry);
    EXPECT_EQ(initialState, state);
}

// Values of the same length follow one another faster than the clock that
// dates files moves on, and the settings class tells a file it has read
// from a new one only by its size and time: each write must still be read
// at once, by the object that wrote it and by any other reader, and each
// new file is dated after the one it replaced, also after one dated ahead
// of the clock.
TEST_F(ConfigFileTest, QuickWritesOfTheSameLengthAreEachReadAtOnce)
{
    const struct {
        const char* start;
        qint64 aheadSeconds;
        int writes;
    } kStarts[] = {{"dated by the clock", 0, 500}, {"dated an hour ahead", 3600, 20}};
    for (const auto& start : kStarts) {
        SCOPED_TRACE(start.start);
        ConfigFile config(path());
        ASSERT_TRUE(config.writeColorPickerType(0));
        if (start.aheadSeconds > 0) {
            QFile file(path());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(start.aheadSeconds),
                                         QFileDevice::FileModificationTime));
        }
        QDateTime dated = QFileInfo(path()).lastModified();
        for (int i = 1; i < start.writes; ++i) {
            const int type = i % 10;
            ASSERT_TRUE(config.writeColorPickerType(type));
            ASSERT_EQ(config.readColorPickerType(-1), type) << i;
            ASSERT_EQ(readRaw(QStringLiteral("color/type")).toInt(), type) << i;
            const QDateTime next = QFileInfo(path()).lastModified();
            ASSERT_GT(next, dated) << i << ": " << next.toString(Qt::ISODateWithMs).toStdString();
            dated = next;
        }
    }
}

// A full disk (here a file-size limit) that stops a write early, or in the
// last bytes, which the settings class only writes when it closes the file:
// the write says it failed, the previous file stays byte for byte, and no
// part-written file is left beside it.
TEST_F(ConfigFileTest, AWriteStoppedByAFullDiskKeepsThePreviousFile)
{
    const struct {
        const char* stop;
        int stateBytes;
        bool inTheLastBytes;
    } kStops[] = {{"early", 256 * 1024, false}, {"in the last bytes", 4000, true}};
    for (const auto& stop : kStops) {
        for (const FileWrite& write : fileWrites(QByteArray(stop.stateBytes, 's'))) {
            SCOPED_TRACE(std::string(write.fileName) + " stopped " + stop.stop);
            QTemporaryDir folder;
            const QString file = folder.filePath(QLatin1String(write.fileName));
            ASSERT_TRUE(write.writeOld(file));
            const QByteArray old = bytesOf(file);

            QTemporaryDir copyFolder;
            const QString copy = copyFolder.filePath(QLatin1String(write.fileName));
            ASSERT_TRUE(QFile::copy(file, copy));
            ASSERT_TRUE(write.writeNew(copy));
            const qint64 whole = QFileInfo(copy).size();
            ASSERT_GT(whole, 16);
            const rlim_t limit = static_cast<rlim_t>(stop.inTheLastBytes ? whole - 16 : whole / 8);

            const test::TLimitedWrite run = test::writeUnderFileSizeLimit(
                limit, [&] { return write.writeNew(file) ? test::kWritten : test::kFailedToWrite; });
            EXPECT_TRUE(run.reportedFailure()) << run.describe();
            EXPECT_EQ(bytesOf(file), old);
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList{QLatin1String(write.fileName)});
        }
    }
}

}  // namespace config_file_test
