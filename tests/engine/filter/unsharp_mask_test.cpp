// The unsharp mask against its blurred copy: amounts that sharpen, soften,
// overflow and truncate; alpha kept; which tiles each depth touches (8-bit
// only allocated ones, 32-bit also non-zero fills); the selection through the
// blur; an edge between an allocated tile and a filled one.
#include "engine/filter/gaussian_blur.h"
#include "engine/filter/unsharp_mask.h"
#include "tests/engine/filter/filter_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vorn {
namespace unsharp_mask_test {

using test::Pixels;
using test::SamePixels;

// The amount is a percentage of the distance from the blurred value b, truncated towards zero
// before it is added: c 100, b 97, amount 50 gives 150 / 100 = 1, so 101. Amount 0 returns c and
// -100 returns b.
int Sharpened(int c, int b, int amount)
{
    return std::clamp(static_cast<int>(c + static_cast<long long>(amount) * (c - b) / 100), 0, 255);
}

// One set-up that both layer tests run; the flag tells the test whether to attach its own mask.
struct TFramedRun {
    const char* name;
    TRect work;
    bool mask;
};

const TFramedRun kRuns[] = {
    {"whole", TRect(0, 0, 300, 200), false},
    {"work rectangle", TRect(140, 10, 20, 20), false},
    {"selection", TRect(0, 0, 300, 200), true},
};

TEST(UnsharpMask, PixelsMovePastTheirBlurredValueByTheAmount8)
{
    TiledImage8 before;
    test::MakeLayer8(before, 51);
    TiledImage8 mask;
    test::MakeMask(mask, 52, 300, 200);
    for (const TFramedRun& run : kRuns) {
        SCOPED_TRACE(run.name);
        TFilterContext c;
        c.work = run.work;
        c.mask = run.mask ? &mask : nullptr;
        TiledImage8 blurred;
        ASSERT_TRUE(blurred.Assign(before));
        // The blur uses the same rectangle, mask and radius as the sharpening. The selection
        // therefore enters only through the blurred value: where the blur leaves a pixel alone, c
        // - b is 0 and the pixel stays, with no second blend by the mask.
        EXPECT_TRUE(GaussianBlur8(c, blurred, 3.0));
        int c0 = 0, r0 = 0, cn = 0, rn = 0;
        GetTileRectWithMargin(c.work, c0, r0, cn, rn);
        // With 100000 a difference of a single level becomes 1000, so the result must clamp to 0
        // or 255; -37 and 50 exercise the truncation.
        for (int amount : {0, 100, 200, -100, 50, -37, 100000}) {
            SCOPED_TRACE(amount);
            std::vector<TBpp8> expected;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 300; ++x) {
                    const int col = x / 128;
                    const int row = y / 128;
                    // Whole tiles of 128 pixels decide, not the work rectangle itself: a pixel
                    // outside the rectangle is still expected to follow the formula if its tile is
                    // in the range.
                    const bool sharpened = col >= c0 && col < c0 + cn && row >= r0 && row < r0 + rn
                        && before.FindTile(col, row) != nullptr;
                    const int v = before.GetPixel(x, y);
                    expected.push_back(static_cast<TBpp8>(sharpened ? Sharpened(v, blurred.GetPixel(x, y), amount) : v));
                }
            TiledImage8 store;
            ASSERT_TRUE(store.Assign(before));
            EXPECT_TRUE(UnsharpMask8(c, store, 3.0, amount));
            EXPECT_TRUE(SamePixels(expected, Pixels(store), 300));
        }
    }
}

TEST(UnsharpMask, ColourSharpensAlphaStaysAndFilledTilesJoinIn32)
{
    TiledImage32 before;
    test::MakeLayer32(before, 53);
    TiledImage8 mask;
    test::MakeMask(mask, 54, 300, 200);
    for (const TFramedRun& run : kRuns) {
        SCOPED_TRACE(run.name);
        TFilterContext c;
        c.work = run.work;
        c.mask = run.mask ? &mask : nullptr;
        TiledImage32 blurred;
        ASSERT_TRUE(blurred.Assign(before));
        EXPECT_TRUE(GaussianBlur32(c, blurred, 2.0));
        int c0 = 0, r0 = 0, cn = 0, rn = 0;
        GetTileRectWithMargin(c.work, c0, r0, cn, rn);
        for (int amount : {0, 100, -100, 50}) {
            SCOPED_TRACE(amount);
            std::vector<TBpp32> expected;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 300; ++x) {
                    const int col = x / 128;
                    const int row = y / 128;
                    const bool sharpened = col >= c0 && col < c0 + cn && row >= r0 && row < r0 + rn
                        && (before.FindTile(col, row) || before.TileFill(col, row) != 0);
                    const TBpp32 p = before.GetPixel(x, y);
                    const TBpp32 b = blurred.GetPixel(x, y);
                    TBpp32 out = p;
                    // The three colour bytes are sharpened separately and alpha is taken from the
                    // original, even where the blur changed it. Equal pixels are left whole.
                    if (sharpened && p != b) {
                        out = p & 0xff000000u;
                        for (int shift : {16, 8, 0})
                            out |= static_cast<TBpp32>(Sharpened(static_cast<int>((p >> shift) & 0xffu),
                                                                 static_cast<int>((b >> shift) & 0xffu), amount))
                                << shift;
                    }
                    expected.push_back(out);
                }
            // Each thread mode starts from a fresh copy and is held to the same expected pixels,
            // so the result may not depend on how the work is divided.
            test::TThreadModes::Each([&](bool) {
                TiledImage32 store;
                ASSERT_TRUE(store.Assign(before));
                EXPECT_TRUE(UnsharpMask32(c, store, 2.0, amount));
                EXPECT_TRUE(SamePixels(expected, Pixels(store), 300));
            });
        }
    }
}

TEST(UnsharpMask, FilledTileStaysFlatIn8ButSharpensIn32)
{
    // Allocated 100 on the left tile, an absent tile filled with 200 right.
    TiledImage8 grey;
    // 256 x 128 is exactly two tiles, with the seam between x 127 and 128.
    ASSERT_TRUE(grey.Resize(256, 128));
    grey.FillRect(0, 0, 128, 128, 100);
    grey.SetTileFill(1, 0, 200);
    // The 8-bit filter changes only allocated tiles, so the left one must really exist or the
    // checks below would prove nothing.
    ASSERT_NE(grey.FindTile(0, 0), nullptr);
    TFilterContext c;
    c.work = TRect(0, 0, 256, 128);
    EXPECT_TRUE(UnsharpMask8(c, grey, 2.0, 100));
    EXPECT_EQ(grey.FindTile(1, 0), nullptr);
    EXPECT_EQ(grey.GetPixel(128, 64), 200);
    // The blur pulls this pixel up towards 200, so c - b is negative and sharpening pushes it
    // below 100. Pixel 60 is too far from the seam for a radius of 2 to matter.
    EXPECT_LT(grey.GetPixel(127, 64), 100);
    EXPECT_EQ(grey.GetPixel(60, 64), 100);

    TiledImage32 colour;
    ASSERT_TRUE(colour.Resize(256, 128));
    colour.FillRect(0, 0, 128, 128, 0xff646464u);
    colour.SetTileFill(1, 0, 0xffc8c8c8u);
    EXPECT_TRUE(UnsharpMask32(c, colour, 2.0, 100));
    // The filled tile has to be allocated now, since its pixels near the seam rise above 200 and a
    // single fill value can no longer describe it.
    EXPECT_NE(colour.FindTile(1, 0), nullptr);
    EXPECT_GT(colour.GetPixel(128, 64) & 0xffu, 200u);
    EXPECT_LT(colour.GetPixel(127, 64) & 0xffu, 100u);
    EXPECT_EQ(colour.GetPixel(127, 64) >> 24, 0xffu);
}

} // namespace unsharp_mask_test
} // namespace vorn
