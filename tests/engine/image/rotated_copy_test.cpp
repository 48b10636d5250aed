/*
 * Checks the turned and scaled copies by working out which source position each tested destination
 * pixel must show. The plain 32-bit copy is compared with whole-pixel turns and with positions
 * summed here in 16.16 fixed point; the tiled 32-bit copy is then held to the plain one, and the
 * 8-bit and 1-bit copies to a quarter turn. The middle of the destination rectangle, its size
 * halved and rounded down, maps to the source point passed after the rectangle. Random pictures
 * come from fixed seeds, so a failure repeats.
 */
#include "engine/image/rotated_copy.h"

#include "engine/image/bilinear.h"
#include "engine/image/image32.h"
#include "engine/image/rotated_copy_rect.h"
#include "engine/image/tiled_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace vorn {
namespace rotated_copy_test {

constexpr double kQuarterTurn = 1.5707963267948966;

TEST(RotatedCopy_NormalizeClipRect, FlipsNegativeSizesThenClips)
{
    // The image is 10 wide and 20 high. {5, 5, -20, 100} flips to x from -15 to 5, clipped to
    // 0..5, and y from 5 to 105, clipped to 5..20, which gives 0, 5, 5, 15. The last case runs
    // from -1 to the largest int: its flipped width, 2^31, does not fit an int.
    struct Case {
        int x, y, w, h;
        bool ok;
        int ox, oy, ow, oh;
    } const cases[] = {
        {2, 3, 4, 5, true, 2, 3, 4, 5},
        {6, 8, -4, -5, true, 2, 3, 4, 5},
        {-5, -5, 10, 30, true, 0, 0, 5, 20},
        {5, 5, -20, 100, true, 0, 5, 5, 15},
        {10, 0, 5, 5, false, 10, 0, 5, 5},        // right of the image: unchanged
        {3, 3, 0, 4, false, 3, 3, 0, 4},
        {0, 0, std::numeric_limits<int>::min(), 5, false, 0, 0, std::numeric_limits<int>::min(), 5},
        {std::numeric_limits<int>::max(), 2, std::numeric_limits<int>::min(), 2, true, 0, 2, 10, 2},
    };
    for (const Case& c : cases) {
        int x = c.x, y = c.y, w = c.w, h = c.h;
        // The values are edited in place, so they are compared after a refusal too: false must
        // leave them as passed.
        EXPECT_EQ(NormalizeClipRect(10, 20, x, y, w, h), c.ok) << c.x << "," << c.y << "," << c.w << "," << c.h;
        EXPECT_EQ(x, c.ox);
        EXPECT_EQ(y, c.oy);
        EXPECT_EQ(w, c.ow);
        EXPECT_EQ(h, c.oh);
    }
}

// Random pixels, about a third of them zero.
void FillRandom(CImage32& image, std::mt19937& rng)
{
    // Setting the top byte keeps the other pixels from being 0 by chance, so 0 marks exactly the
    // pixels a copy has to skip.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.SetPixel(x, y, rng() % 3 == 0 ? 0u : static_cast<TBpp32>(rng()) | 0xff000000u);
}

TEST(RotatedCopy_Image, UnrotatedCopyPaintsEveryNonZeroPixelInPlaceAndKeepsTheRest)
{
    std::mt19937 rng(3);
    CImage32 src(37, 24);
    FillRandom(src, rng);
    CImage32 dst(37, 24);
    dst.Fill(0xff0000ffu);
    RotateCopy32Image(dst, src, 0.0, 1.0, false, nullptr, 0, 0, 37, 24, 37 / 2, 24 / 2, nullptr);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 37; ++x)
            EXPECT_EQ(dst.GetPixel(x, y), src.GetPixel(x, y) ? src.GetPixel(x, y) : 0xff0000ffu) << x << "," << y;
}

TEST(RotatedCopy_Image, QuarterTurnEqualsAPlainQuarterTurnOneRowDown)
{
    // The + 0.5 of the row start puts the turn's centre on a pixel corner:
    // destination (x, y) shows source (N - y, x), so row 0 reads column N,
    // outside the source, and stays as it was.
    const int n = 16;
    std::mt19937 rng(5);
    CImage32 src(n, n);
    FillRandom(src, rng);
    CImage32 dst(n, n);
    dst.Fill(0);
    // Pixel (3, 5) lies (-5, -3) from the centre (8, 8), so it reads source position 3 + 8.5 =
    // 11.5 and -5 + 8.5 = 3.5, which is pixel (11, 3), or (16 - 5, 3).
    RotateCopy32Image(dst, src, kQuarterTurn, 1.0, false, nullptr, 0, 0, n, n, n / 2, n / 2, nullptr);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            EXPECT_EQ(dst.GetPixel(x, y), y == 0 ? 0u : src.GetPixel(n - y, x)) << x << "," << y;
}

TEST(RotatedCopy_Image, BilinearReadsTheSamplerAtTheRowsFixedPointPositions)
{
    std::mt19937 rng(11);
    CImage32 src(20, 15);
    FillRandom(src, rng);
    const double angle = 0.4;
    const double scale = 1.7;
    const double aspect[2] = {1.25, -0.8};
    CImage32 dst(23, 19);
    dst.Fill(0);
    RotateCopy32Image(dst, src, angle, scale, true, aspect, 0, 0, 23, 19, 9, 7, nullptr);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The step is cut to a whole 1/65536 before it is added up, here from 44384.3 to 44384.
    // Computing each pixel's position afresh would drift away from the copy along the row.
    const int stepX = static_cast<int>(c * aspect[0] / scale * 65536.0);
    const int stepY = static_cast<int>(s * aspect[0] / scale * 65536.0);
    for (int y = 0; y < 19; ++y) {
        const double u = (0 - 23 / 2) * aspect[0];
        const double v = (y - 19 / 2) * aspect[1];
        const double inv = 1.0 / scale;
        int sx = static_cast<int>((c * u * inv - s * v * inv + 9 + 0.5) * 65536.0);
        int sy = static_cast<int>((s * u * inv + c * v * inv + 7 + 0.5) * 65536.0);
        for (int x = 0; x < 23; ++x, sx += stepX, sy += stepY) {
            // Starting at 0, the destination's fill, means that a position where the sampler
            // writes nothing expects no change. Interpolated pixels can be partly transparent, so
            // the expected value is blended over the same 0 on a 1 x 1 image.
            TBpp32 want = 0;
            (void)SampleBilinearImage32(src, sx, sy, want);
            CImage32 one(1, 1);
            one.Fill(0);
            one.BlendPixel(0, 0, want, 255);
            EXPECT_EQ(dst.GetPixel(x, y), one.GetPixel(0, 0)) << x << "," << y;
        }
    }
}

TEST(RotatedCopy_Image, ZeroScaleEmptyRectAndTinyScaleLeaveTheDestination)
{
    CImage32 src(8, 8);
    src.Fill(0xffffffffu);
    CImage32 dst(8, 8);
    dst.Fill(0x11223344u);
    RotateCopy32Image(dst, src, 0.3, 0.0, false, nullptr, 0, 0, 8, 8, 4, 4, nullptr);
    RotateCopy32Image(dst, src, 0.3, 1.0, true, nullptr, 8, 0, 5, 8, 4, 4, nullptr);
    // At a scale of 1e-12 every position but the centre's lies far outside;
    // positions must not wrap back into the source.
    RotateCopy32Image(dst, src, 0.3, 1e-12, false, nullptr, 0, 0, 8, 8, -100, -100, nullptr);
    // One pixel off the centre is 1e12 source pixels, about 6.6e16 in 16.16 fixed point and far
    // beyond an int. The source point (-100, -100) puts the centre itself outside too, so a single
    // white pixel in the result means a wrapped position.
    RotateCopy32Image(dst, src, 0.3, 1e-12, true, nullptr, 0, 0, 8, 8, -100, -100, nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(dst.GetPixel(x, y), 0x11223344u);
}

// The tiled variants and the plain one walk the same positions: a tiled
// copy must read like the plain copy of the same pixels, and make tiles only
// where it wrote something that differs from the fill.
TEST(RotatedCopy_Tiled, TiledCopiesMatchThePlainCopyAndMakeTilesOnlyWhereWritten)
{
    std::mt19937 rng(17);
    TiledImage32 src;
    ASSERT_TRUE(src.Resize(400, 300));
    CImage32 plainSrc(400, 300);
    plainSrc.Fill(0);
    for (int y = 130; y < 200; ++y)
        for (int x = 140; x < 230; ++x) {
            const TBpp32 c = static_cast<TBpp32>(rng()) | 0x80000000u;
            src.SetPixel(x, y, c);
            plainSrc.SetPixel(x, y, c);
        }
    for (const bool bilinear : {false, true}) {
        TiledImage32 dst;
        ASSERT_TRUE(dst.Resize(400, 300));
        CImage32 plainDst(400, 300);
        plainDst.Fill(0);
        // (185, 165) is the middle of the random block, so the block lands around (200, 150), well
        // away from the corner tiles checked below.
        RotateCopy32(dst, src, 0.5, 0.9, bilinear, nullptr, 0, 0, 400, 300, 185, 165, nullptr);
        RotateCopy32Image(plainDst, plainSrc, 0.5, 0.9, bilinear, nullptr, 0, 0, 400, 300, 185, 165, nullptr);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                ASSERT_EQ(dst.GetPixel(x, y), plainDst.GetPixel(x, y)) << x << "," << y << " " << bilinear;
        // The content sits around the centre: the corner tiles stay absent.
        EXPECT_EQ(dst.FindTile(0, 0), nullptr);
        EXPECT_EQ(dst.FindTile(3, 2), nullptr);
        EXPECT_NE(dst.FindTile(1, 1), nullptr);
    }
}

TEST(RotatedCopy_Tiled, EightAndOneBitCopiesTurnAndSkipZeroValues)
{
    const int n = 200;
    TiledImage8 src8;
    TiledImage1 src1;
    ASSERT_TRUE(src8.Resize(n, n));
    ASSERT_TRUE(src1.Resize(n, n));
    std::mt19937 rng(23);
    for (int i = 0; i < 3000; ++i) {
        const int x = static_cast<int>(rng() % n);
        const int y = static_cast<int>(rng() % n);
        // The low bit keeps the value from being 0, which the copy would skip.
        src8.SetPixel(x, y, static_cast<TBpp8>(rng() | 1));
        src1.SetPixel(x, y, 1);
    }
    TiledImage8 dst8;
    TiledImage1 dst1;
    ASSERT_TRUE(dst8.Resize(n, n));
    ASSERT_TRUE(dst1.Resize(n, n));
    dst8.Fill(5);  // zero source values must leave this
    RotateCopy8(dst8, src8, kQuarterTurn, 1.0, false, nullptr, 0, 0, n, n, n / 2, n / 2, nullptr);
    // The bilinear flag is set here, yet the loop below expects the same whole bits as an
    // unsmoothed turn.
    RotateCopy1(dst1, src1, kQuarterTurn, 1.0, true, nullptr, 0, 0, n, n, n / 2, n / 2, nullptr);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const TBpp8 v = y == 0 ? 0 : src8.GetPixel(n - y, x);
            ASSERT_EQ(dst8.GetPixel(x, y), v ? v : 5) << x << "," << y;
            ASSERT_EQ(dst1.GetPixel(x, y), y == 0 ? 0 : src1.GetPixel(n - y, x)) << x << "," << y;
        }

    // Bilinear 8-bit samples at the row positions through the sampler.
    TiledImage8 smooth;
    ASSERT_TRUE(smooth.Resize(n, n));
    RotateCopy8(smooth, src8, 0.0, 2.0, true, nullptr, 0, 0, n, n, n / 2, n / 2, nullptr);
    for (int y = 0; y < n; y += 7)
        for (int x = 0; x < n; x += 5) {
            TBpp8 want = 0;
            // At scale 2 a column steps half a source pixel: x = 30 reads (30 - 100) * 0.5 + 100.5
            // = 65.5. That step is exactly 32768, so computing a position directly equals adding
            // up steps, and the loop may skip pixels.
            const int sx = static_cast<int>(((x - n / 2) * 0.5 + n / 2 + 0.5) * 65536.0);
            const int sy = static_cast<int>(((y - n / 2) * 0.5 + n / 2 + 0.5) * 65536.0);
            (void)SampleBilinear8(src8, sx, sy, want);
            ASSERT_EQ(smooth.GetPixel(x, y), want) << x << "," << y;
        }
}

}  // namespace rotated_copy_test
} // namespace vorn
