#pragma once
// The tool settings kept in the main window's configuration file: the
// anti-aliasing switches, stroke correction, eraser soft edge, dot size and
// the bucket and wand widenings of the group "tool", and the pen-pressure
// exponent "env/brushPressureGamma". The caller owns the settings object
// (INI format, UTF-8) and its file.
class QSettings;

namespace vorn {

class CToolSettings;

// The pen-pressure exponent's range, wherever it is set.
constexpr double kMinPressureGamma = 0.2;
constexpr double kMaxPressureGamma = 4.0;

// Reads the keys over the fields. A missing key leaves its field as it is,
// except that a missing stroke correction reads as 0. A value that is not a
// number or boolean reads as 0 or false, then: a correction outside 0..40
// becomes 0; a dot size outside 1..3 and a widening outside 0..3 leave their
// field as it is; the pressure exponent is limited to 0.2..4.0. The eraser
// soft-edge switch also sets the eraser's minimum size ratio, 0.5 on and
// 0.0 off.
void LoadToolSettingsConfig(const QSettings& config, CToolSettings& settings);

// Writes every key from the fields.
void SaveToolSettingsConfig(const CToolSettings& settings, QSettings& config);

} // namespace vorn
