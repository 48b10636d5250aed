// What the bilateral, levels, chromatic-aberration and noise dialogs make
// of their controls and settings objects, without a canvas.
#include "ui/dialogs/dialog_bilateral.h"
#include "ui/dialogs/dialog_chromatic_abe.h"
#include "ui/dialogs/dialog_filter_noise_perlin.h"
#include "ui/dialogs/dialog_level.h"
#include "ui/kit/spin_sliders.h"
#include "ui/kit/widget_trackbar_step.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace filter_dialog_settings_test {

// The gamma depends on where the middle point lies between black and white, not on its value
// alone: 128 in 100..155 is half a step from the centre 127.5 and gives 1.0, as 127 and 129 do in
// 0..255. The two sides scale differently: 64 gives 0.5, while 192, about as far above the centre,
// gives 3.0.
TEST(FilterDialogSettings, LevelsGammaIsOneNearTheCentreAndSpreadsBelowAndAbove)
{
    struct Case {
        double black, middle, white, gamma;
    } const cases[] = {
        {0, 128, 255, 1.0}, {0, 127, 255, 1.0}, {0, 129, 255, 1.0}, {0, 64, 255, 0.5},
        {0, 192, 255, 3.0}, {100, 128, 155, 1.0}, {0, 32, 255, 0.25},
    };
    // One dialog serves every case, so each call has to replace all three input points of the case
    // before. The object holds only "in", which is enough to be accepted.
    DialogLevel dialog(0);
    for (const Case& c : cases) {
        dialog.fromJson({{QStringLiteral("in"), QJsonArray{c.black, c.middle, c.white}}});
        EXPECT_DOUBLE_EQ(dialog.gamma(), c.gamma) << c.black << " " << c.middle << " " << c.white;
        EXPECT_EQ(dialog.levelParams().inMid, static_cast<int>(c.middle));
    }
}

TEST(FilterDialogSettings, LevelsPresetsNeedAllThreeInputPointsAndNameThemInTheNote)
{
    // The steps build on each other: the first two objects must leave the defaults untouched, and
    // only the third, with three input points, changes both ranges.
    DialogLevel levels(0);
    levels.fromJson({{QStringLiteral("out"), QJsonArray{5, 250}}});
    EXPECT_EQ(levels.defaultPresetNote(), QStringLiteral("IN: 0 / 128 / 255\nOUT: 0 / 255")) << "out alone is ignored";
    levels.fromJson({{QStringLiteral("in"), QJsonArray{10, 100}}});
    EXPECT_DOUBLE_EQ(levels.inputBar->model.GetValue(0), 0) << "two input points are ignored";
    levels.fromJson(QJsonDocument::fromJson(R"({"in":[10,100,200],"out":[5,250]})").object());
    EXPECT_EQ(levels.defaultPresetNote(), QStringLiteral("IN: 10 / 100 / 200\nOUT: 5 / 250"));
    const QJsonObject saved = levels.toJson();
    EXPECT_EQ(saved.value("in").toArray(), (QJsonArray{10, 100, 200}));
    EXPECT_EQ(saved.value("out").toArray(), (QJsonArray{5, 250}));
    EXPECT_EQ(levels.settingsKey(), QStringLiteral("dialogSettings/DialogLevel/level/"));

    // The dialog built with 1 works on the input points only. It takes the object saved by the
    // other kind, drops its "out" from both note and saved object, and keeps its settings under a
    // separate key.
    DialogLevel extract(1);
    extract.fromJson(saved);
    EXPECT_EQ(extract.defaultPresetNote(), QStringLiteral("IN: 10 / 100 / 200"));
    EXPECT_FALSE(extract.toJson().contains("out"));
    EXPECT_EQ(extract.settingsKey(), QStringLiteral("dialogSettings/DialogLevel/extract/"));
}

// Each halving of the zoom goes one level down, and an exact power of two already belongs to the
// smaller level: 0.51 stays at level 0, 0.5 takes level 1. The scale is 1 / 2^level and never
// below the zoom: 0.02 takes level 5, 1/32 = 0.03125. Level 6 is the last; from 1/128 down the
// result is -1 with scale 1.0.
TEST(FilterDialogSettings, ChromaticAberrationReadsTheReducedLevelOfTheZoom)
{
    struct Case {
        double zoom;
        int level;
        double scale;
    } const cases[] = {
        {2.0, 0, 1.0}, {0.51, 0, 1.0}, {0.5, 1, 0.5}, {0.26, 1, 0.5}, {0.25, 2, 0.25},
        {0.02, 5, 1.0 / 32}, {0.01, 6, 1.0 / 64}, {1.0 / 128, -1, 1.0}, {0.001, -1, 1.0},
    };
    for (const Case& c : cases) {
        // Starts at 0, which no case expects, so a call that left the scale unwritten would show
        // up, also for the -1 results.
        double scale = 0;
        EXPECT_EQ(DialogChromaticAbe::sourceLevel(c.zoom, scale), c.level) << c.zoom;
        EXPECT_DOUBLE_EQ(scale, c.scale) << c.zoom;
    }
}

TEST(FilterDialogSettings, BilateralStartsFromItsDefaultsAndReadsEveryControl)
{
    DialogBilateral dialog;
    const vorn::TBilateralParams& p = dialog.parameters();
    EXPECT_EQ(p.spatialStep, 16);
    EXPECT_EQ(p.rangeStep, 24);
    EXPECT_EQ(p.iterations, 1);
    EXPECT_EQ(p.channelMode, 2);
    // The rows of the combo box are not in the order of the engine's channel modes. Row 0 stands
    // for mode 2, the default checked above, so reordering the rows needs this mapping changed
    // too.
    const int modes[] = {2, 3, 1, 0};
    for (int row = 0; row < 4; ++row) {
        dialog.colorMethodCombo->setCurrentIndex(row);
        EXPECT_EQ(dialog.parameters().channelMode, modes[row]) << row;
    }
    dialog.spatialSlider->mSpinBox->setValue(40);
    dialog.rangeSlider->mSpinBox->setValue(7);
    dialog.iterationsSpin->setValue(3);
    EXPECT_EQ(dialog.parameters().spatialStep, 40);
    EXPECT_EQ(dialog.parameters().rangeStep, 7);
    EXPECT_EQ(dialog.parameters().iterations, 3);

    // The first dialog still holds 40 here, so a value shared between instances would be seen as
    // well.
    DialogBilateral again;
    EXPECT_EQ(again.parameters().spatialStep, 16) << "nothing is remembered between openings";
}

TEST(FilterDialogSettings, NoiseClipboardTextIsTakenOnlyWhenItHoldsOneObject)
{
    // A member nested 100,000 deep: Qt's parser refuses it with an error.
    const std::string nested =
        "{\"x\":12,\"deep\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // The table keeps only the pointer from nested.c_str(), so the string has to outlive the loop.
    // An empty object is refused although it is valid JSON, and so are two objects side by side.
    struct Case {
        const char* text;
        bool taken;
    } const cases[] = {
        {"Look at this:\n{\"x\":12,\"blend\":6}\n#tag", true},
        {nested.c_str(), false},
        {"{\"x\":1}{\"y\":2}", false},
        {"{not json}", false},
        {"{}", false},
        {"no braces at all", false},
        {"} backwards {", false},
    };
    for (const Case& c : cases) {
        QJsonObject object;
        EXPECT_EQ(DialogFilterNoisePerlin::parseClipboardText(QString::fromUtf8(c.text), object), c.taken) << c.text;
        if (c.taken) {
            EXPECT_EQ(object.value("x").toInt(), 12);
        }
    }
}

TEST(FilterDialogSettings, NoiseBuiltInPresetsCarryTheirLooks)
{
    // Comparing parsed objects checks every key and value at once, whatever the order of the keys
    // in the text.
    const QJsonObject cloud = QJsonDocument::fromJson(DialogFilterNoisePerlin::builtInPreset(100).toUtf8()).object();
    EXPECT_EQ(cloud, QJsonDocument::fromJson(R"({"bg_color":4294967295,"blend":1,"cutoff":25,)"
                                             R"("fore_color":4278190080,"gamma":1,"layer_alpha":100,"octaves":6,)"
                                             R"("offset":0,"persistence":50,"rotate":0,"x":512,"y":512,"z_value":0})")
                         .object());
    const QJsonObject rain = QJsonDocument::fromJson(DialogFilterNoisePerlin::builtInPreset(105).toUtf8()).object();
    EXPECT_DOUBLE_EQ(rain.value("gamma").toDouble(), 1.33);
    // Read as a double because a colour with a full alpha byte does not fit an int: 4284391419 is
    // 0xff5e9ffb.
    EXPECT_EQ(rain.value("fore_color").toDouble(), 4284391419.0);
    for (int id = 100; id <= 111; ++id)
        EXPECT_FALSE(DialogFilterNoisePerlin::builtInPreset(id).isEmpty()) << id;
    // The ids run from 100 to 111 without a gap; the neighbours on both sides give an empty
    // string.
    EXPECT_TRUE(DialogFilterNoisePerlin::builtInPreset(99).isEmpty());
    EXPECT_TRUE(DialogFilterNoisePerlin::builtInPreset(112).isEmpty());
}

} // namespace filter_dialog_settings_test
