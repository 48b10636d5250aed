// The texture fill's mapping, placement, masking, sampling and depth rules.
#include "engine/filter/texture_fill.h"

#include "engine/image/tiled_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace vorn::test {
namespace texture_fill_test {

// A 5 x 3 pattern of distinct opaque colours.
void MakePattern(TiledImage32& p, int w = 5, int h = 3)
{
    ASSERT_TRUE(p.Resize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.SetPixel(x, y, 0xff000000u | static_cast<TBpp32>((x * 40) << 16 | (y * 70) << 8 | (x + y)));
}

TTextureParams Plain()
{
    TTextureParams p;
    p.repeat = true;
    return p;
}

TEST(TextureFill_Mapping, IdentityPutsThePatternCentreOnTheOrigin)
{
    TiledImage32 pattern;
    MakePattern(pattern);
    TiledImage32 target;
    ASSERT_TRUE(target.Resize(300, 200));
    FillTexture32(&target, nullptr, nullptr, TRect(0, 0, 300, 200), nullptr, &pattern, Plain(), nullptr);
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 300; x += 3)
            ASSERT_EQ(target.GetPixel(x, y), pattern.GetPixel((x + 2) % 5, (y + 1) % 3)) << x << "," << y;
}

TEST(TextureFill_Mapping, ZoomOffsetAndTurn)
{
    TiledImage32 pattern;
    MakePattern(pattern, 4, 4);
    TiledImage32 target;
    ASSERT_TRUE(target.Resize(200, 200));
    TTextureParams p = Plain();
    p.zoom = 2.0;
    FillTexture32(&target, nullptr, nullptr, TRect(0, 0, 200, 200), nullptr, &pattern, p, nullptr);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(target.GetPixel(x, y), pattern.GetPixel((x / 2 + 2) % 4, (y / 2 + 2) % 4));

    // An offset of one pattern pixel shifts the whole placement by one.
    p = Plain();
    p.offsetX = 1;
    target.Clear();
    FillTexture32(&target, nullptr, nullptr, TRect(0, 0, 200, 200), nullptr, &pattern, p, nullptr);
    EXPECT_EQ(target.GetPixel(0, 0), pattern.GetPixel(3, 2));

    // A quarter turn maps a step along x to a step along the pattern's y.
    p = Plain();
    p.angle = M_PI / 2;
    const TTextureTransform t = ComputeTextureTransform(p, 4, 4);
    EXPECT_EQ(t.stepXx, 0);
    EXPECT_EQ(std::abs(t.stepXy), 65536);
    EXPECT_EQ(std::abs(t.stepYx), 65536);
    // A pattern without pixels is mapped as 1 x 1.
    const TTextureTransform empty = ComputeTextureTransform(Plain(), 1, 1);
    TiledImage32 none;
    ASSERT_TRUE(none.Resize(0, 0));
    EXPECT_EQ(empty.originX, 32768);
    FillTexture32(&target, nullptr, nullptr, TRect(0, 0, 200, 200), nullptr, &none, Plain(), nullptr);
}

TEST(TextureFill_Placement, OnceMaskAndTransparencyLeavePixelsAlone)
{
    TiledImage32 pattern;
    MakePattern(pattern);
    pattern.SetPixel(0, 0, 0x00ffffffu);
    TiledImage32 target;
    ASSERT_TRUE(target.Resize(300, 200));
    target.Fill(0xff102030u);
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(300, 200));
    mask.FillRect(0, 0, 150, 200, 255);
    TTextureParams p = Plain();
    p.repeat = false;
    p.centreX = 100;
    p.centreY = 100;
    p.maskOffsetX = 20;
    FillTexture32(&target, nullptr, nullptr, TRect(0, 0, 300, 200), &mask, &pattern, p, nullptr);
    // The one copy spans x 98..102, y 99..101; its transparent corner keeps
    // the target.
    EXPECT_EQ(target.GetPixel(98, 99), 0xff102030u);
    EXPECT_EQ(target.GetPixel(99, 99), pattern.GetPixel(1, 0));
    EXPECT_EQ(target.GetPixel(102, 101), pattern.GetPixel(4, 2));
    EXPECT_EQ(target.GetPixel(103, 101), 0xff102030u);
    EXPECT_EQ(target.GetPixel(100, 102), 0xff102030u);
    // With the mask moved 20 further, target pixels from x 130 on fall
    // outside the selection: the copy at 128..132 is cut there.
    target.Fill(0xff102030u);
    p.centreX = 130;
    FillTexture32(&target, nullptr, nullptr, TRect(0, 0, 300, 200), &mask, &pattern, p, nullptr);
    EXPECT_EQ(target.GetPixel(128, 100), pattern.GetPixel(0, 1));
    EXPECT_EQ(target.GetPixel(129, 100), pattern.GetPixel(1, 1));
    EXPECT_EQ(target.GetPixel(130, 100), 0xff102030u);
}

TEST(TextureFill_Depths, OpacityInkAndBits)
{
    TiledImage32 white;
    ASSERT_TRUE(white.Resize(2, 2));
    white.Fill(0xffffffffu);
    TiledImage32 black;
    ASSERT_TRUE(black.Resize(2, 2));
    black.Fill(0xff000000u);

    // Opacity 128 on an empty 32-bit target: alpha 255 x 129 >> 8.
    TiledImage32 t32;
    ASSERT_TRUE(t32.Resize(64, 64));
    TTextureParams p = Plain();
    p.opacity = 128;
    FillTexture32(&t32, nullptr, nullptr, TRect(0, 0, 64, 64), nullptr, &black, p, nullptr);
    EXPECT_EQ(t32.GetPixel(10, 10), 0x80000000u);

    // A colour pattern on an 8-bit target paints its darkness.
    TiledImage8 t8;
    ASSERT_TRUE(t8.Resize(64, 64));
    FillTexture32(nullptr, &t8, nullptr, TRect(0, 0, 64, 64), nullptr, &black, Plain(), nullptr);
    EXPECT_EQ(t8.GetPixel(5, 5), 255);

    // On a 1-bit target white clears pixels; ink and bit patterns only add.
    TiledImage1 t1;
    ASSERT_TRUE(t1.Resize(64, 64));
    t1.Fill(1);
    FillTexture32(nullptr, nullptr, &t1, TRect(0, 0, 64, 64), nullptr, &white, Plain(), nullptr);
    EXPECT_EQ(t1.GetPixel(7, 7), 0);
    TiledImage8 ink;
    ASSERT_TRUE(ink.Resize(2, 2));
    ink.SetPixel(0, 0, 255);
    t1.Fill(1);
    FillTexture8(nullptr, nullptr, &t1, TRect(0, 0, 64, 64), nullptr, &ink, Plain(), nullptr);
    EXPECT_EQ(t1.GetPixel(1, 1), 1);
    TiledImage1 bits;
    ASSERT_TRUE(bits.Resize(2, 2));
    bits.SetPixel(1, 1, 1);
    TiledImage1 empty1;
    ASSERT_TRUE(empty1.Resize(64, 64));
    FillTexture1(nullptr, nullptr, &empty1, TRect(0, 0, 64, 64), nullptr, &bits, Plain(), nullptr);
    // Pattern pixel (1, 1) lands on even target pixels.
    EXPECT_EQ(empty1.GetPixel(0, 0), 1);
    EXPECT_EQ(empty1.GetPixel(1, 0), 0);

    // Ink patterns on 8-bit targets, binarised.
    TiledImage8 grey;
    ASSERT_TRUE(grey.Resize(1, 1));
    grey.SetPixel(0, 0, 100);
    t8.Clear();
    FillTexture8(nullptr, &t8, nullptr, TRect(0, 0, 64, 64), nullptr, &grey, Plain(), nullptr);
    EXPECT_EQ(t8.GetPixel(3, 3), 100);
    p = Plain();
    p.binarize = true;
    t8.Clear();
    FillTexture8(nullptr, &t8, nullptr, TRect(0, 0, 64, 64), nullptr, &grey, p, nullptr);
    EXPECT_EQ(t8.GetPixel(3, 3), 0);
}

TEST(TextureFill_Hue, CopiedAndPerPixelShiftsAgree)
{
    TTextureParams p = Plain();
    p.hueShift = 120.0;
    EXPECT_TRUE(IsPatternTooLargeToShiftHue(TSize{256, 256}, p));
    EXPECT_FALSE(IsPatternTooLargeToShiftHue(TSize{255, 257}, p));
    for (const TSize size : {TSize{255, 257}, TSize{256, 256}}) {
        TiledImage32 red;
        ASSERT_TRUE(red.Resize(size.width, size.height));
        red.Fill(0xffff0000u);
        TiledImage32 target;
        ASSERT_TRUE(target.Resize(64, 64));
        FillTexture32(&target, nullptr, nullptr, TRect(0, 0, 64, 64), nullptr, &red, p, nullptr);
        EXPECT_EQ(target.GetPixel(3, 3), 0xff00ff00u) << size.width;
    }
}

TEST(TextureFill_Sampling, BilinearWrapBlendsAcrossTheSeam)
{
    TiledImage8 ink;
    ASSERT_TRUE(ink.Resize(2, 1));
    ink.SetPixel(0, 0, 0);
    ink.SetPixel(1, 0, 200);
    TBpp8 v = 0;
    SampleBilinearWrap8(ink, 1 << 16, 0, &v);
    EXPECT_EQ(v, 200);
    // Half way from pixel 1 back round to pixel 0.
    SampleBilinearWrap8(ink, (1 << 16) + (1 << 15), 0, &v);
    EXPECT_NEAR(v, 100, 1);
    TiledImage32 c;
    ASSERT_TRUE(c.Resize(2, 1));
    c.SetPixel(0, 0, 0xffff0000u);
    c.SetPixel(1, 0, 0x000000ffu);
    TBpp32 out = 0;
    // A transparent neighbour does not darken the colour.
    SampleBilinearWrap32(c, 1 << 15, 0, &out);
    EXPECT_EQ(out & 0x00ffffffu, 0x00ff0000u);
    EXPECT_NEAR(static_cast<int>(out >> 24), 127, 1);
}

}  // namespace texture_fill_test
} // namespace vorn::test
