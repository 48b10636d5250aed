/*
 * Checks Catmull-Rom interpolation from single values up to whole smoothed point lists. The value
 * tests fix the formula, and the index tests then use it to work out what a segment at the end of
 * a list should give. The smoothing tests check the sample count, the end points and the handling
 * of repeated points.
 */
#include "engine/support/catmull_rom.h"

#include "tests/engine/support/point_list_of.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vorn {
namespace catmull_rom_test {

using test::MakeList;

TEST(CatmullRom_Value, PublishedFormula)
{
    struct Case {
        double p0, p1, p2, p3, t, expected;
    };
    // At t = 0.5 the formula reduces to (-p0 + 9*p1 + 9*p2 - p3) / 16, so the second row gives 180
    // / 16 = 11.25.
    const Case cases[] = {
        {0, 0, 10, 10, 0.5, 5},
        {0, 10, 10, 0, 0.5, 11.25},
        {3, -2, 7, 1, 0, -2},
        {3, -2, 7, 1, 1, 7},
        {0, 1, 2, 3, 0.25, 1.25}, // evenly spaced values interpolate linearly
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CatmullRom(c.p0, c.p1, c.p2, c.p3, c.t), c.expected)
            << c.p0 << " " << c.p1 << " " << c.p2 << " " << c.p3 << " t " << c.t;

    TPointD p;
    CatmullRomPoint(p, {0, 0}, {10, 0}, {10, 10}, {0, 10}, 0.5);
    EXPECT_DOUBLE_EQ(p.x, 11.25);
    EXPECT_DOUBLE_EQ(p.y, 5);
}

TEST(CatmullRom_AtIndex, RepeatedOrExtrapolatedEnds)
{
    const TPointList list = MakeList({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Between inner points both forms see the same four points.
    EXPECT_TRUE(CatmullRomAtIndex(list, 1, 0.5, x1, y1));
    EXPECT_TRUE(CatmullRomAtIndex2(list, 1, 0.5, x2, y2));
    EXPECT_DOUBLE_EQ(x1, 11.25);
    EXPECT_DOUBLE_EQ(y1, 5);
    EXPECT_DOUBLE_EQ(x2, x1);
    EXPECT_DOUBLE_EQ(y2, y1);
    // At the first segment the repeated start and the extrapolated one differ.
    EXPECT_TRUE(CatmullRomAtIndex(list, 0, 0.5, x1, y1));
    EXPECT_TRUE(CatmullRomAtIndex2(list, 0, 0.5, x2, y2));
    // The first point stands in for its missing predecessor. For y the four values are 0, 0, 0,
    // 10, which gives -10 / 16 = -0.625.
    EXPECT_DOUBLE_EQ(x1, CatmullRom(0, 0, 10, 10, 0.5));
    EXPECT_DOUBLE_EQ(y1, CatmullRom(0, 0, 0, 10, 0.5));
    EXPECT_NE(y2, y1);
    // Ends of the segment are the points themselves.
    EXPECT_TRUE(CatmullRomAtIndex2(list, 2, 1.0, x2, y2));
    EXPECT_DOUBLE_EQ(x2, 0);
    EXPECT_DOUBLE_EQ(y2, 10);

    // An empty list still succeeds and must overwrite the coordinates left by the calls above with
    // zero.
    EXPECT_TRUE(CatmullRomAtIndex(TPointList(), 0, 0.5, x1, y1));
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(y1, 0);
}

TEST(CatmullRom_SamplesForLength, Table)
{
    struct Case {
        double length;
        int samples;
    };
    // The count does not rise steadily with length: 30 gives 15 samples, half the length, while 31
    // gives 6, a fifth rounded down.
    const Case cases[] = {
        {15, 5}, {16, 8}, {31, 6}, {30, 15}, {1.5, 1}, {2, 5}, {0, 1}, {100, 20},
        {std::numeric_limits<double>::quiet_NaN(), 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SamplesForLength(c.length), c.samples) << c.length;
    // 1e300 does not fit an int, and converting it directly would be undefined, so the result has
    // to be bounded first.
    const int huge = SamplesForLength(1e300);
    EXPECT_GT(huge, 0);
    EXPECT_LE(huge, 1 << 20);
}

TEST(CatmullRom_Smooth, TwoPointsGiveTwentyStepsAndTheEnd)
{
    TPointList out;
    SmoothPointList(MakeList({{0, 0}, {100, 0}}), out);
    // A length of 100 gives 20 samples, and the end point is added after them.
    ASSERT_EQ(out.Size(), 21u);
    EXPECT_EQ(out[0].x, 0);
    EXPECT_EQ(out[20].x, 100);
    for (std::size_t i = 0; i < out.Size(); ++i) {
        EXPECT_EQ(out[i].y, 0) << i;
        if (i > 0) {
            EXPECT_GT(out[i].x, out[i - 1].x) << i;
        }
    }
    // Both ends repeat, so the samples ease in and out around the middle.
    EXPECT_NEAR(out[10].x, 50, 1e-9);
    // Even steps would put this sample at 5; with the start repeated, t = 0.05 gives about 2.86.
    EXPECT_LT(out[1].x, 5);
}

TEST(CatmullRom_Smooth, DegenerateSources)
{
    // The list starts with a point in it, so an empty result proves that old content is dropped.
    TPointList out = MakeList({{7, 7}});
    SmoothPointList(TPointList(), out);
    EXPECT_TRUE(out.Empty());
    SmoothPointList(MakeList({{3, 4}}), out);
    EXPECT_TRUE(out.Empty());
    SmoothPointList(MakeList({{3, 4}, {3, 4}}), out);
    // Two equal points collapse into one output point, unlike a single source point, which gives
    // none.
    ASSERT_EQ(out.Size(), 1u);
    EXPECT_EQ(out[0].x, 3);
    EXPECT_EQ(out[0].y, 4);
}

TEST(CatmullRom_Smooth, RepeatedPointsAreDroppedAndTheCurvePassesThePoints)
{
    const TPointList source = MakeList({{0, 0}, {50, 0}, {50, 0}, {100, 20}, {140, 90}});
    TPointList out;
    SmoothPointList(source, out);
    for (std::size_t i = 1; i < out.Size(); ++i)
        EXPECT_FALSE(out[i].x == out[i - 1].x && out[i].y == out[i - 1].y) << i;
    // Every source point appears in the output, in order.
    std::size_t next = 0;
    for (const TPointD& p : out) {
        if (next < source.Size() && std::fabs(p.x - source[next].x) < 1e-9
            && std::fabs(p.y - source[next].y) < 1e-9) {
            ++next;
            // The output holds a repeated point once, so its copies in the source are passed over
            // together: matching (50, 0) moves next from 1 to 3.
            while (next < source.Size() && source[next].x == source[next - 1].x
                   && source[next].y == source[next - 1].y)
                ++next;
        }
    }
    // A source point missing from the output would hold next at its index, and the count would
    // fall short.
    EXPECT_EQ(next, source.Size());
    EXPECT_EQ(out.Back().x, 140);
}

}  // namespace catmull_rom_test
} // namespace vorn
