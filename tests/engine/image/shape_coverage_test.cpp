// Scanline coverage of outlines: exact pixels of axis-aligned and half-pixel
// squares, the two fill rules, holes, erasing, rows crossing hundreds of
// edges, and summed coverage against Shapely's exact areas.
#include "engine/image/shape_coverage.h"

#include "engine/support/point_list.h"
#include "engine/support/polygon_fill.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace vorn::test {
namespace shape_coverage_test {

// The ring is left open; the fill joins the last point to the first. All rectangles made with
// rising coordinates run round the same way, which matters when one is nested in another.
TPointList Rect(double x0, double y0, double x1, double y1)
{
    TPointList p;
    p.Push(x0, y0);
    p.Push(x1, y0);
    p.Push(x1, y1);
    p.Push(x0, y1);
    return p;
}

// Both smoothing switches go together, so the tests compare just two modes. The fills also write
// to this object, so separate fills that are compared get one each.
TPolygonFill Options(bool aa)
{
    TPolygonFill o;
    o.antialias = aa;
    o.supersample = aa;
    return o;
}

// ASSERT_TRUE returns from the enclosing function, which therefore has to be void; the caller gets
// its image through the reference.
void Size(TiledImage8& t, int w = 300, int h = 200)
{
    ASSERT_TRUE(t.Resize(w, h));
}

// Gives the covered area in pixels: a value of 255 counts as 1 and 127 as about a half. It equals
// the shape's area when the shape lies wholly on the image and is filled with 255.
double Sum(const TiledImage8& t)
{
    double s = 0.0;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            s += t.GetPixel(x, y);
    return s / 255.0;
}

TEST(ShapeCoverage_Squares, WholePixelSquareIsTheSameHardOrAntiAliased)
{
    for (bool aa : {false, true}) {
        TiledImage8 t;
        Size(t);
        TPolygonFill o = Options(aa);
        // Filling with 200 rather than 255 shows that a fully covered pixel takes the given value,
        // not the coverage itself.
        ASSERT_TRUE(FillPointsTiled8(t, Rect(10, 10, 20, 20), 200, 255, o));
        for (int y = 5; y < 25; ++y)
            for (int x = 5; x < 25; ++x) {
                const bool in = x >= 10 && x < 20 && y >= 10 && y < 20;
                ASSERT_EQ(t.GetPixel(x, y), in ? 200 : 0) << aa << " " << x << "," << y;
            }
    }
}

TEST(ShapeCoverage_Squares, HalfPixelSquareWeighsItsEdges)
{
    TiledImage8 t;
        Size(t);
    TPolygonFill o = Options(true);
    ASSERT_TRUE(FillPointsTiled8(t, Rect(10.5, 10.5, 20.5, 20.5), 255, 255, o));
    EXPECT_EQ(t.GetPixel(15, 15), 255);
    // Pixel row 10 spans 10 to 11 and the square begins at 10.5, so half of it is covered: 127.5,
    // which comes out as 127 or 128 depending on the side. A corner is covered by a quarter,
    // 63.75, hence 63 or 64.
    EXPECT_EQ(t.GetPixel(15, 10), 127);
    EXPECT_EQ(t.GetPixel(15, 20), 127);
    EXPECT_EQ(t.GetPixel(10, 15), 128);
    EXPECT_EQ(t.GetPixel(20, 15), 127);
    for (int corner : {t.GetPixel(10, 10), t.GetPixel(20, 10), t.GetPixel(10, 20), t.GetPixel(20, 20)})
        EXPECT_TRUE(corner == 64 || corner == 63) << corner;
    EXPECT_EQ(t.GetPixel(9, 15), 0);
    EXPECT_EQ(t.GetPixel(21, 15), 0);
    // The fill reports the touched area back through the options; 10.5 is widened down to the
    // whole pixel 10.
    EXPECT_EQ(o.bounds.x, 10);
    EXPECT_EQ(o.bounds.y, 10);
}

TPointList Star(double cx, double cy, double r)
{
    // A pentagram drawn point to point: its centre pentagon is wound twice.
    TPointList p;
    // Each step turns by 144 degrees, so five steps go round twice before the outline closes. The
    // first point is straight up from the centre, at (150, 20) for the star used below, which is
    // why (150, 35) lies inside a single point.
    for (int k = 0; k < 5; ++k) {
        const double a = -M_PI / 2 + k * 4 * M_PI / 5;
        p.Push(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return p;
}

TEST(ShapeCoverage_Rules, PentagramCentreIsEmptyEvenOddAndFilledNonZero)
{
    for (bool aa : {false, true}) {
        TiledImage8 evenOdd;
        Size(evenOdd);
        TiledImage8 nonZero;
        Size(nonZero);
        TPolygonFill o1 = Options(aa);
        TPolygonFill o2 = Options(aa);
        ASSERT_TRUE(FillPointsTiled8(evenOdd, Star(150, 100, 80), 255, 255, o1));
        ASSERT_TRUE(FillPointsTiled8NonZero(nonZero, Star(150, 100, 80), 255, 255, o2));
        // The winding number here is 2: even, so empty under one rule, and not zero, so filled
        // under the other.
        EXPECT_EQ(evenOdd.GetPixel(150, 100), 0);
        EXPECT_EQ(nonZero.GetPixel(150, 100), 255);
        // A point of the star is filled by both.
        EXPECT_EQ(evenOdd.GetPixel(150, 35), 255);
        EXPECT_EQ(nonZero.GetPixel(150, 35), 255);
    }
}

TEST(ShapeCoverage_Rules, NestedListsCutAHoleAndValueZeroErases)
{
    TiledImage8 t;
        Size(t);
    TPolygonFill o = Options(false);
    // Both rectangles run the same way round, so the hole comes from even-odd counting: (70, 70)
    // lies inside two outlines and (30, 30) inside one.
    ASSERT_TRUE(FillPointListsTiled8(t, {Rect(20, 20, 120, 120), Rect(40, 40, 100, 100)}, 255, 255, o));
    EXPECT_EQ(t.GetPixel(30, 30), 255);
    EXPECT_EQ(t.GetPixel(70, 70), 0);
    EXPECT_EQ(t.GetPixel(110, 110), 255);

    // Erasing through an anti-aliased edge lowers partly covered pixels.
    TiledImage8 e;
        Size(e);
    e.Fill(255);
    TPolygonFill oe = Options(true);
    ASSERT_TRUE(FillPointsTiled8(e, Rect(10.5, 10, 20.5, 20), 0, 255, oe));
    EXPECT_EQ(e.GetPixel(15, 15), 0);
    // The edge at 10.5 covers half of pixel 10, weighed as 128, and erasing takes that share away
    // from 255, leaving 127.
    EXPECT_EQ(e.GetPixel(10, 15), 255 - 128);
    EXPECT_EQ(e.GetPixel(25, 15), 255);
}

TEST(ShapeCoverage_Rules, RefusesDegenerateOrDistantOutlines)
{
    TiledImage8 t;
        Size(t);
    TPolygonFill o = Options(true);
    TPointList two;
    two.Push(1, 1);
    two.Push(50, 50);
    EXPECT_FALSE(FillPointsTiled8(t, two, 255, 255, o));
    // This rectangle ends above the image and the next one starts below its 200 rows. A refusal
    // must also leave the image without tiles, not just return false.
    EXPECT_FALSE(FillPointsTiled8NonZero(t, Rect(10, -90, 50, -10), 255, 255, o));
    EXPECT_FALSE(FillPointsTiled8(t, Rect(10, 300, 50, 400), 255, 255, o));
    EXPECT_FALSE(t.HasTiles());
    // A repeated closing point adds a zero-length edge only.
    TPointList closed = Rect(10, 10, 20, 20);
    closed.Close();
    ASSERT_TRUE(FillPointsTiled8(t, closed, 255, 255, o));
    EXPECT_DOUBLE_EQ(Sum(t), 100.0);
}

// A comb: 150 teeth, each 1 pixel wide with a 1-pixel gap, so every row of
// the teeth crosses 300 edges.
TEST(ShapeCoverage_Rules, ThreeHundredCrossingsOnOneRowFillCompletely)
{
    TPointList comb;
    comb.Push(0, 150);
    for (int i = 0; i < 150; ++i) {
        // Tooth i fills x from 2i to 2i + 1, and the last point of the round leads along the spine
        // to the foot of the next tooth. Tooth 149 is thus column 298 and column 299 is a gap, as
        // the pixel checks below expect.
        comb.Push(2 * i, 10);
        comb.Push(2 * i + 1, 10);
        comb.Push(2 * i + 1, 140);
        comb.Push(2 * i + 2, 140);
    }
    comb.Push(300, 150);
    for (bool aa : {false, true}) {
        for (bool nonZero : {false, true}) {
            TiledImage8 t;
            Size(t, 310, 160);
            TPolygonFill o = Options(aa);
            ASSERT_TRUE(nonZero ? FillPointsTiled8NonZero(t, comb, 255, 255, o) : FillPointsTiled8(t, comb, 255, 255, o));
            // 150 teeth of 1 x 130, the 300 x 10 spine.
            EXPECT_DOUBLE_EQ(Sum(t), 150 * 130 + 300 * 10) << aa << nonZero;
            EXPECT_EQ(t.GetPixel(298, 20), 255);
            EXPECT_EQ(t.GetPixel(299, 20), 0);
        }
    }
}

// --- Shapely ---------------------------------------------------------------

QString ShapelyPython()
{
    // The import is tried as well as the interpreter, because a python3 without Shapely is of no
    // use here. An interpreter that fails to start or to finish in 30 seconds is passed over, and
    // an empty result makes the test skip.
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(candidate, {"-c", "import shapely.geometry, shapely.ops"});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return candidate;
    }
    return QString();
}

// Each case: kind and rings. "simple": one ring; "hole": shell and hole;
// "pair": two simple rings of one orientation, filled as one outline that
// runs round the first, over to the second and round it (the joining edge is
// travelled both ways): even-odd gives their symmetric difference, non-zero
// their union.
const char* const kAreaScript = R"PY(
import sys
from shapely.geometry import Polygon
for line in sys.stdin:
    kind, *rings = line.split('|')
    rings = [[tuple(map(float, p.split(','))) for p in r.split()] for r in rings]
    if kind == 'simple':
        print(Polygon(rings[0]).area, Polygon(rings[0]).area)
    elif kind == 'hole':
        a = Polygon(rings[0], [rings[1]]).area
        print(a, a)
    else:
        a, b = Polygon(rings[0]), Polygon(rings[1])
        print(a.symmetric_difference(b).area, a.union(b).area)
)PY";

// kind is sent to the script as it stands and also picks the fill, so its words must match in both
// places. For "hole" the shell comes first.
struct TShapeCase {
    std::string kind;
    std::vector<TPointList> rings;
};

// Shapes must stay inside the 520 x 420 images of the test, since coverage beyond the border would
// be missing from the sum. Both the fill and Shapely receive these same rings, so no area is
// written down here.
std::vector<TShapeCase> ShapeCases()
{
    std::vector<TShapeCase> cases;
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < 6; ++i) {
        TPointList e;
        e.MakeEllipse(130 + 260 * u(rng), 100 + 200 * u(rng), 80 + 150 * u(rng), 60 + 120 * u(rng), u(rng) * 3.0);
        cases.push_back({"simple", {e}});
    }
    for (int i = 0; i < 6; ++i) {
        // A star-shaped lasso: random radius per angle.
        TPointList p;
        const double cx = 150 + 200 * u(rng), cy = 120 + 100 * u(rng);
        const int n = 40 + static_cast<int>(200 * u(rng));
        for (int k = 0; k < n; ++k) {
            // The angle rises steadily and the radius stays above zero, so the ring cannot cross
            // itself and both rules give one area. With radii below 110 it keeps to x 40..460 and
            // y 10..330.
            const double a = 2 * M_PI * k / n, r = 40 + 70 * u(rng);
            p.Push(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        cases.push_back({"simple", {p}});
    }
    for (int i = 0; i < 4; ++i) {
        TPointList shell, hole;
        shell.MakeEllipse(200, 150, 300, 220, u(rng));
        hole.MakeEllipse(200 + 20 * u(rng), 150 + 10 * u(rng), 120, 80, u(rng));
        cases.push_back({"hole", {shell, hole}});
    }
    for (int i = 0; i < 4; ++i) {
        TPointList a, b;
        a.MakeEllipse(170, 150, 200, 160, 0.3 * i);
        // The second centre moves 10 further right in each round, which changes the overlap, the
        // part where the two rules disagree.
        b.MakeEllipse(230 + 10 * i, 160, 180, 140, -0.2 * i);
        cases.push_back({"pair", {a, b}});
    }
    return cases;
}

// Each ring is closed by repeating its first point before the outline leaves it. The fill's own
// closing edge then runs back from the second ring's start to the first's, cancelling the edge
// that led over. Other kinds give just their first ring.
TPointList Joined(const TShapeCase& c)
{
    if (c.kind != "pair")
        return c.rings[0];
    TPointList joined = c.rings[0];
    joined.Push(c.rings[0][0]);
    for (const TPointD& p : c.rings[1])
        joined.Push(p);
    joined.Push(c.rings[1][0]);
    return joined;
}

TEST(ShapeCoverage_Shapely, SummedCoverageEqualsTheExactAreaOfEitherRule)
{
    const QString python = ShapelyPython();
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with Shapely (Debian python3-shapely) is not installed; cross-check not run";
    const std::vector<TShapeCase> cases = ShapeCases();
    std::ostringstream in;
    // Seventeen digits bring a double back unchanged, so Shapely measures exactly the points that
    // are filled.
    in.precision(17);
    for (const TShapeCase& c : cases) {
        in << c.kind;
        for (const TPointList& ring : c.rings) {
            in << '|';
            for (const TPointD& p : ring)
                in << p.x << ',' << p.y << ' ';
        }
        in << '\n';
    }
    QProcess p;
    p.start(python, {"-c", kAreaScript});
    p.write(QByteArray::fromStdString(in.str()));
    // The script reads until its input ends, so without this it would keep waiting and the wait
    // below would time out.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::istringstream out(p.readAllStandardOutput().toStdString());
    for (const TShapeCase& c : cases) {
        double evenOddArea = 0.0, nonZeroArea = 0.0;
        // Answers come back in the order of the cases, two numbers each. Both are read even for
        // "hole", which uses one, or the following cases would be compared with the wrong areas.
        ASSERT_TRUE(out >> evenOddArea >> nonZeroArea);
        TiledImage8 evenOdd;
            Size(evenOdd, 520, 420);
        TiledImage8 nonZero;
            Size(nonZero, 520, 420);
        TPolygonFill o1 = Options(true);
        TPolygonFill o2 = Options(true);
        // Separate rings go through the list fill, checked for even-odd alone. The others are one
        // outline and run under both rules; for a "pair" the expected areas differ by the overlap,
        // which even-odd leaves empty.
        if (c.kind == "hole") {
            ASSERT_TRUE(FillPointListsTiled8(evenOdd, c.rings, 255, 255, o1));
        } else {
            ASSERT_TRUE(FillPointsTiled8(evenOdd, Joined(c), 255, 255, o1));
            ASSERT_TRUE(FillPointsTiled8NonZero(nonZero, Joined(c), 255, 255, o2));
            EXPECT_NEAR(Sum(nonZero), nonZeroArea, nonZeroArea * 0.005) << c.kind;
        }
        // The tolerance is relative, half a percent, because edge pixels hold rounded coverage: an
        // area of 20000 may be off by 100 pixels.
        EXPECT_NEAR(Sum(evenOdd), evenOddArea, evenOddArea * 0.005) << c.kind;
    }
}

}  // namespace shape_coverage_test
} // namespace vorn::test
