#pragma once
#include <QString>

class QSharedMemory;

// Where the user's work environment lives: the settings folder (the first
// application-data location, made from the organisation and application names
// that must be set before) and the files and folders in it. Folder paths end in
// "/" except the ICC profile folder.
struct SettingsPaths {
    QString settingsFolder;
    QString initializeIniPath;
    QString configIniPath;
    QString brushIniPath;
    QString brushGroupIniPath;
    QString brushSizeIniPath;
    QString languageIniPath;
    QString paletteIniPath;
    QString newHistoryIniPath;
    QString shortcutIniPath;
    QString abortMarkerPath;
    QString brushBitmapFolder;
    QString brushScriptFolder;
    QString iccProfileFolder;
    // The start-up marker was there: the previous run did not get through its
    // start-up, and the caller shows the settings folder to the user.
    bool abortMarkerFound = false;
};

// The start-up step of the settings folder: creates the folder with
// "brush_bitmap", "brush_script" and "icc_profile", creates the one-byte
// segment "Tobrelunix" in `instanceSegment` (which the caller keeps for the
// life of the process; a segment held by another instance is ignored), notes an
// existing start-up marker and writes a new, empty one. No failure is
// reported: readers of missing files fall back to their defaults.
SettingsPaths initSettingsFolder(QSharedMemory& instanceSegment);
