/*
 * Pins down the state of a new CToolSettings and the behaviour of its colour helpers. The defaults
 * are listed field by field, so changing one in the class has to be repeated here. The colour
 * tests write through the setters to check what gets stored and write the fields directly to check
 * what the getters make of it. The rest covers swapping, resetting and reducing a colour to a grey
 * or a single bit.
 */
#include "engine/brush/tool_settings.h"

#include <gtest/gtest.h>

#include <memory>

namespace vorn {
namespace tool_settings_test {

TEST(ToolSettings_Defaults, BrushesPointIntoTheRecord)
{
    auto s = std::make_unique<CToolSettings>();
    // The record holds pointers to its own member, so a plain copy of it would still refer to the
    // brush inside the original.
    EXPECT_EQ(s->currentBrush, &s->brushDefault);
    EXPECT_EQ(s->CurrentBrush(), &s->brushDefault);
    EXPECT_EQ(s->stroke.brush, &s->brushDefault);
    EXPECT_TRUE(s->stroke.samples.empty());
    EXPECT_EQ(s->stroke.minIntervalMs, 50);

    EXPECT_EQ(s->brushDefault.type, kBrushPen);
    EXPECT_EQ(s->brushDefault.name, L"NONAME");
    EXPECT_DOUBLE_EQ(s->brushDefault.size, 10.0);

    EXPECT_EQ(s->brushEraser.type, kBrushEraser);
    EXPECT_DOUBLE_EQ(s->brushEraser.minR, 0.0);
    EXPECT_FALSE(s->brushEraser.softEdge);

    EXPECT_EQ(s->brushPattern.type, kBrushPattern);
    EXPECT_DOUBLE_EQ(s->brushPattern.size, 30.0);
    EXPECT_EQ(s->brushPattern.options.count, 2);

    CBrushInfo listBrush;
    // Only the pointer is kept, so a brush from outside has to live as long as it is the current
    // one.
    s->SetCurrentBrush(&listBrush);
    EXPECT_EQ(s->CurrentBrush(), &listBrush);
}

TEST(ToolSettings_Defaults, ColoursAndPenInput)
{
    auto s = std::make_unique<CToolSettings>();
    EXPECT_EQ(s->foreColor, 0xff000000u);
    EXPECT_EQ(s->backColor, 0xffffffffu);
    EXPECT_FALSE(s->transparentColor);
    EXPECT_TRUE(s->brushAA);
    EXPECT_TRUE(s->usePressure);
    EXPECT_FALSE(s->brushDrawOption);
    EXPECT_FALSE(s->eraserDrawOption);
    EXPECT_FALSE(s->penEraserActive);
    EXPECT_FALSE(s->huionTablet);
    EXPECT_EQ(s->strokeShape, kStrokeFreehand);
    EXPECT_DOUBLE_EQ(s->pressureGamma, 1.0);
    EXPECT_FALSE(s->nativePenActive);
    EXPECT_FALSE(s->nativePenIgnoreMouse);
    EXPECT_DOUBLE_EQ(s->nativePressure, 1.0);
    EXPECT_EQ(s->strokeSpline, 1);
    EXPECT_EQ(s->taperActive, 0);
    EXPECT_FALSE(s->IsTaperActive());
    EXPECT_DOUBLE_EQ(s->taper.inLength, 0.5);
    EXPECT_DOUBLE_EQ(s->taper.outLength, 0.5);
    EXPECT_EQ(s->taper.shape, 1);
    EXPECT_EQ(s->brushCorrection, 0);
    EXPECT_FALSE(s->tabletCoordMode);
    EXPECT_EQ(s->dotPixel, 1);
    EXPECT_EQ(s->penSub2Mode, 0);
    EXPECT_EQ(s->penSub2Option, 0);
    EXPECT_EQ(s->patternParam1, 0);
    EXPECT_EQ(s->patternParam2, 0);
    EXPECT_EQ(s->patternParam3, 0);
    EXPECT_TRUE(s->spoitOpaqueBlack);
    EXPECT_FALSE(s->spoitExcludeDrafts);

    // Only the value 1 counts as active. Both 0 and 2 read as off, so the field must not be tested
    // for being non-zero.
    s->taperActive = 1;
    EXPECT_TRUE(s->IsTaperActive());
    s->taperActive = 2;
    EXPECT_FALSE(s->IsTaperActive());
}

TEST(ToolSettings_Defaults, ShapeBucketGradientSelectionAndDivide)
{
    auto s = std::make_unique<CToolSettings>();
    EXPECT_FALSE(s->fillAA);
    EXPECT_FALSE(s->fillFromCentre);
    EXPECT_DOUBLE_EQ(s->fillFrameWidth, 10.0);
    EXPECT_EQ(s->fillAlpha, 255);
    EXPECT_FALSE(s->fillEvenOdd);
    EXPECT_FALSE(s->fillSquare);
    EXPECT_FALSE(s->fillRound);
    EXPECT_DOUBLE_EQ(s->fillRoundRatio, 1.0);

    EXPECT_FALSE(s->bucketAA);
    EXPECT_EQ(s->bucketTarget, 0);
    EXPECT_EQ(s->bucketExtend, 0);
    EXPECT_EQ(s->bucketLeakGap, 0);
    EXPECT_TRUE(s->bucketPointCheck);
    EXPECT_EQ(s->bucketTolerance, 64);

    EXPECT_TRUE(s->gradientOption);
    EXPECT_EQ(s->gradientType, 1);
    EXPECT_EQ(s->gradientEdge, 0);
    EXPECT_EQ(s->gradientThird, 0);
    // A new record has no gradient table, so code that uses the entries has to allow for null.
    EXPECT_EQ(s->gradientTable.entries, nullptr);
    EXPECT_EQ(s->gradientTable.opacity, 255);
    EXPECT_EQ(s->gradientTableType, 0);
    EXPECT_EQ(s->gradientTableParam, 0);
    EXPECT_EQ(s->gradientBarType, 0);
    EXPECT_EQ(s->gradientBarParam, 0);

    // Smoothing starts on for selections and the selection pen, but off for fill, bucket and wand.
    // The configuration tests save the opposite of these values and lose their point if a default
    // flips.
    EXPECT_TRUE(s->selectAA);
    EXPECT_FALSE(s->selectFromCentre);
    EXPECT_EQ(s->wandTarget, 0);
    EXPECT_EQ(s->wandExtend, 0);
    EXPECT_EQ(s->wandLeakGap, 0);
    EXPECT_TRUE(s->wandOption);
    EXPECT_EQ(s->wandTolerance, 64);
    EXPECT_FALSE(s->wandAA);
    EXPECT_FALSE(s->selectEvenOdd);
    EXPECT_FALSE(s->selectSquare);
    EXPECT_FALSE(s->selectRound);
    EXPECT_DOUBLE_EQ(s->selectRoundRatio, 1.0);
    EXPECT_TRUE(s->selectPenAA);
    EXPECT_FALSE(s->selectPenOption);

    EXPECT_TRUE(s->divideUseDefaultGaps);
    EXPECT_EQ(s->divideGapX, 4);
    EXPECT_EQ(s->divideGapY, 8);
    EXPECT_EQ(s->divideUnitX, 0);
    EXPECT_EQ(s->divideUnitY, 0);
}

TEST(ToolSettings_Colours, AlwaysOpaque)
{
    CToolSettings s;
    // The setter replaces the alpha whatever it was: 00 and 7f both become ff, while the other
    // three bytes stay.
    s.SetForeColor(0x00123456u);
    EXPECT_EQ(s.foreColor, 0xff123456u);
    s.SetBackColor(0x7f654321u);
    EXPECT_EQ(s.backColor, 0xff654321u);

    // The fields are public and can be written past the setters, so the getters have to force the
    // alpha again.
    s.foreColor = 0x80abcdefu;
    s.backColor = 0x00000000u;
    EXPECT_EQ(s.ForeColor(), 0xffabcdefu);
    EXPECT_EQ(s.BackColor(), 0xff000000u);
}

TEST(ToolSettings_Colours, SwapAndReset)
{
    CToolSettings s;
    s.SetForeColor(0xff112233u);
    s.SetBackColor(0xff445566u);
    // With two different colours, a swap that lost one of them would leave both fields equal. The
    // second swap must restore the start exactly.
    s.SwapColors();
    EXPECT_EQ(s.foreColor, 0xff445566u);
    EXPECT_EQ(s.backColor, 0xff112233u);
    s.SwapColors();
    EXPECT_EQ(s.foreColor, 0xff112233u);
    EXPECT_EQ(s.backColor, 0xff445566u);
    s.ResetColors();
    EXPECT_EQ(s.foreColor, 0xff000000u);
    EXPECT_EQ(s.backColor, 0xffffffffu);
}

// The RGB average decides: below 128 is ink. The inverse grey's low byte is
// 255 minus the average.
TEST(ToolSettings_Colours, GreyAndBitOfTheColours)
{
    // The average is rounded down: ff8000 gives (255 + 128 + 0) / 3 = 127 and is ink, 818080 gives
    // 385 / 3 = 128 and is not. The latter has alpha 0, which shows that alpha plays no part.
    struct Case {
        TBpp32 colour;
        int average;
        TBpp1 bit;
    };
    const Case cases[] = {
        {0xff000000u, 0, 1},   {0xffffffffu, 255, 0}, {0xff7f7f7fu, 127, 1},
        {0xff808080u, 128, 0}, {0xffff8000u, 127, 1}, {0x00818080u, 128, 0},
        {0xff0000ffu, 85, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour);
        CToolSettings s;
        s.foreColor = c.colour;
        s.backColor = c.colour;
        // The inverse is the bitwise complement of the whole int, so it is negative: an average of
        // 127 gives -128. Its low byte is 128, that is 255 - 127, so callers that want a grey have
        // to mask it.
        EXPECT_EQ(s.ForeInverseGrey(), ~c.average);
        EXPECT_EQ(s.ForeInverseGrey() & 0xff, 255 - c.average);
        EXPECT_EQ(s.BackInverseGrey(), ~c.average);
        EXPECT_EQ(s.ForeAsBit(), c.bit);
        EXPECT_EQ(BackAsBit(&s), c.bit);
    }
    // A null record is allowed and reads as a clear bit.
    EXPECT_EQ(BackAsBit(nullptr), 0);
}

}  // namespace tool_settings_test
} // namespace vorn
