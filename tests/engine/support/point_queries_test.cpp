/*
 * Checks the queries on point lists and the line helpers they sit beside, mostly through tables of
 * hand-worked cases. Lists are built from brace lists with MakeList, and the same few polygons
 * serve several tests. Many rows cover degenerate input: empty lists, repeated points, lines of
 * zero length and parallel lines, for which each helper has a fixed answer. Coordinates are in
 * screen sense, with y growing downwards, which decides what the turn signs mean. Some queries
 * look at infinite lines and others at bounded segments, and the rows keep the two apart.
 */
#include "engine/support/point_queries.h"

#include "tests/engine/support/point_list_of.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/support/line.h"

namespace vorn {
namespace point_queries_test {

constexpr double kPiTest = 3.14159265358979323846;

using test::MakeList;

// Clockwise on screen, which PolygonTurnSign reports as -1; the reversed copy gives 1.
const std::vector<TPointD> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const std::vector<TPointD> kSquareReversed = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
// An L: not convex, turning clockwise on screen overall.
const std::vector<TPointD> kEll = {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}};
const std::vector<TPointD> kCollinear = {{0, 0}, {5, 0}, {10, 0}};

TEST(PointQueries_Orientation, TurnSignAndConvexity)
{
    struct Case {
        const char* what;
        std::vector<TPointD> points;
        int turn;
        // Three answers: 1 convex, -1 not convex, 0 undecided because the points are too few or
        // lie on one line. Using the result as a plain truth value would take -1 for yes. The L
        // gets -1 because its corner at (5, 5) turns against the others.
        int convex;
    };
    const Case cases[] = {
        {"square", kSquare, -1, 1},
        {"square reversed", kSquareReversed, 1, 1},
        {"L shape", kEll, -1, -1},
        {"collinear", kCollinear, 0, 0},
        {"two points", {{0, 0}, {1, 1}}, 0, 0},
        {"empty", {}, 0, 0},
    };
    for (const Case& c : cases) {
        const TPointList list = MakeList(c.points);
        EXPECT_EQ(PolygonTurnSign(list), c.turn) << c.what;
        EXPECT_EQ(IsConvexPolygon(list), c.convex) << c.what;
    }
}

TEST(PointQueries_InsideConvex, TableOfPoints)
{
    // A trapezoid whose slanted edge lines meet at (4, 4), outside it.
    const std::vector<TPointD> trapezoid = {{0, 0}, {8, 0}, {6, 2}, {2, 2}};
    struct Case {
        const char* what;
        const std::vector<TPointD>* points;
        double x, y;
        // 1 is inside or on the border, -1 outside, 0 no polygon. Either winding works, since what
        // counts is that the point lies on the same side of the edges. A zero side settles
        // nothing: (20, 0) lies on the line of the square's first edge, but the left and right
        // edges put it on opposite sides.
        int expected;
    };
    const std::vector<TPointD> twoPoints = {{0, 0}, {5, 5}};
    const Case cases[] = {
        {"square centre", &kSquare, 5, 5, 1},
        {"square edge", &kSquare, 10, 4, 1},
        {"square corner", &kSquare, 0, 0, 1},
        {"square outside", &kSquare, 11, 5, -1},
        {"reversed square centre", &kSquareReversed, 5, 5, 1},
        {"reversed square outside", &kSquareReversed, -1, 5, -1},
        {"on an edge line, outside", &kSquare, 20, 0, -1},
        {"trapezoid inside", &trapezoid, 4, 1, 1},
        {"trapezoid above its top", &trapezoid, 4, 3, -1},
        // Zero on both slanted edges: the sides of the other two edges
        // still disagree.
        {"where the slanted edge lines meet", &trapezoid, 4, 4, -1},
        {"fewer than 3 points", &twoPoints, 1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInsideConvexPolygon(MakeList(*c.points), c.x, c.y), c.expected) << c.what;
}

TEST(PointQueries_AngleAtVertex, TurnsBetweenDirections)
{
    struct Case {
        TPointD p0, p1, p2;
        // The angle between the direction into p1 and the direction out of it, without a sign: 0
        // is straight on and pi is turning back.
        double expected;
    };
    const Case cases[] = {
        {{10, 0}, {0, 0}, {-10, 0}, 0},            // straight on
        {{10, 10}, {10, 0}, {0, 0}, kPiTest / 2},  // right turn
        {{0, 0}, {10, 0}, {0, 0}, kPiTest},        // reversal
        {{-10, 1}, {0, 0}, {-10, -1}, kPiTest - 2 * std::atan(0.1)}, // nearly a reversal
        {{0, 0}, {0, 0}, {0, 0}, 0},
    };
    for (const Case& c : cases) {
        const double a = AngleAtVertex(c.p0, c.p1, c.p2);
        EXPECT_NEAR(a, c.expected, 1e-12);
        // The bounds are checked without tolerance, so rounding must not push an exact reversal
        // above pi.
        EXPECT_GE(a, 0.0);
        EXPECT_LE(a, kPiTest);
    }
}

TEST(PointQueries_ClampedAndExtrapolatedPoints, BeyondTheEnds)
{
    const TPointList empty;
    // An empty list has no point to clamp to, and both queries answer with the origin.
    EXPECT_EQ(PointAtClamped(empty, 0).x, 0);
    EXPECT_EQ(PointAlongList(empty, 3).y, 0);

    const TPointList two = MakeList({{1, 2}, {3, 4}});
    EXPECT_EQ(PointAtClamped(two, -1).x, 1);
    EXPECT_EQ(PointAtClamped(two, 2).x, 3);
    // Two points contain no turn to continue, so an index outside the list gives the nearer end
    // and nothing is extrapolated.
    EXPECT_EQ(PointAlongList(two, 5).x, 3);
    EXPECT_EQ(PointAlongList(two, 5).y, 4);
    EXPECT_EQ(PointAlongList(two, -4).x, 1);

    struct Case {
        const char* what;
        std::vector<TPointD> points;
        int index;
        TPointD expected;
    };
    // Past either end the list continues by a quarter of the end step, and the distance of the
    // index does not matter: from 10 with steps of 5, both 3 and 40 give 10 + 1.25 = 11.25. The
    // turn between the last two steps is repeated as well, and the start is treated the same way
    // walking backwards. A repeated end point has a step of zero length, so the result stays on
    // it.
    const Case cases[] = {
        {"straight, past the end", kCollinear, 3, {11.25, 0}},
        {"straight, far past the end", kCollinear, 40, {11.25, 0}},
        {"straight, before the start", kCollinear, -1, {-1.25, 0}},
        {"inside", kCollinear, 1, {5, 0}},
        // The last step turned a quarter turn; continuing with the same turn
        // heads back along -x at a quarter of the step's length.
        {"turning, past the end", {{0, 0}, {10, 0}, {10, 10}}, 3, {7.5, 10}},
        {"turning, before the start", {{0, 0}, {10, 0}, {10, 10}}, -1, {0, 2.5}},
        {"repeated end point", {{0, 0}, {10, 0}, {10, 0}}, 3, {10, 0}},
    };
    for (const Case& c : cases) {
        const TPointD p = PointAlongList(MakeList(c.points), c.index);
        EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.what;
    }
}

TEST(PointQueries_Centroid, MeanOfPoints)
{
    double x = 7, y = 7;
    // On an empty list the outputs are overwritten with 0, not left at their old values.
    EXPECT_FALSE(PolygonCentroid(TPointList(), x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // This is the mean of the corners, 30 / 6 = 5 on each axis, not the centre of the area, which
    // for this L would be about 4.17.
    EXPECT_TRUE(PolygonCentroid(MakeList(kEll), x, y));
    EXPECT_NEAR(x, 5.0, 1e-12);
    EXPECT_NEAR(y, 5.0, 1e-12);
}

TEST(PointQueries_Rotate, QuarterTurnAboutACentre)
{
    TPointList list = MakeList({{2, 1}, {1, 1}});
    // A positive angle takes +x towards +y, which looks clockwise on screen; the second point is
    // the centre itself and must not move.
    RotatePoints(list, 1, 1, kPiTest / 2);
    EXPECT_NEAR(list[0].x, 1, 1e-12);
    EXPECT_NEAR(list[0].y, 2, 1e-12);
    EXPECT_NEAR(list[1].x, 1, 1e-12);
    EXPECT_NEAR(list[1].y, 1, 1e-12);

    TPointD p{3, 0};
    RotatePoint(p, -kPiTest / 2);
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, -3, 1e-12);
}

TEST(PointQueries_NearestVertex, LaterIndexWinsTies)
{
    int index = 9;
    // For an empty list both the distance and the index are 0, so the index alone does not show
    // that a vertex was found.
    EXPECT_EQ(NearestVertex(TPointList(), 1, 1, index), 0);
    EXPECT_EQ(index, 0);
    // (5, 0) is 5 away from both vertex 0 and vertex 1, and the later one is reported.
    EXPECT_DOUBLE_EQ(NearestVertex(MakeList(kSquare), 5, 0, index), 5);
    EXPECT_EQ(index, 1);
    EXPECT_DOUBLE_EQ(NearestVertex(MakeList(kSquare), 9, 13, index), std::hypot(1, 3));
    EXPECT_EQ(index, 2);
}

TEST(PointQueries_NearestSegment, TableOfCases)
{
    struct Case {
        const char* what;
        std::vector<TPointD> points;
        bool closed;
        double x, y;
        int index;
        double distance;
        TPointD foot;
    };
    // A segment counts only when the foot of the perpendicular falls on it. For the open square
    // and (-1, 5) that leaves the right side at distance 11, although the corner (0, 0) is nearer.
    // Closing the list adds the edge from the last point to the first, under the last point's
    // index, 3 here. When no segment qualifies the index is -1 and the distance 0, so callers must
    // look at the index before trusting the distance.
    const Case cases[] = {
        {"open, beside the first segment", kSquare, false, 4, -2, 0, 2, {4, 0}},
        {"open, without the closing edge", kSquare, false, -1, 5, 1, 11, {10, 5}},
        {"closed, near the closing edge", kSquare, true, -1, 5, 3, 1, {0, 5}},
        {"open pair, beyond the end", {{0, 0}, {10, 0}}, false, 15, 1, -1, 0, {0, 0}},
        {"sloped", {{0, 0}, {10, 10}}, false, 0, 4, 0, std::sqrt(8.0), {2, 2}},
        // A repeated vertex makes a segment of zero length, which is measured
        // to its point instead of counting as distance 0.
        {"repeated vertex", {{0, 0}, {10, 0}, {10, 0}, {10, 10}}, false, 5, 3, 0, 3, {5, 0}},
        {"repeated vertex is nearest", {{0, 0}, {10, 0}, {10, 0}, {10, 10}}, false, 11, -1, 1,
         std::sqrt(2.0), {10, 0}},
        {"single point, closed", {{2, 2}}, true, 5, 6, 0, 5, {2, 2}},
        {"empty", {}, true, 5, 6, -1, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        // Starts at a value no row expects, so a call that leaves the index unwritten fails.
        int index = 42;
        double footX = 0, footY = 0;
        const double d = NearestPolylineSegment(MakeList(c.points), c.closed, c.x, c.y, index,
                                                footX, footY);
        EXPECT_EQ(index, c.index) << c.what;
        EXPECT_NEAR(d, c.distance, 1e-9) << c.what;
        if (c.index >= 0) {
            EXPECT_NEAR(footX, c.foot.x, 1e-9) << c.what;
            EXPECT_NEAR(footY, c.foot.y, 1e-9) << c.what;
        }
    }
}

TEST(PointQueries_LineAt, PointsOnInfiniteLines)
{
    TPointD p;
    // The line goes on past its two points: x grows by 0.5 per unit of y, so y 30 gives x 15,
    // beyond the end at (10, 20).
    LineXAtY({0, 0}, {10, 20}, 30, p);
    EXPECT_DOUBLE_EQ(p.x, 15);
    EXPECT_DOUBLE_EQ(p.y, 30);
    LineXAtY({4, 0}, {4, 20}, 7, p); // vertical: every ordinate at x 4
    EXPECT_DOUBLE_EQ(p.x, 4);
    LineYAtX({0, 1}, {10, 21}, -5, p);
    EXPECT_DOUBLE_EQ(p.x, -5);
    EXPECT_DOUBLE_EQ(p.y, -9);
}

TEST(Line_Intersect, TableOfLinePairs)
{
    struct Case {
        const char* what;
        TLineD a, b;
        bool crosses;
        TPointD point;
    };
    // Both lines are endless: x = 4 and y = 7 cross at (4, 7), outside both given stretches.
    // Vertical lines have no finite slope, so they are paired with sloped and horizontal ones in
    // both orders. Parallel lines report no crossing, and neither does a line laid on itself,
    // where no single point could be named.
    const Case cases[] = {
        {"sloped x sloped", {0, 0, 10, 10}, {0, 10, 10, 0}, true, {5, 5}},
        {"sloped x horizontal", {0, 0, 2, 4}, {-3, 6, 9, 6}, true, {3, 6}},
        {"sloped x vertical", {0, 0, 2, 4}, {1, -3, 1, 9}, true, {1, 2}},
        {"vertical x sloped", {1, -3, 1, 9}, {0, 0, 2, 4}, true, {1, 2}},
        {"vertical x horizontal", {4, 0, 4, 1}, {0, 7, 1, 7}, true, {4, 7}},
        {"horizontal x vertical", {0, 7, 1, 7}, {4, 0, 4, 1}, true, {4, 7}},
        {"horizontal x sloped", {-5, 6, 5, 6}, {0, 0, 2, 4}, true, {3, 6}},
        {"parallel sloped", {0, 0, 1, 2}, {5, 0, 6, 2}, false, {}},
        {"parallel vertical", {0, 0, 0, 5}, {3, 0, 3, 1}, false, {}},
        {"parallel horizontal", {0, 0, 5, 0}, {0, 3, 1, 3}, false, {}},
        {"same sloped line", {0, 0, 1, 1}, {2, 2, 3, 3}, false, {}},
    };
    for (const Case& c : cases) {
        TPointD p{-99, -99};
        EXPECT_EQ(c.a.Intersect(c.b, p), c.crosses) << c.what;
        if (c.crosses) {
            EXPECT_NEAR(p.x, c.point.x, 1e-12) << c.what;
            EXPECT_NEAR(p.y, c.point.y, 1e-12) << c.what;
        }
    }
}

TEST(Line_PerpendicularFoot, TableOfLines)
{
    struct Case {
        const char* what;
        TLineD line;
        TPointD p;
        double distance;
        TPointD foot;
    };
    // The foot may lie beyond the ends, as with (11, 11) for a line given from (0, 0) to (1, 1). A
    // line of zero length has no direction, so the distance is taken to its point: offsets 3 and 4
    // give 5.
    const Case cases[] = {
        {"sloped", {0, 0, 4, 4}, {0, 2}, std::sqrt(2.0), {1, 1}},
        {"sloped, foot beyond the ends", {0, 0, 1, 1}, {10, 12}, std::sqrt(2.0), {11, 11}},
        {"vertical", {3, 0, 3, 5}, {7, 9}, 4, {3, 9}},
        {"horizontal", {0, 2, 5, 2}, {-4, -1}, 3, {-4, 2}},
        {"zero length", {3, 4, 3, 4}, {6, 8}, 5, {3, 4}},
    };
    for (const Case& c : cases) {
        double d = -1, fx = -1, fy = -1;
        c.line.PerpendicularFoot(c.p, d, fx, fy);
        EXPECT_NEAR(d, c.distance, 1e-12) << c.what;
        EXPECT_NEAR(fx, c.foot.x, 1e-12) << c.what;
        EXPECT_NEAR(fy, c.foot.y, 1e-12) << c.what;
    }
}

TEST(Line_Projection, InsideAndParameter)
{
    struct Case {
        TPointD p;
        bool inside;
        double parameter;
    };
    const TLineD line{0, 0, 10, 0};
    // Points level with an end still count as inside, as (0, 3) and (10, -3) show. Outside, the
    // parameter is that of the nearer end, 0 or 1.
    const Case cases[] = {
        {{5, 0}, true, 0.25},   // on the segment: h / L
        {{0, 3}, true, 0},      // above the start: acute view, nearer the start
        {{10, -3}, true, 1},
        {{-1, 0}, false, 0},
        {{11, 5}, false, 1},
        {{4, 6}, true, 0},      // far above: acute, nearer the start (l > h)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(line.ProjectsInside(c.p), c.inside) << c.p.x << "," << c.p.y;
        EXPECT_DOUBLE_EQ(line.ParameterEstimate(c.p), c.parameter) << c.p.x << "," << c.p.y;
    }
    const TLineD point{2, 2, 2, 2};
    // A line of zero length gives parameter 0 and counts as inside for a point away from it, so
    // callers get a finite number here.
    EXPECT_EQ(point.ParameterEstimate({5, 5}), 0.0);
    EXPECT_TRUE(point.ProjectsInside({5, 5}));
}

}  // namespace point_queries_test
} // namespace vorn
