// Grid snapping of shape points and the curve operations of the snap
// settings.
#include "engine/document/vector_object.h"
#include "engine/document/engine_settings.h"
#include "engine/document/snap_point.h"
#include "engine/document/snap_settings.h"
#include "engine/support/numeric.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace snap_point_test {

// Tests how shape points snap to the grid, and how the snap settings' own operations change
// curves, guide points and icons. The parameterised cases each feed one record through SnapPoint,
// with the same position and spacing on both axes, and compare whole-pixel results. Later tests
// cover the switches, unequal axes, the rounding helper, the curve operations and resets, and
// lastly CMangaVectorObject::Snap, whose kind decides which coordinates move. Each test builds its
// own records, so none depends on another having run.
struct GridCase {
    const char* what;
    int unit;
    int pixel;
    int sub;
    double cm;
    bool shown;
    double zoom;
    double x;
    double expected;
};

class SnapPointGrid : public ::testing::TestWithParam<GridCase> {};

// For unit 0 the step is the pixel spacing divided by the subdivisions: 100 / 4 = 25. So 37.5,
// exactly one and a half steps, goes down to 25 and 37.6 goes up to 50. Below zero the result
// leans toward zero: -37.6 gives -25 although -50 is nearer. For unit 1 the step comes from
// centimetres and dpi: 300 lands on 236.22, kept as 236, but at zoom 0.5 a 1 cm grid steps by
// 23.622, and 13 steps make 307.09, kept as 307.
TEST_P(SnapPointGrid, MovesBothAxesToTheNearestLine)
{
    const GridCase& c = GetParam();
    TSnapSettings snap;
    // Snapping is off by default; without this even the cases with a visible grid would only be
    // rounded.
    snap.gridSnap = 1;
    CEngineSettings grid;
    grid.gridUnit = c.unit;
    grid.gridPixelX = grid.gridPixelY = c.pixel;
    grid.gridSub = c.sub;
    grid.gridCmX = grid.gridCmY = c.cm;
    grid.showGrid = c.shown;
    // No case expects -1, so an output that SnapPoint leaves unwritten fails the check.
    double sx = -1.0;
    double sy = -1.0;
    SnapPoint(&snap, &grid, c.zoom, 600, c.x, c.x, sx, sy);
    EXPECT_EQ(sx, c.expected) << c.what;
    EXPECT_EQ(sy, c.expected) << c.what;
}

// 600 dpi: 1 cm = 236.2205 px; 1 mm = 23.622 px.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnapPointGrid,
    ::testing::Values(GridCase{"half step goes down", 0, 100, 4, 1.0, true, 1.0, 37.5, 25.0},
                      GridCase{"past half goes up", 0, 100, 4, 1.0, true, 1.0, 37.6, 50.0},
                      GridCase{"negative toward zero", 0, 100, 4, 1.0, true, 1.0, -37.6, -25.0},
                      GridCase{"negative always toward zero", 0, 100, 4, 1.0, true, 1.0, -62.6, -50.0},
                      GridCase{"one subdivision", 0, 100, 1, 1.0, true, 1.0, 149.0, 100.0},
                      GridCase{"hidden grid only rounds", 0, 100, 4, 1.0, false, 1.0, 37.6, 38.0},
                      GridCase{"rounding toward zero", 0, 100, 4, 1.0, false, 1.0, -0.7, 0.0},
                      GridCase{"no subdivisions only rounds", 0, 100, 0, 1.0, true, 1.0, 37.6, 38.0},
                      GridCase{"zero spacing only rounds", 0, 0, 4, 1.0, true, 1.0, 37.6, 38.0},
                      GridCase{"sub-thousandth step only rounds", 1, 100, 1, 0.000001, true, 1.0, 37.6, 38.0},
                      GridCase{"unknown unit only rounds", 2, 100, 4, 1.0, true, 1.0, 37.6, 38.0},
                      GridCase{"whole cm when zoomed out", 1, 100, 1, 1.0, true, 0.4, 300.0, 236.0},
                      GridCase{"millimetres when zoomed in", 1, 100, 1, 1.0, true, 0.5, 300.0, 307.0},
                      GridCase{"2 cm grid never snaps to mm", 1, 100, 1, 2.0, true, 4.0, 300.0, 472.0}));

TEST(SnapPoint_Switches, GridSnapOffOrMissingRecordsLeaveThePointRounded)
{
    CEngineSettings grid;
    grid.gridUnit = 0;
    grid.gridPixelX = grid.gridPixelY = 100;
    grid.gridSub = 4;
    // gridSnap stays 0 here, so the usable 25-pixel grid is ignored and 37.6 becomes 38 instead of
    // 50.
    TSnapSettings snap;
    double sx = -1.0;
    double sy = -1.0;
    SnapPoint(&snap, &grid, 1.0, 600, 37.6, 12.4, sx, sy);
    EXPECT_EQ(sx, 38.0);
    EXPECT_EQ(sy, 12.0);

    // With either record null the outputs must stay untouched, not even rounded. Both calls share
    // them, so a write by either one shows.
    sx = sy = -1.0;
    SnapPoint(nullptr, &grid, 1.0, 600, 37.6, 12.4, sx, sy);
    SnapPoint(&snap, nullptr, 1.0, 600, 37.6, 12.4, sx, sy);
    EXPECT_EQ(sx, -1.0);
    EXPECT_EQ(sy, -1.0);
}

TEST(SnapPoint_Axes, EachAxisFollowsItsOwnSpacing)
{
    CEngineSettings grid;
    grid.gridUnit = 0;
    grid.gridPixelX = 100;
    grid.gridPixelY = 30;
    grid.gridSub = 2;
    TSnapSettings snap;
    snap.gridSnap = 1;
    double sx = 0.0;
    double sy = 0.0;
    // The steps are 100 / 2 = 50 across and 30 / 2 = 15 down, so the same 40 goes to 50 on x and
    // to 45, three steps, on y.
    SnapPoint(&snap, &grid, 1.0, 600, 40.0, 40.0, sx, sy);
    EXPECT_EQ(sx, 50.0);
    EXPECT_EQ(sy, 45.0);
}

// A step of 0 or 0.0001 counts as no step and gives plain rounding, which also keeps a zero step
// from being a divisor. Otherwise 10 by 3 is 3.33 steps and gives 9, while 11 by 3 is 3.67 steps
// and gives 12.
TEST(SnapPoint_RoundToStep, RoundsToTheNearestMultiple)
{
    struct Case {
        double value;
        double step;
        int expected;
    };
    for (const Case& c : {Case{37.5, 25.0, 25}, Case{37.6, 25.0, 50}, Case{10.0, 3.0, 9}, Case{11.0, 3.0, 12},
                          Case{7.3, 0.0, 7}, Case{7.6, 0.0001, 8}})
        EXPECT_EQ(RoundToStep(c.value, c.step), c.expected) << c.value << " by " << c.step;
}

// A flip maps each coordinate to lowest plus highest minus itself, so the curve keeps its bounds.
// Here y runs from 20 to 60, so 30 becomes 80 - 30 = 50; x runs from 10 to 30, so 10 becomes 30.
TEST(SnapSettings_Curve, FlipsMirrorWithinTheBoundsAndBackUp)
{
    TSnapSettings snap;
    snap.curvePoints.Push(10, 20);
    snap.curvePoints.Push(30, 60);
    snap.curvePoints.Push(20, 30);
    snap.FlipCurveVertically();
    const double flippedY[] = {60, 20, 50};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(snap.curvePoints[i].y, flippedY[i]);
    EXPECT_EQ(snap.curvePoints[0].x, 10);
    EXPECT_EQ(snap.curveBackup.Size(), 3u);
    // The first point began at y 20, so 60 shows that the backup holds the curve as it is after
    // the flip.
    EXPECT_EQ(snap.curveBackup[0].y, 60);

    snap.FlipCurveHorizontally();
    const double flippedX[] = {30, 10, 20};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(snap.curvePoints[i].x, flippedX[i]);

    // A lone point has no extent to mirror in: it stays put and no backup is made.
    TSnapSettings single;
    single.curvePoints.Push(5, 7);
    single.FlipCurveVertically();
    single.FlipCurveHorizontally();
    EXPECT_EQ(single.curvePoints[0].x, 5);
    EXPECT_EQ(single.curvePoints[0].y, 7);
    EXPECT_TRUE(single.curveBackup.Empty());
}

// The 33 points are 32 steps round the circle plus a last point that repeats the first. The start
// lies at the centre's y plus the radius, 40 + 10 = 50.
TEST(SnapSettings_Curve, CircleCurveClosesOnItsStart)
{
    TSnapSettings snap;
    snap.MakeCircleCurve(50, 40, 10);
    ASSERT_EQ(snap.curvePoints.Size(), 33u);
    EXPECT_NEAR(snap.curvePoints[0].x, 50, 1e-9);
    EXPECT_NEAR(snap.curvePoints[0].y, 50, 1e-9);
    EXPECT_NEAR(snap.curvePoints[32].x, 50, 1e-9);
    EXPECT_NEAR(snap.curvePoints[32].y, 50, 1e-9);
    for (const TPointD& p : snap.curvePoints)
        EXPECT_NEAR(std::hypot(p.x - 50, p.y - 40), 10.0, 1e-9);
}

TEST(SnapSettings_Reset, GuidePointsAndVanishingPoint)
{
    TSnapSettings snap;
    // Values unlike the defaults go in first, so that a reset which does nothing is caught.
    snap.basePointX = snap.basePointY = snap.secondPointX = snap.secondPointY = 5.0;
    snap.fourPointCount = 4;
    snap.vanishX = snap.vanishY = 9;
    snap.ResetGuidePoints();
    snap.ResetVanishingPoint();
    for (double v : {snap.basePointX, snap.basePointY, snap.secondPointX, snap.secondPointY})
        EXPECT_EQ(v, -1.0);
    EXPECT_EQ(snap.fourPointCount, 0);
    EXPECT_EQ(snap.vanishX, 0);
    EXPECT_EQ(snap.vanishY, 0);
    snap.ResetGuideImages();
    // The icons start as single pixels, so this proves that ResetGuideImages replaces them with
    // square ones whose corner is opaque white.
    for (const TSnapSettings::TCurveButton& b : snap.curveButtons) {
        EXPECT_GE(b.icon.width, 20);
        EXPECT_EQ(b.icon.width, b.icon.height);
        EXPECT_EQ(b.icon.GetPixel(0, 0), 0xffffffffu);
    }
}

// Rectangles, ellipses and images move by their box and leave their points alone; polygons, frames
// and lines do the reverse; strokes and comic guides keep both.
TEST(SnapPoint_VectorObjects, BoxCornersAndPathPointsSnapStrokesStay)
{
    CEngineSettings grid;
    grid.gridUnit = 0;
    grid.gridPixelX = grid.gridPixelY = 100;
    grid.gridSub = 4;
    TSnapSettings snap;
    snap.gridSnap = 1;
    struct Case {
        int kind;
        bool boxMoves;
        bool pointsMove;
    };
    for (const Case& c : {Case{kVectorRect, true, false}, Case{kVectorEllipse, true, false},
                          Case{kVectorImage, true, false}, Case{kVectorPolygon, false, true},
                          Case{kVectorFrame, false, true}, Case{kVectorLine, false, true},
                          Case{kVectorStroke, false, false}, Case{kVectorComicGuide, false, false}}) {
        CMangaVectorObject object;
        object.kind = c.kind;
        object.box = TRect(38, 63, 40, 30);
        object.points.Push(37.6, 62.6);
        object.points.Push(12.4, 112.0);
        object.Snap(&snap, &grid, 1.0, 600);
        // 38 and 63 lie past half a 25-pixel step.
        EXPECT_EQ(object.box.x, c.boxMoves ? 50 : 38) << c.kind;
        EXPECT_EQ(object.box.y, c.boxMoves ? 75 : 63) << c.kind;
        // Only the box's corner snaps; its width of 40 is no multiple of 25 and must survive.
        EXPECT_EQ(object.box.width, 40) << c.kind;
        EXPECT_EQ(object.points[0].x, c.pointsMove ? 50.0 : 37.6) << c.kind;
        EXPECT_EQ(object.points[0].y, c.pointsMove ? 75.0 : 62.6) << c.kind;
        EXPECT_EQ(object.points[1].x, c.pointsMove ? 0.0 : 12.4) << c.kind;
        EXPECT_EQ(object.points[1].y, c.pointsMove ? 100.0 : 112.0) << c.kind;
    }
}

} // namespace snap_point_test
} // namespace vorn
