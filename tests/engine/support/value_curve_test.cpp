/*
 * Checks the lookup tables of TValueCurve, whose entries run from 0 to 65535. Small ramps are
 * compared entry by entry, longer falloffs by their shape, and sampled curves against the points
 * they were made from. The builders return false on failure, and the table from before must then
 * still be there, so the allocation test reuses one object through a fixed order of calls.
 */
#include "engine/support/value_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/support/curve_path.h"

namespace vorn {
namespace value_curve_test {

std::vector<int> Entries(const TValueCurve& curve)
{
    // An empty table has null Values and a Count of 0, which makes an empty range here.
    return std::vector<int>(curve.Values(), curve.Values() + curve.Count());
}

TEST(ValueCurve_Ramps, ExactTables)
{
    struct Case {
        const char* what;
        std::function<bool(TValueCurve&)> build;
        std::vector<int> expected;
    };
    // Position is index / count, not count - 1, so a linear table stops short of full: 3 / 4 *
    // 65535 = 49151. Gamma raises the position to 1 / gamma, as in sqrt(1 / 4) * 65535 = 32767; at
    // gamma -1 the results exceed the range and are held at 65535. The half ramp starts at count /
    // 2 in whole numbers, so 5 entries reach 65535 and 4 only 32767. A count of 1 makes that half
    // zero and must still give 0.
    const Case cases[] = {
        {"linear 4", [](TValueCurve& c) { return c.MakeLinear(4); }, {0, 16383, 32767, 49151}},
        {"half ramp 4", [](TValueCurve& c) { return c.MakeHalfRamp(4); }, {0, 0, 0, 32767}},
        {"half ramp 5", [](TValueCurve& c) { return c.MakeHalfRamp(5); }, {0, 0, 0, 32767, 65535}},
        {"half ramp 2", [](TValueCurve& c) { return c.MakeHalfRamp(2); }, {0, 0}},
        {"half ramp 1", [](TValueCurve& c) { return c.MakeHalfRamp(1); }, {0}},
        {"half ramp 0", [](TValueCurve& c) { return c.MakeHalfRamp(0); }, {}},
        {"gamma 1 is linear", [](TValueCurve& c) { return c.MakeGamma(4, 1.0); }, {0, 16383, 32767, 49151}},
        {"gamma 2", [](TValueCurve& c) { return c.MakeGamma(4, 2.0); }, {0, 32767, 46340, 56754}},
        {"gamma 0", [](TValueCurve& c) { return c.MakeGamma(3, 0.0); }, {0, 0, 0}},
        {"gamma -1", [](TValueCurve& c) { return c.MakeGamma(2, -1.0); }, {65535, 65535}},
        {"gauss spread 0", [](TValueCurve& c) { return c.MakeGaussFalloff(3, 0.0); }, {0, 65535, 65535}},
    };
    for (const Case& c : cases) {
        TValueCurve curve;
        ASSERT_TRUE(c.build(curve)) << c.what;
        EXPECT_EQ(Entries(curve), c.expected) << c.what;
    }
}

TEST(ValueCurve_Falloffs, RiseFromZeroTowardsFull)
{
    struct Case {
        const char* what;
        std::function<bool(TValueCurve&)> build;
    };
    const Case cases[] = {
        {"gauss", [](TValueCurve& c) { return c.MakeGaussFalloff(64, 12.0); }},
        {"gauss gamma", [](TValueCurve& c) { return c.MakeGaussGamma(64, 12.0, 2.2); }},
        {"shaped", [](TValueCurve& c) { return c.MakeShapedFalloff(64, 12.0); }},
        {"gamma", [](TValueCurve& c) { return c.MakeGamma(64, 0.45); }},
    };
    for (const Case& c : cases) {
        TValueCurve curve;
        ASSERT_TRUE(c.build(curve)) << c.what;
        ASSERT_EQ(curve.Count(), 64) << c.what;
        EXPECT_EQ(curve.Y(0), 0) << c.what;
        for (int i = 1; i < 64; ++i)
            EXPECT_GE(curve.Y(i), curve.Y(i - 1)) << c.what << " " << i;
        // Full value need not be reached: gamma 0.45 ends at (63 / 64)^(1 / 0.45), about 63280.
        EXPECT_GT(curve.Y(63), 60000) << c.what;
        EXPECT_LE(curve.Y(63), 65535) << c.what;
    }
    // One standard deviation out the Gaussian falloff stands at 1 - e^-1/2.
    TValueCurve gauss;
    ASSERT_TRUE(gauss.MakeGaussFalloff(40, 10.0));
    EXPECT_EQ(gauss.Y(10), static_cast<int>((1 - std::exp(-0.5)) * 65535));
}

TEST(ValueCurve_Allocate, FailureKeepsTheOldTable)
{
    TValueCurve curve;
    ASSERT_TRUE(curve.MakeLinear(4));
    // A negative count is refused before the old table is touched.
    EXPECT_FALSE(curve.MakeLinear(-1));
    EXPECT_EQ(Entries(curve), (std::vector<int>{0, 16383, 32767, 49151}));
    ASSERT_TRUE(curve.Allocate(3));
    EXPECT_EQ(Entries(curve), (std::vector<int>{0, 0, 0}));
    // Zero is a valid size, unlike -1: the call succeeds and leaves no storage.
    ASSERT_TRUE(curve.Allocate(0));
    EXPECT_EQ(curve.Count(), 0);
    EXPECT_EQ(curve.Values(), nullptr);

    TValueCurve moved;
    ASSERT_TRUE(curve.MakeHalfRamp(5));
    moved = std::move(curve);
    EXPECT_EQ(moved.Count(), 5);
    EXPECT_EQ(moved.Y(4), 65535);
}

TEST(ValueCurve_SampleFromPoints, FollowsTheCurveAndClamps)
{
    TPointList line;
    line.Push(0, 0);
    line.Push(255, 1);
    TValueCurve curve;
    ASSERT_TRUE(curve.SampleFromPoints(256, line));
    // Lookups hit the curve within half a sample spacing, under 0.43 entries.
    for (int i = 0; i < 255; ++i)
        EXPECT_NEAR(curve.Y(i), i / 255.0 * 65535, 0.43 / 255 * 65535) << i;

    // A plateau at 1 between two rises: the smooth curve overshoots above 1
    // beside it and undershoots below 0 near the dip.
    TPointList points;
    for (const TPointD p : {TPointD{0, 0}, TPointD{60, 1}, TPointD{120, 1}, TPointD{160, 0},
                            TPointD{200, 0}, TPointD{255, 1}})
        points.Push(p);
    CCurvePath path;
    path.SetSmoothOpen(points, 1.0);
    double lowest = 1, highest = 0;
    // Walks the same smooth path with 101 samples per segment to make sure that it does leave
    // 0..1. Without that, the clamping checks below would pass on a curve that never needs
    // clamping.
    for (int s = 0; s < path.SegmentCount(); ++s) {
        for (int k = 0; k <= 100; ++k) {
            double x = 0, y = 0;
            ASSERT_TRUE(path.PointAt(s, k / 100.0, x, y));
            lowest = std::min(lowest, y);
            highest = std::max(highest, y);
        }
    }
    ASSERT_GT(highest, 1.0);
    ASSERT_LT(lowest, 0.0);
    ASSERT_TRUE(curve.SampleFromPoints(256, points));
    // Values outside 0..1 must land on exactly 65535 or 0; a wrapped value would leave too few
    // such entries.
    int full = 0, empty = 0;
    for (int i = 0; i < 256; ++i) {
        EXPECT_GE(curve.Y(i), 0);
        EXPECT_LE(curve.Y(i), 65535);
        full += curve.Y(i) == 65535;
        empty += curve.Y(i) == 0;
    }
    EXPECT_GT(full, 2);
    EXPECT_GT(empty, 2);

    // Without a curve every entry is 0.
    TPointList one;
    // A single point has no segment to sample. The 256 entries from the previous call must be
    // replaced by four zeros, and the call still succeeds.
    one.Push(5, 0.5);
    ASSERT_TRUE(curve.SampleFromPoints(4, one));
    EXPECT_EQ(Entries(curve), (std::vector<int>{0, 0, 0, 0}));
}

}  // namespace value_curve_test
} // namespace vorn
