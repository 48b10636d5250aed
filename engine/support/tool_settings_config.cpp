/*
 * Copies tool options between a CToolSettings and a QSettings store, one key per option. Loading
 * goes through small typed readers: an absent key yields the fallback the caller passes, and text
 * that does not parse becomes 0 or false before the range rules see it. Those rules differ:
 * choices out of range keep the old value, the brush correction falls back to 0, and the pressure
 * gamma is clamped. Saving writes the same keys without checking the values.
 */
#include "engine/support/tool_settings_config.h"

#include "engine/support/tool_settings.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

constexpr int kMaxCorrection = 40;
constexpr int kMinDotPixel = 1;
constexpr int kMaxDotPixel = 3;
constexpr int kMaxExtend = 3;
constexpr double kMinPressureGamma = 0.2;
constexpr double kMaxPressureGamma = 4.0;
constexpr double kSoftEraserMinRatio = 0.5;

// Values come back from an INI file as text; whatever does not parse counts
// as 0 or false.

bool ReadBool(const QSettings& config, const QString& key, bool current)
{
    const QVariant value = config.value(key);
    // An invalid QVariant means that the key is absent; a key with empty text is present and ends
    // up false.
    if (!value.isValid())
        return current;
    if (value.type() == QVariant::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    bool ok = false;
    const int number = text.toInt(&ok);
    // Text such as "2" is true, while "0", "yes" and the empty string are false.
    return ok && number != 0;
}

int ReadInt(const QSettings& config, const QString& key, int current)
{
    const QVariant value = config.value(key);
    if (!value.isValid())
        return current;
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : 0;
}

// Non-finite values count as unparsed: a NaN would slip through the limits.
double ReadDouble(const QSettings& config, const QString& key, double current)
{
    const QVariant value = config.value(key);
    if (!value.isValid())
        return current;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0.0;
}

// The option bar offers the values lo..hi; anything else would leave its
// control without a choice, so the field keeps its value.
int ReadChoice(const QSettings& config, const QString& key, int current, int lo, int hi)
{
    const int value = ReadInt(config, key, current);
    // Unparsed text arrives here as 0, so dotPixel with its range 1..3 keeps its value, while the
    // two extend fields, whose range starts at 0, are set to 0.
    return value >= lo && value <= hi ? value : current;
}

} // namespace

void LoadToolSettingsConfig(const QSettings& config, CToolSettings& settings)
{
    CToolSettings& s = settings;
    s.brushAA = ReadBool(config, QStringLiteral("tool/brushAA"), s.brushAA);
    // The fallback is 0 rather than the current value, so an absent key resets the correction; a
    // stored 41 also gives 0, not the limit of 40.
    const int correction = ReadInt(config, QStringLiteral("tool/brushCorrection"), 0);
    s.brushCorrection = correction >= 0 && correction <= kMaxCorrection ? correction : 0;
    const QString eraserEdgeKey = QStringLiteral("tool/eraserEdge");
    // Both eraser fields change only when the key exists; without this test an absent key would
    // read as false and overwrite them.
    if (config.contains(eraserEdgeKey)) {
        const bool soft = ReadBool(config, eraserEdgeKey, false);
        s.brushEraser.softEdge = soft;
        s.brushEraser.minR = soft ? kSoftEraserMinRatio : 0.0;
    }
    s.dotPixel = ReadChoice(config, QStringLiteral("tool/dotPixel"), s.dotPixel, kMinDotPixel, kMaxDotPixel);
    s.fillAA = ReadBool(config, QStringLiteral("tool/fillAA"), s.fillAA);
    s.selectAA = ReadBool(config, QStringLiteral("tool/selectAA"), s.selectAA);
    s.selectPenAA = ReadBool(config, QStringLiteral("tool/selectPenAA"), s.selectPenAA);
    s.bucketAA = ReadBool(config, QStringLiteral("tool/bucketAA"), s.bucketAA);
    s.bucketExtend = ReadChoice(config, QStringLiteral("tool/bucketExtend"), s.bucketExtend, 0, kMaxExtend);
    s.wandAA = ReadBool(config, QStringLiteral("tool/wandAA"), s.wandAA);
    s.wandExtend = ReadChoice(config, QStringLiteral("tool/wandExtend"), s.wandExtend, 0, kMaxExtend);

    // Unparsed text reads as 0.0 and is clamped up to 0.2; with an absent key the current value is
    // still clamped.
    s.pressureGamma = std::clamp(ReadDouble(config, QStringLiteral("env/brushPressureGamma"), s.pressureGamma),
                                 kMinPressureGamma, kMaxPressureGamma);
}

void SaveToolSettingsConfig(const CToolSettings& settings, QSettings& config)
{
    const CToolSettings& s = settings;
    config.setValue(QStringLiteral("tool/brushAA"), s.brushAA);
    config.setValue(QStringLiteral("tool/brushCorrection"), s.brushCorrection);
    // Only the flag is stored, because loading derives minR from it again.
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
