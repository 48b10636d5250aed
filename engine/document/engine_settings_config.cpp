/*
 * Carries the user's view and input preferences between a QSettings store and the engine settings.
 * The two functions share their key strings, so a key renamed in one must be renamed in the other
 * or the preference is lost. Loading limits the grid spacings, the subdivision and the rotation
 * step, while saving writes those fields as they stand, so an out-of-range value is corrected only
 * when it is loaded again.
 */
#include "engine/document/engine_settings_config.h"

#include "engine/document/engine_settings.h"
#include "engine/support/config_values.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <algorithm>

namespace vorn {

void LoadEngineSettingsConfig(const QSettings& config, CEngineSettings& settings)
{
    CEngineSettings& s = settings;
    s.showGrid = ReadConfigBool(config, QStringLiteral("view/grid"), s.showGrid);
    s.showPixelGrid = ReadConfigBool(config, QStringLiteral("view/gridPixel"), s.showPixelGrid);
    s.showGuides = ReadConfigBool(config, QStringLiteral("view/guides"), s.showGuides);
    // Read aside first: a stored 7 is dropped and the present unit stays, where a clamp would have
    // turned it into 1.
    const int unit = ReadConfigInt(config, QStringLiteral("view/gridUnit"), s.gridUnit);
    if (unit == 0 || unit == 1)
        s.gridUnit = unit;
    s.gridCmX = std::clamp(ReadConfigDouble(config, QStringLiteral("view/gridCmX"), s.gridCmX), 0.1, 100.0);
    s.gridCmY = std::clamp(ReadConfigDouble(config, QStringLiteral("view/gridCmY"), s.gridCmY), 0.1, 100.0);
    // The limits also hold for the fallback: 2 becomes 5, and 5000 becomes 1000.
    s.gridPixelX = std::clamp(ReadConfigInt(config, QStringLiteral("view/gridPixelX"), s.gridPixelX), 5, 1000);
    s.gridPixelY = std::clamp(ReadConfigInt(config, QStringLiteral("view/gridPixelY"), s.gridPixelY), 5, 1000);
    // At least 1, since the value counts lines from one main line to the next.
    s.gridSub = std::clamp(ReadConfigInt(config, QStringLiteral("view/gridSub"), s.gridSub), 1, 10);
    s.showBrushSize = ReadConfigBool(config, QStringLiteral("view/brushSize"), s.showBrushSize);

    s.invertWheel = ReadConfigBool(config, QStringLiteral("env/wheel"), s.invertWheel);
    s.rotateStep = std::clamp(ReadConfigInt(config, QStringLiteral("env/rotate"), s.rotateStep), 1, 90);
    // Falls back to 1 instead of the current field, so loading without this key moves fresh
    // settings from 0 to 1.
    s.zoomType = ReadConfigInt(config, QStringLiteral("env/zoomType"), 1);
    s.zoomDir = ReadConfigInt(config, QStringLiteral("env/zoomDir"), s.zoomDir);
    s.rightSpoit = ReadConfigBool(config, QStringLiteral("env/rightSpoit"), s.rightSpoit);
}

void SaveEngineSettingsConfig(const CEngineSettings& settings, QSettings& config)
{
    const CEngineSettings& s = settings;
    config.setValue(QStringLiteral("view/grid"), s.showGrid);
    config.setValue(QStringLiteral("view/gridPixel"), s.showPixelGrid);
    config.setValue(QStringLiteral("view/guides"), s.showGuides);
    // Any unit other than 1 is stored as 0, so the file holds only values that loading accepts.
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
