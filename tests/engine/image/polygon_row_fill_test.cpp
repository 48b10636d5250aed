/*
 * Runs four polygon row fills over shapes with known pixels: even-odd and non-zero on one scanline
 * per row, and both rules again on sub-scanlines. Point lists become closed outlines in a prepared
 * edge table, TFixture sends rows of its own image through the chosen fill, and the tests read
 * back the pixels and the bounds gathered on the way. All rows of a fixture share one coverage
 * scratch, which must be zero before each row, so it is checked after each. Edges added once the
 * table is built are followed by another Prepare.
 */
#include "engine/image/polygon_row_fill.h"

#include "engine/blend/blend_kernels.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/support/point_list.h"
#include "engine/support/polygon_edges.h"
#include "engine/support/polygon_fill.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vorn {
namespace polygon_row_fill_test {

constexpr TBpp32 kColour = 0xff3366ccu;

// Both orders start at the same corner and visit the same four points, only in opposite
// directions. Even-odd results do not change with that, while winding counts change sign. The
// closing edge is left to BuildEdges.
TPointList Square(double x0, double y0, double x1, double y1, bool reversed)
{
    TPointList l;
    l.Push(x0, y0);
    if (reversed) {
        l.Push(x0, y1);
        l.Push(x1, y1);
        l.Push(x1, y0);
    } else {
        l.Push(x1, y0);
        l.Push(x1, y1);
        l.Push(x0, y1);
    }
    return l;
}

// The closed outlines of every list, prepared.
void BuildEdges(const std::vector<TPointList>& lists, TPolygonEdges& edges)
{
    edges.Clear();
    for (const TPointList& l : lists) {
        // The modulo joins the last point to the first. In a square that is not reversed, i = 3
        // gives the left side; without it a row would meet the right side alone and have an odd
        // count.
        for (std::size_t i = 0; i < l.Size(); ++i)
            edges.Add(&l[i], &l[(i + 1) % l.Size()]);
    }
    edges.Prepare();
}

// Each value selects a routine in TFixture::Run. That switch has no default, so a value without a
// case there would paint nothing.
enum class Fill { EvenOdd, NonZero, AA, AANonZero };

const char* Name(Fill f)
{
    switch (f) {
    case Fill::EvenOdd: return "even-odd";
    case Fill::NonZero: return "non-zero";
    case Fill::AA: return "sub-scanline even-odd";
    case Fill::AANonZero: return "sub-scanline non-zero";
    }
    return "?";
}

// Runs one row fill over rows y0..y1 with a fresh zero scratch and checks that
// the scratch comes back zero.
struct TFixture {
    CImage32 image;
    CImage8 coverage;
    // Carries the anti-aliasing switch in and the painted bounds out. Run does not reset it, so
    // the bounds grow over the rows filled with one fixture.
    TPolygonFill options;

    // The scratch has four rows and is seven columns wider than the image, so the fills work with
    // two different row widths.
    TFixture(int w, int h, TBpp32 background) : image(w, h), coverage(w + 7, 4)
    {
        image.Fill(background);
        coverage.Fill(0);
    }

    // Both end rows are included, and a row may lie outside the image. The assertion leaves only
    // Run, which has to stay void for it; the calling test goes on with the rows painted so far.
    void Run(Fill f, const TPolygonEdges& edges, int y0, int y1, TBpp32 colour = kColour, int opacity = 255)
    {
        for (int y = y0; y <= y1; ++y) {
            TPolygonRowJob job;
            job.image = &image;
            job.coverage = &coverage;
            job.y = y;
            job.colour = colour;
            job.opacity = opacity;
            job.options = &options;
            job.edges = &edges;
            switch (f) {
            case Fill::EvenOdd: FillPolygonRow32(image, y, colour, opacity, options, edges); break;
            case Fill::NonZero: FillPolygonRowNonZero32(job); break;
            case Fill::AA: FillPolygonRowAA32(job); break;
            case Fill::AANonZero: FillPolygonRowAANonZero32(job); break;
            }
            // Coverage left behind would be added to the next row, so the row that caused it is
            // named here and not a later one that shows the damage.
            ASSERT_TRUE(coverage.IsClear()) << Name(f) << " row " << y;
        }
    }

    // '#' for `on`, '.' for `off`, '?' for anything else.
    std::string Row(int y, TBpp32 on, TBpp32 off) const
    {
        std::string s;
        for (int x = 0; x < image.width; ++x) {
            const TBpp32 p = image.GetPixel(x, y);
            // A '?' is a pixel that was painted with another value, such as a partly covered one
            // or one blended twice.
            s += p == on ? '#' : p == off ? '.' : '?';
        }
        return s;
    }
};

TEST(PolygonRowFill_Rules, NestedSquaresGiveARingOrAFullSquare)
{
    // Outer square 2..18, inner 6..14, whole pixels. Even-odd always leaves
    // the hole; non-zero fills it when both squares wind the same way.
    for (Fill f : {Fill::EvenOdd, Fill::NonZero, Fill::AA, Fill::AANonZero}) {
        // The same direction gives the inner square a winding of 2, which is painted; the opposite
        // one gives 1 - 1 = 0, a hole.
        for (bool innerReversed : {false, true}) {
            for (int opacity : {255, 128}) {
                const std::vector<TPointList> lists = {Square(2, 2, 18, 18, false),
                                                       Square(6, 6, 14, 14, innerReversed)};
                TPolygonEdges edges;
                BuildEdges(lists, edges);
                TFixture fx(20, 20, 0);
                fx.Run(f, edges, 0, 19, kColour, opacity);
                const bool hole = f == Fill::EvenOdd || f == Fill::AA || innerReversed;
                // A transparent pixel takes the colour with the opacity as alpha.
                const TBpp32 on = (kColour & 0x00ffffffu) | (static_cast<TBpp32>(opacity) << 24);
                for (int y = 0; y < 20; ++y) {
                    std::string want;
                    for (int x = 0; x < 20; ++x) {
                        const bool outer = x >= 2 && x < 18 && y >= 2 && y < 18;
                        const bool inner = x >= 6 && x < 14 && y >= 6 && y < 14;
                        want += outer && !(inner && hole) ? '#' : '.';
                    }
                    ASSERT_EQ(fx.Row(y, on, 0), want) << Name(f) << (innerReversed ? " opposite" : " same")
                                                      << " opacity " << opacity << " row " << y;
                }
                // Rows 0, 1, 18 and 19 meet no edge and must not stretch the bounds, so 16 rows
                // from row 2 remain.
                EXPECT_EQ(fx.options.bounds.x, 2) << Name(f);
                EXPECT_EQ(fx.options.bounds.y, 2) << Name(f);
                EXPECT_EQ(fx.options.bounds.height, 16) << Name(f);
            }
        }
    }
}

TEST(PolygonRowFill_Rules, OverlapOfSquaresIsPaintedOnceUnderNonZero)
{
    // Below full opacity the union must be uniform: the spans that meet at the
    // overlap's ends go through the coverage row and never blend twice.
    for (bool reversed : {false, true}) {
        for (bool antialias : {false, true}) {
            // The overlap runs from 6.25 to 11.5. Rounded, that is pixels 6 to 11. Anti-aliased,
            // it starts a quarter into pixel 6 and ends halfway through pixel 11, so those two are
            // the '?' when opposite winding cuts the overlap out.
            const std::vector<TPointList> lists = {Square(1, 0, 11.5, 4, false), Square(6.25, 0, 17, 4, reversed)};
            TPolygonEdges edges;
            BuildEdges(lists, edges);
            TFixture fx(20, 4, 0xffffffffu);
            fx.options.antialias = antialias;
            fx.Run(Fill::NonZero, edges, 0, 3, 0xff000000u, 100);
            // A single blend by the kernel is the reference; a pixel blended twice would be darker
            // and show as '?'.
            TBpp32 on = 0xffffffffu;
            BlendNormal32(on, 0xff000000u, 100);
            const std::string got = fx.Row(2, on, 0xffffffffu);
            if (!antialias)
                EXPECT_EQ(got, reversed ? ".#####......#####..." : ".################...") << "rounded";
            else
                EXPECT_EQ(got, reversed ? ".#####?....?#####..." : ".################...") << "anti-aliased";
        }
    }
}

TEST(PolygonRowFill_Crossings, VerticesOnTheScanlineAreCountedOnce)
{
    // Each shape puts a vertex exactly on row 5's tested scanline.
    const double v = 5.5 + kScanlineShift;
    struct Case {
        const char* what;
        std::vector<TPointList> lists;
        const char* row5;
    };
    const auto list = [](std::initializer_list<TPointD> pts) {
        TPointList l;
        for (const TPointD& p : pts)
            l.Push(p);
        return l;
    };
    // The expected rows mean that an edge counts at its upper end and not at its lower one. The
    // wedge tip then gives one crossing, at 10, to pair with the left side at 0. Both edges of the
    // peak start on the scanline and form an empty pair at 5; a single crossing there would pair
    // with the bar's left side and paint from 5 to 12. The square that starts at v is painted, the
    // one that ends there is not.
    const Case cases[] = {
        {"wedge tip", {list({{0, 0}, {10, v}, {0, 20}})}, "##########.........."},
        {"peak beside a bar", {list({{5, v}, {10, 15}, {0, 15}}), Square(12, 0, 18, 20, false)},
         "............######.."},
        {"top edge", {Square(0, v, 10, 20, false)}, "##########.........."},
        {"bottom edge", {Square(0, 0, 10, v, false)}, "...................."},
    };
    for (const Case& c : cases) {
        TPolygonEdges edges;
        BuildEdges(c.lists, edges);
        for (Fill f : {Fill::EvenOdd, Fill::NonZero}) {
            TFixture fx(20, 8, 0);
            fx.Run(f, edges, 5, 5);
            EXPECT_EQ(fx.Row(5, kColour, 0), c.row5) << c.what << ", " << Name(f);
        }
    }
}

TEST(PolygonRowFill_Crossings, MoreThan255CrossingsPaintNothing)
{
    // n thin bars, two crossings each, plus an optional lone edge.
    struct Case {
        int bars;
        bool loneEdge;
        bool painted;
    };
    // 127 bars give 254 crossings, which fit. The lone edge makes 255, still within the limit but
    // odd, and 128 bars give 256, one too many.
    const Case cases[] = {{127, false, true}, {127, true, false}, {128, false, false}};
    for (const Case& c : cases) {
        std::vector<TPointList> lists;
        for (int i = 0; i < c.bars; ++i)
            lists.push_back(Square(4 * i, 0, 4 * i + 2, 4, false));
        TPolygonEdges edges;
        BuildEdges(lists, edges);
        // Runs from above the image to below it, so row 2 meets it once, to the right of every
        // bar.
        const TPointD lone0{1000, -1}, lone1{1000, 9};
        if (c.loneEdge) {
            edges.Add(&lone0, &lone1);
            edges.Prepare();
        }
        for (Fill f : {Fill::EvenOdd, Fill::NonZero, Fill::AA, Fill::AANonZero}) {
            TFixture fx(1024, 4, 0);
            fx.Run(f, edges, 2, 2);
            // The single-scanline winding walk needs no even count: the lone
            // edge only ends the last span.
            const bool painted = c.painted || (f == Fill::NonZero && c.bars == 127);
            // Pixel 0 belongs to the first bar, so it tells whether the whole row was given up and
            // not just the spans past the limit.
            EXPECT_EQ(fx.image.GetPixel(0, 2) == kColour, painted) << c.bars << " bars, " << Name(f);
            EXPECT_EQ(fx.options.bounds.IsNull(), !painted) << c.bars << " bars, " << Name(f);
        }
    }
}

TEST(PolygonRowFill_Spans, RoundedEndsAntialiasedEndsAndBounds)
{
    struct Case {
        double x0, x1;
        const char* rounded;
        int boundsX, boundsRight;
    };
    // A rounded span runs from its rounded start up to, but not including, its rounded end, and
    // has at least one pixel: 2.2 to 5.7 paints 2 to 5, and 2.2 to 2.4 still paints pixel 2. The
    // bounds take the start rounded down and the end rounded up, clipped to 0 and the width: 2.6
    // to 2.8 gives 2 to 3, and 40 becomes 12.
    const Case cases[] = {
        {2.2, 2.4, "..#.........", 2, 3},
        {2.2, 5.7, "..####......", 2, 6},
        {2.6, 2.8, "...#........", 2, 3},
        {-3.0, 4.0, "####........", 0, 4},
        {9.5, 40.0, "..........##", 9, 12},
    };
    for (const Case& c : cases) {
        const std::vector<TPointList> lists = {Square(c.x0, 0, c.x1, 3, false)};
        TPolygonEdges edges;
        BuildEdges(lists, edges);
        for (bool antialias : {false, true}) {
            TFixture fx(12, 3, 0);
            fx.options.antialias = antialias;
            fx.Run(Fill::EvenOdd, edges, 1, 1);
            // boundsRight itself belongs to the bounds, hence the + 1. Both kinds of ends must
            // give the same rectangle.
            EXPECT_EQ(fx.options.bounds, TRect(c.boundsX, 1, c.boundsRight - c.boundsX + 1, 1))
                << c.x0 << ".." << c.x1 << (antialias ? " anti-aliased" : "");
            if (!antialias) {
                EXPECT_EQ(fx.Row(1, kColour, 0), c.rounded) << c.x0 << ".." << c.x1;
                continue;
            }
            // Anti-aliased ends are the span routine's, given the crossing
            // positions unchanged.
            CImage32 want(12, 3);
            want.Fill(0);
            want.FillSpanF(c.x0, c.x1, 1, kColour, 255);
            for (int x = 0; x < 12; ++x)
                EXPECT_EQ(fx.image.GetPixel(x, 1), want.GetPixel(x, 1)) << c.x0 << ".." << c.x1 << " x " << x;
        }
    }

    // A row without spans, and rows outside the image, change nothing.
    const std::vector<TPointList> lists = {Square(2, 0, 5, 3, false)};
    TPolygonEdges edges;
    BuildEdges(lists, edges);
    for (Fill f : {Fill::EvenOdd, Fill::NonZero, Fill::AA, Fill::AANonZero}) {
        TFixture fx(12, 6, 0);
        // The square ends at y = 3, so rows 4 and 5 are inside the image but meet no edge. Rows -1
        // and 6 lie just outside its six rows.
        fx.Run(f, edges, 4, 5);
        fx.Run(f, edges, -1, -1);
        fx.Run(f, edges, 6, 6);
        EXPECT_TRUE(fx.options.bounds.IsNull()) << Name(f);
        EXPECT_TRUE(fx.image.IsUniform(0)) << Name(f);
    }
}

TEST(PolygonRowFill_SubScanlines, PartialCoverageIsTheShareOfCoveredSubScanlines)
{
    // Rectangle 0..10 wide; the bottom at 10.5 covers two of row 10's four
    // sub-scanlines, the right side at 10.5 half of pixel 10 when the ends are
    // anti-aliased.
    const std::vector<TPointList> lists = {Square(0, 0, 10.5, 10.5, false)};
    TPolygonEdges edges;
    BuildEdges(lists, edges);
    // Two of four sub-scanlines make half of 255, 127.5, which is cut to 127. The corner below has
    // a quarter, 63.75, cut to 63.
    const TBpp32 half = (kColour & 0x00ffffffu) | (127u << 24);
    for (Fill f : {Fill::AA, Fill::AANonZero}) {
        TFixture fx(12, 12, 0);
        fx.options.antialias = true;
        fx.Run(f, edges, 0, 11);
        EXPECT_EQ(fx.image.GetPixel(3, 9), kColour) << Name(f);
        EXPECT_EQ(fx.image.GetPixel(3, 10), half) << Name(f);
        EXPECT_EQ(fx.image.GetPixel(10, 9), half) << Name(f);
        // Corner: half of the sub-scanlines, each covering half the pixel.
        EXPECT_EQ(fx.image.GetPixel(10, 10), (kColour & 0x00ffffffu) | (63u << 24)) << Name(f);
        EXPECT_EQ(fx.image.GetPixel(11, 9), 0u) << Name(f);
        EXPECT_EQ(fx.image.GetPixel(3, 11), 0u) << Name(f);
        EXPECT_EQ(fx.options.bounds, TRect(0, 0, 11, 11)) << Name(f);
    }
}

TEST(PolygonRowFill_SubScanlines, CoverageMeetsEachKindOfPixel)
{
    // Row 9 is covered fully, row 10 by half (t = 127).
    const std::vector<TPointList> lists = {Square(0, 0, 4, 10.5, false)};
    TPolygonEdges edges;
    BuildEdges(lists, edges);
    struct Case {
        const char* what;
        TBpp32 background, colour;
        int row;
        std::function<TBpp32(TBpp32, TBpp32, int)> expected;
    };
    // The expected values come from the blend kernels themselves, so the cases check which
    // treatment the fill picks for a given background alpha, colour alpha and coverage.
    const auto keepAlpha = [](TBpp32 p, TBpp32 c, int t) {
        BlendNormalKeepAlpha32(p, c, static_cast<std::uint8_t>(t));
        return p;
    };
    const auto over = [](TBpp32 p, TBpp32 c, int t) {
        BlendNormal32(p, c, static_cast<std::uint8_t>(t));
        return p;
    };
    // The background is fully transparent, so its hidden 0x204060 must not be mixed in: the new
    // colour is taken whole and only its alpha is scaled. For t = 127 and alpha 0xc0 that is 127 *
    // 192 / 255 = 95.
    const auto take = [](TBpp32, TBpp32 c, int t) {
        return t == 255 ? c : (c & 0x00ffffffu) | (static_cast<TBpp32>(t * (c >> 24) / 255) << 24);
    };
    const auto replace = [](TBpp32, TBpp32 c, int) { return c; };
    const Case cases[] = {
        {"full over opaque", 0xff204060u, 0xffc08040u, 9, replace},
        {"full translucent colour over opaque", 0xff204060u, 0x80c08040u, 9, keepAlpha},
        {"half over opaque", 0xff204060u, 0xffc08040u, 10, keepAlpha},
        {"half over translucent", 0x60204060u, 0xffc08040u, 10, over},
        {"full translucent colour over translucent", 0x60204060u, 0x80c08040u, 9, over},
        {"half over transparent", 0x00204060u, 0xc0c08040u, 10, take},
        {"full translucent colour over transparent", 0x00204060u, 0x80c08040u, 9, take},
    };
    for (const Case& c : cases) {
        TFixture fx(6, 12, c.background);
        fx.Run(Fill::AA, edges, c.row, c.row, c.colour);
        const TBpp32 want = c.expected(c.background, c.colour, c.row == 9 ? 255 : 127);
        // If the expectation equalled the background, a fill that painted nothing would pass.
        EXPECT_NE(want, c.background) << c.what;
        EXPECT_EQ(fx.image.GetPixel(1, c.row), want) << c.what;
        EXPECT_EQ(fx.image.GetPixel(5, c.row), c.background) << c.what;
    }
}

TEST(PolygonRowFill_SubScanlines, OddCountOnAnySubScanlineLeavesTheRow)
{
    // A lone edge that starts inside row 3 meets only its lower sub-scanlines.
    std::vector<TPointList> lists = {Square(0, 0, 8, 8, false)};
    TPolygonEdges edges;
    BuildEdges(lists, edges);
    // Sub-scanlines above 3.6 still meet two edges, those below it three. One odd count drops the
    // whole row, the square's part included, while row 2 lies above the edge and is painted.
    const TPointD a{10, 3.6}, b{10, 9};
    edges.Add(&a, &b);
    edges.Prepare();
    for (Fill f : {Fill::AA, Fill::AANonZero}) {
        TFixture fx(12, 8, 0);
        // Run also demands a zero scratch after row 3, so a row given up midway may not leave
        // coverage behind.
        fx.Run(f, edges, 2, 3);
        EXPECT_EQ(fx.image.GetPixel(1, 2), kColour) << Name(f);
        EXPECT_EQ(fx.image.GetPixel(1, 3), 0u) << Name(f);
    }
}

TEST(PolygonRowFill_Job, MissingOrSmallScratchPaintsNothing)
{
    const std::vector<TPointList> lists = {Square(0, 0, 8, 8, false)};
    TPolygonEdges edges;
    BuildEdges(lists, edges);
    CImage32 image(10, 4);
    image.Fill(0);
    CImage8 narrow(9, 4), shallow(10, 2);
    narrow.Fill(0);
    shallow.Fill(0);
    // Shared by all the calls, so one look at the bounds after the loop covers every fill.
    TPolygonFill options;
    for (CImage8* scratch : {static_cast<CImage8*>(nullptr), &narrow, &shallow}) {
        TPolygonRowJob job;
        job.image = &image;
        job.coverage = scratch;
        job.y = 1;
        job.colour = kColour;
        job.opacity = 128;
        job.options = &options;
        job.edges = &edges;
        FillPolygonRowAA32(job);
        FillPolygonRowAANonZero32(job);
        // The single-scanline fill is tried only with the missing and the narrow scratch; nothing
        // is expected here of one with two rows.
        if (scratch != &shallow)
            FillPolygonRowNonZero32(job);
    }
    EXPECT_TRUE(image.IsUniform(0));
    EXPECT_TRUE(options.bounds.IsNull());
}

}  // namespace polygon_row_fill_test
} // namespace vorn
