/*
 * Checks that tool settings survive a save and a load through QSettings, and that loading copes
 * with keys that are missing, out of range or not numbers. Saving and loading each open the
 * configuration anew, so what passes between them is the stored keys and not a shared record.
 * WriteRaw plants values as text to bypass the saving code, and Load reads into a new record.
 * Tests that need other starting values fill a record themselves and load over it, which shows
 * whether a field was overwritten or left alone.
 */
#include "engine/brush/tool_settings_config.h"

#include "engine/brush/tool_settings.h"

#include "support/scratch_config.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vorn {
namespace tool_settings_config_test {

class ToolSettingsConfig : public ScratchConfigTest {
protected:
    // Writes the keys as text, as a hand-edited or foreign file holds them.
    void WriteRaw(std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        auto config = Open();
        for (const auto& [key, value] : keys)
            config->setValue(QString::fromLatin1(key), QString::fromLatin1(value));
        // Flushes the pending values, so that the next Open reads them.
        config->sync();
    }

    // The record is new, so a field whose key is absent shows its constructor default here.
    std::unique_ptr<CToolSettings> Load()
    {
        auto settings = std::make_unique<CToolSettings>();
        auto config = Open();
        LoadToolSettingsConfig(*config, *settings);
        return settings;
    }
};

TEST_F(ToolSettingsConfig, EveryKeyReadsBackWhatWasWritten)
{
    ASSERT_TRUE(dir_.isValid());
    auto written = std::make_unique<CToolSettings>();
    // Each value below differs from the default of a new CToolSettings, so a key that is not saved
    // or not loaded shows up as the default in the comparison.
    written->brushAA = false;
    written->brushCorrection = 40;
    written->brushEraser.softEdge = true;
    written->brushEraser.minR = 0.5;
    written->dotPixel = 3;
    written->fillAA = true;
    written->selectAA = false;
    written->selectPenAA = false;
    written->bucketAA = true;
    written->bucketExtend = 2;
    written->wandAA = true;
    written->wandExtend = 3;
    written->pressureGamma = 2.75;
    {
        auto config = Open();
        SaveToolSettingsConfig(*written, *config);
        config->sync();
        // Checked after sync, because write errors are only reported once the data is really
        // written.
        ASSERT_EQ(config->status(), QSettings::NoError);
        // The whole list is compared, so a key saved under a new top-level group fails here.
        EXPECT_EQ(config->childGroups(), (QStringList{QStringLiteral("env"), QStringLiteral("tool")}));
        EXPECT_EQ(config->value(QStringLiteral("tool/dotPixel")).toInt(), 3);
    }

    const auto read = Load();
    EXPECT_EQ(read->brushAA, written->brushAA);
    EXPECT_EQ(read->brushCorrection, written->brushCorrection);
    EXPECT_EQ(read->brushEraser.softEdge, true);
    EXPECT_EQ(read->brushEraser.minR, 0.5);
    EXPECT_EQ(read->dotPixel, written->dotPixel);
    EXPECT_EQ(read->fillAA, written->fillAA);
    EXPECT_EQ(read->selectAA, written->selectAA);
    EXPECT_EQ(read->selectPenAA, written->selectPenAA);
    EXPECT_EQ(read->bucketAA, written->bucketAA);
    EXPECT_EQ(read->bucketExtend, written->bucketExtend);
    EXPECT_EQ(read->wandAA, written->wandAA);
    EXPECT_EQ(read->wandExtend, written->wandExtend);
    // 2.75, like 0.5 above, is an exact binary fraction, so it can go through text and still
    // compare equal without a tolerance.
    EXPECT_EQ(read->pressureGamma, written->pressureGamma);
}

TEST_F(ToolSettingsConfig, DefaultsSurviveARoundTrip)
{
    ASSERT_TRUE(dir_.isValid());
    {
        CToolSettings defaults;
        auto config = Open();
        SaveToolSettingsConfig(defaults, *config);
    }
    auto read = std::make_unique<CToolSettings>();
    // The reader starts away from the defaults on purpose. If saving skipped values that equal
    // their default, these would survive the load and fail the checks.
    read->brushAA = false;
    read->selectAA = false;
    read->dotPixel = 2;
    read->brushEraser.softEdge = true;
    read->brushEraser.minR = 0.5;
    read->pressureGamma = 3.0;
    {
        auto config = Open();
        LoadToolSettingsConfig(*config, *read);
    }
    EXPECT_TRUE(read->brushAA);
    EXPECT_TRUE(read->selectAA);
    EXPECT_EQ(read->dotPixel, 1);
    EXPECT_FALSE(read->brushEraser.softEdge);
    EXPECT_EQ(read->brushEraser.minR, 0.0);
    EXPECT_EQ(read->pressureGamma, 1.0);
}

TEST_F(ToolSettingsConfig, MissingKeysKeepTheFieldsButCorrectionIsZero)
{
    ASSERT_TRUE(dir_.isValid());
    auto settings = std::make_unique<CToolSettings>();
    settings->brushAA = false;
    settings->brushCorrection = 12;
    settings->brushEraser.softEdge = true;
    settings->brushEraser.minR = 0.3;
    settings->dotPixel = 2;
    settings->bucketExtend = 1;
    settings->wandExtend = 2;
    settings->pressureGamma = 1.5;
    {
        auto config = Open();
        // Nothing was written before, so each lookup misses.
        LoadToolSettingsConfig(*config, *settings);
    }
    EXPECT_FALSE(settings->brushAA);
    // The correction is the exception: a missing key resets it to 0 where the other fields keep
    // their value.
    EXPECT_EQ(settings->brushCorrection, 0);
    EXPECT_TRUE(settings->brushEraser.softEdge);
    // 0.3 is neither 0.0 nor 0.5, the two values the eraser key produces, so finding it again
    // proves that the field was not touched.
    EXPECT_EQ(settings->brushEraser.minR, 0.3);
    EXPECT_EQ(settings->dotPixel, 2);
    EXPECT_EQ(settings->bucketExtend, 1);
    EXPECT_EQ(settings->wandExtend, 2);
    EXPECT_EQ(settings->pressureGamma, 1.5);
}

// Stored values outside what the option bars offer, and values that are not
// numbers (read as 0).
TEST_F(ToolSettingsConfig, ValuesOutsideTheChoicesAreLimitedOrIgnored)
{
    ASSERT_TRUE(dir_.isValid());
    // A row holds the stored texts and the values expected after loading over dotPixel 2 and
    // extend 1. A correction outside 0 to 40 becomes 0, a dotPixel outside 1 to 3 or an extend
    // outside 0 to 3 keeps the old value, and gamma is held to 0.2 to 4.0. Text reads as 0, which
    // is no valid dotPixel, so 2 stays, but is a valid extend, so 1 becomes 0. An infinite gamma
    // ends at 0.2, not at 4.0.
    struct Case {
        const char* correction;
        const char* dotPixel;
        const char* extend;
        const char* gamma;
        int wantCorrection;
        int wantDotPixel;
        int wantExtend;
        double wantGamma;
    };
    const Case cases[] = {
        {"7", "3", "3", "0.1", 7, 3, 3, 0.2},
        {"41", "0", "4", "9", 0, 2, 1, 4.0},
        {"-1", "4", "-1", "0.2", 0, 2, 1, 0.2},
        {"abc", "x", "x", "x", 0, 2, 0, 0.2},
        {"0", "1", "0", "nan", 0, 1, 0, 0.2},
        {"40", "2", "2", "inf", 40, 2, 2, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.correction << " " << c.dotPixel << " " << c.extend << " "
                                        << c.gamma);
        WriteRaw({{"tool/brushCorrection", c.correction},
                  {"tool/dotPixel", c.dotPixel},
                  {"tool/bucketExtend", c.extend},
                  {"tool/wandExtend", c.extend},
                  {"env/brushPressureGamma", c.gamma}});
        auto settings = std::make_unique<CToolSettings>();
        // These starting values are what the table expects back when a stored one is ignored.
        settings->dotPixel = 2;
        settings->bucketExtend = 1;
        settings->wandExtend = 1;
        {
            auto config = Open();
            LoadToolSettingsConfig(*config, *settings);
        }
        EXPECT_EQ(settings->brushCorrection, c.wantCorrection);
        EXPECT_EQ(settings->dotPixel, c.wantDotPixel);
        EXPECT_EQ(settings->bucketExtend, c.wantExtend);
        EXPECT_EQ(settings->wandExtend, c.wantExtend);
        EXPECT_EQ(settings->pressureGamma, c.wantGamma);
    }
}

TEST_F(ToolSettingsConfig, BooleansFromText)
{
    ASSERT_TRUE(dir_.isValid());
    WriteRaw({{"tool/brushAA", "false"},
              {"tool/fillAA", "1"},
              {"tool/selectAA", "yes"},
              {"tool/bucketAA", "TRUE"},
              {"tool/eraserEdge", "true"}});
    const auto settings = Load();
    EXPECT_FALSE(settings->brushAA);
    EXPECT_TRUE(settings->fillAA);
    // selectAA starts out true, so false here means that unknown text such as "yes" is read as
    // false and does not keep the default.
    EXPECT_FALSE(settings->selectAA);
    EXPECT_TRUE(settings->bucketAA);
    EXPECT_TRUE(settings->brushEraser.softEdge);
    // One stored key sets two fields: the soft edge and the minimum radius that goes with it.
    EXPECT_EQ(settings->brushEraser.minR, 0.5);
}

}  // namespace tool_settings_config_test
} // namespace vorn
