/*
 * Checks how a tip image becomes a chain of eight shrinking levels with matching ink masks, and
 * how a set of such tips picks one of them. BuildLevels runs on small images whose results can be
 * worked out by hand. The set is then asked by slot, by modulo, in turn and at random, and the
 * answer is compared with the pointer held in the expected slot. The last test reaches the same
 * choices through CBrushInfo, which holds a pointer to the set, so copies of a brush share one
 * turn.
 */
#include "engine/brush/brush_info.h"
#include "engine/brush/brush_tip.h"
#include "engine/brush/tip_set.h"
#include "platform/random15.h"

#include <gtest/gtest.h>

namespace vorn {
namespace brush_tip_test {

CImage32 SolidImage(int w, int h, TBpp32 colour)
{
    CImage32 image(w, h);
    image.Fill(colour);
    return image;
}

// Each side is divided from the full size, not from the level before: level 2 takes the width from
// 5 / 4, not from half of 2. A side that truncates to 0 becomes 1, so no level is empty.
TEST(BrushTip_Levels, SidesAreTruncatedThenRaisedToEven)
{
    TBrushTip tip;
    ASSERT_TRUE(tip.BuildLevels(SolidImage(5, 3, 0xff000000u)));
    // int(2.5) = 2; int(1.5) = 1 is odd, so 2. int(1.25) = 1 -> 2; int(0.75) = 0 -> 1.
    const int expected[8][2] = {{5, 3}, {2, 2}, {2, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
    for (int i = 0; i < TBrushTip::kLevelCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tip.levels[i]->width, expected[i][0]);
        EXPECT_EQ(tip.levels[i]->height, expected[i][1]);
        EXPECT_EQ(tip.maskLevels[i]->width, expected[i][0]);
        EXPECT_EQ(tip.maskLevels[i]->height, expected[i][1]);
    }
    // Level 0 is the tip itself with its own mask, not a copy, so these two pointers lead back
    // into the object that holds them.
    EXPECT_EQ(tip.levels[0], &tip);
    EXPECT_EQ(tip.maskLevels[0], &tip.mask);
}

// The reduction weights colour by alpha: a transparent red pixel must not
// pull the mean of an opaque blue block toward red.
TEST(BrushTip_Levels, HalfLevelIsAlphaWeightedMeanAndMaskIsInk)
{
    CImage32 image(4, 2);
    image.Fill(0xff0000ffu);
    image.SetPixel(1, 0, 0x00ff0000u);
    image.SetPixel(2, 0, 0xff000000u);
    image.SetPixel(3, 0, 0xff000000u);
    image.SetPixel(2, 1, 0xffffffffu);
    image.SetPixel(3, 1, 0xffffffffu);
    TBrushTip tip;
    ASSERT_TRUE(tip.BuildLevels(image));
    // The left block has three opaque blue pixels and one clear red one. Red has weight 0, so the
    // colour stays pure blue and only the alpha drops.
    const TBpp32 left = tip.levels[1]->GetPixel(0, 0);
    EXPECT_EQ(left & 0x00ffffffu, 0x0000ffu);
    EXPECT_EQ(left, image.Average2x2(0, 0));
    EXPECT_EQ(tip.levels[1]->GetPixel(1, 0), image.Average2x2(2, 0));

    // Ink = 255 - luminance over white: black 255, white 0, transparent 0,
    // blue 255 - 7471 * 255 / 65535 = 255 - 29.
    EXPECT_EQ(tip.mask.GetPixel(2, 0), 255);
    EXPECT_EQ(tip.mask.GetPixel(2, 1), 0);
    EXPECT_EQ(tip.mask.GetPixel(1, 0), 0);
    EXPECT_EQ(tip.mask.GetPixel(0, 0), 255 - 29);
    // Plain mean of the four masks of the right block: (255 + 255 + 0 + 0) / 4.
    EXPECT_EQ(tip.maskLevels[1]->GetPixel(1, 0), 127);
}

TEST(BrushTip_Levels, TransparencyFlagFollowsAnyAlphaBelowOpaque)
{
    TBrushTip tip;
    CImage32 image = SolidImage(3, 3, 0xff102030u);
    ASSERT_TRUE(tip.BuildLevels(image));
    EXPECT_FALSE(tip.hasTransparency);
    // One pixel, the last one, at alpha 254 is enough. The same tip is built again, so the flag
    // has to be worked out afresh.
    image.SetPixel(2, 2, 0xfe102030u);
    ASSERT_TRUE(tip.BuildLevels(image));
    EXPECT_TRUE(tip.hasTransparency);
}

TEST(BrushTipSet_Choice, EmptyOrOutOfRangeSlotsFallBackToSlotZero)
{
    TBrushTipSet set;
    ASSERT_NE(set.FirstTip(), nullptr);
    EXPECT_EQ(set.TipCount(), 1);
    double scale = 0.0;
    EXPECT_EQ(set.TipAt(0, &scale), set.FirstTip());
    EXPECT_DOUBLE_EQ(scale, 1.0);

    set.SetTip(SolidImage(10, 4, 0xff000000u), 0);
    set.SetTip(SolidImage(5, 20, 0xff000000u), 5);
    // Slot 32 is out of range and the call leaves the set as it was: the count below is 2, for
    // slots 0 and 5.
    set.SetTip(SolidImage(5, 5, 0xff000000u), 32);
    EXPECT_EQ(set.TipCount(), 2);
    // The scale is the tip's longer side over the longest in the set: 10 / 20 = 0.5 for slot 0 and
    // 20 / 20 = 1 for slot 5.
    const struct {
        int index;
        int slot;
        double scale;
    } cases[] = {{-1, 0, 0.5}, {40, 0, 0.5}, {3, 0, 0.5}, {5, 5, 1.0}, {0, 0, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(set.TipAt(c.index, &scale), set.tips[c.slot].get());
        EXPECT_DOUBLE_EQ(scale, c.scale);
    }
    // With slots 0 and 5 filled the modulo runs over 2 and never reaches 5.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(set.TipModulo(i, &scale), set.FirstTip());
    set.ClearExtraTips();
    EXPECT_EQ(set.TipCount(), 1);
    EXPECT_NE(set.FirstTip(), nullptr);
}

TEST(BrushTipSet_Choice, InTurnCyclesAndRandomFollowsTheEngineGenerator)
{
    TBrushTipSet set;
    for (unsigned i = 0; i < 3; ++i)
        set.SetTip(SolidImage(1 + static_cast<int>(i), 1, 0xff000000u), i);
    double scale = 0.0;
    const int order[] = {0, 1, 2, 0, 1};
    for (int slot : order)
        EXPECT_EQ(set.TipInTurn(&scale), set.tips[slot].get());

    EngineRandom().Seed(1);
    // The first values from seed 1 are 41 and 18467: 41 % 3 = 2, 18467 % 3 = 2.
    EXPECT_EQ(set.TipRandom(&scale), set.tips[2].get());
    EXPECT_EQ(set.TipRandom(&scale), set.tips[2].get());
    EXPECT_DOUBLE_EQ(scale, 1.0);
}

TEST(BrushInfo_Tips, AccessorsForwardToTheSharedSet)
{
    CBrushInfo brush;
    double scale = 0.0;
    EXPECT_EQ(brush.TipImageCount(), 0);
    EXPECT_EQ(brush.FirstTipImage(), nullptr);
    EXPECT_EQ(brush.TipImageAt(3, &scale), nullptr);
    EXPECT_EQ(brush.RandomTip(&scale), nullptr);
    EXPECT_EQ(brush.NextTip(&scale), nullptr);

    TBrushTipSet set;
    set.SetTip(SolidImage(4, 4, 0xff000000u), 1);
    brush.tips = &set;
    const CBrushInfo copy(brush);
    EXPECT_EQ(copy.tips, &set);
    EXPECT_EQ(copy.TipImageCount(), 2);
    // Here the index is taken modulo the count: 3 % 2 = 1, where TipAt would have fallen back to
    // slot 0.
    EXPECT_EQ(copy.TipImageAt(3, &scale), set.tips[1].get());
    EXPECT_DOUBLE_EQ(scale, 1.0);
    EXPECT_EQ(copy.NextTip(&scale), set.tips[0].get());
    // The turn is kept in the set, so the original brush goes on from where its copy stopped.
    EXPECT_EQ(brush.NextTip(&scale), set.tips[1].get());
    EXPECT_DOUBLE_EQ(scale, 1.0);
    // Reseeding by position makes the choice repeatable.
    TBrushTip* first = copy.RandomTipImage(7, 9, &scale);
    // Both positions add up to 16 and must give the same tip.
    EXPECT_EQ(copy.RandomTipImage(10, 6, &scale), first);
}

}  // namespace brush_tip_test
} // namespace vorn
