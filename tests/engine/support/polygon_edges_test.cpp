/*
 * Follows a polygon fill from edges to pixels. Edges are added as pointers to their end points,
 * prepared, cut by a slightly shifted scanline into crossings, sorted by x, paired into spans by
 * the even-odd or non-zero rule, and rounded to whole pixels. The tests call Prepare after the
 * last Add and sort before reading crossings in order. An edge table refers to the points in the
 * caller's array, which therefore has to outlive it.
 */
#include "engine/support/polygon_edges.h"
#include "engine/support/polygon_fill.h"
#include "engine/support/scanline_crossings.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vorn {
namespace polygon_edges_test {

TEST(PolygonEdges_Crossing, ShiftedScanlineHalfOpenRangeAndEitherDirection)
{
    // The scanline the rule actually tests, so that ends can lie on it exactly.
    const double c7 = 7.0 + kScanlineShift;
    struct Case {
        const char* what;
        TPointD p0, p1;
        double y;
        bool crosses;
        double x;
    };
    // An edge owns its upper end but not its lower one, whichever way it is listed. The steep edge
    // gains 1 in x over 100 rows, so row 50 gives 4 + 0.5 plus a hundredth of the shift.
    const Case cases[] = {
        {"diagonal down", {0, 10}, {10, 20}, 15.0, true, 5.0 + kScanlineShift},
        {"diagonal up", {10, 20}, {0, 10}, 15.0, true, 5.0 + kScanlineShift},
        {"steep", {4, 0}, {5, 100}, 50.0, true, 4.5 + kScanlineShift / 100},
        {"upper end on the scanline", {3, c7}, {13, c7 + 10}, 7.0, true, 3.0},
        {"upper end on it, listed upwards", {13, c7 + 10}, {3, c7}, 7.0, true, 3.0},
        {"lower end on the scanline", {3, c7 - 10}, {13, c7}, 7.0, false, 0.0},
        {"horizontal on the scanline", {0, c7}, {10, c7}, 7.0, false, 0.0},
        {"above", {0, 0}, {10, 5}, 7.0, false, 0.0},
        {"below", {0, 8}, {10, 12}, 7.0, false, 0.0},
        {"zero length", {2, c7}, {2, c7}, 7.0, false, 0.0},
    };
    for (const Case& c : cases) {
        TPolygonEdges edges;
        edges.Add(&c.p0, &c.p1);
        edges.Prepare();
        double x = -1.0;
        EXPECT_EQ(edges.CrossingX(0, c.y, x), c.crosses) << c.what;
        if (c.crosses) {
            EXPECT_NEAR(x, c.x, 1e-12) << c.what;
        }
    }
}

TEST(PolygonEdges_Crossing, SharedVertexOnTheScanlineCountsOnce)
{
    // A right-pointing wedge whose tip lies exactly on the tested scanline:
    // the edge arriving at the tip ends there, the next one starts there.
    const double v = 5.5 + kScanlineShift;
    // The first edge ends at the tip and is left out, the second starts there and gives x = 10,
    // and the closing edge gives x = 0. Counting the tip twice would make 3, which cannot be
    // paired into spans.
    const TPointD pts[] = {{0, 0}, {10, v}, {0, 20}};
    TPolygonEdges edges;
    for (int i = 0; i < 3; ++i)
        edges.Add(&pts[i], &pts[(i + 1) % 3]);
    edges.Prepare();
    TScanlineCrossings c;
    ASSERT_TRUE(CollectCrossings(edges, 5.5, c));
    SortCrossings(c);
    ASSERT_EQ(c.count, 2);
    EXPECT_DOUBLE_EQ(c.x[0], 0.0);
    EXPECT_DOUBLE_EQ(c.x[1], 10.0);

    // A peak on the scanline gives two crossings at one x, a valley none:
    // either way the count stays even.
    const TPointD peak[] = {{5, v}, {10, 15}, {0, 15}};
    const TPointD valley[] = {{0, 0}, {10, 0}, {5, v}};
    for (const auto* tri : {peak, valley}) {
        TPolygonEdges e;
        for (int i = 0; i < 3; ++i)
            e.Add(&tri[i], &tri[(i + 1) % 3]);
        e.Prepare();
        ASSERT_TRUE(CollectCrossings(e, 5.5, c));
        EXPECT_EQ(c.count, tri == peak ? 2 : 0);
    }
}

TEST(PolygonEdges_Array, PrepareSetsSlopeAndFlagsAndReadBackGuardsTheIndex)
{
    // Slope is the change in x per unit of y: a to b gives 10 / 2 = 5, c to a gives -10 / -12 = 10
    // / 12. The horizontal c to d has no such quotient and is expected to hold 0.
    const TPointD a{0, 0}, b{10, 2}, c{10, 12}, d{4, 12};
    TPolygonEdges edges;
    edges.Add(&a, &b);
    edges.Add(&b, &c);
    edges.Add(&c, &d);
    edges.Add(&c, &a);
    const TPointD* p0 = nullptr;
    const TPointD* p1 = nullptr;
    double slope = -1.0;
    ASSERT_TRUE(edges.Get(0, p0, p1, slope));
    EXPECT_EQ(slope, 0.0) << "not prepared yet";
    edges.Prepare();

    struct Expect {
        double slope;
        bool xMajor, down;
    };
    const Expect expect[] = {{5.0, true, true}, {0.0, false, true}, {0.0, true, false}, {10.0 / 12.0, false, false}};
    for (int i = 0; i < edges.Count(); ++i) {
        bool down = false;
        ASSERT_TRUE(edges.Get(i, p0, p1, slope));
        EXPECT_DOUBLE_EQ(slope, expect[i].slope) << i;
        ASSERT_TRUE(edges.GetFlags(i, p0, p1, down));
        EXPECT_EQ(down, expect[i].down) << i;
        EXPECT_EQ(edges[i].xMajor, expect[i].xMajor) << i;
    }
    // p0 and p1 still hold the last edge read. Comparing addresses shows that the table hands back
    // the caller's own pointers, not copies of the points.
    EXPECT_EQ(p0, &c);
    EXPECT_EQ(p1, &a);

    bool down = false;
    double x = 0.0;
    EXPECT_FALSE(edges.Get(-1, p0, p1, slope));
    EXPECT_FALSE(edges.GetFlags(4, p0, p1, down));
    EXPECT_FALSE(edges.CrossingX(4, 5.0, x));
    edges.Clear();
    EXPECT_EQ(edges.Count(), 0);
}

TEST(PolygonEdges_Band, TakesEdgesMeetingTheBandEndsIncluded)
{
    // The band runs from y = 10 to 10 + 16 = 26. The edge starting at 27 just misses it, the one
    // from 2 to 3 lies above it, and the last is listed upwards, so selection must work in either
    // direction.
    const TPointD pts[] = {{0, 0}, {0, 10}, {5, 26}, {5, 40}, {9, 27}, {9, 40}, {1, 2}, {1, 3}, {7, 50}, {7, -5}};
    TPolygonEdges edges;
    for (int i = 0; i < 10; i += 2)
        edges.Add(&pts[i], &pts[i + 1]);
    edges.Prepare();
    TPolygonEdges band;
    edges.SelectBand(band, 10, 16);
    ASSERT_EQ(band.Count(), 3);
    EXPECT_EQ(band[0].p0, &pts[0]) << "0..10 ends on the band's top";
    EXPECT_EQ(band[1].p0, &pts[2]) << "26..40 starts on its bottom";
    EXPECT_EQ(band[2].p0, &pts[8]) << "an edge through the whole band";
    EXPECT_TRUE(band[2].down == false && band[2].slope == 0.0) << "copies keep the prepared fields";
}

TScanlineCrossings Crossings(std::vector<std::pair<double, bool>> xs)
{
    // Callers pass short lists already in ascending x; nothing here sorts them or checks the room
    // in the arrays.
    TScanlineCrossings c;
    c.count = static_cast<int>(xs.size());
    for (int i = 0; i < c.count; ++i) {
        c.x[i] = xs[static_cast<std::size_t>(i)].first;
        c.down[i] = xs[static_cast<std::size_t>(i)].second;
    }
    return c;
}

using Spans = std::vector<std::pair<double, double>>;

TEST(ScanlineCrossings_Spans, EvenOddPairsAndSkipsOddCountsAndEmptySpans)
{
    struct Case {
        const char* what;
        std::vector<double> xs;
        Spans spans;
    };
    const Case cases[] = {
        {"two pairs", {1, 4, 6, 9.5}, {{1, 4}, {6, 9.5}}},
        {"odd count", {1, 4, 6}, {}},
        {"none", {}, {}},
        {"zero width", {3, 3, 5, 8}, {{5, 8}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<double, bool>> in;
        for (double x : c.xs)
            in.emplace_back(x, true);
        Spans got;
        ForEachEvenOddSpan(Crossings(in), [&](double a, double b) { got.emplace_back(a, b); });
        EXPECT_EQ(got, c.spans) << c.what;
    }
}

TEST(ScanlineCrossings_Spans, NonZeroFollowsTheWindingAndJoinsTouchingSpans)
{
    struct Case {
        const char* what;
        std::vector<std::pair<double, bool>> xs;
        Spans spans;
    };
    // Counting true as +1 and false as -1, the first case winds -1, -2, -1, 0, so all three
    // stretches are filled. In the opposite case the winding is 0 from 3.25 to 5.75, and the span
    // after that gap keeps its exact start.
    const Case cases[] = {
        // Two overlapping shapes listed alike: three spans covering the union,
        // each later one starting on the whole pixel where the last ended.
        {"same direction", {{1.5, false}, {3.25, false}, {5.75, true}, {7.5, true}},
         {{1.5, 3.25}, {3.0, 5.75}, {5.0, 7.5}}},
        // Listed in opposite directions the overlap winds to 0.
        {"opposite", {{1.5, false}, {3.25, true}, {5.75, true}, {7.5, false}}, {{1.5, 3.25}, {5.75, 7.5}}},
        {"zero width between", {{2, true}, {2, true}, {6, false}, {6, false}}, {{2, 6}}},
    };
    for (const Case& c : cases) {
        Spans got;
        ForEachNonZeroSpan(Crossings(c.xs), [&](double a, double b) { got.emplace_back(a, b); });
        EXPECT_EQ(got, c.spans) << c.what;
    }
}

TEST(ScanlineCrossings_Collect, SortsWithFlagsAndRefusesA256thCrossing)
{
    // n vertical edges at x = n - 1 .. 0, alternating direction.
    std::vector<TPointD> pts;
    pts.reserve(600);
    for (int i = 0; i < 300; ++i) {
        const double x = 299 - i;
        pts.push_back({x, i % 2 ? 10.0 : 0.0});
        pts.push_back({x, i % 2 ? 0.0 : 10.0});
    }
    // 255 crossings are the most that fit, so 256 is the first refusal. The last n edges of pts
    // are taken, so x runs from n - 1 down to 0 and the sorted crossing at position i must have x
    // = i.
    for (int n : {2, 255, 256, 300}) {
        TPolygonEdges edges;
        for (int i = 0; i < n; ++i)
            edges.Add(&pts[2 * i + 2 * (300 - n)], &pts[2 * i + 2 * (300 - n) + 1]);
        edges.Prepare();
        TScanlineCrossings c;
        EXPECT_EQ(CollectCrossings(edges, 5.0, c), n <= 255) << n;
        if (n > 255)
            continue;
        ASSERT_EQ(c.count, n);
        SortCrossings(c);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(c.x[i], i) << n;
            // The edge at x = k came from input index 299 - k.
            EXPECT_EQ(c.down[i], (299 - i) % 2 == 0) << n << " at " << i;
        }
    }
}

TEST(ScanlineCrossings_Round, HalfUpEndsAndClampingKeepsFarSpansOutside)
{
    struct Case {
        double x0, x1;
        int first, last;
    };
    // The first pixel is x0 rounded, the last is x1 rounded less one, but never before the first:
    // 2.2 to 5.7 gives 2 and 6 - 1 = 5, while 2.6 to 2.8 gives 3 and 2, raised to 3.
    const Case cases[] = {
        {2.2, 2.4, 2, 2}, {2.2, 5.7, 2, 5}, {2.6, 2.8, 3, 3}, {-0.4, 3.0, 0, 2}, {-3.0, -0.7, -1, -1},
        {-1e300, -0.7, -1, -1}, {-1e300, 1e300, -1, 21},
    };
    for (const Case& c : cases) {
        // Clamping comes first because converting a value such as 1e300 to int is undefined. The
        // limits lie outside the row, so a span wholly to the left stays at pixel -1 instead of
        // showing up at 0.
        const TPixelSpan s = RoundSpan(ClampSpanEnd(c.x0, 20), ClampSpanEnd(c.x1, 20));
        EXPECT_EQ(s.first, c.first) << c.x0 << ".." << c.x1;
        EXPECT_EQ(s.last, c.last) << c.x0 << ".." << c.x1;
    }
}

TEST(PolygonFill_Options, QualityIsKeptInOneToFourAndGivesTheSubScanlines)
{
    // Out-of-range input is pulled to the nearest limit, not rejected: 9 is stored as 4 and gives
    // 16 sub-scanlines.
    const std::pair<int, int> cases[] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {4, 4}, {5, 4}, {9, 4}};
    for (const auto& [in, stored] : cases) {
        TPolygonFill options;
        options.SetQuality(in);
        EXPECT_EQ(options.Quality(), stored) << in;
        EXPECT_EQ(options.SubScanlineCount(), 4 * stored) << in;
    }
    const TPolygonFill defaults;
    EXPECT_EQ(defaults.Quality(), 1);
    EXPECT_FALSE(defaults.antialias || defaults.supersample);
    EXPECT_TRUE(defaults.bounds.IsNull());
}

}  // namespace polygon_edges_test
} // namespace vorn
