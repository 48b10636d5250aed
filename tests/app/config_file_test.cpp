// Config.ini through its one owner: the option table with its defaults and
// the transform-filter rule, the recent-file keys (entries dropped from the
// list must not come back), the installation identifier and the panel keys.
// Every write must be on disk at once, so a second reader sees it.
#include "app/config_file.h"
#include "engine/text/text_engine.h"
#include "app/recent_files.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

}  // namespace config_file_test
