/*
 * Checks operations that rewrite pixels in place by a numbered rule, convert colour to and from
 * premultiplied form, or scan a whole image for one property. Expected words are worked out by
 * hand, with divisions truncated. The premultiply test runs both conversions on the same image, so
 * its second set of values starts from the first.
 */
#include "engine/image/image32.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vorn {
namespace image32_pixel_ops_test {

CImage32 Filled(int w, int h, TBpp32 colour)
{
    CImage32 img(w, h);
    img.Fill(colour);
    return img;
}

// Kinds 0 to 3 act on the whole word as AND, OR, XOR and NOT, alpha included, and NOT ignores the
// colour. Kind 4 keeps the alpha of the colour, and kind 5 takes only its colour channels. The
// numbers 7 and -1 leave the pixel alone but still return true, because the result tells whether
// the rectangle meets the image.
TEST(Image32_BitOp, KindsOnOnePixel)
{
    struct Case {
        int kind;
        TBpp32 pixel, colour, expected;
    };
    const Case cases[] = {
        {0, 0xf0f0f0f0u, 0xff00ff00u, 0xf000f000u},
        {1, 0x00123456u, 0xff000000u, 0xff123456u},
        {2, 0xffff0000u, 0xffffffffu, 0x0000ffffu},
        {3, 0x80123456u, 0, 0x7fedcba9u},
        // Pixel laid over the colour: red at alpha 128 over opaque blue.
        {4, 0x80ff0000u, 0xff0000ffu, 0xff80007fu},
        {4, 0x80ff0000u, 0x400000ffu, 0x4080007fu},
        // Darkness to alpha: white gives 0, black (alpha 255) gives 255.
        {5, 0xffffffffu, 0xff112233u, 0x00112233u},
        {5, 0xff000000u, 0x00112233u, 0xff112233u},
        // Grey by luminance, alpha kept: red gives 255 x 19595 / 65535 = 76.
        {6, 0x80ff0000u, 0, 0x804c4c4cu},
        {7, 0x80ff0000u, 0xffffffffu, 0x80ff0000u},
        {-1, 0x80ff0000u, 0xffffffffu, 0x80ff0000u},
    };
    for (const Case& c : cases) {
        CImage32 img = Filled(2, 1, c.pixel);
        EXPECT_TRUE(img.BitOpRect(1, 0, 1, 1, c.kind, c.colour));
        EXPECT_EQ(img.GetPixel(1, 0), c.expected) << "kind " << c.kind << " pixel " << std::hex << c.pixel;
        EXPECT_EQ(img.GetPixel(0, 0), c.pixel);
    }
    CImage32 img = Filled(3, 3, 0x00102030u);
    EXPECT_TRUE(img.BitOp(1, 0xff000000u));
    EXPECT_TRUE(img.IsUniform(0xff102030u));
    EXPECT_FALSE(img.BitOpRect(3, 0, 2, 2, 3, 0));
    EXPECT_FALSE(img.BitOpRect(-2, 0, 2, 2, 3, 0));
    // Only pixel (0, 0) of this rectangle is inside, so its neighbour must keep the value from the
    // OR above.
    EXPECT_TRUE(img.BitOpRect(-1, -1, 2, 2, 3, 0));
    EXPECT_EQ(img.GetPixel(0, 0), 0x00efdfcfu);
    EXPECT_EQ(img.GetPixel(1, 0), 0xff102030u);
}

TEST(Image32_Premultiply, OnlyPartlyCoveredPixelsChange)
{
    CImage32 img(4, 1);
    img.SetPixel(0, 0, 0x80ff8040u);
    img.SetPixel(1, 0, 0xff123456u);
    img.SetPixel(2, 0, 0x00ffffffu);
    img.SetPixel(3, 0, 0x01ffffffu);
    img.Premultiply();
    // floor(c x 128 / 255): 255 -> 128, 128 -> 64, 64 -> 32.
    EXPECT_EQ(img.GetPixel(0, 0), 0x80804020u);
    EXPECT_EQ(img.GetPixel(1, 0), 0xff123456u);
    EXPECT_EQ(img.GetPixel(2, 0), 0x00ffffffu);
    EXPECT_EQ(img.GetPixel(3, 0), 0x01010101u);
    // The round trip loses precision: 128 was stored as 64 and comes back as 127. Pixels with
    // alpha 0 or 255 are left as they are in both directions.
    img.Unpremultiply();
    // c / (128 / 255.0) truncated: 128 -> 255, 64 -> 127, 32 -> 63.
    EXPECT_EQ(img.GetPixel(0, 0), 0x80ff7f3fu);
    EXPECT_EQ(img.GetPixel(1, 0), 0xff123456u);
    EXPECT_EQ(img.GetPixel(2, 0), 0x00ffffffu);
    EXPECT_EQ(img.GetPixel(3, 0), 0x01ffffffu);

    // Channels above the alpha (not premultiplied data) are limited to 255.
    CImage32 over = Filled(1, 1, 0x10ff0000u);
    // Red would become 255 / (16 / 255.0), about 4064, without the limit.
    over.Unpremultiply();
    EXPECT_EQ(over.GetPixel(0, 0), 0x10ff0000u);
}

TEST(Image32_WholeImageTests, UniformTransparentAndCoverage)
{
    CImage32 img = Filled(5, 3, 0x00ffffffu);
    EXPECT_TRUE(img.IsUniform(0x00ffffffu));
    EXPECT_FALSE(img.IsUniform(0));
    EXPECT_TRUE(img.IsTransparent());
    EXPECT_TRUE(img.HasTransparency());
    TBpp32 first = 0;
    EXPECT_TRUE(img.IsUniformGet(first));
    EXPECT_EQ(first, 0x00ffffffu);

    // Changing the last pixel makes sure the scans reach the end of the image. Alpha 1 is already
    // enough to make it not transparent.
    img.SetPixel(4, 2, 0x01000000u);
    EXPECT_FALSE(img.IsUniform(0x00ffffffu));
    EXPECT_FALSE(img.IsUniformGet(first));
    EXPECT_FALSE(img.IsTransparent());

    CImage32 opaque = Filled(3, 3, 0xff000000u);
    EXPECT_FALSE(opaque.HasTransparency());
    EXPECT_FALSE(opaque.IsTransparent());
    opaque.SetPixel(2, 2, 0xfe000000u);
    EXPECT_TRUE(opaque.HasTransparency());
}

}  // namespace image32_pixel_ops_test
} // namespace vorn
