/*
 * Copies a fixed set of tool settings between the settings record and a QSettings store, using the
 * same keys in both directions. Loading checks numbers against their ranges, since the file may
 * hold anything; saving writes the fields unchecked, so an out-of-range number is caught only at
 * the next load.
 */
#include "engine/brush/tool_settings_config.h"

#include "engine/brush/tool_settings.h"
#include "engine/support/config_values.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <algorithm>

namespace vorn {

namespace {

constexpr int kMaxCorrection = 40;
constexpr int kMinDotPixel = 1;
constexpr int kMaxDotPixel = 3;
constexpr int kMaxExtend = 3;
constexpr double kSoftEraserMinRatio = 0.5;

// The option bar offers the values lo..hi; anything else would leave its
// control without a choice, so the field keeps its value.
int ReadChoice(const QSettings& config, const QString& key, int current, int lo, int hi)
{
    // A missing key reads as current and so changes nothing. With the range 1..3 and current 2, a
    // stored 3 gives 3 and a stored 5 gives 2.
    const int value = ReadConfigInt(config, key, current);
    return value >= lo && value <= hi ? value : current;
}

} // namespace

void LoadToolSettingsConfig(const QSettings& config, CToolSettings& settings)
{
    CToolSettings& s = settings;
    s.brushAA = ReadConfigBool(config, QStringLiteral("tool/brushAA"), s.brushAA);
    // The fallback is 0 and not the present field, so loading overwrites the correction in every
    // case: 40 is kept, 41 and -1 become 0.
    const int correction = ReadConfigInt(config, QStringLiteral("tool/brushCorrection"), 0);
    s.brushCorrection = correction >= 0 && correction <= kMaxCorrection ? correction : 0;
    const QString eraserEdgeKey = QStringLiteral("tool/eraserEdge");
    // The key is tested first because two eraser fields are written from it; without the test a
    // missing key would read as false and reset both.
    if (config.contains(eraserEdgeKey)) {
        const bool soft = ReadConfigBool(config, eraserEdgeKey, false);
        s.brushEraser.softEdge = soft;
        s.brushEraser.minR = soft ? kSoftEraserMinRatio : 0.0;
    }
    s.dotPixel = ReadChoice(config, QStringLiteral("tool/dotPixel"), s.dotPixel, kMinDotPixel, kMaxDotPixel);
    s.fillAA = ReadConfigBool(config, QStringLiteral("tool/fillAA"), s.fillAA);
    s.selectAA = ReadConfigBool(config, QStringLiteral("tool/selectAA"), s.selectAA);
    s.selectPenAA = ReadConfigBool(config, QStringLiteral("tool/selectPenAA"), s.selectPenAA);
    s.bucketAA = ReadConfigBool(config, QStringLiteral("tool/bucketAA"), s.bucketAA);
    s.bucketExtend = ReadChoice(config, QStringLiteral("tool/bucketExtend"), s.bucketExtend, 0, kMaxExtend);
    s.wandAA = ReadConfigBool(config, QStringLiteral("tool/wandAA"), s.wandAA);
    s.wandExtend = ReadChoice(config, QStringLiteral("tool/wandExtend"), s.wandExtend, 0, kMaxExtend);

    // Limited instead of rejected: a stored 10 becomes 4.0, and text that reads as 0 becomes 0.2.
    s.pressureGamma = std::clamp(ReadConfigDouble(config, QStringLiteral("env/brushPressureGamma"), s.pressureGamma),
                                 kMinPressureGamma, kMaxPressureGamma);
}

void SaveToolSettingsConfig(const CToolSettings& settings, QSettings& config)
{
    const CToolSettings& s = settings;
    config.setValue(QStringLiteral("tool/brushAA"), s.brushAA);
    config.setValue(QStringLiteral("tool/brushCorrection"), s.brushCorrection);
    // Only the switch is stored. Loading derives the eraser's minR from it, so any other minR does
    // not survive a save and load.
    config.setValue(QStringLiteral("tool/eraserEdge"), s.brushEraser.softEdge);
    config.setValue(QStringLiteral("tool/dotPixel"), s.dotPixel);
    config.setValue(QStringLiteral("tool/fillAA"), s.fillAA);
    config.setValue(QStringLiteral("tool/selectAA"), s.selectAA);
    config.setValue(QStringLiteral("tool/selectPenAA"), s.selectPenAA);
    config.setValue(QStringLiteral("tool/bucketAA"), s.bucketAA);
    config.setValue(QStringLiteral("tool/bucketExtend"), s.bucketExtend);
    config.setValue(QStringLiteral("tool/wandAA"), s.wandAA);
    config.setValue(QStringLiteral("tool/wandExtend"), s.wandExtend);

    config.setValue(QStringLiteral("env/brushPressureGamma"), s.pressureGamma);
}

} // namespace vorn
