// Mosaic cell values, partial edge cells, the per-cell selection rule, the
// per-pixel mix, and cell sizes a script can pass (huge, zero, negative).
#include "engine/filter/mosaic.h"
#include "tests/engine/filter/filter_fixture.h"

#include <gtest/gtest.h>

namespace vorn {
namespace mosaic_test {

using test::Pixels;

// The context's work area spans the whole image from the origin. No mask and no offset are set
// here, so a test that needs a selection adds both itself.
TFilterContext Whole(int w, int h)
{
    TFilterContext c;
    c.work = TRect(0, 0, w, h);
    return c;
}

TEST(Mosaic, CellValuesWeighColourByAlphaAndAverageGrey)
{
    // Half opaque red, half transparent with another colour.
    TiledImage32 source;
    ASSERT_TRUE(source.Resize(10, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            source.SetPixel(x, y, x < 5 ? 0xffff0000u : 0x0000ff00u);
    TiledImage32 out;
    ASSERT_TRUE(out.Resize(10, 10));
    ASSERT_TRUE(Mosaic32(Whole(10, 10), source, out, 10, 10, true));
    // Alpha is the plain mean, 50 * 255 / 100 = 127 or 0x7f. Green has alpha 0 and so no weight in
    // the colour, which leaves red at a full 0xff instead of half.
    EXPECT_EQ(out.GetPixel(0, 0), 0x7fff0000u);
    EXPECT_EQ(out.GetPixel(9, 9), 0x7fff0000u);

    // Fully transparent cells become transparent black.
    TiledImage32 clear;
    ASSERT_TRUE(clear.Resize(4, 4));
    clear.Fill(0x00abcdefu);
    ASSERT_TRUE(out.Resize(4, 4));
    ASSERT_TRUE(Mosaic32(Whole(4, 4), clear, out, 2, 2, true));
    // The hidden colour 0xabcdef must not survive, so a cell whose alpha sum is 0 needs its own
    // result.
    EXPECT_EQ(out.GetPixel(3, 3), 0u);

    TiledImage8 grey;
    ASSERT_TRUE(grey.Resize(2, 2));
    // Pixel (0, 0) is left unset and counts as 0 in the mean: 3 * 255 / 4 = 191 after truncation.
    grey.SetPixel(1, 0, 255);
    grey.SetPixel(0, 1, 255);
    grey.SetPixel(1, 1, 255);
    TiledImage8 out8;
    ASSERT_TRUE(out8.Resize(2, 2));
    ASSERT_TRUE(Mosaic8(Whole(2, 2), grey, out8, 2, 2, true));
    EXPECT_EQ(out8.GetPixel(0, 0), 191);
}

// With cells of 30 the last column starts at x = 90 and holds 10 pixels. Dividing by the full 30
// would give 945 / 30 = 31 there instead of 94.
TEST(Mosaic, EdgeCellsAverageOnlyThePixelsInside)
{
    TiledImage8 source;
    ASSERT_TRUE(source.Resize(100, 100));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            source.SetPixel(x, y, static_cast<TBpp8>(x));
    TiledImage8 out;
    ASSERT_TRUE(out.Resize(100, 100));
    ASSERT_TRUE(Mosaic8(Whole(100, 100), source, out, 30, 30, true));
    EXPECT_EQ(out.GetPixel(0, 0), (0 + 29) / 2);
    EXPECT_EQ(out.GetPixel(95, 95), (90 + 99) / 2);
    // This cell is cut in width but full in height, while the one at (95, 95) is cut both ways.
    EXPECT_EQ(out.GetPixel(99, 0), (90 + 99) / 2);
}

TEST(Mosaic, WorkRectangleReachesOneMoreCellRowAndColumn)
{
    TiledImage8 source;
    ASSERT_TRUE(source.Resize(64, 64));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            source.SetPixel(x, y, static_cast<TBpp8>((x * 7 + y * 3) % 200 + 1));
    TiledImage8 out;
    // Cells the run doesn't reach are compared with the source below, so the output has to start
    // as a copy of it.
    ASSERT_TRUE(out.Assign(source));
    TFilterContext c;
    c.work = TRect(10, 10, 5, 5);  // inside cell (1, 1) of 8 x 8 cells
    ASSERT_TRUE(Mosaic8(c, source, out, 8, 8, true));
    for (int cy = 0; cy < 8; ++cy)
        for (int cx = 0; cx < 8; ++cx) {
            const bool replaced = cx >= 1 && cx <= 2 && cy >= 1 && cy <= 2;
            // The mean is taken over all 64 source pixels of the cell, although the work rectangle
            // is just 5 x 5.
            int sum = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    sum += source.GetPixel(cx * 8 + x, cy * 8 + y);
            // One probe per cell. For cell (2, 1) it is pixel (19, 13), outside the work rectangle
            // yet replaced.
            const int x = cx * 8 + 3;
            const int y = cy * 8 + 5;
            EXPECT_EQ(out.GetPixel(x, y), replaced ? sum / 64 : source.GetPixel(x, y)) << cx << "," << cy;
        }
}

TEST(Mosaic, SelectionReplacesWholeCellsOnceTheMeanReachesOne)
{
    TiledImage32 source;
    ASSERT_TRUE(source.Resize(32, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            source.SetPixel(x, y, 0xff000000u | static_cast<TBpp32>(x * 8));
    // The mask is larger than the image because image pixel (x, y) reads mask pixel (x + 3, y +
    // 2).
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(40, 20));
    // Cell 0 (x 0..15): one selected pixel, mean 255 / 256 = 0. Cell 1: two.
    const int dx = 3;
    const int dy = 2;
    mask.SetPixel(5 + dx, 5 + dy, 255);
    mask.SetPixel(20 + dx, 5 + dy, 255);
    mask.SetPixel(21 + dx, 9 + dy, 255);
    TFilterContext c = Whole(32, 16);
    c.mask = &mask;
    c.offsetX = dx;
    c.offsetY = dy;
    TiledImage32 out;
    ASSERT_TRUE(out.Assign(source));
    ASSERT_TRUE(Mosaic32(c, source, out, 16, 16, true));
    // This pixel is selected itself, but its cell's mean truncates to 0, so it keeps its blue of
    // 40 instead of the cell's 60.
    EXPECT_EQ(out.GetPixel(5, 5), source.GetPixel(5, 5));
    EXPECT_EQ(out.GetPixel(0, 0), source.GetPixel(0, 0));
    // Two selected pixels give 510 / 256 = 1, enough to replace the cell. Its blue ramp runs from
    // 128 to 248, with mean 188.
    const TBpp32 mean = 0xff000000u | static_cast<TBpp32>((16 + 31) * 8 / 2);
    EXPECT_EQ(out.GetPixel(16, 0), mean);
    EXPECT_EQ(out.GetPixel(31, 15), mean);

    // Per pixel: each pixel mixed by its own mask value.
    mask.SetPixel(0 + dx, 0 + dy, 128);
    ASSERT_TRUE(out.Assign(source));
    ASSERT_TRUE(Mosaic32(c, source, out, 16, 16, false));
    const TBpp32 cell0 = 0xff000000u | static_cast<TBpp32>(15 * 8 / 2);
    EXPECT_EQ(out.GetPixel(5, 5), cell0);
    EXPECT_EQ(out.GetPixel(1, 0), source.GetPixel(1, 0));
    // The source blue at x = 0 is 0, so the mix is the cell's share alone: 60 * 128 / 255 = 30.
    EXPECT_EQ(out.GetPixel(0, 0), 0xff000000u | static_cast<TBpp32>((0x3c * 128) / 255));
}

TEST(Mosaic, AnyCellSizeIsSafe)
{
    TiledImage32 source;
    test::MakeLayer32(source, 5);
    const std::vector<TBpp32> before = Pixels(source);
    TiledImage32 out;
    ASSERT_TRUE(out.Assign(source));
    TiledImage8 mask;
    test::MakeMask(mask, 6, source.width, source.height);
    TFilterContext c = Whole(source.width, source.height);
    // One bad dimension is enough for a refusal, even with a valid 4 beside it.
    for (int size : {0, -5, INT32_MIN})
        EXPECT_FALSE(Mosaic32(c, source, out, size, 4, true)) << size;
    EXPECT_TRUE(test::SamePixels(before, Pixels(out), source.width));
    // Source and output must be different stores, or the call is refused.
    EXPECT_FALSE(Mosaic32(c, source, source, 4, 4, true));

    // Cells of 65536 x 65536 (and larger) count in 64 bits: one cell, its
    // mean over the whole image, with and without a selection.
    for (int size : {65536, INT32_MAX}) {
        for (TiledImage8* m : {static_cast<TiledImage8*>(nullptr), &mask}) {
            c.mask = m;
            ASSERT_TRUE(out.Assign(source));
            EXPECT_TRUE(Mosaic32(c, source, out, size, size, true));
            const TBpp32 first = out.GetPixel(0, 0);
            // With a mask the cell may or may not be replaced, depending on the mask's mean, so
            // that pass checks just the return value.
            if (!m) {
                EXPECT_EQ(out.GetPixel(source.width - 1, source.height - 1), first);
            }
        }
    }
}

} // namespace mosaic_test
} // namespace vorn
