/*
 * Pins the values a new path and a new taper start with, since other code and tests rely on them
 * without setting them.
 */
#include "engine/brush/stroke_path.h"
#include "engine/brush/stroke_taper.h"

#include <gtest/gtest.h>

namespace vorn {
namespace stroke_path_test {

TEST(StrokePath_Defaults, NewPathTakesSamplesWithTheStandardFilter)
{
    const TStrokePath path;
    EXPECT_TRUE(path.window.empty());
    EXPECT_EQ(path.windowLength, 0u);
    EXPECT_TRUE(path.dirty.IsNull());
    EXPECT_TRUE(path.samples.empty());
    // A sample counts as too soon below 50 ms and too close below 5 screen pixels; the spacing
    // cases in the smoothing tests are chosen around these two limits.
    EXPECT_EQ(path.minIntervalMs, 50);
    EXPECT_DOUBLE_EQ(path.minDistance, 5.0);
    EXPECT_FALSE(path.allowRepeats);
    EXPECT_TRUE(path.spline);
    EXPECT_TRUE(path.smoothNewest);
    EXPECT_EQ(path.brush, nullptr);

    const TStrokeSample& s = path.lastRaw;
    EXPECT_EQ(s.x, 0.0);
    EXPECT_EQ(s.y, 0.0);
    EXPECT_EQ(s.pressure, 0.0);
    EXPECT_EQ(s.aux1, 0.0);
    EXPECT_EQ(s.aux2, 0.0);
    EXPECT_EQ(s.aux3, 0.0);
    EXPECT_EQ(s.timeMs, 0u);
}

TEST(StrokePath_Defaults, TaperRisesAndFallsOverHalfWithSineEasing)
{
    const TStrokeTaper taper;
    EXPECT_DOUBLE_EQ(taper.inLength, 0.5);
    EXPECT_DOUBLE_EQ(taper.outLength, 0.5);
    EXPECT_EQ(taper.shape, 1);
}

}  // namespace stroke_path_test
} // namespace vorn
