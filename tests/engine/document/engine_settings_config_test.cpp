/*
 * Checks how the engine settings are saved to and loaded from a QSettings store. The scratch
 * fixture supplies the directory and Open(), and a test writes through one object and reads
 * through the same or a newly opened one. Together the tests fix the contract of the two
 * functions: valid values survive a round trip, missing keys leave a field alone with one
 * exception, and stored values beyond the limits are pulled back on loading.
 */
#include "engine/document/engine_settings_config.h"

#include "engine/document/engine_settings.h"

#include "support/scratch_config.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vorn {
namespace engine_settings_config_test {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class EngineSettingsConfig : public ScratchConfigTest {};

TEST_F(EngineSettingsConfig, EveryKeyReadsBackWhatWasWritten)
{
    ASSERT_TRUE(dir_.isValid());
    CEngineSettings written;
    // Each value lies within the load limits and differs from what a load without its key would
    // leave, so a key that is skipped shows up. For zoomType, 0 is the record's default, but a
    // missing key would give 1.
    written.showGrid = false;
    written.showPixelGrid = false;
    written.showGuides = false;
    written.gridUnit = 0;
    written.gridCmX = 2.35;
    written.gridCmY = 0.7;
    written.gridPixelX = 64;
    written.gridPixelY = 999;
    written.gridSub = 4;
    written.showBrushSize = true;
    written.invertWheel = true;
    written.rotateStep = 15;
    written.zoomType = 0;
    written.zoomDir = 1;
    written.rightSpoit = true;
    {
        // The inner scope closes this object before the next one opens, so the values are read
        // back from the store and not from the writer.
        auto config = Open();
        SaveEngineSettingsConfig(written, *config);
        config->sync();
        ASSERT_EQ(config->status(), QSettings::NoError);
    }

    CEngineSettings read;
    {
        auto config = Open();
        // Two keys are checked by name, since a key misspelled in both saving and loading would
        // still pass the round trip.
        EXPECT_EQ(config->value(QStringLiteral("view/gridPixelY")).toInt(), 999);
        EXPECT_EQ(config->value(QStringLiteral("env/rotate")).toInt(), 15);
        LoadEngineSettingsConfig(*config, read);
    }
    EXPECT_EQ(read.showGrid, written.showGrid);
    EXPECT_EQ(read.showPixelGrid, written.showPixelGrid);
    EXPECT_EQ(read.showGuides, written.showGuides);
    EXPECT_EQ(read.gridUnit, written.gridUnit);
    // Compared exactly, so 2.35 must come back as the very same double.
    EXPECT_EQ(read.gridCmX, written.gridCmX);
    EXPECT_EQ(read.gridCmY, written.gridCmY);
    EXPECT_EQ(read.gridPixelX, written.gridPixelX);
    EXPECT_EQ(read.gridPixelY, written.gridPixelY);
    EXPECT_EQ(read.gridSub, written.gridSub);
    EXPECT_EQ(read.showBrushSize, written.showBrushSize);
    EXPECT_EQ(read.invertWheel, written.invertWheel);
    EXPECT_EQ(read.rotateStep, written.rotateStep);
    EXPECT_EQ(read.zoomType, written.zoomType);
    EXPECT_EQ(read.zoomDir, written.zoomDir);
    EXPECT_EQ(read.rightSpoit, written.rightSpoit);
}

// The store is still empty here, so loading must keep what the caller set beforehand, including
// fields left at the record's defaults such as gridUnit.
TEST_F(EngineSettingsConfig, MissingKeysKeepTheStartUpValues)
{
    ASSERT_TRUE(dir_.isValid());
    CEngineSettings s;
    s.showGrid = false;  // the main window's start-up values
    s.rightSpoit = true;
    s.gridPixelX = 30;
    // Neither the record's default 0 nor the restart value 1, so the check below can tell a reset
    // from a value left alone.
    s.zoomType = 5;
    auto config = Open();
    LoadEngineSettingsConfig(*config, s);
    EXPECT_FALSE(s.showGrid);
    EXPECT_TRUE(s.rightSpoit);
    EXPECT_EQ(s.gridPixelX, 30);
    EXPECT_EQ(s.gridUnit, 1);
    // The zoom method alone restarts from 1 when its key is missing.
    EXPECT_EQ(s.zoomType, 1);
    // Nothing but the keys is written.
    SaveEngineSettingsConfig(s, *config);
    // One key for each of the 15 fields compared in the round trip above.
    EXPECT_EQ(config->allKeys().size(), 15);
}

TEST_F(EngineSettingsConfig, StoredValuesOutsideTheLimitsAreClamped)
{
    ASSERT_TRUE(dir_.isValid());
    struct Case {
        const char* key;
        const char* stored;
        // Returns double for whole numbers and flags too, so one table can cover every type of
        // field.
        double (*field)(const CEngineSettings&);
        double expected;
    };
    const auto cmX = [](const CEngineSettings& s) { return s.gridCmX; };
    const auto cmY = [](const CEngineSettings& s) { return s.gridCmY; };
    const auto pixelX = [](const CEngineSettings& s) { return double(s.gridPixelX); };
    const auto pixelY = [](const CEngineSettings& s) { return double(s.gridPixelY); };
    const auto sub = [](const CEngineSettings& s) { return double(s.gridSub); };
    const auto unit = [](const CEngineSettings& s) { return double(s.gridUnit); };
    const auto rotate = [](const CEngineSettings& s) { return double(s.rotateStep); };
    const auto grid = [](const CEngineSettings& s) { return double(s.showGrid); };
    // The limits shown are 0.1 to 100 for centimetres, 5 to 1000 for pixels, 1 to 10 for
    // subdivisions and 1 to 90 for the rotation. Text that is no number counts as 0 and is then
    // raised to the lower limit, so "abc" gives 5. A bad gridUnit is ignored instead of clamped.
    // "garbage" must switch the grid off, although QVariant::toBool would call it true.
    const Case cases[] = {
        {"view/gridCmX", "0.05", cmX, 0.1},
        {"view/gridCmX", "250", cmX, 100.0},
        {"view/gridCmY", "nan", cmY, 0.1},  // not a usable spacing: read as 0
        {"view/gridCmY", "inf", cmY, 0.1},
        {"view/gridPixelX", "abc", pixelX, 5},
        {"view/gridPixelY", "4", pixelY, 5},
        {"view/gridPixelY", "5000", pixelY, 1000},
        {"view/gridPixelY", "1000", pixelY, 1000},
        {"view/gridSub", "0", sub, 1},
        {"view/gridSub", "15", sub, 10},
        {"view/gridUnit", "2", unit, 1},  // unchanged
        {"view/gridUnit", "0", unit, 0},
        {"env/rotate", "0", rotate, 1},
        {"env/rotate", "120", rotate, 90},
        {"view/grid", "garbage", grid, 0},
        {"view/grid", "1", grid, 1},
    };
    for (const Case& c : cases) {
        auto config = Open();
        // Removes the previous row's key, so that each row loads exactly one stored value into a
        // fresh record.
        config->clear();
        config->setValue(QString::fromLatin1(c.key), QString::fromLatin1(c.stored));
        CEngineSettings s;
        LoadEngineSettingsConfig(*config, s);
        EXPECT_EQ(c.field(s), c.expected) << c.key << " = " << c.stored;
    }
}

// Saving and loading treat a bad unit differently: 7 is written as 0, while a stored 2 leaves the
// field as it was.
TEST_F(EngineSettingsConfig, GridUnitOutsideZeroAndOneIsWrittenAsPixels)
{
    ASSERT_TRUE(dir_.isValid());
    CEngineSettings s;
    s.gridUnit = 7;
    auto config = Open();
    SaveEngineSettingsConfig(s, *config);
    EXPECT_EQ(config->value(QStringLiteral("view/gridUnit")).toInt(), 0);
}

}  // namespace engine_settings_config_test
} // namespace vorn
