#pragma once
// The engine settings kept in the main window's configuration file: the grid,
// guide and brush-outline switches of the group "view" and the wheel,
// rotation, zoom-drag and right-button preferences of the group "env". The
// caller owns the settings object (INI format, UTF-8) and its file.
class QSettings;

namespace vorn {

class CEngineSettings;

// Reads the keys over the fields. A missing key leaves its field as it is,
// except that the zoom method becomes 1 whether or not its key exists. A
// value that is not a number or boolean reads as 0 or false and then passes
// the key's limits: grid spacing 0.1..100 cm and 5..1000 pixels, 1..10
// subdivisions, rotation step 1..90 degrees; a grid unit other than 0 or 1
// leaves the unit unchanged.
void LoadEngineSettingsConfig(const QSettings& config, CEngineSettings& settings);

// Writes every key from the fields; the grid unit is written as 1 when it is
// 1, else 0.
void SaveEngineSettingsConfig(const CEngineSettings& settings, QSettings& config);

} // namespace vorn
