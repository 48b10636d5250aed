/*
 * Checks what a stroke path computes between and beyond its stored samples, and the taper that
 * reshapes pressure along it. The path tests build their input with PathThrough, then overwrite
 * pressures or times directly in the samples, so no filtering touches those values. Interpolate
 * takes the curved or the straight route by the path's spline flag. Tapering and random pressures
 * rewrite the samples in place, so a second run needs a newly built path. The random test also
 * depends on shared generator state, seeded right before use.
 */
#include "engine/brush/stroke_path.h"
#include "engine/brush/stroke_taper.h"
#include "platform/random15.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace vorn {
namespace stroke_interpolation_test {

TStrokePath PathThrough(std::initializer_list<std::pair<double, double>> points, double pressure = 1.0)
{
    TStrokePath path;
    // Without this the path drops a sample equal to the one before, and the motionless path of
    // five equal points in the taper test would shrink to one sample.
    path.allowRepeats = true;
    for (const auto& p : points) {
        TStrokeSample s;
        s.Set(p.first, p.second, pressure, 0.0, 0);
        (void)path.AddSample(s, 1.0, true, false);
    }
    return path;
}

// Control values c1 = P1 + 0.2 (P2 - P0), c2 = P2 - 0.2 (P3 - P1), Bernstein
// weights at 0.5 are 1/8, 3/8, 3/8, 1/8 and at 0.25 27/64, 27/64, 9/64, 1/64.
TEST(StrokePath_Interpolation, SplineFollowsTheCardinalSegmentWithTensionPointTwo)
{
    // Segment 1 has its x controls at 10, 14, 16, 20 and its y controls at 0, 1, 4, 5. At 0.25
    // this gives x = (270 + 378 + 144 + 20) / 64 = 12.6875. Pressure does not follow the curve but
    // runs straight between the two samples: 0.2 + 0.25 x 0.4 = 0.3. The length is that of the
    // chord, sqrt(10^2 + 5^2), whatever t is.
    TStrokePath path = PathThrough({{0, 0}, {10, 0}, {20, 5}, {30, 5}});
    path.samples[1].pressure = 0.2;
    path.samples[2].pressure = 0.6;
    const struct {
        int i;
        double t;
        double x, y, pressure, length;
    } cases[] = {
        {1, 0.5, 15.0, 2.5, 0.4, std::sqrt(125.0)},
        {1, 0.25, 12.6875, 1.0625, 0.3, std::sqrt(125.0)},
        // At the start sample 0 stands in for its missing predecessor:
        // c = 0, 2, 6, 10 for x and 0, 0, -1, 0 for y.
        {0, 0.5, 4.25, -0.375, 0.6, 10.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.i * 10 + c.t);
        double x, y, p, len;
        EXPECT_TRUE(path.Interpolate(c.i, c.t, x, y, p, len));
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(y, c.y);
        EXPECT_DOUBLE_EQ(p, c.pressure);
        EXPECT_DOUBLE_EQ(len, c.length);
    }
}

TEST(StrokePath_Interpolation, SplineOnAnEvenLineStaysOnTheLine)
{
    const TStrokePath path = PathThrough({{0, 0}, {3, 4}, {6, 8}, {9, 12}, {12, 16}});
    for (int i = 0; i < 4; ++i)
        for (double t : {0.1, 0.5, 0.9}) {
            double x, y, p, len;
            (void)path.InterpolateSpline(i, t, x, y, p, len);
            // On the line, between the segment's ends (the speed along it
            // is not uniform: the handles lie 0.4 of a step out).
            EXPECT_NEAR(4 * x, 3 * y, 1e-12);
            EXPECT_GT(x, 3.0 * i);
            EXPECT_LT(x, 3.0 * (i + 1));
            EXPECT_DOUBLE_EQ(len, 5.0);
        }
}

TEST(StrokePath_Interpolation, LinearAtTheLastSampleStaysThere)
{
    // Index 1 is the last sample and has no segment after it, so t must have no effect and the
    // length is 0 instead of a read past the end.
    TStrokePath path = PathThrough({{0, 0}, {4, 2}});
    path.spline = false;
    for (double t : {0.0, 0.5, 1.0}) {
        double x, y, p, len;
        (void)path.Interpolate(1, t, x, y, p, len);
        EXPECT_EQ(x, 4.0);
        EXPECT_EQ(y, 2.0);
        EXPECT_EQ(len, 0.0);
    }
    // Inside the path the same call is a plain blend: a quarter of the way from (0, 0) to (4, 2)
    // is (1, 0.5).
    double x, y, p, len;
    (void)path.Interpolate(0, 0.25, x, y, p, len);
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_DOUBLE_EQ(y, 0.5);
    EXPECT_DOUBLE_EQ(len, std::sqrt(20.0));
}

TEST(StrokePath_Extrapolation, ContinuesTheTurnOfTheEndSegments)
{
    // Pressure and time carry on by the last difference while the heading carries on by the last
    // turn. Sample 3 gets 0.5 + 0.1 = 0.6 and 120 + 20 = 140 ms; its heading is pi, so x goes from
    // 10 to 6.
    TStrokePath path = PathThrough({{0, 0}, {10, 0}, {10, 10}}, 0.5);
    path.samples[1].pressure = 0.4;
    path.samples[1].timeMs = 100;
    path.samples[2].timeMs = 120;
    // Last segment points up (pi/2) after pointing right (0): each step of
    // 0.4 x 10 turns a further quarter.
    TStrokeSample s = path.ExtrapolatedSample(3);
    EXPECT_NEAR(s.x, 6.0, 1e-12);
    EXPECT_NEAR(s.y, 10.0, 1e-12);
    EXPECT_DOUBLE_EQ(s.pressure, 0.6);
    EXPECT_EQ(s.timeMs, 140u);
    // Two steps out, the turn has been applied twice: the heading is now down, from (6, 10) to (6,
    // 6).
    s = path.ExtrapolatedSample(4);
    EXPECT_NEAR(s.x, 6.0, 1e-12);
    EXPECT_NEAR(s.y, 6.0, 1e-12);
    EXPECT_DOUBLE_EQ(s.pressure, 0.7);

    // Backwards the path points down (s2 -> s1) then left (s1 -> s0), a turn
    // of 3 pi / 2: the steps go up (pi / 2), then right (0).
    s = path.ExtrapolatedSample(-2);
    // From (0, 0) the first step goes up to (0, 4) and the second right to (4, 4). Pressure rises
    // by 0.1 a step, from 0.5 to 0.7.
    EXPECT_NEAR(s.x, 4.0, 1e-12);
    EXPECT_NEAR(s.y, 4.0, 1e-12);
    EXPECT_DOUBLE_EQ(s.pressure, 0.7);
    path.samples[0].pressure = 0.9;
    // Unclamped this would be 0.9 + 2 x 0.5 = 1.9; extrapolated pressure stops at 1.
    EXPECT_EQ(path.ExtrapolatedSample(-2).pressure, 1.0);

    // Two samples give one segment and hence no turn to continue, so indices outside return the
    // nearest end sample. An index inside the path returns the stored sample itself.
    const TStrokePath shortPath = PathThrough({{1, 1}, {2, 2}});
    EXPECT_EQ(shortPath.ExtrapolatedSample(-3).x, 1.0);
    EXPECT_EQ(shortPath.ExtrapolatedSample(5).x, 2.0);
    EXPECT_EQ(path.ExtrapolatedSample(1).x, 10.0);
}

TEST(StrokeTaper_Factor, RampsAndSineEasing)
{
    TStrokeTaper linear;
    // With a rise of 0.3 and no fall, 0.15 is half way up: 0.5 x 0.8 = 0.4. Past the rise the
    // maximum holds, and a true last argument forces 0 at any position.
    linear.Set(0.3, 0.0, 0);
    EXPECT_DOUBLE_EQ(linear.Factor(0.15, 0.8, false), 0.4);
    EXPECT_DOUBLE_EQ(linear.Factor(0.5, 0.8, false), 0.8);
    EXPECT_EQ(linear.Factor(0.5, 0.8, true), 0.0);
    TStrokeTaper sine;
    sine.Set(0.3, 0.4, 1);
    EXPECT_DOUBLE_EQ(sine.Factor(0.15, 1.0, false), std::sin(0.25 * M_PI));
    // The fall is measured back from the end: (1 - 0.9) / 0.4 = 0.25 of the ramp, which the sine
    // easing maps over a quarter turn.
    EXPECT_DOUBLE_EQ(sine.Factor(0.9, 1.0, false), std::sin(0.25 * 0.5 * M_PI));
    // A maximum above 1 is cut to 1.
    EXPECT_DOUBLE_EQ(sine.Factor(0.5, 2.0, false), 1.0);

    TStrokeTaper t;
    // Ramps that together exceed the whole stroke are scaled down in proportion, here by 1.4, so
    // that they meet without overlapping.
    t.Set(0.8, 0.6, 0);
    EXPECT_DOUBLE_EQ(t.inLength, 0.8 / 1.4);
    EXPECT_DOUBLE_EQ(t.outLength, 0.6 / 1.4);
    // Each length is limited to 0..1 before the sum is looked at, while the shape number is stored
    // as given.
    t.Set(1.5, -0.2, 7);
    EXPECT_EQ(t.inLength, 1.0);
    EXPECT_EQ(t.outLength, 0.0);
    EXPECT_EQ(t.shape, 7);

    EXPECT_DOUBLE_EQ(PlateauTaperFactor(0.2, 0.8, false), 0.4);
    EXPECT_DOUBLE_EQ(PlateauTaperFactor(0.5, 0.8, false), 0.8);
    EXPECT_DOUBLE_EQ(PlateauTaperFactor(0.9, 0.8, false), 0.2);
    EXPECT_EQ(PlateauTaperFactor(0.5, 0.8, true), 0.0);
}

// Samples at x = 0, 10, 20, 30, 40 sit at 0, 0, 0.25, 0.5, 0.75 of the
// length (the length up to the sample before); the largest pressure 0.9
// is shaped by a linear half-and-half taper.
TEST(StrokePath_Taper, PressuresBecomeTheShapedMaximum)
{
    TStrokeTaper taper;
    taper.Set(0.5, 0.5, 0);
    const double given[] = {0.5, 0.9, 0.7, 0.6, 0.8};
    auto make = [&] {
        TStrokePath path = PathThrough({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}});
        for (int i = 0; i < 5; ++i)
            path.samples[static_cast<std::size_t>(i)].pressure = given[i];
        return path;
    };
    TStrokePath byLength = make();
    byLength.ApplyTaper(taper);
    // Sample 2 at 0.25 is half way up the rise, 0.5 x 0.9 = 0.45. The last sample is forced to 0;
    // its position 0.75 alone would have given 0.45.
    const double expected[] = {0.0, 0.0, 0.45, 0.9, 0.0};
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(byLength.samples[static_cast<std::size_t>(i)].pressure, expected[i]);

    // By index: t = i / 5.
    TStrokePath byIndex = make();
    byIndex.ApplyTaperByIndex(taper);
    // Sample 1 at 0.2 gives 0.4 x 0.9 = 0.36, and samples 2 and 3 at 0.4 and 0.6 lie evenly about
    // the peak.
    const double expectedByIndex[] = {0.0, 0.36, 0.72, 0.72, 0.0};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(byIndex.samples[static_cast<std::size_t>(i)].pressure, expectedByIndex[i], 1e-12);

    // Four samples are too few to taper and a path of zero length has no positions to taper by;
    // both must keep their pressures.
    TStrokePath four = PathThrough({{0, 0}, {10, 0}, {20, 0}, {30, 0}}, 0.7);
    four.ApplyTaper(taper);
    TStrokePath still = PathThrough({{3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}}, 0.7);
    still.ApplyTaper(taper);
    for (const TStrokePath* p : {&four, &still})
        for (const TStrokeSample& s : p->samples)
            EXPECT_EQ(s.pressure, 0.7);
}

TEST(StrokePath_Taper, RandomPressuresComeFromTheEngineGenerator)
{
    TStrokePath path = PathThrough({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    // The draws are compared one by one, so nothing may use the generator between seeding and the
    // call.
    EngineRandom().Seed(1);
    path.RandomisePressure();
    // Seed 1 gives 41, 18467, 6334, 26500, 19169; only sample 2 is inner.
    const double r[] = {41, 18467, 6334, 26500, 19169};
    for (int i = 0; i < 5; ++i) {
        const double u = r[i] / 32767.0;
        const double expected = i == 2 ? 0.3 + 0.7 * u : 0.2 + 0.3 * u;
        EXPECT_DOUBLE_EQ(path.samples[static_cast<std::size_t>(i)].pressure, expected);
    }
    // The largest value is sample 3's, about 0.443, just above the inner sample's 0.435 despite
    // its wider range.
    EXPECT_DOUBLE_EQ(path.MaxPressure(), 0.2 + 0.3 * 26500 / 32767.0);
    EXPECT_DOUBLE_EQ(path.Length(), 4.0);
}

}  // namespace stroke_interpolation_test
} // namespace vorn
