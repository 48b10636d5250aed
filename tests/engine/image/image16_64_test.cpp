/*
 * Checks 16-bit single-value images and 64-bit four-channel images on pictures a few pixels wide,
 * so that expected values can be worked out by hand. A test builds an image, applies pixel, fill
 * or blit calls in order and reads the result back with GetPixel, so later checks rest on what
 * earlier calls left behind. The boolean results tell whether a clipped rectangle still met the
 * image, not whether a pixel changed. Byte opacities are expected to widen by 257, which takes 255
 * to 65535.
 */
#include "engine/image/image16.h"
#include "engine/image/image64.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vorn {
namespace image16_64_test {

CImage16 Filled16(int w, int h, TBpp16 value)
{
    CImage16 img(w, h);
    img.Fill(value);
    return img;
}

CImage64 Filled64(int w, int h, TBpp64 pixel)
{
    CImage64 img(w, h);
    img.Fill(pixel);
    return img;
}

// Packs b into bits 0..15, then g, r and a upwards, with a in bits 48..63. Nothing is masked, so
// an argument above 0xffff would spill into the next channel.
constexpr TBpp64 Pixel64(std::uint64_t b, std::uint64_t g, std::uint64_t r, std::uint64_t a)
{
    return b | (g << 16) | (r << 32) | (a << 48);
}

TEST(Image16_Pixels, BlendAverageAndOutside)
{
    struct Case {
        TBpp16 old, value;
        std::uint16_t opacity;
        TBpp16 expected;
    };
    // The two ends of the opacity scale must be exact: a plain 777 * 65535 >> 16 would give 776,
    // not 777. In between the result truncates: 65535 * 32768 >> 16 is 32767.
    for (const Case& c : {Case{1234, 65535, 0, 1234}, Case{1234, 777, 65535, 777}, Case{0, 65535, 32768, 32767}}) {
        CImage16 img = Filled16(2, 2, c.old);
        img.BlendPixel(1, 0, c.value, c.opacity);
        EXPECT_EQ(img.GetPixel(1, 0), c.expected);
        EXPECT_EQ(img.GetPixel(0, 0), c.old);
    }
    CImage16 img = Filled16(3, 2, 0);
    img.SetPixel(0, 0, 1000);
    img.SetPixel(1, 0, 2000);
    img.SetPixel(0, 1, 3000);
    img.SetPixel(1, 1, 4001);
    // The sum 10001 shifted right by 2 drops the remainder and gives 2500.
    EXPECT_EQ(img.Average2x2(0, 0), (1000 + 2000 + 3000 + 4001) >> 2);
    EXPECT_EQ(img.Average2x2Fast(0, 0), (1000 + 2000 + 3000 + 4001) >> 2);
    EXPECT_EQ(img.Average2x2(2, 0), 0);
    // A block that hangs over the edge gives 0 instead of averaging what is left; counting the
    // outside row as zeros would give (3000 + 4001) >> 2 = 1750.
    EXPECT_EQ(img.Average2x2(0, 1), 0);
    img.SetPixel(3, 0, 9);
    img.BlendPixel(-1, 0, 9, 65535);
    EXPECT_EQ(img.GetPixel(3, 0), 0);
    EXPECT_EQ(img.GetPixel(0, -1), 0);
}

TEST(Image16_Fills, ByteOpacityMeansTheSameAsAtEightBits)
{
    CImage16 img = Filled16(4, 2, 0);
    // The third and fourth arguments are a width and a height: columns -1..1 and rows 1..5 clip to
    // pixels (0, 1) and (1, 1), so column 2 stays 0.
    EXPECT_TRUE(img.FillRect(-1, 1, 3, 5, 500));
    EXPECT_EQ(img.GetPixel(0, 1), 500);
    EXPECT_EQ(img.GetPixel(1, 1), 500);
    EXPECT_EQ(img.GetPixel(2, 1), 0);
    EXPECT_EQ(img.GetPixel(0, 0), 0);
    EXPECT_FALSE(img.FillRect(4, 0, 1, 1, 500));

    // Opacity 255 is full; 128 is 128 x 257 on the 16-bit scale.
    EXPECT_TRUE(img.FillRectBlend(2, 0, 2, 1, 65535, 255));
    EXPECT_EQ(img.GetPixel(2, 0), 65535);
    EXPECT_EQ(img.GetPixel(3, 0), 65535);
    EXPECT_TRUE(img.FillRectBlend(0, 0, 1, 1, 65535, 128));
    // Works out to 32895, as the product is shifted and not rounded.
    EXPECT_EQ(img.GetPixel(0, 0), (32896u * 65535u) >> 16);
    // Opacity 0 changes nothing but still returns true, because the rectangle lies inside the
    // image.
    EXPECT_TRUE(img.FillRectBlend(1, 0, 1, 1, 65535, 0));
    EXPECT_EQ(img.GetPixel(1, 0), 0);
    EXPECT_FALSE(img.FillRectBlend(0, 2, 1, 1, 65535, 255));

    EXPECT_TRUE(img.FillBlend(7, 255));
    EXPECT_TRUE(img.IsUniform(7));
    TFillOp16 set;
    set.value = 9;
    EXPECT_TRUE(img.FillOp(set));
    TBpp16 first = 0;
    EXPECT_TRUE(img.IsUniformGet(first));
    EXPECT_EQ(first, 9);
    img.SetPixel(3, 1, 8);
    EXPECT_FALSE(img.IsUniform(9));
    EXPECT_FALSE(img.IsUniformGet(first));
}

TEST(Image16_Blit, CopiesAndBlendsWithByteOpacity)
{
    CImage16 source(2, 2);
    source.SetPixel(0, 0, 100);
    source.SetPixel(1, 0, 200);
    source.SetPixel(0, 1, 300);
    source.SetPixel(1, 1, 65535);
    CImage16 img = Filled16(3, 3, 0);
    // Source column 1 lands on column 0 and source row 0 on row 2; the rest of the source falls
    // outside.
    EXPECT_TRUE(img.Copy(-1, 2, source));
    EXPECT_EQ(img.GetPixel(0, 2), 200);
    EXPECT_EQ(img.GetPixel(1, 2), 0);
    EXPECT_FALSE(img.Copy(3, 0, source));
    // The region applies to both images at the same position, so (1, 1) receives source pixel (1,
    // 1).
    EXPECT_TRUE(img.CopyRegion(TRect(1, 1, 1, 1), source));
    EXPECT_EQ(img.GetPixel(1, 1), 65535);

    CImage16 blended = Filled16(2, 2, 0);
    EXPECT_TRUE(blended.Blend(0, 0, source, 255));
    EXPECT_EQ(blended.GetPixel(1, 0), 200);
    // Blending 0 over 100 at 128 leaves 32639 * 100 >> 16 = 49.
    EXPECT_TRUE(blended.BlendRect(0, 0, Filled16(1, 1, 0), 0, 0, 1, 1, 128));
    EXPECT_EQ(blended.GetPixel(0, 0), ((65535u - 32896u) * 100u) >> 16);
    EXPECT_TRUE(blended.Blend(0, 0, Filled16(2, 2, 5), 0));
    EXPECT_EQ(blended.GetPixel(1, 1), 65535);

    CImage16 assigned;
    EXPECT_TRUE(assigned.Assign(source));
    EXPECT_EQ(assigned.width, 2);
    EXPECT_EQ(assigned.GetPixel(0, 1), 300);
    const CImage16 copy(source);
    EXPECT_EQ(copy.GetPixel(1, 1), 65535);
    // A copy must own separate pixel storage, otherwise writing to one image would alter the
    // other.
    EXPECT_NE(copy.pixels, source.pixels);
}

TEST(Image64_Pixels, HalvesRoundTripAndKernels)
{
    CImage64 img(3, 2);
    // The low half comes first: 0x22221111 holds the two lowest channels, 0x44443333 the two
    // highest.
    img.SetPixel(2, 1, 0x22221111u, 0x44443333u);
    EXPECT_EQ(img.GetPixel(2, 1), 0x4444333322221111ull);
    EXPECT_EQ(img.GetPixel(2, 1), Pixel64(0x1111, 0x2222, 0x3333, 0x4444));
    img.SetPixelFast(0, 0, 0x00010002u, 0xffff0003u);
    EXPECT_EQ(img.GetPixel(0, 0), Pixel64(2, 1, 3, 0xffff));
    img.SetPixel(3, 0, 1u, 1u);
    EXPECT_EQ(img.GetPixel(3, 0), 0u);

    const TBpp64 red = Pixel64(0, 0, 0xffff, 0xffff);
    CImage64 over = Filled64(2, 1, 0);
    over.BlendPixel(0, 0, red, 0xffff);
    EXPECT_EQ(over.GetPixel(0, 0), red);
    over.SetPixel(1, 0, Pixel64(0, 0, 0, 0x8000));
    // This form mixes the colour but keeps the destination alpha of 0x8000, whereas BlendPixel
    // above raised alpha from 0 to 0xffff.
    over.BlendPixelOpaque(1, 0, red, 0xffff);
    EXPECT_EQ(over.GetPixel(1, 0), Pixel64(0, 0, 0xffff, 0x8000));
    over.BlendPixel(-1, 0, red, 0xffff);

    CImage64 avg = Filled64(2, 2, Pixel64(100, 200, 300, 0xffff));
    avg.SetPixel(1, 1, Pixel64(104, 204, 304, 0xffff));
    // Each colour channel averages three equal values and one that is 4 higher, e.g. (3 * 100 +
    // 104) / 4 = 101.
    EXPECT_EQ(avg.Average2x2(0, 0), Pixel64(101, 201, 301, 0xffff));
    EXPECT_EQ(avg.Average2x2Fast(0, 0), Pixel64(101, 201, 301, 0xffff));
    EXPECT_EQ(avg.Average2x2(1, 0), 0u);
}

TEST(Image64_Fills, ByteOpacityIsWidenedToSixteenBits)
{
    const TBpp64 grey = Pixel64(0x1000, 0x1000, 0x1000, 0x8000);
    CImage64 img = Filled64(3, 2, grey);
    // Full byte opacity with an opaque colour gives the colour exactly, the
    // alpha kept; read unscaled it would barely move the channels.
    EXPECT_TRUE(img.FillRectBlend(1, 0, 9, 1, 0xbbbbaaaau, 0xffffccccu, 255));
    EXPECT_EQ(img.GetPixel(1, 0), Pixel64(0xaaaa, 0xbbbb, 0xcccc, 0x8000));
    EXPECT_EQ(img.GetPixel(2, 0), Pixel64(0xaaaa, 0xbbbb, 0xcccc, 0x8000));
    EXPECT_EQ(img.GetPixel(0, 0), grey);
    EXPECT_EQ(img.GetPixel(1, 1), grey);
    EXPECT_FALSE(img.FillRectBlend(0, 2, 1, 1, 0, 0xffff0000u, 255));
    EXPECT_TRUE(img.FillBlend(0, 0xffff0000u, 0));
    EXPECT_EQ(img.GetPixel(0, 0), grey);

    // Only pixel (0, 0) survives the clipping. Unlike the blending fill, this one stores the alpha
    // given, here 7.
    EXPECT_TRUE(img.FillRect(-1, -1, 2, 2, 0x00050006u, 0x00070008u));
    EXPECT_EQ(img.GetPixel(0, 0), Pixel64(6, 5, 8, 7));
    EXPECT_EQ(img.GetPixel(1, 1), grey);
    EXPECT_FALSE(img.FillRect(3, 0, 1, 1, 0, 0));

    img.Fill(0x00010002u, 0x00030004u);
    EXPECT_TRUE(img.IsUniform(0x00010002u, 0x00030004u));
    // Differs from the filled value in one bit of the high half, so comparing low halves alone
    // would not pass.
    EXPECT_FALSE(img.IsUniform(0x00010002u, 0x00030005u));
    TFillOp64 over;
    over.mode = 2;
    over.value = Pixel64(1, 1, 1, 0xffff);
    // With an opaque value, mode 2 must replace the alpha of 3 as well as the colour, or the
    // comparison with over.value fails.
    EXPECT_TRUE(img.FillOp(over));
    TBpp64 first = 0;
    EXPECT_TRUE(img.IsUniformGet(first));
    EXPECT_EQ(first, over.value);
}

TEST(Image64_Blit, CopiesAndColourOnlyBlend)
{
    CImage64 source(2, 1);
    source.SetPixel(0, 0, Pixel64(1, 2, 3, 0xffff));
    source.SetPixel(1, 0, Pixel64(4, 5, 6, 0x1234));
    CImage64 img = Filled64(3, 1, 0);
    EXPECT_TRUE(img.Copy(2, 0, source));
    EXPECT_EQ(img.GetPixel(2, 0), source.GetPixel(0, 0));
    EXPECT_EQ(img.GetPixel(1, 0), 0u);
    // The 5 x 5 request is cut to the single source pixel right of column 0.
    EXPECT_TRUE(img.CopyRect(0, 0, source, 1, 0, 5, 5));
    EXPECT_EQ(img.GetPixel(0, 0), source.GetPixel(1, 0));
    EXPECT_FALSE(img.CopyRect(0, 0, source, 2, 0, 1, 1));
    EXPECT_TRUE(img.CopyRegion(TRect(1, 0, 1, 1), source));
    EXPECT_EQ(img.GetPixel(1, 0), source.GetPixel(1, 0));

    const TBpp64 half = Pixel64(0, 0, 0, 0x8000);
    CImage64 target = Filled64(2, 1, half);
    // Source alpha 0xffff gives the exact colour, the target keeps its own alpha, and the width of
    // 1 leaves the second pixel alone.
    EXPECT_TRUE(target.BlendRect(0, 0, source, 0, 0, 1, 1, 255));
    EXPECT_EQ(target.GetPixel(0, 0), Pixel64(1, 2, 3, 0x8000));
    EXPECT_EQ(target.GetPixel(1, 0), half);
    EXPECT_TRUE(target.Blend(0, 0, Filled64(2, 1, Pixel64(0xffff, 0xffff, 0xffff, 0xffff)), 0));
    EXPECT_EQ(target.GetPixel(1, 0), half);

    TPaintOp64 over;
    over.mode = EPaintMode::kNormal;
    CImage64 clear = Filled64(2, 1, 0);
    // Over a fully transparent destination the source pixel must arrive unchanged, its alpha of
    // 0x1234 included; Blend would have kept the destination alpha.
    EXPECT_TRUE(clear.Blit(over, 0, 0, source));
    EXPECT_EQ(clear.GetPixel(1, 0), source.GetPixel(1, 0));

    CImage64 copy(source);
    EXPECT_EQ(copy.GetPixel(1, 0), source.GetPixel(1, 0));
    CImage64 assigned(5, 5);
    EXPECT_TRUE(assigned.Assign(source));
    EXPECT_EQ(assigned.width, 2);
    EXPECT_EQ(assigned.height, 1);
}

}  // namespace image16_64_test
} // namespace vorn
