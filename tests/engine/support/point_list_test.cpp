/*
 * Checks the outline builders of TPointList: how many points each one makes, where they lie and in
 * which order. Tables hold a small lambda per shape, and a loop runs each lambda on a list that
 * already holds a stray point, so a builder that failed to empty the list would show up in the
 * count. MakeRegularPolygon is tested apart because it appends instead. Coordinates are compared
 * with a small tolerance, since many pass through sines and cosines.
 */
#include "engine/support/point_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace vorn {
namespace point_list_test {

constexpr double kPiTest = 3.14159265358979323846;

// Points are compared in order, so a changed starting corner or direction fails even when the
// shape is the same. The size check comes first because the loop indexes the list by the expected
// count; on a mismatch it leaves this helper, but the calling test goes on.
void ExpectPoints(const TPointList& list, const std::vector<TPointD>& expected, const char* what)
{
    ASSERT_EQ(list.Size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(list[i].x, expected[i].x, 1e-9) << what << " point " << i;
        EXPECT_NEAR(list[i].y, expected[i].y, 1e-9) << what << " point " << i;
    }
}

TEST(PointList_RoundOutlines, PointCountsFollowTheCircumference)
{
    struct Case {
        const char* what;
        std::function<void(TPointList&)> build;
        std::size_t count;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The counts fit one point per 8 units of circumference, held between 32 and 512. Radius 100
    // gives 628.3 / 8, cut to 78; radius 1000 would give 785 and is capped. A negative radius is
    // not made positive: 50 would give 39, but -50 gets the minimum, as NaN does. An ellipse
    // counts by its longer axis, whichever argument that is. A star has two points per tip, and
    // none for a tip count of zero or less.
    const Case cases[] = {
        {"circle r 100", [](TPointList& l) { l.MakeCircle(0, 0, 100); }, 78},
        {"circle r 0", [](TPointList& l) { l.MakeCircle(0, 0, 0); }, 32},
        {"circle r 1000", [](TPointList& l) { l.MakeCircle(0, 0, 1000); }, 512},
        {"circle r -50", [](TPointList& l) { l.MakeCircle(0, 0, -50); }, 32},
        {"circle r inf", [inf](TPointList& l) { l.MakeCircle(0, 0, inf); }, 512},
        {"circle r NaN", [nan](TPointList& l) { l.MakeCircle(0, 0, nan); }, 32},
        {"ellipse 200 x 100", [](TPointList& l) { l.MakeEllipse(0, 0, 200, 100, 0.3); }, 78},
        {"ellipse 100 x 200", [](TPointList& l) { l.MakeEllipse(0, 0, 100, 200, 0.3); }, 78},
        {"star 5", [](TPointList& l) { l.MakeStar(0, 0, 10, 0.5, 5); }, 10},
        {"star 0", [](TPointList& l) { l.MakeStar(0, 0, 10, 0.5, 0); }, 0},
        {"star -3", [](TPointList& l) { l.MakeStar(0, 0, 10, 0.5, -3); }, 0},
    };
    for (const Case& c : cases) {
        TPointList list;
        list.Push(99, 99); // builders start from an empty list
        c.build(list);
        EXPECT_EQ(list.Size(), c.count) << c.what;
    }
}

TEST(PointList_RoundOutlines, PointsLieOnTheShape)
{
    TPointList circle;
    circle.MakeCircle(5, -3, 100);
    EXPECT_DOUBLE_EQ(circle[0].x, 105);
    EXPECT_DOUBLE_EQ(circle[0].y, -3);
    for (const TPointD& p : circle)
        EXPECT_NEAR(std::hypot(p.x - 5, p.y + 3), 100, 1e-9);

    TPointList zero;
    zero.MakeCircle(7, 8, 0);
    // A zero radius still yields points, each exactly on the centre, so callers get a list that is
    // not empty.
    for (const TPointD& p : zero) {
        EXPECT_EQ(p.x, 7);
        EXPECT_EQ(p.y, 8);
    }

    const double angle = 0.4;
    TPointList ellipse;
    // The sizes are full widths, so the half axes are 100 and 50, and the first point is the end
    // of the first axis after turning.
    ellipse.MakeEllipse(10, 20, 200, 100, angle);
    EXPECT_NEAR(ellipse[0].x, 10 + 100 * std::cos(angle), 1e-9);
    EXPECT_NEAR(ellipse[0].y, 20 + 100 * std::sin(angle), 1e-9);
    for (const TPointD& p : ellipse) {
        // Back in the ellipse's own frame every point satisfies the equation.
        const double dx = p.x - 10, dy = p.y - 20;
        const double ex = std::cos(angle) * dx + std::sin(angle) * dy;
        const double ey = -std::sin(angle) * dx + std::cos(angle) * dy;
        EXPECT_NEAR(ex * ex / (100.0 * 100.0) + ey * ey / (50.0 * 50.0), 1.0, 1e-9);
    }
}

TEST(PointList_Star, AlternatesRadiiStartingStraightAbove)
{
    TPointList star;
    star.MakeStar(50, 60, 20, 0.25, 5);
    ASSERT_EQ(star.Size(), 10u);
    EXPECT_NEAR(star[0].x, 50, 1e-9);
    EXPECT_NEAR(star[0].y, 40, 1e-9);
    // Even indices are tips at radius 20, odd ones are notches at 20 * 0.25 = 5. Steps are 36
    // degrees, starting at -90, which is upwards because y grows downwards.
    for (std::size_t i = 0; i < star.Size(); ++i) {
        const double r = std::hypot(star[i].x - 50, star[i].y - 60);
        EXPECT_NEAR(r, i % 2 ? 5.0 : 20.0, 1e-9) << i;
        const double expectedAngle = static_cast<double>(i) * kPiTest / 5 - kPiTest / 2;
        EXPECT_NEAR(star[i].x, 50 + r * std::cos(expectedAngle), 1e-9) << i;
    }
}

TEST(PointList_RegularPolygon, AppendsWithoutEmptying)
{
    TPointList list;
    list.Push(1, 2);
    // Two sides make no polygon: nothing is appended and the point already there stays.
    list.MakeRegularPolygon(0, 0, 2, 10, 0);
    EXPECT_EQ(list.Size(), 1u);
    list.MakeRegularPolygon(0, 0, 4, 10, kPiTest / 4);
    ExpectPoints(list,
                 {{1, 2},
                  {10 * std::cos(-kPiTest / 4), 10 * std::sin(-kPiTest / 4)},
                  {10 * std::cos(kPiTest / 4), 10 * std::sin(kPiTest / 4)},
                  {10 * std::cos(3 * kPiTest / 4), 10 * std::sin(3 * kPiTest / 4)},
                  {10 * std::cos(5 * kPiTest / 4), 10 * std::sin(5 * kPiTest / 4)}},
                 "square turned by 45 degrees");
}

TEST(PointList_Builders, GeometryOfEachShape)
{
    struct Case {
        const char* what;
        std::function<void(TPointList&)> build;
        std::vector<TPointD> expected;
    };
    // Widths given to the wedge, diamond, bands and spindle are half widths, measured to each side
    // of the axis. The spindle's last two arguments are the centre and length of its flat part as
    // fractions of the line: 0.5 and 0.2 on length 10 give 4 to 6. A flat part that sticks out is
    // moved, not shortened: -1 to 3 becomes 0 to 4. With 1.5 it spans -2.5 to 12.5, is moved to 0
    // to 15 for the start and then to -5 to 10 for the end, so the end correction comes last.
    const Case cases[] = {
        {"rect", [](TPointList& l) { l.MakeRect(10, 20, 8, 4, 0); },
         {{6, 18}, {14, 18}, {14, 22}, {6, 22}}},
        {"rect turned a quarter", [](TPointList& l) { l.MakeRect(10, 20, 8, 4, kPiTest / 2); },
         {{12, 16}, {12, 24}, {8, 24}, {8, 16}}},
        {"rect handles", [](TPointList& l) { l.MakeRectHandles(0, 0, 4, 2, 0); },
         {{-2, -1}, {0, -1}, {2, -1}, {2, 0}, {2, 1}, {0, 1}, {-2, 1}, {-2, 0}}},
        {"wedge", [](TPointList& l) { l.MakeWedge(0, 0, 10, 0, 2); }, {{0, 2}, {0, -2}, {10, 0}}},
        {"wedge of zero length", [](TPointList& l) { l.MakeWedge(3, 3, 3, 3, 2); },
         {{3, 3}, {3, 3}, {3, 3}}},
        {"diamond", [](TPointList& l) { l.MakeDiamond(0, 0, 0, 10, 1, 0.3); },
         {{0, 0}, {-1, 3}, {0, 10}, {1, 3}}},
        {"tapered band", [](TPointList& l) { l.MakeTaperedBand(0, 0, 2, 10, 0, 1); },
         {{0, 2}, {0, -2}, {10, -1}, {10, 1}}},
        {"tapered band extended", [](TPointList& l) { l.MakeTaperedBand2(0, 0, 2, 10, 0, 1); },
         {{-2, 2}, {-2, -2}, {11, -1}, {11, 1}}},
        {"spindle inside", [](TPointList& l) { l.MakeSpindle(0, 0, 10, 0, 1, 0.5, 0.2); },
         {{0, 0}, {4, 1}, {6, 1}, {10, 0}, {6, -1}, {4, -1}}},
        {"spindle shifted from the start", [](TPointList& l) { l.MakeSpindle(0, 0, 10, 0, 1, 0.1, 0.4); },
         {{0, 0}, {0, 1}, {4, 1}, {10, 0}, {4, -1}, {0, -1}}},
        {"spindle shifted from the end", [](TPointList& l) { l.MakeSpindle(0, 0, 10, 0, 1, 0.9, 0.4); },
         {{0, 0}, {6, 1}, {10, 1}, {10, 0}, {10, -1}, {6, -1}}},
        {"spindle longer than the line", [](TPointList& l) { l.MakeSpindle(0, 0, 10, 0, 1, 0.5, 1.5); },
         {{0, 0}, {-5, 1}, {10, 1}, {10, 0}, {10, -1}, {-5, -1}}},
    };
    for (const Case& c : cases) {
        TPointList list;
        list.Push(99, 99);
        c.build(list);
        ExpectPoints(list, c.expected, c.what);
    }
}

TEST(PointList_Close, RepeatsTheFirstPoint)
{
    TPointList list;
    // An empty list has no first point to repeat and must stay empty.
    list.Close();
    EXPECT_TRUE(list.Empty());
    list.Push(1, 2);
    list.Push(3, 4);
    list.Close();
    ExpectPoints(list, {{1, 2}, {3, 4}, {1, 2}}, "closed");
}

}  // namespace point_list_test
} // namespace vorn
