/*
 * Checks dabs that paint a layer with its own pixels read from an offset, and lines stamped as
 * squares, on images small enough to work out by hand. Each test lays down a known pattern, draws
 * on it and reads pixels back. Partial strengths are compared with a one-pixel blend made by the
 * image class itself, so the expected values share its rounding. Later calls in a test may draw on
 * what earlier ones left, so their places and order matter.
 */
#include "engine/brush/dab_coverage.h"
#include "engine/brush/offset_copy.h"
#include "engine/brush/thick_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace vorn {
namespace offset_copy_test {

TDabParams8 CopyParams(std::uint8_t alpha, bool antialias = true)
{
    TDabParams8 p;
    p.opacity = alpha;
    p.antialias = antialias;
    return p;
}

TBpp8 Blended(TBpp8 from, TBpp8 to, std::uint8_t opacity)
{
    CImage8 one(1, 1);
    (void)one.Fill(from);
    one.BlendPixel(0, 0, to, opacity);
    return one.GetPixel(0, 0);
}

// Columns 0 to 31 start at 0 and columns 32 to 63 at 200. A pixel takes its colour from x plus the
// offset, so at offset 32 column 10 reads column 42 and a copy into the left half shows as 200.
class OffsetCopy8 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(layer.Resize(64, 40));
        for (int y = 0; y < 40; ++y)
            for (int x = 32; x < 64; ++x)
                layer.SetPixel(x, y, 200);
    }
    TiledImage8 layer;
};

TEST_F(OffsetCopy8, ZeroOffsetOrWholeTurnsLeaveTheLayerAsItWas)
{
    // Noise replaces the two flat halves, so a source wrong by even one pixel would show.
    std::mt19937 rng(3);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x)
            layer.SetPixel(x, y, static_cast<TBpp8>(rng()));
    TiledImage8 before;
    ASSERT_TRUE(before.Assign(layer));
    // An offset of minus the width wraps onto the pixel itself.
    const int offsets[][2] = {{0, 0}, {-64, 0}, {64, -40}};
    for (const auto& o : offsets) {
        TDabParams8 p = CopyParams(255);
        // The two whole turns use a soft edge: a pixel blended with itself must come back exact at
        // partial strengths too.
        p.softEdge = o[0] != 0;
        EXPECT_TRUE(OffsetCopyDab8(layer, nullptr, 0, 0, 30.3, 20.7, 9.0, p, o[0], o[1]));
    }
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(layer.GetPixel(x, y), before.GetPixel(x, y)) << x << "," << y;
}

TEST_F(OffsetCopy8, OffsetPastTheRightEdgeWrapsToTheLeft)
{
    // Column 0 gets a value of its own, to tell the wrapped source from the zeros beside it.
    for (int y = 0; y < 40; ++y)
        layer.SetPixel(0, y, 90);
    ASSERT_TRUE(OffsetCopyDab8(layer, nullptr, 0, 0, 56.5, 20.5, 5.0, CopyParams(255), 8, 0));
    EXPECT_EQ(layer.GetPixel(56, 20), 90);  // column 64 wraps to 0
    EXPECT_EQ(layer.GetPixel(55, 20), 200); // column 63
    EXPECT_EQ(layer.GetPixel(60, 20), 0);   // column 4
}

// Whole pixels are written at c x c / 255: alpha 128 gives opacity 64.
TEST_F(OffsetCopy8, StrengthIsAppliedTwiceAndTheMaskOnce)
{
    ASSERT_TRUE(OffsetCopyDab8(layer, nullptr, 0, 0, 10.5, 20.5, 6.0, CopyParams(128), 32, 0));
    EXPECT_EQ(layer.GetPixel(10, 20), Blended(0, 200, 64));

    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(64, 40));
    mask.Fill(128);
    // The mask is read at layer y - 1, so this hole falls on layer pixel (10, 6) and spares (11,
    // 6).
    mask.SetPixel(10, 5, 0);
    // Opacity 255 x 128 / 255 = 128, then x 255 / 255.
    ASSERT_TRUE(OffsetCopyDab8(layer, &mask, 0, -1, 10.5, 6.5, 4.0, CopyParams(255), 32, 0));
    EXPECT_EQ(layer.GetPixel(10, 6), 0);
    EXPECT_EQ(layer.GetPixel(11, 6), Blended(0, 200, 128));
    // Outside the mask reads 0.
    ASSERT_TRUE(OffsetCopyDab8(layer, &mask, 0, 30, 20.5, 20.5, 4.0, CopyParams(255), 32, 0));
    // Layer row 20 reads mask row 50, past its 40 rows. The earlier dabs end left of column 20, so
    // the pixel still holds its first 0.
    EXPECT_EQ(layer.GetPixel(20, 20), 0);
    EXPECT_FALSE(OffsetCopyDab8(layer, nullptr, 0, 0, 20.5, 20.5, 1000.5, CopyParams(255), 32, 0));
}

// r = 1 at (10, 10): pixel (9, 9) has 8 of its 16 points inside, (10, 9) 11.
TEST_F(OffsetCopy8, SmallHardDabsCountSixteenPoints)
{
    for (bool antialias : {false, true}) {
        // The first round leaves 200 at (10, 9), which would hide the partial blend expected there
        // in the second.
        layer.Clear();
        for (int y = 0; y < 40; ++y)
            for (int x = 32; x < 64; ++x)
                layer.SetPixel(x, y, 200);
        ASSERT_TRUE(OffsetCopyDab8(layer, nullptr, 0, 0, 10.0, 10.0, 1.0, CopyParams(255, antialias), 30, 0));
        // 8 x 255 / 16 gives 127 and 11 x 255 / 16 gives 175. Without antialiasing 8 points leave
        // the pixel alone and 11 copy it whole.
        EXPECT_EQ(layer.GetPixel(9, 9), antialias ? Blended(0, 200, 127) : 0);
        EXPECT_EQ(layer.GetPixel(10, 9), antialias ? Blended(0, 200, 175) : 200);
    }
}

TEST(OffsetCopy1, BitsAreCopiedFromTheOffset)
{
    TiledImage1 bits;
    ASSERT_TRUE(bits.Resize(64, 64));
    for (int y = 0; y < 64; ++y)
        for (int x = 32; x < 64; x += 2)
            bits.SetPixel(x, y, 1);
    // The offset is even, so the stripes keep their phase: column 10 reads set column 42, column
    // 11 reads clear column 43.
    ASSERT_TRUE(OffsetCopyDab1(bits, nullptr, 0, 0, 10.5, 10.5, 5.0, CopyParams(255), 32, 0));
    EXPECT_EQ(bits.GetPixel(10, 10), 1);
    EXPECT_EQ(bits.GetPixel(11, 10), 0);
    EXPECT_EQ(bits.GetPixel(12, 12), 1);
    // Opacity below 128 leaves the bits alone.
    ASSERT_TRUE(OffsetCopyDab1(bits, nullptr, 0, 0, 40.5, 10.5, 5.0, CopyParams(100), 1, 0));
    // The source, column 41, is clear, so a copy would have cleared this bit.
    EXPECT_EQ(bits.GetPixel(40, 10), 1);
}

TEST(ThickLine, StampsStopBeforeTheEndPoint)
{
    TiledImage8 plane;
    ASSERT_TRUE(plane.Resize(40, 30));
    // Steps of 0.2 from x = 2 reach 9.8 last: columns 2..9.
    EXPECT_TRUE(DrawThickLineTiled8(plane, 2.0, 5.0, 10.0, 5.0, 1, 255, 255, nullptr, 0, 0));
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(plane.GetPixel(x, 5), x >= 2 && x <= 9 ? 255 : 0) << x;
    // The same line given backwards walks from the lower end all the same.
    plane.Clear();
    EXPECT_TRUE(DrawThickLineTiled8(plane, 10.0, 15.0, 2.0, 15.0, 2, 100, 255, nullptr, 0, 0));
    // Squares grow right and down from their position: row 15 also paints row 16, and the last
    // stamp, in column 9, reaches column 10.
    EXPECT_EQ(plane.GetPixel(2, 16), 100);
    EXPECT_EQ(plane.GetPixel(10, 15), 100);
    EXPECT_EQ(plane.GetPixel(11, 15), 0);
    // A zero-length line stamps one square.
    plane.Clear();
    EXPECT_TRUE(DrawThickLineTiled8(plane, 4.5, 4.5, 4.5, 4.5, 3, 255, 128, nullptr, 0, 0));
    int painted = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            painted += plane.GetPixel(x, y) != 0;
    EXPECT_EQ(painted, 9);
    EXPECT_EQ(plane.GetPixel(6, 6), Blended(0, 255, 128));
    // Even a square at the end point (-2, -3) reaches down only to row -1, so nothing touches the
    // plane.
    EXPECT_FALSE(DrawThickLineTiled8(plane, -10, -10, -2, -3, 3, 255, 255, nullptr, 0, 0));
    // End points beyond any pixel position, or not numbers, draw nothing.
    EXPECT_FALSE(DrawThickLineTiled8(plane, -1e12, 5e11, 1e12, 5e11, 3, 255, 255, nullptr, 0, 0));
    EXPECT_FALSE(DrawThickLineTiled8(plane, 1, NAN, 5, 5, 3, 255, 255, nullptr, 0, 0));
}

TEST(ThickLine, MaskScalesStrengthAndOneBitThresholdsIt)
{
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(40, 30));
    TiledImage1 bits;
    ASSERT_TRUE(bits.Resize(40, 30));
    EXPECT_TRUE(DrawThickLineTiled1(bits, 1.0, 3.0, 30.0, 3.0, 2, 1, 255, &mask, 0, 0));
    // A mask never filled reads 0, so no tile is made, yet the call returns true: the result does
    // not tell whether pixels changed.
    EXPECT_FALSE(bits.HasTiles());
    // 127 and 128 lie on either side of the one-bit threshold.
    mask.Fill(127);
    EXPECT_TRUE(DrawThickLineTiled1(bits, 1.0, 3.0, 30.0, 3.0, 2, 1, 255, &mask, 0, 0));
    EXPECT_EQ(bits.GetPixel(10, 3), 0);
    mask.Fill(128);
    EXPECT_TRUE(DrawThickLineTiled1(bits, 1.0, 3.0, 30.0, 3.0, 2, 1, 255, &mask, 0, 0));
    EXPECT_EQ(bits.GetPixel(10, 3), 1);
    EXPECT_EQ(bits.GetPixel(10, 4), 1);
    // A vertical line clipped at the bottom, mask read at an offset.
    TiledImage8 plane;
    ASSERT_TRUE(plane.Resize(40, 30));
    mask.Fill(255);
    // With a mask offset of -5, plane column 10 reads mask column 5, so this hole leaves a gap at
    // row 25 of the line.
    mask.SetPixel(5, 25, 0);
    EXPECT_TRUE(DrawThickLineTiled8(plane, 10.0, 20.0, 10.0, 90.0, 1, 255, 255, &mask, -5, 0));
    EXPECT_EQ(plane.GetPixel(10, 29), 255);
    EXPECT_EQ(plane.GetPixel(10, 25), 0);
    EXPECT_EQ(plane.GetPixel(10, 19), 0);
}

}  // namespace offset_copy_test
} // namespace vorn
