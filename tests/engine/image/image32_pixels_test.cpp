/*
 * Checks how single pixels are blended, added, plotted at fractional positions and read back,
 * alone or in blocks of two by two. The blending calls differ mainly in how they treat the alpha
 * already in the image, so the starting images use transparent, partly covered and opaque pixels.
 * Positions outside the image are tested throughout: writes there are dropped, plain reads give 0
 * and wrapped reads come back in from the opposite side.
 */
#include "engine/image/image32.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vorn {
namespace image32_pixels_test {

constexpr TBpp32 kBlack = 0xff000000u;
constexpr TBpp32 kWhite = 0xffffffffu;

CImage32 Filled(int w, int h, TBpp32 colour)
{
    CImage32 img(w, h);
    img.Fill(colour);
    return img;
}

// For the partly covered case, alpha is 128 + 128 x 127 / 255, truncated to 191, and red is 255 x
// 128 / 191, truncated to 170. Each case also checks a second pixel, which must not change.
TEST(Image32_BlendPixel, StraightAlphaPaintByDestinationAlpha)
{
    struct Case {
        TBpp32 destination, colour;
        std::uint8_t opacity;
        TBpp32 expected;
    };
    const Case cases[] = {
        // Transparent destination: the colour, alpha scaled by (op + 1) >> 8.
        {0x00000000u, 0xffff0000u, 128, 0x80ff0000u},
        {0x00123456u, 0x40ff0000u, 255, 0x40ff0000u},
        // Opaque colour at full opacity replaces whatever is there.
        {0x80102030u, 0xff405060u, 255, 0xff405060u},
        // Opaque destination stays opaque: colour-only mix by F(255 x 128) = 128.
        {kBlack, kWhite, 128, 0xff808080u},
        // Partly covered destination: straight-alpha over (red 170, alpha 191).
        {0x80000000u, 0x80ff0000u, 255, 0xbfaa0000u},
        // Opacity 0 onto a covered pixel changes nothing.
        {0x80112233u, kWhite, 0, 0x80112233u},
    };
    for (const Case& c : cases) {
        CImage32 img = Filled(2, 2, c.destination);
        img.BlendPixel(1, 1, c.colour, c.opacity);
        EXPECT_EQ(img.GetPixel(1, 1), c.expected) << std::hex << c.destination << " " << c.colour;
        EXPECT_EQ(img.GetPixel(0, 0), c.destination);
    }
    CImage32 img = Filled(2, 2, 0);
    // Column -1 and row 2 are both just outside the 2 x 2 image, and the writes are ignored.
    img.BlendPixel(-1, 0, kWhite, 255);
    img.BlendPixel(0, 2, kWhite, 255);
    EXPECT_TRUE(img.IsUniform(0));
}

TEST(Image32_PixelKernels, OpaqueAddAndInsideKeepDestinationAlpha)
{
    CImage32 img = Filled(3, 1, 0x80000000u);
    img.SetPixel(2, 0, 0x00000000u);
    img.BlendPixelOpaque(0, 0, kWhite, 255);
    EXPECT_EQ(img.GetPixel(0, 0), 0x80ffffffu);
    // Two additions are needed to reach the limit: red goes 0x20, 0x40 and green 0x40, 0x80, while
    // only blue overflows. Alpha stays 0x80 because the channels are added without it.
    img.AddPixel(1, 0, 0xff204080u, 255);
    img.AddPixel(1, 0, 0xff204080u, 255);
    EXPECT_EQ(img.GetPixel(1, 0), 0x804080ffu); // 0x80 + 0x80 saturates at 0xff
    // Inside: a transparent pixel is left alone.
    img.BlendPixelInside(2, 0, kWhite, 255);
    EXPECT_EQ(img.GetPixel(2, 0), 0u);
    img.BlendPixelInside(1, 0, kBlack, 255);
    EXPECT_EQ(img.GetPixel(1, 0), 0x80000000u);
}

TEST(Image32_PlotSubpixel, SpreadsOverFourPixelsAndSkipsOutside)
{
    // Positions are 16.16 fixed point, so 128 << 8 is half a pixel. The fraction 128 goes to the
    // right or lower pixel and 255 - 128 = 127 to the other.
    CImage32 img = Filled(4, 3, kBlack);
    // x = 2.5, y = 1.0: weights 127 and 128 on row 1, nothing on row 2.
    img.PlotSubpixel((2 << 16) + (128 << 8), 1 << 16, kWhite);
    EXPECT_EQ(img.GetPixel(2, 1), 0xff7f7f7fu);
    EXPECT_EQ(img.GetPixel(3, 1), 0xff808080u);
    EXPECT_EQ(img.GetPixel(2, 2), kBlack);
    EXPECT_EQ(img.GetPixel(3, 2), kBlack);

    // x = -0.5 at y = 0.5: the pixels of column -1 are outside; column 0
    // gets 128 x 127 / 255 = 63 on row 0 and 128 x 128 / 255 = 64 on row 1.
    CImage32 edge = Filled(2, 2, kBlack);
    // The position rounds down to column -1, not toward zero, so column 0 is the right half of the
    // block and gets the horizontal weight 128.
    edge.PlotSubpixel(-(1 << 15), 1 << 15, kWhite);
    EXPECT_EQ(edge.GetPixel(0, 0), 0xff3f3f3fu);
    EXPECT_EQ(edge.GetPixel(0, 1), 0xff404040u);
    EXPECT_EQ(edge.GetPixel(1, 0), kBlack);
}

TEST(Image32_Reads, CleanLuminanceWrappedAndOutside)
{
    CImage32 img(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            img.SetPixel(x, y, 0xff000000u | static_cast<TBpp32>(y * 16 + x));
    struct Wrap {
        int x, y, ex, ey;
    };
    // Negative positions wrap upward: -1 becomes 3, -4 becomes 0 and -9 becomes 3 on a side of 4.
    for (const Wrap& w : {Wrap{-1, -1, 3, 3}, Wrap{-4, 0, 0, 0}, Wrap{5, 6, 1, 2}, Wrap{-9, 3, 3, 3}})
        EXPECT_EQ(img.GetPixelWrapped(w.x, w.y), img.GetPixel(w.ex, w.ey)) << w.x << "," << w.y;

    EXPECT_EQ(img.GetPixel(4, 0), 0u);
    EXPECT_EQ(img.ConstGetPixel(0, -1), 0u);
    EXPECT_EQ(img.GetPixelFast(2, 3), 0xff000032u);

    img.SetPixel(1, 1, 0x00123456u);
    // A clean read turns any pixel with alpha 0 into the word 0, dropping its leftover colour
    // bits.
    EXPECT_EQ(img.GetPixelClean(1, 1), 0u);
    EXPECT_EQ(img.GetPixelClean(2, 1), img.GetPixel(2, 1));

    img.SetPixel(0, 0, kWhite);
    img.SetPixel(1, 0, 0xff00ff00u);
    EXPECT_EQ(img.GetLuminance(0, 0), 255);
    EXPECT_EQ(img.GetLuminance(1, 0), 38469 * 255 / 65535);
    EXPECT_EQ(img.GetLuminance(-1, 0), 0);
}

TEST(Image32_Average2x2, WeightedMeanInsideOnly)
{
    CImage32 img = Filled(3, 3, 0);
    img.SetPixel(0, 0, kBlack);
    img.SetPixel(1, 0, kBlack);
    // Two opaque and two transparent pixels give alpha 255 x 2 / 4, truncated to 127, or 0x7f. A
    // block that is partly outside gives 0 rather than a mean of the pixels that remain.
    EXPECT_EQ(img.Average2x2(0, 0), 0x7f000000u);
    EXPECT_EQ(img.Average2x2Fast(0, 0), 0x7f000000u);
    EXPECT_EQ(img.Average2x2(2, 0), 0u); // block reaches past the right edge
    EXPECT_EQ(img.Average2x2(0, 2), 0u);
    EXPECT_EQ(img.Average2x2(-1, 0), 0u);
}

TEST(Image32_Get2x2, PixelsOutsideReadZeroAndFarBlocksFail)
{
    CImage32 img(2, 2);
    img.SetPixel(0, 0, 1);
    img.SetPixel(1, 0, 2);
    img.SetPixel(0, 1, 3);
    img.SetPixel(1, 1, 4);
    TBpp32 a = 9, b = 9, c = 9, d = 9;
    // The block runs from (-1, -1) to (0, 0), so only its last pixel is inside. One pixel inside
    // is enough for success.
    EXPECT_TRUE(img.Get2x2(-1, -1, a, b, c, d));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(d, 1u);
    EXPECT_TRUE(img.Get2x2(1, 1, a, b, c, d));
    EXPECT_EQ(a, 4u);
    EXPECT_EQ(b + c + d, 0u);

    a = b = c = d = 9;
    for (auto [x, y] : {std::pair{-2, 0}, std::pair{0, -2}, std::pair{2, 0}, std::pair{0, 2}})
        EXPECT_FALSE(img.Get2x2(x, y, a, b, c, d));
    // A failed call leaves the outputs untouched, so the four nines still add up to 36.
    EXPECT_EQ(a + b + c + d, 36u);

    img.Get2x2Fast(0, 0, a, b, c, d);
    // The digits show the output order: top left, top right, bottom left, bottom right.
    EXPECT_EQ(a * 1000 + b * 100 + c * 10 + d, 1234u);
}

}  // namespace image32_pixels_test
} // namespace vorn
