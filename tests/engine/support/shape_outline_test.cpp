/*
 * Checks the outline builders point by point: rounded rectangles, closed stroke rings, open
 * strokes and offset contours. Small hand-computed shapes go in through MakeList, and ExpectPoints
 * compares the result in order, so the start point and the direction of travel are part of what is
 * tested, not just the shape. A width is split evenly to both sides of the source, except in
 * offset mode 1, which puts all of it inside. Short or degenerate sources are covered as well, and
 * there the builders differ in what they do with the old output.
 */
#include "engine/support/polygon.h"

#include "tests/engine/support/point_list_of.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vorn {
namespace shape_outline_test {

using test::MakeList;

void ExpectPoints(const TPointList& list, const std::vector<TPointD>& expected, const char* what)
{
    // The sizes must match before the loop indexes the list. A failed ASSERT returns from this
    // helper only, so the calling test carries on.
    ASSERT_EQ(list.Size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(list[i].x, expected[i].x, 1e-9) << what << " point " << i;
        EXPECT_NEAR(list[i].y, expected[i].y, 1e-9) << what << " point " << i;
    }
}

// A square listed clockwise on screen (y downwards) and the same square
// listed the other way round.
const std::vector<TPointD> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const std::vector<TPointD> kSquareReversed = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};

TEST(ShapeOutline_RoundRect, RatioZeroKeepsSquareCorners)
{
    TPointList list;
    MakeRoundRectOutline(list, 50, 50, 40, 20, 0.0);
    ASSERT_EQ(list.Size(), 68u);
    const TPointD corners[4] = {{70, 40}, {70, 60}, {30, 60}, {30, 40}};
    // Each corner is the end of one side, 15 arc points and the start of the
    // next side, all coincident.
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < 17; ++k) {
            // Index 0 is the start of the top side and belongs to the last corner, hence the shift
            // by 1 and the wrap: c = 3, k = 16 gives 68 % 68 = 0.
            const TPointD& p = list[(1 + 17 * c + k) % 68];
            EXPECT_NEAR(p.x, corners[c].x, 1e-12) << c << "/" << k;
            EXPECT_NEAR(p.y, corners[c].y, 1e-12) << c << "/" << k;
        }
    }
}

TEST(ShapeOutline_RoundRect, FullRatioOnASquareIsACircle)
{
    TPolygon polygon;
    // The radius is half of 400, so a quarter is 2 * pi * 200 / 4 = 314.
    polygon.MakeRoundRect(10, 20, 400, 400, 0.7, 1.0);
    // Quarter circumference 314 / 8 = 39 points per corner.
    ASSERT_EQ(polygon.points.Size(), 4u * 39 + 4);
    for (const TPointD& p : polygon.points)
        EXPECT_NEAR(std::hypot(p.x - 10, p.y - 20), 200, 1e-9);
    EXPECT_TRUE(polygon.bounds.IsNull());
}

TEST(ShapeOutline_RoundRect, CornerPointsAreCappedForHugeShapes)
{
    TPointList list;
    // The radius of 500000 would ask for about 98000 steps per corner by the same division by 8;
    // the count stops at 256.
    MakeRoundRectOutline(list, 0, 0, 1e6, 1e6, 1.0);
    EXPECT_EQ(list.Size(), 4u * 256 + 4);
}

TEST(ShapeOutline_StrokeRing, SquareRingHasMitreCorners)
{
    TPolygon polygon;
    TPointList source = MakeList(kSquare);
    // The ring wants its first point repeated at the end: five source points give five inner
    // points, then five outer ones running the opposite way.
    source.Close();
    polygon.MakeStrokeOutline(source, 2);
    ExpectPoints(polygon.points,
                 {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1},
                  {-1, -1}, {-1, 11}, {11, 11}, {11, -1}, {-1, -1}},
                 "square ring");

    // The source may be the polygon's own points.
    polygon.points = source;
    // Source and destination are the same list here, so the result must not be written over points
    // still to be read. Point 7 is the outer corner (11, 11).
    polygon.MakeStrokeOutline(polygon.points, 2);
    EXPECT_EQ(polygon.points.Size(), 10u);
    EXPECT_NEAR(polygon.points[7].x, 11, 1e-9);
}

TEST(ShapeOutline_StrokeRing, TooFewPointsGiveNothing)
{
    TPolygon polygon;
    polygon.points = MakeList({{5, 5}});
    // Closed, but with only two distinct points. The old point (5, 5) must go too, unlike in
    // MakeStrokeOutline2, which keeps the old outline when its source is too short.
    polygon.MakeStrokeOutline(MakeList({{0, 0}, {10, 0}, {0, 0}}), 2);
    EXPECT_TRUE(polygon.points.Empty());
}

TEST(ShapeOutline_OpenStroke, JoinsAndEnds)
{
    struct Case {
        const char* what;
        std::vector<TPointD> source;
        double width;
        std::vector<TPointD> expected;
    };
    // The outline runs along the source on the side of the normal (-dy, dx) and returns on the
    // other side, two points for each source point with flat ends. At the right angle the offset
    // lines y = 1 and x = 9 meet in (9, 1), and y = -1 and x = 11 in (11, -1). Collinear segments
    // have parallel offset lines that never cross, so the joint is the point moved along the
    // normal.
    const double s = 1 / std::sqrt(10.0); // unit normal of (3, 1) is (-s, 3s)
    const Case cases[] = {
        {"straight", {{0, 0}, {5, 0}, {10, 0}}, 4,
         {{0, 2}, {5, 2}, {10, 2}, {10, -2}, {5, -2}, {0, -2}}},
        {"collinear on a slope", {{0, 0}, {3, 1}, {6, 2}}, 2,
         {{-s, 3 * s}, {3 - s, 1 + 3 * s}, {6 - s, 2 + 3 * s},
          {6 + s, 2 - 3 * s}, {3 + s, 1 - 3 * s}, {s, -3 * s}}},
        {"right angle", {{0, 0}, {10, 0}, {10, 10}}, 2,
         {{0, 1}, {9, 1}, {9, 10}, {11, 10}, {11, -1}, {0, -1}}},
        {"two points", {{0, 0}, {0, 10}}, 2, {{-1, 0}, {-1, 10}, {1, 10}, {1, 0}}},
    };
    for (const Case& c : cases) {
        TPolygon polygon;
        polygon.MakeStrokeOutline2(MakeList(c.source), c.width);
        ExpectPoints(polygon.points, c.expected, c.what);
    }
}

TEST(ShapeOutline_OpenStroke, OnePointLeavesTheOutlineAlone)
{
    TPolygon polygon;
    polygon.points = MakeList({{1, 2}, {3, 4}});
    polygon.MakeStrokeOutline2(MakeList({{7, 7}}), 2);
    ExpectPoints(polygon.points, {{1, 2}, {3, 4}}, "kept");
}

TEST(ShapeOutline_Offset, FramesOfASquareInBothDirections)
{
    struct Case {
        const char* what;
        const std::vector<TPointD>* source;
        int mode;
        std::vector<TPointD> contour0;
        std::vector<TPointD> contour1;
    };
    // Mode 0 puts contour 0 on the (-dy, dx) side of each edge, so reversing the source turns it
    // from the inner frame into the outer one. Mode 1 has to find the inside from the winding:
    // contour 0 is inset by the full width of 2 in both directions, and contour 1 is the source
    // itself.
    const Case cases[] = {
        {"centred", &kSquare, 0,
         {{1, 1}, {9, 1}, {9, 9}, {1, 9}}, {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}},
        {"centred, reversed", &kSquareReversed, 0,
         {{-1, 11}, {11, 11}, {11, -1}, {-1, -1}}, {{1, 9}, {9, 9}, {9, 1}, {1, 1}}},
        {"inside", &kSquare, 1, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}, kSquare},
        {"inside, reversed", &kSquareReversed, 1,
         {{2, 8}, {8, 8}, {8, 2}, {2, 2}}, kSquareReversed},
    };
    for (const Case& c : cases) {
        // Five lists that already hold a point show that the call cuts the vector to two and drops
        // old contents.
        std::vector<TPointList> out(5, MakeList({{9, 9}}));
        MakeOffsetOutlines(out, MakeList(*c.source), 2, c.mode);
        ASSERT_EQ(out.size(), 2u) << c.what;
        ExpectPoints(out[0], c.contour0, c.what);
        ExpectPoints(out[1], c.contour1, c.what);
    }
}

TEST(ShapeOutline_Offset, DegenerateSourcesGiveTwoListsWithoutFault)
{
    std::vector<TPointList> out(3);
    MakeOffsetOutlines(out, TPointList(), 4, 0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(out[0].Empty());
    EXPECT_TRUE(out[1].Empty());

    // One point and a repeated point: the joins fall back to the point
    // itself moved along a zero normal.
    MakeOffsetOutlines(out, MakeList({{3, 4}}), 4, 0);
    ExpectPoints(out[0], {{3, 4}}, "one point");
    // The repeated point makes an edge of length zero, whose normal cannot be had by dividing by
    // the length; a NaN would show in the check below.
    MakeOffsetOutlines(out, MakeList({{0, 0}, {10, 0}, {10, 0}, {10, 10}}), 2, 1);
    ASSERT_EQ(out[0].Size(), 4u);
    for (const TPointD& p : out[0])
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

}  // namespace shape_outline_test
} // namespace vorn
