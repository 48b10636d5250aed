#include "engine/brush/brush_info_mix.h"

#include <gtest/gtest.h>

namespace vorn {
namespace brush_info_mix_test {

TEST(MixColor_32, StartsBetweenBrushAndCanvas)
{
    TMixColor mix;
    // Canvas at half alpha, keep 0.5: k = 128/255 x 0.5.
    mix.InitFromCanvas32(0x80ff0000u, 0xff0000ffu, 0.5);
    const double k = 128.0 / 255.0 * 0.5;
    EXPECT_EQ(mix.base, 0xff0000ffu);
    EXPECT_DOUBLE_EQ(mix.r, 0.0 + k * 255.0);
    EXPECT_DOUBLE_EQ(mix.g, 0.0);
    EXPECT_DOUBLE_EQ(mix.b, 255.0 - k * 255.0);

    // A transparent canvas leaves the brush colour.
    mix.InitFromCanvas32(0x00ffffffu, 0xff102030u, 1.0);
    EXPECT_EQ(mix.ToColor32(), 0xff102030u);
}

TEST(MixColor_32, PicksUpTheAlphaWeightedMeanThenRefills)
{
    TMixColor mix;
    mix.InitFromCanvas32(0, 0xff000000u, 0.0); // black paint, black base
    // Two opaque red samples, one transparent white, one half-alpha blue.
    mix.Mix32(0xffff0000u, 0xffff0000u, 0x00ffffffu, 0x800000ffu, 1.0, 0.0);
    const double sumA = 255.0 + 255.0 + 0.0 + 128.0;
    const double m = sumA / 4.0 / 255.0;
    EXPECT_DOUBLE_EQ(mix.r, m * (255.0 * 255.0 * 2.0 / sumA));
    EXPECT_DOUBLE_EQ(mix.g, 0.0);
    EXPECT_DOUBLE_EQ(mix.b, m * (255.0 * 128.0 / sumA));

    // Full refill returns to the base, whatever was picked up.
    mix.Mix32(0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 1.0, 1.0);
    EXPECT_EQ(mix.ToColor32(), 0xff000000u);
}

TEST(MixColor_32, TransparentSamplesPullTowardsNothing)
{
    TMixColor mix;
    mix.InitFromCanvas32(0, 0xff804020u, 0.0);
    mix.Mix32(0, 0, 0, 0, 1.0, 0.0);
    EXPECT_EQ(mix.ToColor32(), 0xff804020u);
}

TEST(MixColor_32, ColourIsOpaqueAndTruncated)
{
    TMixColor mix;
    mix.r = 12.99;
    mix.g = 0.5;
    mix.b = 254.999;
    EXPECT_EQ(mix.ToColor32(), 0xff0c00feu);
    // Levels pushed outside 0..255 saturate rather than wrap.
    mix.r = 300.0;
    mix.g = -4.0;
    EXPECT_EQ(mix.ToColor32(), 0xffff00feu);
}

TEST(MixColor_8, GreyPaint)
{
    TMixColor mix;
    mix.base = 0xff123456u;
    // White's ink is 0, black's 255; luminance of 0xff808080 is 128.
    mix.InitFromCanvas8(200, 0xff808080u, 0.25);
    const int grey = 255 - 128;
    EXPECT_EQ((mix.base >> 16) & 0xffu, static_cast<unsigned>(grey));
    EXPECT_EQ(mix.base & 0xff00ffffu, 0xff003456u);
    EXPECT_DOUBLE_EQ(mix.r, grey + 0.25 * (200 - grey));

    const double before = mix.r;
    mix.Mix8(10, 20, 30, 40, 0.5, 0.0);
    EXPECT_DOUBLE_EQ(mix.r, before + (25.0 - before) * 0.5);
    mix.Mix8(0, 0, 0, 0, 0.0, 1.0);
    EXPECT_EQ(mix.ToValue8(), grey);

    mix.InitFromCanvas8(0, 0xffffffffu, 0.0);
    EXPECT_EQ(mix.ToValue8(), 0);
    mix.InitFromCanvas8(0, 0xff000000u, 0.0);
    EXPECT_EQ(mix.ToValue8(), 255);
}

}  // namespace brush_info_mix_test
} // namespace vorn
