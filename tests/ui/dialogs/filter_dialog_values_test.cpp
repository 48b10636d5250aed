// What the filter dialogs hand to the engine for their control positions,
// and how they show it.
#include "ui/dialogs/dialog_gauss.h"
#include "ui/dialogs/dialog_hue.h"
#include "ui/dialogs/dialog_unsharp_mask.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

namespace filter_dialog_values_test {

TEST(FilterDialogValues, GaussRadiusFollowsItsFiveKnotsAndShowsDecimalsOnlyBelowTen)
{
    // The knots are slider 0, 80, 120, 170 and 200 for radius 0.5, 10, 50, 100 and 300, with
    // straight lines between them. Slider 4 gives 0.5 + 4 * 9.5 / 80 = 0.975, and slider 100,
    // halfway from 80 to 120, gives 30.
    struct Case {
        int slider;
        double radius;
        const char* label;
    } const cases[] = {
        {0, 0.5, "0.50"},      {4, 0.975, nullptr},   {80, 10.0, "10"},   {100, 30.0, "30"},
        {120, 50.0, "50"},     {170, 100.0, "100"},  {200, 300.0, "300"}, {40, 5.25, "5.25"},
    };
    DialogGauss dialog;
    for (const Case& c : cases) {
        dialog.valueSlider->setValue(c.slider);
        EXPECT_NEAR(dialog.radius(), c.radius, 1e-9) << c.slider;
        // On a knot's rounding edge the text depends on the last bit.
        if (c.label) {
            EXPECT_EQ(dialog.valueLabel->text(), QString::fromLatin1(c.label)) << c.slider;
        }
    }
}

TEST(FilterDialogValues, GaussStartsAtRadiusOneAndRemembersItsSliderOnceItWasShown)
{
    // The remembered position is static and outlives each dialog, so it is cleared before the test
    // and again at its end; otherwise the outcome would depend on which tests ran earlier.
    DialogGauss::lastPosition = {};
    {
        // The inner block destroys this dialog before the second one is built. Being shown is what
        // counts: the position is kept although the dialog is rejected.
        DialogGauss first;
        EXPECT_EQ(first.valueSlider->value(), 4);
        EXPECT_TRUE(first.previewCheck->isChecked());
        first.valueSlider->setValue(150);
        first.show();
        first.reject();
    }
    DialogGauss second;
    EXPECT_EQ(second.valueSlider->value(), 150);
    DialogGauss::lastPosition = {};
}

TEST(FilterDialogValues, GaussPresetsCarryTheSliderValue)
{
    DialogGauss dialog;
    dialog.valueSlider->setValue(77);
    const QJsonObject saved = dialog.toJson();
    // Moves the slider away first, so that 77 can only come back from the saved object.
    dialog.valueSlider->setValue(3);
    dialog.fromJson(saved);
    EXPECT_EQ(dialog.valueSlider->value(), 77);
    // A value that is not a number reads as 0 and moves the slider there instead of leaving it at
    // 77.
    dialog.fromJson(QJsonObject{{QStringLiteral("value"), QStringLiteral("many")}});
    EXPECT_EQ(dialog.valueSlider->value(), 0);
}

TEST(FilterDialogValues, HueSlidersMapToTheEngineRangesAndSignedLabels)
{
    // The hue shift is the slider value brought into 0..360, so -1 becomes 359, and -180 and 180
    // both become 180 while their labels keep the sign. The other two factors are the slider value
    // / 100, and their labels show the distance from 100: 150 gives 1.5 and "+50".
    struct Case {
        int hue, saturation, brightness;
        double shift, saturationFactor, brightnessFactor;
        const char* hueText;
        const char* saturationText;
        const char* brightnessText;
    } const cases[] = {
        {-180, 0, 200, 180, 0.0, 2.0, "-180", "-100", "+100"},
        {180, 100, 100, 180, 1.0, 1.0, "+180", "0", "0"},
        {-1, 150, 50, 359, 1.5, 0.5, "-1", "+50", "-50"},
        {-90, 199, 1, 270, 1.99, 0.01, "-90", "+99", "-99"},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, because the next line checks the label before any slider has
        // moved.
        DialogHue dialog;
        EXPECT_EQ(dialog.hueLabel->text(), QStringLiteral("0"));
        dialog.hueSlider->setValue(c.hue);
        dialog.saturationSlider->setValue(c.saturation);
        dialog.brightnessSlider->setValue(c.brightness);
        EXPECT_DOUBLE_EQ(dialog.hueShift(), c.shift) << c.hue;
        EXPECT_DOUBLE_EQ(dialog.saturationFactor(), c.saturationFactor);
        EXPECT_DOUBLE_EQ(dialog.brightnessFactor(), c.brightnessFactor);
        EXPECT_EQ(dialog.hueLabel->text(), QString::fromLatin1(c.hueText));
        EXPECT_EQ(dialog.saturationLabel->text(), QString::fromLatin1(c.saturationText));
        EXPECT_EQ(dialog.brightnessLabel->text(), QString::fromLatin1(c.brightnessText));
    }
}

TEST(FilterDialogValues, UnsharpMaskStartsAtRadiusOneAndFullAmountThenKeepsBothAfterCancel)
{
    // Both remembered values are static, so they get their start values here and again at the end
    // for the tests that follow.
    DialogUnsharpMask::lastPosition = {};
    DialogUnsharpMask::lastAmount = 100;
    {
        DialogUnsharpMask first;
        EXPECT_EQ(first.radiusSlider->value(), 4);
        EXPECT_NEAR(first.radius(), 0.975, 1e-9);
        EXPECT_EQ(first.amountLabel->text(), QStringLiteral("100 %"));
        EXPECT_TRUE(first.previewCheck->isChecked());
        // The amount stays within 1..300 %.
        first.amountSlider->setValue(0);
        EXPECT_EQ(first.amount(), 1);
        first.amountSlider->setValue(999);
        EXPECT_EQ(first.amount(), 300);
        first.radiusSlider->setValue(120);
        EXPECT_EQ(first.radiusLabel->text(), QStringLiteral("50"));
        first.show();
        first.reject();
    }
    DialogUnsharpMask second;
    EXPECT_EQ(second.radiusSlider->value(), 120);
    // The remembered amount is the limited 300, not the 999 that was asked for.
    EXPECT_EQ(second.amount(), 300);
    DialogUnsharpMask::lastPosition = {};
    DialogUnsharpMask::lastAmount = 100;
}

} // namespace filter_dialog_values_test
