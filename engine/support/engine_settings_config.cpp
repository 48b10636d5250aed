/*
 * Carries the view and input settings between a CEngineSettings and a QSettings store, under keys
 * grouped as view/ and env/. Loading sends each key through one of three typed readers, which
 * return the value already in force when the key is absent, and then limits most numbers to a
 * range. Saving writes the same keys back, so a key renamed in one function must be renamed in the
 * other.
 */
#include "engine/support/engine_settings_config.h"

#include "engine/support/engine_settings.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Values come back from an INI file as text; whatever does not parse counts
// as 0 or false.

bool ReadBool(const QSettings& config, const QString& key, bool current)
{
    const QVariant value = config.value(key);
    if (!value.isValid())
        return current;
    // A store that still holds a typed bool answers here; text goes on to the word and number
    // tests, where "2" gives true and "yes" gives false.
    if (value.type() == QVariant::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number != 0;
}

int ReadInt(const QSettings& config, const QString& key, int current)
{
    const QVariant value = config.value(key);
    if (!value.isValid())
        return current;
    bool ok = false;
    const int number = value.toInt(&ok);
    // Zero is not the final value for a setting with limits: "abc" for view/gridPixelX becomes 0
    // here and 5 after the caller's clamp.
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

} // namespace

// Fields are overwritten in place, so the values held on entry serve as the defaults for absent
// keys; they pass through the same limits as stored ones.
void LoadEngineSettingsConfig(const QSettings& config, CEngineSettings& settings)
{
    CEngineSettings& s = settings;
    s.showGrid = ReadBool(config, QStringLiteral("view/grid"), s.showGrid);
    s.showPixelGrid = ReadBool(config, QStringLiteral("view/gridPixel"), s.showPixelGrid);
    s.showGuides = ReadBool(config, QStringLiteral("view/guides"), s.showGuides);
    const int unit = ReadInt(config, QStringLiteral("view/gridUnit"), s.gridUnit);
    // A number other than 0 or 1 leaves the unit as it was, while unparsable text reads as 0 and
    // selects unit 0.
    if (unit == 0 || unit == 1)
        s.gridUnit = unit;
    s.gridCmX = std::clamp(ReadDouble(config, QStringLiteral("view/gridCmX"), s.gridCmX), 0.1, 100.0);
    s.gridCmY = std::clamp(ReadDouble(config, QStringLiteral("view/gridCmY"), s.gridCmY), 0.1, 100.0);
    s.gridPixelX = std::clamp(ReadInt(config, QStringLiteral("view/gridPixelX"), s.gridPixelX), 5, 1000);
    s.gridPixelY = std::clamp(ReadInt(config, QStringLiteral("view/gridPixelY"), s.gridPixelY), 5, 1000);
    s.gridSub = std::clamp(ReadInt(config, QStringLiteral("view/gridSub"), s.gridSub), 1, 10);
    s.showBrushSize = ReadBool(config, QStringLiteral("view/brushSize"), s.showBrushSize);

    s.invertWheel = ReadBool(config, QStringLiteral("env/wheel"), s.invertWheel);
    s.rotateStep = std::clamp(ReadInt(config, QStringLiteral("env/rotate"), s.rotateStep), 1, 90);
    // An absent key gives 1 here, whatever the field held before. Neither zoom value is limited to
    // a range.
    s.zoomType = ReadInt(config, QStringLiteral("env/zoomType"), 1);
    s.zoomDir = ReadInt(config, QStringLiteral("env/zoomDir"), s.zoomDir);
    s.rightSpoit = ReadBool(config, QStringLiteral("env/rightSpoit"), s.rightSpoit);
}

void SaveEngineSettingsConfig(const CEngineSettings& settings, QSettings& config)
{
    const CEngineSettings& s = settings;
    config.setValue(QStringLiteral("view/grid"), s.showGrid);
    config.setValue(QStringLiteral("view/gridPixel"), s.showPixelGrid);
    config.setValue(QStringLiteral("view/guides"), s.showGuides);
    // Any unit but 1 is stored as 0, so the load accepts what is written. The other numbers go out
    // unlimited: a gridSub of 50 is stored as 50 and loads as 10.
    config.setValue(QStringLiteral("view/gridUnit"), s.gridUnit == 1 ? 1 : 0);
    config.setValue(QStringLiteral("view/gridCmX"), s.gridCmX);
    config.setValue(QStringLiteral("view/gridCmY"), s.gridCmY);
    config.setValue(QStringLiteral("view/gridPixelX"), s.gridPixelX);
    config.setValue(QStringLiteral("view/gridPixelY"), s.gridPixelY);
    config.setValue(QStringLiteral("view/gridSub"), s.gridSub);
    config.setValue(QStringLiteral("view/brushSize"), s.showBrushSize);

    config.setValue(QStringLiteral("env/wheel"), s.invertWheel);
    config.setValue(QStringLiteral("env/rotate"), s.rotateStep);
    config.setValue(QStringLiteral("env/zoomType"), s.zoomType);
    config.setValue(QStringLiteral("env/zoomDir"), s.zoomDir);
    config.setValue(QStringLiteral("env/rightSpoit"), s.rightSpoit);
}

} // namespace vorn
