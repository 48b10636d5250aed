/*
 * Works out the settings paths, creates the folders and leaves a marker file for the next run to
 * find if this one does not get through its start-up. Several steps depend on their order, because
 * later paths are built from earlier ones. The paths are returned even when a folder could not be
 * made.
 */
#include "app/settings_folder.h"

#include "engine/brush/script_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSharedMemory>
#include <QStandardPaths>

SettingsPaths initSettingsFolder(QSharedMemory& instanceSegment)
{
    SettingsPaths paths;
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    const QString location =
        locations.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : locations.first();
    paths.settingsFolder = QFileInfo(location).absoluteFilePath();
    (void)QDir().mkpath(paths.settingsFolder);
    paths.settingsFolder += QLatin1Char('/');

    // Bound after the slash was added, so each name can simply be appended.
    const QString& folder = paths.settingsFolder;
    paths.initializeIniPath = folder + QStringLiteral("Initialize.ini");
    paths.configIniPath = folder + QStringLiteral("Config.ini");
    paths.brushIniPath = folder + QStringLiteral("Brush.ini");
    paths.brushGroupIniPath = folder + QStringLiteral("BrushGroup.ini");
    paths.brushSizeIniPath = folder + QStringLiteral("BrushSize.ini");
    paths.languageIniPath = folder + QStringLiteral("Language.ini");
    paths.paletteIniPath = folder + QStringLiteral("Palette.ini");
    paths.newHistoryIniPath = folder + QStringLiteral("NewHistory.ini");
    paths.shortcutIniPath = folder + QStringLiteral("Shortcut.ini");
    paths.abortMarkerPath = folder + QStringLiteral("_Abort.dat");
    paths.brushBitmapFolder = folder + QStringLiteral("brush_bitmap");
    paths.brushScriptFolder = folder + QStringLiteral("brush_script");
    paths.iccProfileFolder = folder + QStringLiteral("icc_profile");
    // The member gets its own slash further down, so the global's copy needs one here.
    vorn::g_brushScriptFolder = (paths.brushScriptFolder + QLatin1Char('/')).toStdWString();

    for (const QString* sub : {&paths.brushBitmapFolder, &paths.brushScriptFolder, &paths.iccProfileFolder})
        (void)QDir().mkpath(*sub);
    paths.brushBitmapFolder += QLatin1Char('/');
    paths.brushScriptFolder += QLatin1Char('/');

    instanceSegment.setKey(QStringLiteral("Tobrelunix"));
    (void)instanceSegment.create(1, QSharedMemory::ReadWrite);

    // Tested before the open below, which creates the file and would make the answer true on each
    // run.
    paths.abortMarkerFound = QFileInfo::exists(paths.abortMarkerPath);
    QFile marker(paths.abortMarkerPath);
    if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
        marker.close();
    // The marker is left on disk here; unless it is removed later, the next run reports it.
    return paths;
}
