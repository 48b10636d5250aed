// The settings folder in the user's data folder (a fresh one per test run):
// what a start creates and the start-up marker.
#include "app/settings_folder.h"
#include "engine/brush/script_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSharedMemory>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace settings_folder_test {

class SettingsFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Tobrelunix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tobrelunix"));
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir(folder).removeRecursively();
    }
    QString folder;
};

TEST_F(SettingsFolderTest, FirstStartCreatesFolderSubFoldersAndAnEmptyMarker)
{
    ASSERT_TRUE(folder.startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))));
    ASSERT_FALSE(QFileInfo::exists(folder));
    QSharedMemory segment;
    const SettingsPaths paths = initSettingsFolder(segment);
    EXPECT_EQ(paths.settingsFolder, QFileInfo(folder).absoluteFilePath() + QLatin1Char('/'));
    EXPECT_FALSE(paths.abortMarkerFound);
    for (const QString& sub : {paths.brushBitmapFolder, paths.brushScriptFolder, paths.iccProfileFolder})
        EXPECT_TRUE(QFileInfo(sub).isDir()) << sub.toStdString();
    EXPECT_EQ(paths.brushBitmapFolder, paths.settingsFolder + QStringLiteral("brush_bitmap/"));
    EXPECT_EQ(paths.brushScriptFolder, paths.settingsFolder + QStringLiteral("brush_script/"));
    EXPECT_EQ(paths.iccProfileFolder, paths.settingsFolder + QStringLiteral("icc_profile"));
    EXPECT_EQ(vorn::g_brushScriptFolder, paths.brushScriptFolder.toStdWString());
    const std::pair<const QString*, const char*> files[] = {
        {&paths.initializeIniPath, "Initialize.ini"}, {&paths.configIniPath, "Config.ini"},
        {&paths.brushIniPath, "Brush.ini"}, {&paths.brushGroupIniPath, "BrushGroup.ini"},
        {&paths.brushSizeIniPath, "BrushSize.ini"}, {&paths.languageIniPath, "Language.ini"},
        {&paths.paletteIniPath, "Palette.ini"}, {&paths.newHistoryIniPath, "NewHistory.ini"},
        {&paths.shortcutIniPath, "Shortcut.ini"}, {&paths.abortMarkerPath, "_Abort.dat"}};
    for (const auto& [path, name] : files)
        EXPECT_EQ(*path, paths.settingsFolder + QLatin1String(name));
    const QFileInfo marker(paths.abortMarkerPath);
    EXPECT_TRUE(marker.isFile());
    EXPECT_EQ(marker.size(), 0);
    EXPECT_EQ(segment.key(), QStringLiteral("Tobrelunix"));
    // The segment exists under the key: made here, or already held by
    // another process (a program the other tests start, or one killed
    // before it could free it), which a start treats like a first one.
    EXPECT_TRUE(segment.isAttached() || segment.error() == QSharedMemory::AlreadyExists)
        << segment.errorString().toStdString();
}

TEST_F(SettingsFolderTest, MarkerLeftByAnUnfinishedStartIsFoundAndTruncated)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile marker(folder + QStringLiteral("/_Abort.dat"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("left over");
    marker.close();

    QSharedMemory first;
    const SettingsPaths paths = initSettingsFolder(first);
    EXPECT_TRUE(paths.abortMarkerFound);
    EXPECT_EQ(QFileInfo(paths.abortMarkerPath).size(), 0);

    // A second start while the segment is held behaves the same way.
    QSharedMemory second;
    const SettingsPaths again = initSettingsFolder(second);
    EXPECT_TRUE(again.abortMarkerFound);
    EXPECT_EQ(again.settingsFolder, paths.settingsFolder);
    EXPECT_FALSE(second.isAttached());
}

}  // namespace settings_folder_test
