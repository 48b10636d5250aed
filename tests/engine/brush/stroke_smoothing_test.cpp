/*
 * Checks how samples enter a stroke path and how stored ones are smoothed, thinned, copied and
 * cleared. A sample offered to AddSample may be averaged over the window, which also rewrites the
 * caller's sample, and is then stored or refused by the repeat and spacing rules. Smoothing works
 * later, on stored samples and their direct neighbours. Most tests force their samples in, so that
 * the spacing rule cannot interfere with what they measure.
 */
#include "engine/brush/brush_info.h"
#include "engine/brush/stroke_path.h"
#include "engine/support/clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vorn {
namespace stroke_smoothing_test {

// AddSample writes the averaged values back into its argument, so the tests keep the result in a
// named variable before passing it on.
TStrokeSample At(double x, double y, double pressure = 1.0, std::uint32_t timeMs = 0)
{
    TStrokeSample s;
    s.Set(x, y, pressure, 0.0, timeMs);
    return s;
}

TEST(StrokeSample_Ops, SetClearsFirstAndClampKeepsPositionAndTime)
{
    TStrokeSample s;
    s.aux1 = 0.7;
    // Pressure 1.5 and the fourth argument, -2, lie outside their ranges on purpose: Set stores
    // them unchanged and only Clamp limits them, aux2 to no less than -1 and aux3 to no less than
    // 0.
    s.Set(-3.0, 4.0, 1.5, -2.0, 99);
    EXPECT_EQ(s.aux1, 0.0);
    s.aux3 = -0.5;
    s.Clamp();
    EXPECT_EQ(s.x, -3.0);
    EXPECT_EQ(s.y, 4.0);
    EXPECT_EQ(s.pressure, 1.0);
    EXPECT_EQ(s.aux2, -1.0);
    EXPECT_EQ(s.aux3, 0.0);
    EXPECT_EQ(s.timeMs, 99u);
    // Times add as unsigned 32-bit numbers and wrap: 0xffffffff + 2 = 1.
    TStrokeSample t = At(1, 1, 0, 0xffffffffu);
    t.Add(At(2, 3, 0.5, 2));
    EXPECT_EQ(t.x, 3.0);
    EXPECT_EQ(t.timeMs, 1u);
}

TEST(StrokePath_AddSample, SeedStoresTheFirstSampleSevenTimes)
{
    for (bool seed : {false, true}) {
        TStrokePath path;
        TStrokeSample s = At(5, 6);
        EXPECT_TRUE(path.AddSample(s, 1.0, false, seed));
        EXPECT_EQ(path.Count(), seed ? 7 : 1);
        TStrokeSample next = At(7, 6);
        // Seeding applies to an empty path only, so the second sample adds one entry. It passes
        // unforced because seven stored samples are still too few for the spacing test.
        EXPECT_TRUE(path.AddSample(next, 1.0, false, seed));
        EXPECT_EQ(path.Count(), seed ? 8 : 2);
    }
}

// The window fills with copies of the first sample and settles at L + 1.
TEST(StrokePath_AddSample, WindowAveragesOverLengthPlusOneSamples)
{
    TStrokePath path;
    path.windowLength = 3;
    const struct {
        double x;
        std::size_t windowSize;
        double meanX;
    } steps[] = {{0, 3, 0.0}, {3, 4, 0.75}, {6, 4, 2.25}, {9, 4, 4.5}};
    // Offering 3 makes the window 0, 0, 0, 3 with mean 0.75; offering 9 leaves 0, 3, 6, 9 with
    // mean 4.5, the oldest entry having dropped out. Pressure is averaged the same way, while
    // lastRaw keeps the position as offered.
    for (const auto& step : steps) {
        TStrokeSample s = At(step.x, 0, step.x / 10);
        (void)path.AddSample(s, 1.0, true, false);
        EXPECT_EQ(path.window.size(), step.windowSize);
        EXPECT_DOUBLE_EQ(s.x, step.meanX);
        EXPECT_DOUBLE_EQ(s.pressure, step.meanX / 10);
        EXPECT_DOUBLE_EQ(path.lastRaw.x, step.x);
    }
    EXPECT_DOUBLE_EQ(path.samples.back().x, 4.5);
}

TEST(StrokePath_AddSample, ExactRepeatsAreDroppedEvenWhenForced)
{
    TStrokePath path;
    TStrokeSample a = At(1, 1);
    ASSERT_TRUE(path.AddSample(a, 1.0, true, false));
    TStrokeSample again = At(1, 1);
    EXPECT_FALSE(path.AddSample(again, 1.0, true, false));
    EXPECT_EQ(path.Count(), 1);
    // The comparison is exact and includes the pressure, so a change of 0.0000001 makes it a new
    // sample.
    TStrokeSample nudged = At(1, 1.0000001);
    EXPECT_TRUE(path.AddSample(nudged, 1.0, true, false));
    path.allowRepeats = true;
    TStrokeSample repeat = At(1, 1.0000001);
    EXPECT_TRUE(path.AddSample(repeat, 1.0, true, false));
}

// From the eighth stored sample on, a sample is dropped only when it is both
// too soon and too close (distance scaled by the zoom).
TEST(StrokePath_AddSample, SpacingTestDropsOnlySoonAndCloseSamples)
{
    const struct {
        int storedBefore;
        std::uint32_t msAgo;
        double dx;
        bool force;
        bool taken;
    } cases[] = {
        {8, 10, 2.0, false, false}, // 4 screen px after 10 ms: dropped
        {8, 60, 2.0, false, true},  // late enough
        {8, 10, 3.0, false, true},  // far enough: 6 screen px
        {8, 10, 2.0, true, true},   // forced
        {7, 10, 2.0, false, true},  // too few samples for the test
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedBefore * 1000 + static_cast<int>(c.msAgo));
        TStrokePath path;
        const auto now = static_cast<std::uint32_t>(ElapsedMs());
        for (int i = 0; i < c.storedBefore; ++i) {
            // The stored samples are dated back from the clock, and forced in 100 units apart so
            // that setting up never trips the rule under test.
            TStrokeSample s = At(100.0 * i, 0, 1.0, now - c.msAgo);
            ASSERT_TRUE(path.AddSample(s, 2.0, true, false));
        }
        // The candidate lies dx beyond the last stored sample; at zoom 2 an offset of 2 is 4
        // screen pixels, under the limit of 5, and 3 is 6. Its own time is 0, so its age has to
        // come from the clock.
        TStrokeSample s = At(100.0 * (c.storedBefore - 1) + c.dx, 0);
        EXPECT_EQ(path.AddSample(s, 2.0, c.force, false), c.taken);
    }
}

TEST(StrokePath_Smoothing, EndSamplesStandInForMissingNeighbours)
{
    TStrokePath path;
    for (double x : {0.0, 3.0, 9.0, 12.0}) {
        TStrokeSample s = At(x, 2 * x, x / 12);
        (void)path.AddSample(s, 1.0, true, false);
    }
    // Each value is the mean of a sample and its two neighbours, an end sample counting twice: (0
    // + 0 + 3) / 3 = 1 and (9 + 12 + 12) / 3 = 11.
    const double expected[] = {1.0, 4.0, 8.0, 11.0};
    for (int i = 0; i < 4; ++i) {
        const TStrokeSample s = path.SmoothedSample(i);
        EXPECT_DOUBLE_EQ(s.x, expected[i]);
        EXPECT_DOUBLE_EQ(s.y, 2 * expected[i]);
        EXPECT_DOUBLE_EQ(s.pressure, expected[i] / 12);
    }
    // SmoothAll averages from unsmoothed values, SmoothSample in place.
    TStrokePath all;
    // The copy is taken before the in-place calls below change the original.
    all.Assign(path);
    all.SmoothAll();
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(all.samples[static_cast<std::size_t>(i)].x, expected[i]);
    path.SmoothSample(0);
    path.SmoothSample(1);
    // Sample 0 already holds its smoothed value 1, so sample 1 becomes 13 / 3 and not the 4 that
    // SmoothAll gives. The order of calls therefore matters.
    EXPECT_DOUBLE_EQ(path.samples[1].x, (1.0 + 3.0 + 9.0) / 3);
    // Smoothing an index of an empty path must do nothing.
    TStrokePath empty;
    empty.SmoothSample(0);
    EXPECT_EQ(empty.Count(), 0);
}

TEST(StrokePath_Lifecycle, ClearKeepsSettingsAndAssignCopiesThem)
{
    CBrushInfo record;
    CBrushInfo* brush = &record;
    TStrokePath path;
    path.SetBrush(brush);
    // A window length above 0 makes AddSample fill the window, so the later checks for an empty
    // window have something to detect.
    path.windowLength = 4;
    path.minDistance = 2.5;
    path.spline = false;
    TStrokeSample s = At(1, 2);
    (void)path.AddSample(s, 1.0, true, false);
    path.dirty = TRect(1, 1, 5, 5);

    TStrokePath copy;
    copy.Assign(path);
    EXPECT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy.windowLength, 4u);
    EXPECT_DOUBLE_EQ(copy.minDistance, 2.5);
    EXPECT_FALSE(copy.spline);
    // The window, the dirty rectangle and the brush pointer belong to the path being drawn and are
    // not copied.
    EXPECT_TRUE(copy.window.empty());
    EXPECT_TRUE(copy.dirty.IsNull());
    EXPECT_EQ(copy.GetBrush(), nullptr);

    path.Clear();
    EXPECT_EQ(path.Count(), 0);
    EXPECT_TRUE(path.window.empty());
    EXPECT_TRUE(path.dirty.IsNull());
    EXPECT_EQ(path.windowLength, 4u);
    EXPECT_EQ(path.GetBrush(), brush);
    // Clear leaves lastRaw alone, so the last offered position outlives the samples; ResetAll goes
    // further and also restores the settings and drops the brush.
    EXPECT_DOUBLE_EQ(path.lastRaw.x, 1.0);
    path.ResetAll();
    EXPECT_EQ(path.windowLength, 0u);
    EXPECT_TRUE(path.spline);
    EXPECT_EQ(path.GetBrush(), nullptr);
}

TEST(StrokePath_Thin, KeepsEndsAndSamplesBeyondTheGap)
{
    TStrokePath path;
    for (double x : {0.0, 1.0, 2.0, 5.0, 6.0, 10.0}) {
        TStrokeSample s = At(x, 0);
        (void)path.AddSample(s, 1.0, true, false);
    }
    // Samples 1 and 2 lie within 2.0 of the kept 0, the second at exactly that gap, and 6 lies
    // within it of the kept 5; all three go.
    path.Thin(2.0);
    ASSERT_EQ(path.Count(), 3);
    EXPECT_EQ(path.samples[0].x, 0.0);
    EXPECT_EQ(path.samples[1].x, 5.0);
    EXPECT_EQ(path.samples[2].x, 10.0);
}

}  // namespace stroke_smoothing_test
} // namespace vorn
