/*
 * Draws single dabs with chosen centres, radii and parameters into small tiled images and checks
 * selected pixels against values worked out by hand. The 8-bit tests share a fixture whose target
 * starts empty for each test, while the one-bit, colour and 16-bit tests make their own images.
 * Several tests draw repeatedly on the same pixels, so a later expectation depends on the earlier
 * dabs and their order. The last test checks only how rows are divided into bands and draws
 * nothing.
 */
#include "engine/brush/dab_coverage.h"
#include "engine/brush/dab_render.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace dab_render_test {

// Fields not set here keep the defaults of TDabParams8, and the expected values in the tests rest
// on those defaults.
TDabParams8 Params8(TBpp8 value, std::uint8_t opacity)
{
    TDabParams8 p;
    p.value = value;
    p.opacity = opacity;
    return p;
}

class DabRender8 : public ::testing::Test {
protected:
    // A failed assertion in SetUp makes googletest skip the test body, so no test draws into an
    // unsized image.
    void SetUp() override { ASSERT_TRUE(target.Resize(300, 200)); }
    TiledImage8 target;
};

TEST_F(DabRender8, RadiusOutOfRangeOrMissedTargetDrawsNothing)
{
    // Besides plain misses, the cases hold NaN and centres such as 1e12 that no int can represent;
    // each must be refused like a miss.
    const TDabParams8 p = Params8(255, 255);
    const struct {
        double cx, cy, r;
        bool drawn;
    } cases[] = {
        {50, 50, 0.0, false},   {50, 50, -1.0, false},  {50, 50, 1000.5, false},
        {-50, -50, 10.0, false}, {400, 50, 10.0, false},  {1e12, 50, 10.0, false},
        {50, -1e300, 10.0, false}, {NAN, 50, 10.0, false}, {50, 50, NAN, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RenderDab8(target, nullptr, 0, 0, c.cx, c.cy, c.r, p), c.drawn) << c.r;
    // Refused dabs must not even create a tile, so this check has to come before the first dab
    // that draws.
    EXPECT_FALSE(target.HasTiles());
    // A dab over the corner draws only inside; radius 1000 is still drawn.
    EXPECT_TRUE(RenderDab8(target, nullptr, 0, 0, 0.0, 0.0, 5.0, p));
    EXPECT_EQ(target.GetPixel(0, 0), 255);
    EXPECT_TRUE(RenderDab8Rows(target, nullptr, 0, 0, 150.0, 100.0, 1000.0, p));
    // The far corner is about 179 pixels from the centre, well inside the radius of 1000.
    EXPECT_EQ(target.GetPixel(299, 199), 255);
}

// value 255 at opacity 128: 128; unite 0 then gives 191 as well, while a
// value of 200 separates lerp (150) and union (161).
TEST_F(DabRender8, LerpUniteAndMaximumModes)
{
    const struct {
        TBpp8 value;
        std::uint8_t unite;
        std::uint8_t maximum;
        int first;
        int second;
    } cases[] = {
        {255, 0, 0, 128, 191}, {255, 1, 0, 128, 191}, {200, 0, 0, 100, 150},
        {200, 1, 0, 100, 161}, {255, 0, 1, 128, 128}, {200, 0, 1, 100, 100},
    };
    for (const auto& c : cases) {
        // Packs the case into one number for the failure message: value 200 with unite reads
        // 20010.
        SCOPED_TRACE(c.value * 100 + c.unite * 10 + c.maximum);
        // Each case starts from 0, so the first dab shows the scaled value alone and the second
        // how it combines with what is there: the lerp of 200 over 100 is (200 * 128 + 100 * 127)
        // / 255 = 150.
        target.Clear();
        TDabParams8 p = Params8(c.value, 128);
        p.unite = c.unite;
        p.maximumMode = c.maximum;
        ASSERT_TRUE(RenderDab8(target, nullptr, 0, 0, 50.5, 50.5, 8.0, p));
        EXPECT_EQ(target.GetPixel(50, 50), c.first);
        ASSERT_TRUE(RenderDab8(target, nullptr, 0, 0, 50.5, 50.5, 8.0, p));
        EXPECT_EQ(target.GetPixel(50, 50), c.second);
    }
}

// Soft dab r = 5 at (10.5, 10.5): profile N = 20, outer2 = 1600; pixel
// (10 + k, 10) has d2 = (8k)^2 and index (d2 >> 8) * 20 / 6.
TEST_F(DabRender8, SoftEdgeFollowsTheProfileOfItsHardness)
{
    const struct {
        double hardness;
        // Hardness is the power put on the distance before the bell curve. Entry 3 of 20 has a
        // squared distance of 0.15 and gives 91; at hardness 4 that becomes 0.15^4, about 0.0005,
        // and gives 254.
        int values[6];
    } cases[] = {
        {1.0, {255, 255, 91, 32, 2, 0}},  // entries 0, 0, 3, 6, 13; k = 5 lies on the radius
        {4.0, {255, 255, 254, 241, 75, 0}},
    };
    for (const auto& c : cases) {
        target.Clear();
        TDabParams8 p = Params8(255, 255);
        p.softEdge = 1;
        p.hardness = c.hardness;
        ASSERT_TRUE(RenderDab8(target, nullptr, 0, 0, 10.5, 10.5, 5.0, p));
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(target.GetPixel(10 + k, 10), c.values[k]) << c.hardness << " " << k;
        // Two rows up must match two columns across, since the profile depends on distance alone.
        EXPECT_EQ(target.GetPixel(10, 10 - 2), c.values[2]);
    }
}

// Sub-samples of r = 2 at (10, 10) sit at the pixel corners' grid: pixel
// (8, 8) has 69/255 inside, (9, 8) 221/255.
TEST_F(DabRender8, SmallDabEdgePixelsAreSubSampled)
{
    for (std::uint8_t antialias : {0, 1}) {
        target.Clear();
        TDabParams8 p = Params8(255, 255);
        p.antialias = antialias;
        ASSERT_TRUE(RenderDab8(target, nullptr, 0, 0, 10.0, 10.0, 2.0, p));
        // Without anti-aliasing the fraction is cut at 128, so 69 paints nothing and 221 paints
        // fully.
        EXPECT_EQ(target.GetPixel(8, 8), antialias ? 69 : 0);
        EXPECT_EQ(target.GetPixel(9, 8), antialias ? 221 : 255);
        // The nearest point of this pixel lies exactly on the radius, and the inside test is
        // strict.
        EXPECT_EQ(target.GetPixel(12, 10), 0);
    }
}

TEST_F(DabRender8, MaskScalesCoverageAtItsOffset)
{
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(100, 100));
    mask.Fill(128);
    mask.SetPixel(45, 40, 0);
    const TDabParams8 p = Params8(255, 255);
    // Target (50, 50) reads mask (40, 40); target (55, 50) reads (45, 40).
    ASSERT_TRUE(RenderDab8(target, &mask, -10, -10, 50.5, 50.5, 8.0, p));
    EXPECT_EQ(target.GetPixel(50, 50), 128);
    EXPECT_EQ(target.GetPixel(55, 50), 0);
    // Target pixels whose mask position lies outside the mask are skipped:
    // target 156 reads mask column 101.
    ASSERT_TRUE(RenderDab8(target, &mask, -55, 0, 150.5, 50.5, 8.0, p));
    EXPECT_EQ(target.GetPixel(150, 50), 128);
    // Target 154 reads mask column 99, the last one.
    EXPECT_EQ(target.GetPixel(154, 50), 128);
    EXPECT_EQ(target.GetPixel(156, 50), 0);
}

TEST_F(DabRender8, GrainPaintsFullyWhereTheNoiseIsAtMostTheCoverage)
{
    // Both the dab and the expected values read this table, so it must be filled before drawing.
    FillNoiseTable(7);
    TDabParams8 p = Params8(255, 200);
    p.grain = 1;
    ASSERT_TRUE(RenderDab8(target, nullptr, 0, 0, 100.0, 100.0, 30.0, p));
    int painted = 0;
    for (int y = 75; y < 125; ++y)
        for (int x = 75; x < 125; ++x) {
            // Stays 4 pixels inside the radius of 30, where no edge fraction lowers the coverage
            // below the opacity of 200.
            if (std::hypot(x - 100.0, y - 100.0) > 26.0)
                continue;
            EXPECT_EQ(target.GetPixel(x, y), NoiseAt(x, y) <= 200 ? 255 : 0);
            painted += target.GetPixel(x, y) != 0;
        }
    // Rules out a noise table with nearly every level above 200, with which an almost empty image
    // would pass.
    EXPECT_GT(painted, 1000);
}

// A hard anti-aliased dab against the area of the disc: each pixel's
// coverage within 10 % of a 64 x 64 supersampled area, the total within 1 %.
TEST_F(DabRender8, HardDabCoverageMatchesSupersampledArea)
{
    // Centre and radius on the eighth-pixel grid the corner test uses.
    const double cx = 30.375, cy = 25.75, r = 12.25;
    // In eighths the centre and radius are 243, 206 and 98, so cutting to that grid loses nothing
    // and the true disc is a fair reference.
    ASSERT_TRUE(RenderDab8(target, nullptr, 0, 0, cx, cy, r, Params8(255, 255)));
    double total = 0.0;
    for (int y = 10; y < 42; ++y)
        for (int x = 14; x < 46; ++x) {
            int inside = 0;
            for (int j = 0; j < 64; ++j)
                for (int i = 0; i < 64; ++i)
                    inside += std::hypot(x + (i + 0.5) / 64 - cx, y + (j + 0.5) / 64 - cy) < r;
            const double area = inside / 4096.0 * 255;
            // 25.5 is a tenth of full coverage. The loops enclose the whole disc, which spans
            // columns 18 to 42 and rows 13 to 37, so the total below misses no paint.
            EXPECT_NEAR(target.GetPixel(x, y), area, 25.5) << x << "," << y;
            total += target.GetPixel(x, y);
        }
    EXPECT_NEAR(total, M_PI * r * r * 255, 0.01 * M_PI * r * r * 255);
}

TEST(DabRender1, BitsSetOrClearWithTheMaskAsThreshold)
{
    TiledImage1 bits;
    ASSERT_TRUE(bits.Resize(64, 64));
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(64, 64));
    // 127 is one below the threshold, so only the single mask pixel raised to 128 lets its bit be
    // set.
    mask.Fill(127);
    mask.SetPixel(21, 20, 128);
    ASSERT_TRUE(RenderDab1(bits, &mask, 0, 0, 20.5, 20.5, 6.0, Params8(1, 255)));
    EXPECT_EQ(bits.GetPixel(20, 20), 0);
    EXPECT_EQ(bits.GetPixel(21, 20), 1);
    ASSERT_TRUE(RenderDab1(bits, nullptr, 0, 0, 20.5, 20.5, 6.0, Params8(1, 255)));
    EXPECT_EQ(bits.GetPixel(20, 20), 1);
    EXPECT_EQ(bits.GetPixel(20, 25), 1);
    EXPECT_EQ(bits.GetPixel(20, 27), 0);
    // Value 0 clears bits within the smaller radius; row 24 starts 3.5 below the centre and keeps
    // the bit set by the dab before.
    ASSERT_TRUE(RenderDab1(bits, nullptr, 0, 0, 20.5, 20.5, 3.0, Params8(0, 255)));
    EXPECT_EQ(bits.GetPixel(20, 20), 0);
    EXPECT_EQ(bits.GetPixel(20, 24), 1);
}

TEST(DabRender32, PaintOverAccumulatesAlphaAndBlendKeepsIt)
{
    TiledImage32 image;
    ASSERT_TRUE(image.Resize(64, 64));
    TDabParams32 p;
    p.value = 0xffff0000u;
    p.opacity = 128;
    // Transparent pixel: the colour at alpha 255 x 128 / 255.
    ASSERT_TRUE(RenderDab32(image, nullptr, 0, 0, 20.5, 20.5, 6.0, p));
    EXPECT_EQ(image.GetPixel(20, 20), 0x80ff0000u);
    // Half-transparent blue under opaque red at 128: P = 32640, s = t = 128,
    // out = 48896, w = 16256; red 255 P / out = 170, blue 255 w / out = 84,
    // alpha div255(out) = 191.
    image.SetPixel(40, 40, 0x800000ffu);
    ASSERT_TRUE(RenderDab32(image, nullptr, 0, 0, 40.5, 40.5, 6.0, p));
    EXPECT_EQ(image.GetPixel(40, 40), 0xbfaa0054u);
    // Opaque colour at full coverage replaces; blending keeps the alpha.
    p.opacity = 255;
    ASSERT_TRUE(RenderDab32(image, nullptr, 0, 0, 40.5, 40.5, 6.0, p));
    EXPECT_EQ(image.GetPixel(40, 40), 0xffff0000u);
    // This spot lies clear of the earlier dabs, so the result depends only on the pixel set here:
    // the colour is replaced and alpha 0x40 stays.
    image.SetPixel(10, 40, 0x400000ffu);
    p.alphaOver = 0;
    p.value = 0xff00ff00u;
    ASSERT_TRUE(RenderDab32(image, nullptr, 0, 0, 10.5, 40.5, 6.0, p));
    EXPECT_EQ(image.GetPixel(10, 40), 0x4000ff00u);
}

TEST(DabRender16And64, WideTargetsUseTheSixteenBitScale)
{
    TiledImage16 values;
    ASSERT_TRUE(values.Resize(64, 64));
    TDabParams16 p16;
    p16.value = 65535;
    p16.opacity = 32768;
    ASSERT_TRUE(RenderDab16(values, nullptr, 0, 0, 20.5, 20.5, 6.0, p16));
    EXPECT_EQ(values.GetPixel(20, 20), 32768);
    p16.unite = 1;
    ASSERT_TRUE(RenderDab16(values, nullptr, 0, 0, 20.5, 20.5, 6.0, p16));
    // div65535(65535 c + 65535 p - 32768 * 32768) = div65535(3221159936).
    EXPECT_EQ(values.GetPixel(20, 20), 49151);

    TiledImage64 colours;
    ASSERT_TRUE(colours.Resize(64, 64));
    TDabParams64 p64;
    p64.value = 0xffff'1234'5678'9abcull;
    p64.opacity = 32768;
    ASSERT_TRUE(RenderDab64(colours, nullptr, 0, 0, 20.5, 20.5, 6.0, p64));
    // On a transparent pixel the colour channels are stored unscaled and only the alpha takes the
    // coverage, 32768 or 0x8000.
    EXPECT_EQ(colours.GetPixel(20, 20), 0x8000'1234'5678'9abcull);
    // The mix buffer mixes alphas: 65535 c + a (65535 - c) over 65535.
    colours.SetPixel(40, 40, 0x4000'0000'0000'0000ull);
    ASSERT_TRUE(RenderDab64Mix(colours, nullptr, 0, 0, 40.5, 40.5, 6.0, p64));
    // Rounded to nearest this is 40960, while rounding down gives 40959, hence the tolerance of 1.
    const std::uint64_t mixed = (65535ull * 32768 + 0x4000ull * (65535 - 32768) + 65535 / 2) / 65535;
    EXPECT_NEAR(static_cast<double>(colours.GetPixel(40, 40) >> 48), static_cast<double>(mixed), 1.0);
}

TEST(DabBands, BandHeightsAreTheCeilingOfTheShare)
{
    // 202 rows in 3 bands make a height of 68, the last band keeping the 66 rows left up to 10 +
    // 202 = 212.
    const int expected[3][2] = {{10, 78}, {78, 146}, {146, 212}};
    for (int i = 0; i < 3; ++i) {
        int first = 0, end = 0;
        DabBandRows(10, 202, 3, i, first, end);
        EXPECT_EQ(first, expected[i][0]);
        EXPECT_EQ(end, expected[i][1]);
    }
    int first = 0, end = 0;
    // 5 rows in 8 bands have height 1, so the last bands lie past the end and must come out empty,
    // not reversed.
    DabBandRows(0, 5, 8, 7, first, end);
    EXPECT_EQ(first, end);
}

}  // namespace dab_render_test
} // namespace vorn
