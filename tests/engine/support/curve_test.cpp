/*
 * Checks curve paths made of cubic segments, held as one cubic for x and one for y, together with
 * the free functions that measure, build and search them. The tests build a path by drawing
 * commands or from a point list, then read it back through segment access, flattening, bounds or
 * nearest-point queries. Most expected values are worked out by hand from simple shapes, so a
 * change in sampling, handle length or rounding shows up as a changed number. Segment indices
 * count from 0 and include the segment that MoveTo adds, which shifts the index of what follows.
 * The tests share no state.
 */
#include "engine/support/curve_path.h"

#include "tests/engine/support/point_list_of.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace vorn {
namespace curve_test {

constexpr double kPiTest = 3.14159265358979323846;

using test::MakeList;

// A cubic along the x axis from (x0, y) of the given length whose handles
// sit at a third and two thirds: not "straight", yet a straight line.
void AddStraightCubic(CCurvePath& path, double length)
{
    // Both coordinates are read before the call because CubicTo moves the current point to the end
    // of the new segment.
    const double x0 = path.currentX, y = path.currentY;
    path.CubicTo(x0 + length / 3, y, x0 + 2 * length / 3, y, x0 + length, y);
}

TEST(Curve_Segment, EvaluateAndProperties)
{
    TCubicSegment s;
    s.Set(1, 5, -3, 7);
    EXPECT_EQ(s.Evaluate(0), 1);
    EXPECT_EQ(s.Evaluate(1), 7);
    // The Bernstein weights at one half are 1, 3, 3, 1 over 8, so the value is (1 + 15 - 9 + 7) /
    // 8 = 1.75.
    EXPECT_DOUBLE_EQ(s.Evaluate(0.5), (1 + 3 * 5 + 3 * -3 + 7) / 8.0);
    double lo = 0, hi = 0;
    // The range covers the control values, not the curve itself: -3 is a handle that the curve
    // never reaches. It is therefore a bound that may be too wide.
    s.MinMax(lo, hi);
    EXPECT_EQ(lo, -3);
    EXPECT_EQ(hi, 7);
    EXPECT_FALSE(s.IsStraight());
    // Straight means that both handles lie on their own end points. A cubic that merely traces a
    // line, such as the one from AddStraightCubic, does not count.
    s.Set(2, 2, 9, 9);
    EXPECT_TRUE(s.IsStraight());
    s.Offset(1.5);
    double a, b, c, d;
    s.Get(a, b, c, d);
    EXPECT_EQ(a, 3.5);
    EXPECT_EQ(d, 10.5);
}

TEST(Curve_Segment, LengthOfAStraightCubicAndNoSamples)
{
    TCubicSegment x, y;
    // Handles at the thirds make x = 90t and y = 120t, so the pieces add up to the 3-4-5 length
    // 150 whatever the number of samples.
    x.Set(0, 30, 60, 90);
    y.Set(0, 40, 80, 120);
    for (const int n : {1, 5, 16})
        EXPECT_NEAR(SegmentLength(x, y, n), 150.0, 1e-9) << n;
    // A sample count of zero or less gives length 0 and must not divide by the count.
    EXPECT_EQ(SegmentLength(x, y, 0), 0.0);
    EXPECT_EQ(SegmentLength(x, y, -2), 0.0);
    const TCubicSegment pair[2] = {x, y};
    EXPECT_EQ(SegmentPairLength(pair, 5), SegmentLength(x, y, 5));
}

TEST(Curve_Segment, CardinalToBezierHandles)
{
    TCubicSegment x, y;
    // The segment runs between the two middle points. Its handles are the factor times the
    // difference of the neighbours on either side: at (10, 0) that is (20, 10) - (0, 0), giving a
    // handle at (15, 2.5).
    CardinalToBezier({0, 0}, {10, 0}, {20, 10}, {30, 10}, x, y, 0.25);
    EXPECT_DOUBLE_EQ(x.p0, 10);
    EXPECT_DOUBLE_EQ(x.p1, 10 + 0.25 * 20);
    EXPECT_DOUBLE_EQ(x.p2, 20 - 0.25 * 20);
    EXPECT_DOUBLE_EQ(x.p3, 20);
    EXPECT_DOUBLE_EQ(y.p1, 0 + 0.25 * 10);
    EXPECT_DOUBLE_EQ(y.p2, 10 - 0.25 * 10);
}

TEST(Curve_Commands, SegmentsOfEachCommand)
{
    // The starting point given to the constructor adds no segment, so the five commands below give
    // exactly five.
    CCurvePath path(1, 2);
    path.LineTo(5, 6);
    path.MoveTo(7, 8);
    path.CubicTo(1, 1, 2, 2, 3, 3);
    path.CurveToStartHandle(4, 4, 5, 5);
    path.CurveToEndHandle(6, 6, 9, 9);
    ASSERT_EQ(path.SegmentCount(), 5);
    struct Expect {
        double x[4];
        bool corner;
    };
    // LineTo puts its handles on its ends, and MoveTo adds a segment with all four values equal
    // and the corner flag set. CurveToStartHandle leaves the first handle on the start point,
    // while CurveToEndHandle puts the second one on the end point.
    const Expect expected[5] = {
        {{1, 1, 5, 5}, false}, {{7, 7, 7, 7}, true}, {{7, 1, 2, 3}, false},
        {{3, 3, 4, 5}, false}, {{5, 6, 9, 9}, false},
    };
    for (int i = 0; i < 5; ++i) {
        const TCubicSegment* x = path.XSegment(i);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->p0, expected[i].x[0]) << i;
        EXPECT_EQ(x->p1, expected[i].x[1]) << i;
        EXPECT_EQ(x->p2, expected[i].x[2]) << i;
        EXPECT_EQ(x->p3, expected[i].x[3]) << i;
        EXPECT_EQ(path.CornerFlags()[static_cast<std::size_t>(i)], expected[i].corner) << i;
    }
    EXPECT_EQ(path.YSegment(0)->p0, 2);
    EXPECT_EQ(path.currentX, 9);
    EXPECT_TRUE(path.HasCorner());

    EXPECT_EQ(path.XSegment(-1), nullptr);
    EXPECT_EQ(path.YSegment(5), nullptr);
    // Sentinel values show that a failed PointAt leaves its outputs untouched, so callers have to
    // look at the result before using them.
    double x = 42, y = 43;
    EXPECT_FALSE(path.PointAt(5, 0.5, x, y));
    EXPECT_FALSE(path.PointAt(-1, 0.5, x, y));
    EXPECT_EQ(x, 42);
    EXPECT_EQ(y, 43);
    EXPECT_EQ(path.SegmentLength(7, 5), 0.0);

    path.kind = 1;
    path.Reset();
    EXPECT_EQ(path.SegmentCount(), 0);
    EXPECT_FALSE(path.HasCorner());
    EXPECT_EQ(path.kind, 0);
    // Reset drops the segments, the flags and the kind but keeps the current point, so a command
    // issued right after it still starts at x = 9.
    EXPECT_EQ(path.currentX, 9);
}

TEST(Curve_Flatten, PointCountsBySegmentLength)
{
    struct Case {
        const char* what;
        double length;
        int kind;
        std::size_t points; // after the start point
    };
    // The count does not simply grow with length: 41 gives 4 samples, about one per 10 units,
    // while the shorter 30 and 2 both give 5. Kind 1 triples the count for length 100.
    const Case cases[] = {
        {"length 100", 100, 0, 10},
        {"length 100, dense kind", 100, 1, 30},
        {"length 30", 30, 0, 5},
        {"length 41", 41, 0, 4},
        {"length 2", 2, 0, 5},
    };
    for (const Case& c : cases) {
        CCurvePath path(3, 4);
        path.SetKind(c.kind);
        AddStraightCubic(path, c.length);
        TPointList list;
        path.Flatten(list);
        ASSERT_EQ(list.Size(), 1 + c.points) << c.what;
        EXPECT_EQ(list[0].x, 3) << c.what;
        EXPECT_NEAR(list.Back().x, 3 + c.length, 1e-9) << c.what;
        EXPECT_EQ(list.Back().y, 4) << c.what;
        // With handles at the thirds x is linear in t, so even parameters mean even spacing:
        // length 41 with 4 samples steps by 10.25.
        for (std::size_t k = 1; k < list.Size(); ++k)
            EXPECT_NEAR(list[k].x, 3 + c.length * k / c.points, 1e-9) << c.what << " " << k;
    }
}

TEST(Curve_Flatten, FineSampleCounts)
{
    struct Case {
        double length;
        int kind;
        int expected;
    };
    // Here too the count is not monotonic in length: 10 gives 7, 20 gives 4 and 31 gives 3. Kind 1
    // triples it, from 4 to 12 and from 7 to 21.
    const Case cases[] = {
        {100, 0, 10}, {31, 0, 3}, {20, 0, 4}, {10, 0, 7}, {3, 0, 1}, {20, 1, 12}, {10, 1, 21},
    };
    for (const Case& c : cases) {
        CCurvePath path;
        path.SetKind(c.kind);
        AddStraightCubic(path, c.length);
        EXPECT_EQ(path.SampleCountFine(0, 7), c.expected) << c.length << " kind " << c.kind;
    }
}

TEST(Curve_Flatten, LinesGiveTheirEndPointsAndMoveToOnlyItsPoint)
{
    CCurvePath single;
    single.MoveTo(5, 5);
    TPointList list;
    single.Flatten(list);
    // Only the position is fixed for a lone MoveTo. How many copies of the point come out is left
    // open.
    ASSERT_FALSE(list.Empty());
    for (const TPointD& p : list) {
        EXPECT_EQ(p.x, 5);
        EXPECT_EQ(p.y, 5);
    }

    CCurvePath lines(0, 0);
    lines.LineTo(10, 0);
    lines.LineTo(10, 10);
    list.Clear();
    lines.Flatten(list);
    ASSERT_EQ(list.Size(), 3u);
    EXPECT_EQ(list[1].x, 10);
    EXPECT_EQ(list[2].y, 10);

    // A non-empty list is continued without repeating the start.
    lines.FlattenSegment(1, list);
    EXPECT_EQ(list.Size(), 4u);
    // The path has segments 0 and 1, so 2 and -1 are out of range and must append nothing.
    lines.FlattenSegment(2, list);
    lines.FlattenSegment(-1, list);
    EXPECT_EQ(list.Size(), 4u);
}

TEST(Curve_Flatten, SubpathsSplitAtMoveTo)
{
    CCurvePath path;
    path.MoveTo(0, 0);
    path.LineTo(10, 0);
    path.LineTo(10, 10);
    path.MoveTo(20, 20);
    path.LineTo(30, 20);
    // The vector starts with too many lists, each holding a stale point, to show that
    // FlattenSubpaths sets the size itself and clears old contents.
    std::vector<TPointList> lists(4, MakeList({{9, 9}}));
    path.FlattenSubpaths(lists);
    ASSERT_EQ(lists.size(), 3u);
    // A MoveTo opens a new list, so two of them give three lists. The first collects what precedes
    // the first MoveTo, here nothing, and callers must expect it to be empty.
    EXPECT_TRUE(lists[0].Empty());
    ASSERT_EQ(lists[1].Size(), 3u);
    EXPECT_EQ(lists[1][0].x, 0);
    EXPECT_EQ(lists[1][2].y, 10);
    ASSERT_EQ(lists[2].Size(), 2u);
    EXPECT_EQ(lists[2][0].x, 20);
    EXPECT_EQ(lists[2][1].x, 30);
}

TEST(Curve_Flatten, SmoothCurveWithoutFlagsIsOneSubpath)
{
    CCurvePath path;
    path.SetSmoothThrough(MakeList({{0, 0}, {100, 0}, {50, 80}}), 1.0);
    // SetSmoothThrough leaves no corner flags at all, so the splitting must not index the flags by
    // segment without checking that they exist.
    ASSERT_TRUE(path.CornerFlags().empty());
    std::vector<TPointList> lists;
    path.FlattenSubpaths(lists);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_GT(lists[0].Size(), 3u);
    EXPECT_EQ(lists[0][0].x, 0);
    EXPECT_EQ(lists[0].Back().x, 0);
}

TEST(Curve_Flatten, HugeSegmentsStayBounded)
{
    CCurvePath path;
    // Squaring 1e300 overflows a double to infinity, so a length found that way is not finite. The
    // sample count must still be positive and at most 1048576, or flattening would run out of
    // memory.
    path.CubicTo(1e300, 0, -1e300, 1e300, 1e300, 1e300);
    EXPECT_LE(path.SampleCount(0), 1 << 20);
    EXPECT_GT(path.SampleCount(0), 0);
    const TRect bounds = path.ControlBounds();
    // A coordinate of -1e300 does not fit an int, and converting it directly would be undefined
    // behaviour, so the bounds have to stop at INT_MIN.
    EXPECT_EQ(bounds.x, INT_MIN);
    double x = 0, y = 0;
    EXPECT_TRUE(path.NormalAt(0, 0.5, 1.0, x, y));
}

// Each segment reserves room for its samples before appending them. Were
// that room exactly what the segment needs, every segment would copy the
// whole list, and a rounded polygon of thousands of points would take
// minutes to flatten.
TEST(Curve_Flatten, AppendingSegmentsCopiesTheListOnlyAFewTimes)
{
    TPointList corners;
    for (int k = 0; k < 4000; ++k)
        corners.Push(300 + 250 * std::cos(k * 0.7), 300 + 250 * std::sin(k * 1.3));
    CCurvePath path;
    path.SetSmoothThrough(corners, 1.0);
    TPointList list;
    int copies = 0;
    for (int i = 0; i < path.SegmentCount(); ++i) {
        // A changed buffer address after the append means the list was reallocated and copied; the
        // first allocation counts as well.
        const TPointD* before = list.Data();
        path.FlattenSegment(i, list);
        copies += list.Data() != before ? 1 : 0;
    }
    // Makes sure the list became long enough for the copy limit to mean something. Just above
    // 20000 points the limit is 14 + 2 = 16 copies, against thousands if each segment reallocated.
    ASSERT_GT(list.Size(), 5u * corners.Size());
    EXPECT_LE(copies, static_cast<int>(std::log2(static_cast<double>(list.Size()))) + 2);
}

// Flattened for a target, ordinary curves on it keep every sample; a curve
// whose handles reach far beyond it takes no more samples per segment than
// the target's width plus height and a few; and segments wholly off the
// target give just their end points, the corners.
TEST(Curve_Flatten, ForATargetSpendsSamplesOnlyOnWhatItShows)
{
    enum class EExpect { kAllSamples, kBounded, kCornersOnly };
    struct Case {
        const char* what;
        std::vector<TPointD> corners;
        double tension;
        int width;
        int height;
        EExpect expect;
    };
    const Case cases[] = {
        {"ordinary rounding", {{20, 30}, {260, 40}, {200, 250}, {40, 180}}, 0.6, 300, 300, EExpect::kAllSamples},
        {"full rounding on a preview", {{2, 3}, {37, 5}, {30, 38}}, 1.0, 40, 40, EExpect::kAllSamples},
        {"handles far beyond a preview", {{2, 3}, {37, 5}, {30, 38}}, 65536, 40, 40, EExpect::kBounded},
        {"corners far around the target", {{-1e6, 20}, {1e6, 30}, {0, 1e6}}, 1.0, 64, 48, EExpect::kBounded},
        {"beside the target", {{500, 10}, {700, 20}, {650, 200}, {520, 150}}, 1.0, 300, 300, EExpect::kCornersOnly},
    };
    for (const Case& c : cases) {
        CCurvePath path;
        path.SetSmoothThrough(MakeList(c.corners), c.tension);
        TPointList all;
        path.Flatten(all);
        TPointList shown;
        path.FlattenForTarget(shown, c.width, c.height);
        // The curve is closed, so it has as many segments as corners, the last one leading back to
        // the first corner.
        const std::size_t segments = c.corners.size();
        ASSERT_EQ(shown[0].x, all[0].x) << c.what;
        ASSERT_EQ(shown.Back().x, all.Back().x) << c.what;
        switch (c.expect) {
        case EExpect::kAllSamples:
            ASSERT_EQ(shown.Size(), all.Size()) << c.what;
            for (std::size_t k = 0; k < all.Size(); ++k) {
                EXPECT_EQ(shown[k].x, all[k].x) << c.what << " " << k;
                EXPECT_EQ(shown[k].y, all[k].y) << c.what << " " << k;
            }
            break;
        case EExpect::kBounded:
            // Full flattening has to exceed the limit first, otherwise the next check would prove
            // nothing. For three corners on a 40 x 40 target the limit is 1 + 3 * 96 = 289 points.
            EXPECT_GT(all.Size(), 1 + segments * (c.width + c.height + 16)) << c.what;
            EXPECT_LE(shown.Size(), 1 + segments * (c.width + c.height + 16)) << c.what;
            EXPECT_GT(shown.Size(), 1 + segments * 5) << c.what << ": the segments cross the target";
            break;
        case EExpect::kCornersOnly:
            // One start point plus one end point per segment: four corners give five points, the
            // fifth closing the curve.
            ASSERT_EQ(shown.Size(), 1 + segments) << c.what;
            for (std::size_t k = 0; k < segments; ++k) {
                EXPECT_EQ(shown[k].x, c.corners[k].x) << c.what << " " << k;
                EXPECT_EQ(shown[k].y, c.corners[k].y) << c.what << " " << k;
            }
            break;
        }
    }
}

TEST(Curve_SmoothThrough, ClosedCurveThroughThePoints)
{
    CCurvePath path;
    path.SetSmoothThrough(MakeList({{0, 0}, {10, 0}}), 1.0);
    // Two points cannot enclose anything, so the closed form needs at least three and otherwise
    // leaves no segments.
    EXPECT_EQ(path.SegmentCount(), 0);

    path.SetSmoothThrough(MakeList({{0, 0}, {10, 0}, {0, 10}}), 1.0);
    ASSERT_EQ(path.SegmentCount(), 3);
    const TCubicSegment& x0 = *path.XSegment(0);
    const TCubicSegment& y0 = *path.YSegment(0);
    // Start tangent along (0, 10) -> (10, 0), end tangent along (0, 0) -> (0, 10),
    // each half the chord long, times 0.7.
    const double h = 0.7 * 5 / std::sqrt(2.0);
    EXPECT_DOUBLE_EQ(x0.p1, h);
    EXPECT_DOUBLE_EQ(y0.p1, -h);
    // The end handle lies back from the end point against its tangent (0, 1): 0 - 0.7 * 5 = -3.5,
    // with x staying at 10.
    EXPECT_DOUBLE_EQ(x0.p2, 10);
    EXPECT_DOUBLE_EQ(y0.p2, -3.5);
    // Segment 2 is the closing one, from the last point (0, 10) to the first.
    EXPECT_EQ(path.XSegment(2)->p0, 0);
    EXPECT_EQ(path.YSegment(2)->p0, 10);
    EXPECT_EQ(path.XSegment(2)->p3, 0);
    EXPECT_EQ(path.YSegment(2)->p3, 0);

    // Repeated points give a segment with both handles on its ends.
    path.SetSmoothThrough(MakeList({{0, 0}, {5, 5}, {5, 5}, {9, 0}}), 1.0);
    ASSERT_EQ(path.SegmentCount(), 4);
    EXPECT_TRUE(path.XSegment(1)->IsStraight());
    EXPECT_TRUE(path.YSegment(1)->IsStraight());
}

TEST(Curve_SmoothOpen, TwoPointsGiveAStraightSegment)
{
    CCurvePath path;
    path.SetSmoothOpen(MakeList({{0, 0}, {10, 5}}), 1.0);
    ASSERT_EQ(path.SegmentCount(), 1);
    EXPECT_TRUE(path.XSegment(0)->IsStraight());
    EXPECT_TRUE(path.YSegment(0)->IsStraight());
    path.SetSmoothOpen(MakeList({{1, 1}}), 1.0);
    EXPECT_EQ(path.SegmentCount(), 1);

    path.SetSmoothOpen(MakeList({{0, 0}, {10, 10}, {20, 0}, {30, 10}}), 1.0);
    // An open curve has one segment per gap, so four points give three and nothing leads back to
    // the start.
    ASSERT_EQ(path.SegmentCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(path.XSegment(i)->p0, 10.0 * i);
        EXPECT_EQ(path.XSegment(i)->p3, 10.0 * (i + 1));
    }
}

TEST(Curve_FitPoints, HandlesAndCornerFlags)
{
    struct Case {
        const char* what;
        std::vector<TPointD> points;
        std::vector<bool> flags;
        bool endHandleOfFirstDropped;
    };
    // Dropping a handle and flagging a corner have different thresholds: the right angle loses its
    // handle but gets no flag, while the near reversal gets both.
    const Case cases[] = {
        {"right angle", {{0, 0}, {10, 0}, {10, 10}}, {false, false, false}, true},
        // The ends continue the same sharp turn, so they are flagged too.
        {"sharp turn", {{0, 0}, {10, 0}, {0, 1}}, {true, true, true}, true},
        {"gentle turn", {{0, 0}, {10, 0}, {20, 2}}, {false, false, false}, false},
        {"two points, rightwards", {{0, 0}, {10, 0}}, {false, false}, true},
        {"two points, leftwards", {{10, 0}, {0, 0}}, {false, false}, true},
    };
    for (const Case& c : cases) {
        CCurvePath path;
        // Seven stale entries show that FitPoints replaces the vector, leaving one flag per point.
        std::vector<bool> flags(7, true);
        path.FitPoints(MakeList(c.points), 1.0, flags);
        EXPECT_EQ(flags, c.flags) << c.what;
        const TCubicSegment& x = *path.XSegment(0);
        const TCubicSegment& y = *path.YSegment(0);
        // The handle is dropped only if it meets the end point on both axes. In the two-point
        // cases y is 0 throughout, so y alone would say nothing.
        EXPECT_EQ(x.p2 == x.p3 && y.p2 == y.p3, c.endHandleOfFirstDropped) << c.what;
    }

    CCurvePath path;
    std::vector<bool> flags;
    path.FitPoints(MakeList({{0, 0}, {10, 0}, {10, 10}}), 1.0, flags);
    const TCubicSegment& x1 = *path.XSegment(1);
    const TCubicSegment& y1 = *path.YSegment(1);
    EXPECT_TRUE(x1.p0 == x1.p1 && y1.p0 == y1.p1) << "start handle at the right angle";
}

TEST(Curve_NormalAt, ContinuesOnTheNextSegment)
{
    CCurvePath path(0, 0);
    path.LineTo(10, 0);
    double x = 0, y = 0;
    // The offset goes along the direction turned from +x towards +y: heading (1, 0) at distance 2
    // takes (5, 0) to (5, 2).
    ASSERT_TRUE(path.NormalAt(0, 0.5, 2, x, y));
    EXPECT_NEAR(x, 5, 1e-9);
    EXPECT_NEAR(y, 2, 1e-9);
    // The end of a line keeps the normal on the same side.
    ASSERT_TRUE(path.NormalAt(0, 1.0, 2, x, y));
    EXPECT_NEAR(x, 10, 1e-9);
    EXPECT_NEAR(y, 2, 1e-9);
    ASSERT_TRUE(path.NormalAt(0, 0.0, 2, x, y));
    EXPECT_NEAR(x, 0, 1e-9);
    EXPECT_NEAR(y, 2, 1e-9);

    path.LineTo(10, 10);
    // With a following segment, its direction decides at the joint: heading (0, 1) has the normal
    // (-1, 0), which takes (10, 0) to (8, 0).
    ASSERT_TRUE(path.NormalAt(0, 1.0, 2, x, y));
    EXPECT_NEAR(x, 8, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
    EXPECT_FALSE(path.NormalAt(2, 0.0, 2, x, y));
}

TEST(Curve_Transforms, TranslateNormalizeScaleRotate)
{
    CCurvePath single;
    single.MoveTo(3, 4);
    // A lone point has no extent, so Normalize must not divide by its size; it just lands on the
    // origin.
    single.Normalize();
    EXPECT_EQ(single.XSegment(0)->p0, 0);
    EXPECT_EQ(single.YSegment(0)->p3, 0);

    CCurvePath empty;
    empty.Normalize();
    empty.Rotate(1.0);
    EXPECT_EQ(empty.SegmentCount(), 0);

    CCurvePath path(1, 0);
    path.LineTo(2, 0);
    // The turn is about the origin and takes +x to +y, so (2, 0) becomes (0, 2). The steps below
    // build on one another: that 2 is then scaled by -2 to -4.
    path.Rotate(kPiTest / 2);
    EXPECT_NEAR(path.XSegment(0)->p0, 0, 1e-12);
    EXPECT_NEAR(path.YSegment(0)->p0, 1, 1e-12);
    EXPECT_NEAR(path.YSegment(0)->p3, 2, 1e-12);
    path.Scale(3, -2);
    EXPECT_NEAR(path.YSegment(0)->p3, -4, 1e-12);
    path.Translate(1, 1);
    EXPECT_NEAR(path.XSegment(0)->p1, 1, 1e-12);
    EXPECT_NEAR(path.YSegment(0)->p1, -1, 1e-12);
}

TEST(Curve_Bounds, ControlPointsTruncated)
{
    CCurvePath empty;
    EXPECT_TRUE(empty.ControlBounds().IsNull());
    EXPECT_TRUE(empty.SegmentBounds(0).IsNull());

    CCurvePath path;
    path.MoveTo(2.7, 3.2);
    path.CubicTo(-1.5, 10.9, 4, 4, 2.7, 3.2);
    const TRect all = path.ControlBounds();
    // Truncation is towards zero, so -1.5 becomes -1, not -2. The sizes count both end pixels: -1
    // to 4 is 6 wide, 3 to 10 is 8 high.
    EXPECT_EQ(all.x, -1);
    EXPECT_EQ(all.y, 3);
    EXPECT_EQ(all.width, 6);
    EXPECT_EQ(all.height, 8);
    const TRect first = path.SegmentBounds(0);
    EXPECT_EQ(first.x, 2);
    // The MoveTo segment is a single point, yet its bounds are one pixel wide and not null.
    EXPECT_EQ(first.width, 1);
}

TEST(Curve_Copy, KindStaysWithTheObject)
{
    CCurvePath a(1, 2);
    a.SetKind(1);
    a.MoveTo(3, 3);
    a.LineTo(5, 3);
    a.SetBounds(TRect(1, 2, 3, 4));
    const CCurvePath b(a);
    // Neither copy construction nor assignment transfers the kind: the new object has 0 and an
    // assigned one keeps its own. Segments, flags, current point and bounds do travel.
    EXPECT_EQ(b.kind, 0);
    EXPECT_EQ(b.SegmentCount(), 2);
    EXPECT_EQ(b.CornerFlags(), a.CornerFlags());
    EXPECT_EQ(b.currentX, 5);
    EXPECT_EQ(b.bounds.height, 4);
    CCurvePath c;
    c.SetKind(1);
    c = a;
    EXPECT_EQ(c.kind, 1);
    // Copying onto itself must not clear the segments before they are read.
    c.CopyFrom(c);
    EXPECT_EQ(c.SegmentCount(), 2);
}

TEST(Curve_Nearest, PointAndParameterOnTheCurve)
{
    CCurvePath path(0, 0);
    AddStraightCubic(path, 100);
    path.LineTo(100, 100);
    int segment = -1;
    double t = -1;
    const double d = NearestCurvePoint(path, 37.2, 5, segment, t);
    EXPECT_EQ(segment, 0);
    EXPECT_NEAR(d, 5, 0.05);
    // On this cubic x = 100t, so the foot of the point at x = 37.2 has t = 0.372. The tolerances
    // allow for a search that is not exact.
    EXPECT_NEAR(t, 0.372, 0.003);
    NearestCurvePoint(path, 104, 60, segment, t);
    EXPECT_EQ(segment, 1);
    double x = 0, y = 0;
    // The position is checked rather than t, because a LineTo is not evenly paced: y = 100(3t² -
    // 2t³), so t = 0.6 would already be at 64.8.
    ASSERT_TRUE(path.PointAt(segment, t, x, y));
    EXPECT_EQ(x, 100);
    EXPECT_NEAR(y, 60, 0.5);

    CCurvePath empty;
    // An empty path also returns 0, the same as a point lying on the curve, so callers must check
    // SegmentCount to tell the two apart.
    EXPECT_EQ(NearestCurvePoint(empty, 1, 1, segment, t), 0);
    EXPECT_EQ(segment, 0);
    EXPECT_EQ(t, 0);
}

TEST(Curve_ParamAtX, FindsTheSpanningSegment)
{
    CCurvePath path;
    path.SetSmoothOpen(MakeList({{0, 0}, {40, 0.3}, {100, 1}}), 1.0);
    for (const double x : {0.0, 20.0, 39.0, 40.0, 75.0, 99.0}) {
        int segment = -1;
        double t = -1;
        const double miss = CurveParamAtX(path, x, segment, t);
        // A joint belongs to the segment that starts there: x = 40 is found in segment 1, not at
        // the end of segment 0.
        EXPECT_EQ(segment, x < 40 ? 0 : 1) << x;
        double px = 0, py = 0;
        ASSERT_TRUE(path.PointAt(segment, t, px, py));
        // The result is the horizontal distance still left between the found point and the
        // requested x, not a distance to the curve.
        EXPECT_NEAR(miss, std::fabs(px - x), 1e-12) << x;
        EXPECT_LT(miss, 0.5) << x;
    }
    CCurvePath empty;
    int segment = -1;
    double t = -1;
    EXPECT_EQ(CurveParamAtX(empty, 5, segment, t), 0);
    EXPECT_EQ(segment, 0);
}

TEST(Curve_NullProgress, AnswersStop)
{
    TNumberVariant report;
    report.SetNumber(50);
    // This is not the same as having no callback: NoProgressCallback gives a null pointer, for
    // which ReportProgress answers 1 and work goes on, while this function answers 0.
    EXPECT_EQ(NullProgress(report), 0);
}

}  // namespace curve_test
} // namespace vorn
