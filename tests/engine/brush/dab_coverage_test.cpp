#include "engine/brush/dab_coverage.h"
#include "platform/random15.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace dab_coverage_test {

// Entry i = trunc(scale exp(-(sqrt(i / N)^h)^2 / 0.14609...)): for r = 10,
// N = 40 and entry 10 sits at d = 0.5, exp(-0.25 / 0.146) = 0.1806 -> 46.
TEST(DabCoverage_Profile, EntriesFollowTheFalloffOfSquaredDistance)
{
    const std::vector<int> soft = BuildSoftEdgeProfile(10.0, 255, 1.0);
    ASSERT_EQ(soft.size(), 60u);
    const struct {
        std::size_t i;
        int value;
    } gaussian[] = {{0, 255}, {10, 46}, {20, 8}, {30, 1}, {39, 0}, {40, 0}, {59, 0}};
    for (const auto& c : gaussian)
        EXPECT_EQ(soft[c.i], c.value) << c.i;

    // Hardness keeps the centre full further out and drops near the radius:
    // d = sqrt(36 / 40), 0.9487^50 = 0.0716 -> exp(-0.00513 / 0.146) -> 246.
    const std::vector<int> hard = BuildSoftEdgeProfile(10.0, 255, 50.0);
    const struct {
        std::size_t i;
        int value;
    } steep[] = {{10, 255}, {36, 246}, {39, 37}, {40, 0}};
    for (const auto& c : steep)
        EXPECT_EQ(hard[c.i], c.value) << c.i;

    EXPECT_EQ(BuildSoftEdgeProfile(10.0, 255, 0.5), soft);
    EXPECT_EQ(BuildSoftEdgeProfile(10.0, 255, 500.0), BuildSoftEdgeProfile(10.0, 255, 100.0));
    EXPECT_EQ(BuildSoftEdgeProfile(10.0, 65535, 2.5)[10], 52914);

    // A tiny radius still divides by N = 1.
    const std::vector<int> tiny = BuildSoftEdgeProfile(0.1, 255, 50.0);
    ASSERT_EQ(tiny.size(), 20u);
    EXPECT_EQ(tiny[0], 255);
    EXPECT_EQ(tiny[1], 0);
    EXPECT_EQ(SoftEdgeProfileScale(0.1), 1);
    EXPECT_DOUBLE_EQ(SoftEdgeFalloff(1.0, 1.0), std::exp(-1.0 / 0.14609203798392983));
}

// The key tables hold profile[k N / divisor] for every key, for the
// divisors of small dabs (outer2), of large ones (outer2 >> 8) and of the
// largest radii, past the sizes kept 64 to a thread; asked again, after
// other sizes took the slots, they still hold their own values.
TEST(DabCoverage_Profile, KeyTablesReadTheProfileAtEveryKey)
{
    struct TCase {
        double r;
        int scale;
        double hardness;
    };
    const TCase cases[] = {{2.5, 255, 1.0},      {40.25, 255, 3.0},  {250.0, 65280, 1.0}, {511.9, 200, 1.0},
                           {512.5, 65280, 1.0}, {700.0, 51200, 1.0}, {999.9, 255, 7.5},   {1000.0, 65280, 100.0}};
    for (int pass = 0; pass < 2; ++pass) {
        for (const TCase& c : cases) {
            const std::int64_t r8 = static_cast<std::int64_t>(8.0 * c.r);
            const std::int64_t divisor = c.r <= 3.0 ? r8 * r8 : (r8 * r8) >> 8;
            const std::vector<int> profile = BuildSoftEdgeProfile(c.r, c.scale, c.hardness);
            const std::int64_t n = SoftEdgeProfileScale(c.r);
            const auto keys = SharedSoftEdgeKeys(c.r, c.scale, c.hardness, divisor);
            ASSERT_EQ(keys->size(), static_cast<std::size_t>(divisor + 1)) << c.r;
            int wrong = 0;
            for (std::int64_t k = 0; k <= divisor; ++k)
                wrong += (*keys)[static_cast<std::size_t>(k)] != profile[static_cast<std::size_t>(k * n / divisor)];
            EXPECT_EQ(wrong, 0) << "radius " << c.r << ", pass " << pass;
        }
    }
}

TEST(DabCoverage_Noise, TableTilesThePlaneWithTheGeneratorsLowBytes)
{
    FillNoiseTable(1);
    // Seed 1 gives 41, 18467, 6334: low bytes 41, 35, 190.
    EXPECT_EQ(NoiseAt(0, 0), 41);
    EXPECT_EQ(NoiseAt(1, 0), 18467 & 0xff);
    EXPECT_EQ(NoiseAt(2, 0), 6334 & 0xff);
    EXPECT_EQ(NoiseAt(512, 512), NoiseAt(0, 0));
    EXPECT_EQ(NoiseAt(-1, 0), NoiseAt(511, 0));
    EXPECT_EQ(NoiseAt(3, -513), NoiseAt(3, 511));
    // Row by row: the first value of row 1 is the 513th of the sequence.
    CRandom15 model(1);
    int value = 0;
    for (int i = 0; i <= 512; ++i)
        value = model.Next();
    EXPECT_EQ(NoiseAt(0, 1), value & 0xff);
}

TEST(DabCoverage_Circle, SpansGiveFloorHalfWidthsPerRow)
{
    std::vector<TIntPoint> spans;
    BuildCircleSpans(spans, 2);
    const int halfWidths[] = {0, 1, 2, 1, 0};
    ASSERT_EQ(spans.size(), 10u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(spans[2 * i].x, -halfWidths[i]);
        EXPECT_EQ(spans[2 * i + 1].x, halfWidths[i]);
        EXPECT_EQ(spans[2 * i].y, i - 2);
        EXPECT_EQ(spans[2 * i + 1].y, i - 2);
    }
    spans.clear();
    BuildCircleSpans(spans, 0);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].x, 0);
    BuildCircleSpans(spans, -1);
    EXPECT_EQ(spans.size(), 2u);
    std::vector<TPointD> exact;
    BuildCircleSpansD(exact, 2);
    EXPECT_DOUBLE_EQ(exact[3].x, std::sqrt(3.0));

    // Unlike the spans, the point test leaves out the top and bottom rows.
    EXPECT_FALSE(IsInCircle(0, 0, 2, 0, 2));
    EXPECT_TRUE(IsInCircle(0, 0, 2, 1, 1));
    EXPECT_FALSE(IsInCircle(0, 0, 2, 2, 1));
    EXPECT_FALSE(IsInCircle(5, 5, 0, 5, 5));

    std::vector<TIntPoint> points;
    std::vector<std::uint32_t> bits;
    for (int i = 0; i < 34; ++i)
        AppendIntPointWithFlag(points, i, -i, bits, i % 3 == 0);
    AppendIntPoint(points, 7, 8);
    ASSERT_EQ(bits.size(), 2u);
    EXPECT_EQ(bits[0] & 0xf, 0x9u);
    EXPECT_EQ(bits[1], 0x2u); // point 33 is the second bit of word 1
    EXPECT_EQ(points.back().y, 8);
}

TEST(DabCoverage_Circle, MeansWeightColourByAlphaInsideTheImage)
{
    TiledImage64 image64;
    ASSERT_TRUE(image64.Resize(300, 300));
    EXPECT_EQ(CircleMean64(image64, 150, 150, 5), 0u);
    EXPECT_EQ(CircleMean64(image64, 150, 150, 0), 0u);
    // Left half opaque red, right half half-transparent blue; a circle of
    // radius 1 around (1, 1) covers (1,0), (0..2, 1), (1, 2).
    image64.SetPixel(0, 1, 0xffff'ffff'0000'0000ull);
    image64.SetPixel(1, 0, 0xffff'ffff'0000'0000ull);
    image64.SetPixel(1, 1, 0xffff'ffff'0000'0000ull);
    image64.SetPixel(1, 2, 0x8000'0000'0000'ffffull);
    image64.SetPixel(2, 1, 0x8000'0000'0000'ffffull);
    const std::uint64_t sumA = 3 * 0xffffull + 2 * 0x8000ull;
    const TBpp64 mean = CircleMean64(image64, 1, 1, 1);
    EXPECT_EQ(mean >> 48, sumA / 5);
    EXPECT_EQ((mean >> 32) & 0xffff, 3 * 0xffffull * 0xffff / sumA);
    EXPECT_EQ(mean & 0xffff, 2 * 0x8000ull * 0xffff / sumA);
    // At the corner only the pixels inside count: radius 1 around (0, 0)
    // keeps (0, 0), (1, 0), (0, 1).
    const TBpp64 corner = CircleMean64(image64, 0, 0, 1);
    EXPECT_EQ(corner >> 48, 2 * 0xffffull / 3);

    TiledImage16 image16;
    ASSERT_TRUE(image16.Resize(10, 10));
    image16.SetPixel(0, 0, 900);
    EXPECT_EQ(CircleMean16(image16, 0, 0, 1), 300);
    EXPECT_EQ(CircleMean16(image16, -5, -5, 1), 0);

    TiledImage32 image32;
    ASSERT_TRUE(image32.Resize(10, 10));
    image32.SetPixel(0, 0, 0xff204080u);
    // Five span pixels of which two lie outside and count as transparent.
    const TBpp32 mean32 = CircleMean32(image32, 0, 0, 1);
    EXPECT_EQ(mean32 >> 24, 255u / 5);
    EXPECT_EQ(mean32 & 0x00ffffffu, 0x204080u);
    // A circle far larger than the image costs the image, not the circle:
    // 1 + 2 (99999) rows of spans, of which only the image is read.
    EXPECT_EQ(CircleMean16(image16, 5, 5, 100000), 900 / 100);
    EXPECT_EQ(CircleMean64(image64, 1, 1, 1000000) >> 48, (3 * 0xffffull + 2 * 0x8000ull) / (300 * 300));
}

}  // namespace dab_coverage_test
} // namespace vorn
