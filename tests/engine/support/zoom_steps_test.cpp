#include "engine/support/zoom_steps.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn {
namespace zoom_steps_test {

const std::vector<double> kExpectedSteps = {
    0.015625, 0.02078125, 0.03125, 0.0415625, 0.0625, 0.083125, 0.125, 0.16625, 0.25,
    0.3325, 0.5, 0.665, 1, 1.5, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64,
};

TEST(ZoomSteps_Table, BuiltStepsAreExactlyTheTwentyFiveGivenValues)
{
    const std::vector<double> steps = BuiltZoomSteps();
    ASSERT_EQ(steps.size(), static_cast<size_t>(kZoomStepCount));
    // Exact equality: a zoom restored from a step must find that step again.
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i], kExpectedSteps[i]) << i;
}

TEST(ZoomSteps_Table, RefinedTableAddsTwoStepsBetweenNeighbours)
{
    const std::vector<double> refined = RefinedZoomSteps(kExpectedSteps);
    ASSERT_EQ(refined.size(), static_cast<size_t>(kRefinedZoomStepCount));
    EXPECT_EQ(refined[0], 0.015625);
    EXPECT_EQ(refined[1], 0.015625 + (0.02078125 - 0.015625) * 0.2);
    EXPECT_EQ(refined[2], 0.015625 + (0.02078125 - 0.015625) * 0.5);
    EXPECT_EQ(refined[3], 0.02078125);
    // 1 is entry 12 of the built table; 1.5 follows it.
    EXPECT_EQ(refined[36], 1.0);
    EXPECT_DOUBLE_EQ(refined[37], 1.1);
    EXPECT_DOUBLE_EQ(refined[38], 1.25);
    EXPECT_EQ(refined[72], 64.0);
    for (size_t i = 0; i < kExpectedSteps.size(); ++i)
        EXPECT_EQ(refined[3 * i], kExpectedSteps[i]) << i;
    for (size_t i = 1; i < refined.size(); ++i)
        EXPECT_LT(refined[i - 1], refined[i]) << i;

    EXPECT_EQ(RefinedZoomSteps({2.5}), std::vector<double>{2.5});
    EXPECT_TRUE(RefinedZoomSteps({}).empty());
}

TEST(ZoomSteps_Walk, InAndOutMoveByOneEntryAndStopAtTheEnds)
{
    struct Case {
        double zoom;
        double in;
        double out;
    };
    const Case cases[] = {
        {1.0, 1.5, 0.665},            // on an entry: its neighbours
        {0.3, 0.3325, 0.25},          // between entries: the one above, the one below
        {48.0, 64.0, 32.0},
        {64.0, 64.0, 48.0},           // the last entry stays for zoom in
        {0.015625, 0.02078125, 0.015625},  // the first entry stays for zoom out
        {100.0, 64.0, 64.0},          // above the table
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZoomStepIn(kExpectedSteps, c.zoom), c.in) << c.zoom;
        EXPECT_EQ(ZoomStepOut(kExpectedSteps, c.zoom), c.out) << c.zoom;
    }

    // Walking all the way in and out visits every entry and then stays.
    double zoom = kExpectedSteps.front();
    for (size_t i = 1; i < kExpectedSteps.size(); ++i) {
        zoom = ZoomStepIn(kExpectedSteps, zoom);
        EXPECT_EQ(zoom, kExpectedSteps[i]);
    }
    EXPECT_EQ(ZoomStepIn(kExpectedSteps, zoom), 64.0);
    for (size_t i = kExpectedSteps.size() - 1; i > 0; --i) {
        zoom = ZoomStepOut(kExpectedSteps, zoom);
        EXPECT_EQ(zoom, kExpectedSteps[i - 1]);
    }
    EXPECT_EQ(ZoomStepOut(kExpectedSteps, zoom), 0.015625);
}

TEST(ZoomSteps_Walk, SearchClampAndIndexingAtTheEdges)
{
    const TZoomStepMatch onEntry = FindZoomStep(kExpectedSteps, 2.0);
    EXPECT_EQ(onEntry.index, 14);
    EXPECT_TRUE(onEntry.exact);
    const TZoomStepMatch between = FindZoomStep(kExpectedSteps, 2.5);
    EXPECT_EQ(between.index, 14);
    EXPECT_EQ(between.entry, 2.0);
    EXPECT_FALSE(between.exact);
    const TZoomStepMatch below = FindZoomStep(kExpectedSteps, 0.001);
    EXPECT_EQ(below.index, 0);
    EXPECT_FALSE(below.exact);

    EXPECT_EQ(ClampZoom(kExpectedSteps, 0.001), 0.015625);
    EXPECT_EQ(ClampZoom(kExpectedSteps, 100.0), 64.0);
    EXPECT_EQ(ClampZoom(kExpectedSteps, 0.3), 0.3);
    EXPECT_EQ(ZoomStepAt(kExpectedSteps, -1), 0.015625);
    EXPECT_EQ(ZoomStepAt(kExpectedSteps, 25), 64.0);

    // The table is user-editable: an empty one leaves the zoom alone.
    const std::vector<double> none;
    EXPECT_EQ(ClampZoom(none, 3.0), 3.0);
    EXPECT_EQ(ZoomStepIn(none, 3.0), 3.0);
    EXPECT_EQ(ZoomStepOut(none, 3.0), 3.0);
    EXPECT_EQ(ZoomStepAt(none, 0), 1.0);
}

}  // namespace zoom_steps_test
} // namespace vorn
