// Outlines and drawing of vector objects, checked against hand-computed
// points and against coverage sampled independently on a fine grid.
#include "engine/document/manga_document.h"
#include "engine/document/engine_settings.h"
#include "engine/document/vector_object.h"
#include "engine/support/curve_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace vorn {
namespace vector_object_render_test {

// Drives one vector object through its two steps: BuildOutline turns the shape into contours in
// target pixels, and Draw or Render paints it into an image. The base fixture supplies a document
// at 600 dpi, a cleared 300 x 300 target and a set of render parameters; the image and page guide
// fixtures build on it. Points are compared as sets, and pixels either with worked positions or
// with Coverage, which samples the ideal shape without using the engine. Parameters and target
// keep their state within a test, so later steps reset them by hand.
TPointList Points(std::initializer_list<TPointD> list)
{
    TPointList out;
    for (const TPointD& p : list)
        out.Push(p);
    return out;
}

// Both lists hold the same points, in any order.
void ExpectSamePointSet(const TPointList& got, std::vector<TPointD> want)
{
    // Equal sizes are needed first: the loop only shows that each point found is wanted, and the
    // count then rules out missing ones.
    ASSERT_EQ(got.Size(), want.size());
    for (const TPointD& p : got) {
        const auto hit = std::find_if(want.begin(), want.end(), [&p](const TPointD& q) {
            return std::fabs(p.x - q.x) < 1e-9 && std::fabs(p.y - q.y) < 1e-9;
        });
        ASSERT_NE(hit, want.end()) << "unexpected point (" << p.x << ", " << p.y << ")";
        // A matched point is used up, so a point that occurs twice must also be wanted twice.
        want.erase(hit);
    }
}

int Alpha(const CImage32& image, int x, int y)
{
    // Alpha is the top byte of a pixel, followed by red, green and blue; 0xff00ff00 is opaque
    // green.
    return static_cast<int>(image.ConstGetPixel(x, y) >> 24);
}

// Fraction of pixel (x, y) inside the shape, from 16 x 16 samples.
double Coverage(const std::function<bool(double, double)>& inside, int x, int y)
{
    // Samples sit at cell centres, from 1/32 to 31/32 of the pixel, never on its border. A count
    // divided by 256 is exact in a double, so callers may compare with 1.0 and 0.0 directly.
    int n = 0;
    for (int j = 0; j < 16; ++j) {
        for (int i = 0; i < 16; ++i)
            n += inside(x + (i + 0.5) / 16, y + (j + 0.5) / 16) ? 1 : 0;
    }
    return n / 256.0;
}

class VectorRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(doc.Reset(400, 300));
        // The images in the tests below are sized against this value: one of 300 dpi is drawn at
        // twice its pixel size.
        doc.SetResolution(600);
        object.SetDocument(&doc);
        ASSERT_TRUE(target.Resize(300, 300));
        // Starting from transparent lets a nonzero alpha stand for "something was painted here".
        target.Fill(0);
    }
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    CMangaVectorObject object;
    CImage32 target;
    TVectorRenderParams params;
};

TEST_F(VectorRenderTest, OutlinesOfBoxKindsInTargetPixels)
{
    // The three settings apply in a fixed order: dx and dy move the object in its own units, the
    // scale multiplies, and the offset is added last in target pixels.
    params.offsetX = 5;
    params.offsetY = 5;
    params.scaleX = 2;
    params.scaleY = 2;
    params.dx = 1;
    params.dy = 1;
    object.SetRect(10, 20, 30, 40);
    TVectorOutline out;
    EXPECT_EQ(object.BuildOutline(out, 300, 300, params), 1);
    // (5 + 2 * 11, 5 + 2 * 21) and a 60 x 80 box.
    ExpectSamePointSet(out.polygon, {{27, 47}, {87, 47}, {87, 127}, {27, 127}});

    // With the same mapping the centre is 5 + 2 * (11 + 15) = 57 and 5 + 2 * (21 + 20) = 87, and
    // the radii are 30 and 40, so each outline point must satisfy that ellipse's equation.
    object.SetEllipse(10, 20, 30, 40);
    ASSERT_EQ(object.BuildOutline(out, 300, 300, params), 1);
    ASSERT_GE(out.polygon.Size(), 16u);
    for (const TPointD& p : out.polygon)
        EXPECT_NEAR(std::pow((p.x - 57) / 30, 2) + std::pow((p.y - 87) / 40, 2), 1.0, 1e-6);

    // A rectangle frame: the band's inner edge r target pixels inside.
    params = TVectorRenderParams();
    object.SetRectFrame(10, 20, 30, 40, 3);
    ASSERT_EQ(object.BuildOutline(out, 300, 300, params), 1);
    ASSERT_EQ(out.contours.size(), 2u);
    // The inner edge comes first: 3 inside a box from (10, 20) to (40, 60) gives 13 to 37 and 23
    // to 57. The outer edge is the box itself.
    ExpectSamePointSet(out.contours[0], {{13, 23}, {37, 23}, {37, 57}, {13, 57}});
    ExpectSamePointSet(out.contours[1], {{10, 20}, {40, 20}, {40, 60}, {10, 60}});

    // The band never gets thinner than one target pixel.
    params.scaleX = params.scaleY = 0.25;
    object.SetFrame(Points({{0, 0}, {80, 0}, {80, 80}, {0, 80}}), 1);
    ASSERT_EQ(object.BuildOutline(out, 300, 300, params), 1);
    // The side of 80 becomes 20, and r would become 0.25; raised to 1, it puts the inner edge at 1
    // and 19.
    ExpectSamePointSet(out.contours[0], {{1, 1}, {19, 1}, {19, 19}, {1, 19}});
}

TEST_F(VectorRenderTest, OutlinesOfLinesAndPolygons)
{
    TVectorOutline out;
    // For a line r is the whole width, half on each side: 4 gives y from -2 to 2. The 1 x 1 target
    // size does not cut the outline.
    object.SetLine(Points({{0, 0}, {10, 0}}), false, 1, 4);
    ASSERT_EQ(object.BuildOutline(out, 1, 1, params), 1);
    ExpectSamePointSet(out.polygon, {{0, -2}, {10, -2}, {10, 2}, {0, 2}});
    // No lower limit for lines: r 1 at scale 0.25 is a quarter pixel wide.
    params.scaleX = params.scaleY = 0.25;
    object.r = 1;
    ASSERT_EQ(object.BuildOutline(out, 1, 1, params), 1);
    ExpectSamePointSet(out.polygon, {{0, -0.125}, {2.5, -0.125}, {2.5, 0.125}, {0, 0.125}});
    object.points = Points({{3, 3}});
    // A single point has no direction to give a band. The call still returns 1, with an empty
    // polygon that replaces the one from before.
    ASSERT_EQ(object.BuildOutline(out, 1, 1, params), 1);
    EXPECT_TRUE(out.polygon.Empty());

    params = TVectorRenderParams();
    params.dx = 2;
    object.SetPolygon(Points({{0, 0}, {10, 0}, {5, 8}}), false, 1);
    ASSERT_EQ(object.BuildOutline(out, 1, 1, params), 1);
    // Only x moves, by dx 2; with the sharp form the corners are the outline.
    ExpectSamePointSet(out.polygon, {{2, 0}, {12, 0}, {7, 8}});

    // Rounded: a smooth closed curve through the points; fewer than three
    // points give nothing.
    object.SetPolygon(Points({{0, 0}, {40, 0}, {40, 40}, {0, 40}}), true, 1);
    ASSERT_EQ(object.BuildOutline(out, 1, 1, params), 1);
    ASSERT_GT(out.polygon.Size(), 8u);
    // The curve must go through its corners, not merely near them. The + 2 is the dx still set in
    // params.
    for (const TPointD& corner : object.points) {
        const bool passes = std::any_of(out.polygon.begin(), out.polygon.end(), [&](const TPointD& p) {
            return std::fabs(p.x - (corner.x + 2)) < 1e-6 && std::fabs(p.y - corner.y) < 1e-6;
        });
        EXPECT_TRUE(passes) << corner.x << ", " << corner.y;
    }
    object.points = Points({{0, 0}, {4, 4}});
    ASSERT_EQ(object.BuildOutline(out, 1, 1, params), 1);
    EXPECT_TRUE(out.polygon.Empty());
}

TEST_F(VectorRenderTest, HandlesAreCollectedOnlyOnRequest)
{
    TVectorOutline out;
    params.collectHandles = true;
    params.dx = 1;
    params.dy = 2;
    object.SetRect(10, 10, 20, 20);
    ASSERT_EQ(object.BuildOutline(out, 1, 1, params), 1);
    // Eight points around the box and the first one again. Index 0 is the moved top-left corner
    // (11, 12), index 4 lies across from it at x 10 + 20 + 1 = 31.
    ASSERT_EQ(out.handles.Size(), 9u);
    EXPECT_DOUBLE_EQ(out.handles[0].x, 11);
    EXPECT_DOUBLE_EQ(out.handles[0].y, 12);
    EXPECT_DOUBLE_EQ(out.handles[4].x, 31);
    EXPECT_DOUBLE_EQ(out.handles[8].x, out.handles[0].x);

    object.SetFrame(Points({{0, 0}, {5, 0}, {5, 5}}), 1);
    ASSERT_EQ(object.BuildOutline(out, 1, 1, params), 1);
    // A frame is closed by repeating its first point, so three corners give four handles; an open
    // line below gives just its three.
    EXPECT_EQ(out.handles.Size(), 4u);
    object.SetLine(Points({{0, 0}, {5, 0}, {5, 5}}), false, 1, 1);
    ASSERT_EQ(object.BuildOutline(out, 1, 1, params), 1);
    EXPECT_EQ(out.handles.Size(), 3u);

    // Without the request the old handles stay.
    params.collectHandles = false;
    object.SetRect(0, 0, 1, 1);
    ASSERT_EQ(object.BuildOutline(out, 1, 1, params), 1);
    // The three handles of the line are still there after building a rectangle, so a caller must
    // not take them for the new shape's.
    EXPECT_EQ(out.handles.Size(), 3u);
}

TEST_F(VectorRenderTest, PlainRectangleFillsWholePixelsWhateverAntiAliasingSays)
{
    object.SetRect(10, 20, 20, 5);
    params.scaleX = params.scaleY = 1.5;
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        target.Fill(0);
        object.aa = true;
        params.aaMode = mode;
        EXPECT_EQ(object.Draw(target, params), 1);
        int painted = 0;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 60; ++x) {
                // At scale 1.5 the columns run from 15 up to 45, itself outside. The bottom edge
                // falls at 37.5, and row 37 is painted whole rather than half, which makes 8 rows.
                const bool inside = x >= 15 && x <= 44 && y >= 30 && y <= 37;
                EXPECT_EQ(target.ConstGetPixel(x, y), inside ? 0xff000000u : 0u) << x << ", " << y;
                painted += inside ? 1 : 0;
            }
        }
        // Guards the loop itself: the expected area must lie wholly within the 60 x 60 pixels
        // looked at.
        EXPECT_EQ(painted, 30 * 8);
    }

    // Below full opacity the rectangle is laid over what is there.
    target.Fill(0xffff0000u);
    object.alpha = 128;
    object.color = 0xff0000ffu;
    params.scaleX = params.scaleY = 1;
    ASSERT_EQ(object.Draw(target, params), 1);
    // Blue at 128 / 255 over opaque red leaves about 127 of red and 128 of blue, and the result
    // stays opaque. The margin of 2 allows for rounding in the blend.
    const TBpp32 p = target.ConstGetPixel(15, 22);
    EXPECT_EQ(p >> 24, 255u);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xff), 127, 2);
    EXPECT_NEAR(static_cast<int>(p & 0xff), 128, 2);
}

TEST_F(VectorRenderTest, EllipseCoverageMatchesFineSampling)
{
    // Centre (60.3, 50.6), radii 40 and 24 in target pixels. The outline is
    // a polygon and the filler samples rows its own way, so pixels are only
    // held to be full (empty) when they lie wholly inside (outside) the
    // ellipse with a margin of one pixel; the area must match closely.
    object.SetEllipse(20, 30, 80, 48);
    params.offsetX = 0.3;
    params.offsetY = -3.4;
    // Makes the test for an ellipse whose radii are grown by the given amount; -1 and 1 give the
    // inner and outer limits between which edge pixels may vary.
    const auto ellipse = [](double grow) {
        return [grow](double x, double y) {
            return std::pow((x - 60.3) / (40 + grow), 2) + std::pow((y - 50.6) / (24 + grow), 2) <= 1.0;
        };
    };
    for (const bool antiAlias : {true, false}) {
        SCOPED_TRACE(antiAlias);
        target.Fill(0);
        // Mode 1 smooths and mode 2 does not; the object's own aa setting is not touched here.
        params.aaMode = antiAlias ? 1 : 2;
        ASSERT_EQ(object.Draw(target, params), 1);
        double area = 0;
        int partial = 0;
        // The window holds the whole ellipse, which spans about 20 to 100 across and 27 to 75
        // down, so the summed alpha is its full area.
        for (int y = 15; y < 90; ++y) {
            for (int x = 10; x < 110; ++x) {
                const int a = Alpha(target, x, y);
                area += a / 255.0;
                partial += a > 0 && a < 255 ? 1 : 0;
                if (Coverage(ellipse(-1), x, y) == 1.0) {
                    EXPECT_EQ(a, 255) << x << ", " << y;
                } else if (Coverage(ellipse(1), x, y) == 0.0) {
                    EXPECT_EQ(a, 0) << x << ", " << y;
                } else if (antiAlias) {
                    EXPECT_NEAR(a / 255.0, Coverage(ellipse(0), x, y), 0.3) << x << ", " << y;
                }
            }
        }
        // The ideal area is about 3016 pixels, and 1.5 percent of that allows an error of some 45.
        EXPECT_NEAR(area, M_PI * 40 * 24, M_PI * 40 * 24 * 0.015);
        // Shows that the mode had an effect: smoothing must leave many part-covered edge pixels,
        // and without it each pixel is either empty or full.
        if (antiAlias) {
            EXPECT_GT(partial, 50);
        } else {
            EXPECT_EQ(partial, 0);
        }
    }
}

TEST_F(VectorRenderTest, SelfCrossingPolygonFollowsTheFillRule)
{
    // A five-pointed star drawn in one stroke: its middle is wound twice.
    TPointList star;
    for (int k = 0; k < 5; ++k) {
        // Each step turns 144 degrees, which skips one corner, so five steps go round twice and
        // close the star. It starts at the top tip, (100, 20).
        const double a = -M_PI / 2 + k * 4 * M_PI / 5;
        star.Push(100 + 80 * std::cos(a), 100 + 80 * std::sin(a));
    }
    object.SetPolygon(star, false, 1);
    for (const bool oddEven : {true, false}) {
        target.Fill(0);
        object.oddEven = oddEven;
        ASSERT_EQ(object.Draw(target, params), 1);
        // The centre is wound twice: an even count is outside under the odd-even rule, while the
        // other rule fills whatever is wound at all.
        EXPECT_EQ(Alpha(target, 100, 100), oddEven ? 0 : 255);
        // A point of the star is filled either way.
        EXPECT_EQ(Alpha(target, 100, 40), 255);
    }
}

// The scale lets one table of corners serve twice: unscaled for the object, and already in target
// pixels for the reference curve.
TPointList PointsOf(const std::vector<TPointD>& points, double scale)
{
    TPointList out;
    for (const TPointD& p : points)
        out.Push(scale * p.x, scale * p.y);
    return out;
}

// However far a damaged file throws the handles or corners of a rounded
// polygon, its outline takes no more points per segment than the target's
// width plus height and a few: a preview of a few hundred bytes must not
// ask for millions of points.
TEST_F(VectorRenderTest, RoundedPolygonOutlineIsBoundedByItsTarget)
{
    const struct {
        const char* what;
        std::vector<TPointD> corners;
        // The rate passed on to SetPolygon; 65536 is what throws the handles far out, while the
        // last case uses 1 and puts the corners themselves far away.
        double rate;
        int side;
    } cases[] = {
        {"handles far beyond a preview", {{2, 3}, {37, 5}, {30, 38}, {4, 30}}, 65536, 40},
        {"handles far beyond the page", {{20, 30}, {260, 40}, {200, 250}}, 65536, 300},
        {"corners far around the page", {{-1e6, 20}, {1e6, 30}, {0, 1e6}}, 1, 300},
    };
    for (const auto& c : cases) {
        object.SetPolygon(PointsOf(c.corners, 1), true, c.rate);
        TVectorOutline out;
        ASSERT_EQ(object.BuildOutline(out, c.side, c.side, params), 1);
        // The curve is closed, so it has as many segments as corners.
        const std::size_t segments = c.corners.size();
        // The lower limit keeps a collapsed outline from passing: each segment must still be drawn
        // as a curve.
        EXPECT_GT(out.polygon.Size(), 5 * segments) << c.what;
        // For four corners on a side of 40 the limit is 1 + 4 * (80 + 16) = 385 points; for three
        // corners on 300 it is 1 + 3 * 616 = 1849.
        EXPECT_LE(out.polygon.Size(), 1 + segments * (2 * c.side + 16)) << c.what;
    }
}

// Ordinary rounded polygons, on the target or partly off it, full size or
// as a preview, fill exactly the pixels their whole flattening fills.
TEST_F(VectorRenderTest, OrdinaryRoundedPolygonsDrawAsTheirWholeFlattening)
{
    const struct {
        const char* what;
        std::vector<TPointD> corners;
        double rate;
        bool oddEven;
        double scale;
        int side;
        // Tells whether the bounded outline is expected to hold fewer points than the full
        // flattening.
        bool partlyOff;
    } cases[] = {
        {"on the page", {{20, 30}, {260, 40}, {200, 250}, {40, 180}}, 0.6, false, 1, 300, false},
        {"self-crossing, odd-even", {{20, 30}, {260, 250}, {260, 40}, {30, 270}}, 1, true, 1, 300, false},
        {"partly off the page", {{-150, -100}, {250, 20}, {420, 280}, {120, 200}, {-80, 350}}, 1, false, 1, 300,
         true},
        {"preview", {{0, 0}, {400, 20}, {350, 300}, {30, 260}}, 0.2, false, 0.1, 40, false},
        {"preview partly off", {{-300, 40}, {500, 20}, {700, 390}, {30, 260}}, 0.8, false, 0.1, 40, true},
    };
    for (const auto& c : cases) {
        object.SetPolygon(PointsOf(c.corners, 1), true, c.rate);
        object.oddEven = c.oddEven;
        object.aa = true;
        params.scaleX = params.scaleY = c.scale;
        CImage32 drawn;
        CImage32 whole;
        ASSERT_TRUE(drawn.Resize(c.side, c.side));
        ASSERT_TRUE(whole.Resize(c.side, c.side));
        drawn.Fill(0);
        whole.Fill(0);
        ASSERT_EQ(object.Draw(drawn, params), 1);

        TVectorOutline reference;
        // Builds the ordinary outline first, so that its point count can be noted and only the
        // polygon replaced; the other parts of the outline stay as Render expects them.
        ASSERT_EQ(object.BuildOutline(reference, c.side, c.side, params), 1);
        const std::size_t shown = reference.polygon.Size();
        CCurvePath path;
        // The curve is made from corners already scaled to target pixels, so that it is flattened
        // at the same size as the outline it stands in for.
        path.SetSmoothThrough(PointsOf(c.corners, c.scale), c.rate);
        reference.polygon.Clear();
        path.Flatten(reference.polygon);
        // Must hold both ways: shapes partly off the target lose points, and shapes on it lose
        // none.
        EXPECT_EQ(shown < reference.polygon.Size(), c.partlyOff) << c.what << ": segments off the target drop";
        // Render takes the outline it is handed, so this image is filled from the complete
        // flattening, while Draw above built its own.
        ASSERT_EQ(object.Render(whole, params, reference, -1), 1);

        int painted = 0;
        int differing = 0;
        for (int y = 0; y < c.side; ++y) {
            for (int x = 0; x < c.side; ++x) {
                painted += Alpha(whole, x, y) != 0 ? 1 : 0;
                differing += drawn.ConstGetPixel(x, y) != whole.ConstGetPixel(x, y) ? 1 : 0;
            }
        }
        // Two blank images would also be equal; at least a tenth of the target has to be painted
        // for the comparison to mean anything.
        EXPECT_GT(painted, c.side * c.side / 10) << c.what;
        EXPECT_EQ(differing, 0) << c.what;
    }
}

TEST_F(VectorRenderTest, LineIsAFilledBandWithSquareEnds)
{
    object.SetLine(Points({{10.5, 20.25}, {60.5, 20.25}}), false, 1, 6);
    // Width 6 around y 20.25 gives 17.25 to 23.25. The ends stop at the end points, with nothing
    // added beyond 10.5 and 60.5.
    const auto inside = [](double x, double y) { return x >= 10.5 && x <= 60.5 && y >= 17.25 && y <= 23.25; };
    ASSERT_EQ(object.Draw(target, params), 1);
    for (int y = 10; y < 30; ++y) {
        for (int x = 0; x < 70; ++x) {
            const double c = Coverage(inside, x, y);
            // Only pixels wholly inside or wholly outside are held to a value; those cut by an
            // edge are left open.
            if (c == 1.0) {
                EXPECT_EQ(Alpha(target, x, y), 255) << x << ", " << y;
            } else if (c == 0.0) {
                EXPECT_EQ(Alpha(target, x, y), 0) << x << ", " << y;
            }
        }
    }
}

TEST_F(VectorRenderTest, FramesAreBandsInsideTheirPolygon)
{
    // Four corners of an axis-parallel rectangle: never smoothed.
    const TPointList corners = Points({{10.5, 10.5}, {50.5, 10.5}, {50.5, 40.5}, {10.5, 40.5}});
    object.SetFrame(corners, 3);
    object.aa = true;
    ASSERT_EQ(object.Draw(target, params), 1);
    // The hole is 3 inside each edge: 10.5 + 3 = 13.5 and 50.5 - 3 = 47.5, and likewise down the
    // page.
    const auto band = [](double x, double y) {
        const bool outer = x >= 10.5 && x <= 50.5 && y >= 10.5 && y <= 40.5;
        const bool hole = x > 13.5 && x < 47.5 && y > 13.5 && y < 37.5;
        return outer && !hole;
    };
    int partial = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            const int a = Alpha(target, x, y);
            partial += a > 0 && a < 255 ? 1 : 0;
            const double c = Coverage(band, x, y);
            if (c == 1.0) {
                EXPECT_EQ(a, 255) << x << ", " << y;
            } else if (c == 0.0) {
                EXPECT_EQ(a, 0) << x << ", " << y;
            }
        }
    }
    // The edges fall on half pixels and aa is on, yet no pixel may be part covered. This separates
    // the unsmoothed case from the one that follows.
    EXPECT_EQ(partial, 0);

    // The same rectangle with a point doubled is smoothed.
    target.Fill(0);
    object.SetFrame(Points({{10.5, 10.5}, {50.5, 10.5}, {50.5, 10.5}, {50.5, 40.5}, {10.5, 40.5}}), 3);
    ASSERT_EQ(object.Draw(target, params), 1);
    partial = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            const int a = Alpha(target, x, y);
            partial += a > 0 && a < 255 ? 1 : 0;
        }
    }
    // The doubled corner makes five points of the same outline, so it is no longer taken for a
    // plain rectangle and its half-pixel edges turn into part-covered pixels.
    EXPECT_GT(partial, 20);

    // r 1 at scale 0.25 still leaves a band of one target pixel.
    target.Fill(0);
    params.scaleX = params.scaleY = 0.25;
    object.SetFrame(Points({{0, 0}, {80, 0}, {80, 80}, {0, 80}}), 1);
    ASSERT_EQ(object.Draw(target, params), 1);
    // The side of 80 becomes 20 pixels, 0 to 19. The band takes up columns 0 and 19 alone, so 1
    // and 18 are already empty.
    EXPECT_EQ(Alpha(target, 0, 10), 255);
    EXPECT_EQ(Alpha(target, 1, 10), 0);
    EXPECT_EQ(Alpha(target, 10, 0), 255);
    EXPECT_EQ(Alpha(target, 19, 10), 255);
    EXPECT_EQ(Alpha(target, 18, 10), 0);
}

// A rectangle is accepted clockwise or counter-clockwise and from different starting corners, with
// the same position and size as result. A doubled corner, an edge off by half a unit and a list of
// three points are refused.
TEST(VectorRender_AxisAlignedRect, RecognisesBothVertexOrders)
{
    struct Case {
        TPointList points;
        bool ok;
        double x, y, w, h;
    };
    const Case cases[] = {
        {Points({{1, 2}, {11, 2}, {11, 7}, {1, 7}}), true, 1, 2, 10, 5},
        {Points({{1, 2}, {1, 7}, {11, 7}, {11, 2}}), true, 1, 2, 10, 5},
        {Points({{11, 7}, {1, 7}, {1, 2}, {11, 2}}), true, 1, 2, 10, 5},
        {Points({{11, 7}, {11, 2}, {1, 2}, {1, 7}}), true, 1, 2, 10, 5},
        {Points({{1, 2}, {11, 2}, {11, 2}, {11, 7}, {1, 7}}), false, -1, -1, -1, -1},
        {Points({{1, 2}, {11, 2.5}, {11, 7}, {1, 7}}), false, -1, -1, -1, -1},
        {Points({{1, 2}, {11, 2}, {11, 7}}), false, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        // Preset to a value that no accepted case gives, so that a refused list can be seen to
        // leave the outputs alone.
        double x = -1;
        double y = -1;
        double w = -1;
        double h = -1;
        EXPECT_EQ(GetAxisAlignedRect(c.points, x, y, w, h), c.ok);
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(y, c.y);
        EXPECT_DOUBLE_EQ(w, c.w);
        EXPECT_DOUBLE_EQ(h, c.h);
    }
}

TEST_F(VectorRenderTest, PanelGuidesOfARectangularFrame)
{
    object.SetFrame(Points({{100, 100}, {150, 100}, {150, 180}, {100, 180}}), 1);
    object.color = 0xff00ff00u;
    params.frameGuides = true;
    params.gapX = 4;
    params.gapY = 6;
    ASSERT_EQ(object.Draw(target, params), 1);
    for (int x = 90; x < 160; ++x) {
        // Two pixels on each edge of the frame, at x 100 and 150. Row 20 is far above the frame,
        // so whatever is met there belongs to lines that cross the target.
        const bool line = x == 99 || x == 100 || x == 149 || x == 150;
        EXPECT_EQ(Alpha(target, x, 20) != 0, line) << x;
    }
    for (int y = 90; y < 190; ++y) {
        const bool line = y == 99 || y == 100 || y == 179 || y == 180;
        EXPECT_EQ(Alpha(target, 20, y) != 0, line) << y;
    }
    // The light red gap area (96, 94, 58, 92) under the frame.
    EXPECT_EQ(target.ConstGetPixel(96, 94) & 0x00ffffffu, 0x00ff0000u);
    // The gap widens the frame by 4 sideways and 6 up and down: 100 - 4 = 96, 100 - 6 = 94, 50 + 8
    // = 58, 80 + 12 = 92. Its last pixel is therefore (153, 185), and the points checked next lie
    // just past its edges.
    EXPECT_EQ(Alpha(target, 96, 94), 48);
    EXPECT_EQ(Alpha(target, 153, 185), 48);
    EXPECT_EQ(Alpha(target, 95, 94), 0);
    EXPECT_EQ(Alpha(target, 154, 185), 0);
    EXPECT_EQ(Alpha(target, 153, 186), 0);
    // The frame itself lies on top.
    EXPECT_EQ(target.ConstGetPixel(125, 100), 0xff00ff00u);
}

TEST_F(VectorRenderTest, PanelGuidesOfATriangularFrame)
{
    object.SetFrame(Points({{100, 100}, {200, 100}, {150, 200}}), 1);
    params.frameGuides = true;
    params.gapX = 10;
    params.gapY = 10;
    // Picks the corner at (100, 100), whose lines are looked for far from the triangle, at 290.
    params.highlightVertex = 0;
    ASSERT_EQ(object.Draw(target, params), 1);
    // The top edge moved up by the gap.
    EXPECT_EQ(Alpha(target, 150, 95), 48);
    EXPECT_EQ(Alpha(target, 150, 85), 0);
    // The marked vertex gets lines across the target.
    EXPECT_NE(Alpha(target, 100, 290), 0);
    EXPECT_NE(Alpha(target, 101, 290), 0);
    EXPECT_NE(Alpha(target, 290, 101), 0);
    EXPECT_EQ(Alpha(target, 102, 290), 0);
}

TEST_F(VectorRenderTest, SceneShowsItsAreaOnlyOnTheCallingThreadAndNotPlain)
{
    object.Make3D(L"Scene");
    // With dx 5 the area runs from x -5 to 34 and y 20 to 49. What is visible starts at 0, which
    // leaves 35 columns.
    object.box = TRect(-10, 20, 40, 30);
    params.dx = 5;
    TVectorOutline out;
    for (const bool plain : {true, false}) {
        // The order matters to the checks after the loops: the one combination that paints, plain
        // off with slot -1, comes last.
        for (const int slot : {0, -1}) {
            target.Fill(0);
            params.plain = plain;
            EXPECT_EQ(object.Render(target, params, out, slot), 1);
            // The other combinations paint nothing but still return 1, so the result does not tell
            // whether pixels were written.
            const bool drawn = !plain && slot == -1;
            EXPECT_EQ(target.ConstGetPixel(0, 20), drawn ? 0xffffffffu : 0u);
            EXPECT_EQ(target.ConstGetPixel(34, 49), drawn ? 0xffffffffu : 0u);
        }
    }
    EXPECT_EQ(target.ConstGetPixel(35, 20), 0u);
    EXPECT_EQ(target.ConstGetPixel(0, 50), 0u);
    EXPECT_DOUBLE_EQ(object.sceneOriginX, -5);
    // The origin keeps the unclipped left edge, -10 + 5, while sceneRect holds only the part on
    // the target.
    EXPECT_DOUBLE_EQ(object.sceneClipX, -5);
    EXPECT_EQ(object.sceneRect, TRect(0, 20, 35, 30));

    // Wholly outside: 0, and the render time is left alone.
    object.box = TRect(400, 0, 10, 10);
    object.renderTimeMs = 1234;
    EXPECT_EQ(object.Render(target, params, out, -1), 0);
    EXPECT_EQ(object.renderTimeMs.load(), 1234);
}

class VectorImageTest : public VectorRenderTest {
protected:
    // A green store whose reduced levels are painted red, so that each
    // drawn pixel tells which it came from.
    void MakeImage(int w, int h)
    {
        CImage32 pixels(w, h);
        pixels.Fill(kStoreColour);
        ASSERT_TRUE(object.SetImageFrom32(pixels, kVectorImage));
        // Must come after SetImageFrom32, which builds the levels from the green pixels.
        for (TiledImage32* level : object.levels32.levels)
            level->Fill(kLevelColour);
    }
    static constexpr TBpp32 kStoreColour = 0xff00ff00u;
    static constexpr TBpp32 kLevelColour = 0xffff0000u;
};

TEST_F(VectorImageTest, DrawsFromTheLevelTheScaleNeeds)
{
    MakeImage(1000, 200);
    struct Case {
        double zoom;
        TBpp32 colour;
        int width;
    };
    // Zoom 0.3: level 1 stretched by 0.6; 0.003: the store itself; 1: level 0
    // copied as it is.
    const Case cases[] = {{0.3, kLevelColour, 300}, {0.003, kStoreColour, 3}, {1.0, kStoreColour, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        target.Fill(0);
        object.zoomx = c.zoom;
        object.zoomy = 0.5;
        TVectorOutline out;
        ASSERT_EQ(object.Render(target, params, out, -1), 1);
        EXPECT_EQ(target.ConstGetPixel(0, 0), c.colour);
        EXPECT_EQ(target.ConstGetPixel(c.width - 1, 0), c.colour);
        // Where the image reaches the target's edge there is no column after it to look at.
        if (c.width < 300) {
            EXPECT_EQ(target.ConstGetPixel(c.width, 0), 0u);
        }
        // The frame of the first copy: nine points, top-left again last.
        ASSERT_EQ(out.polygon.Size(), 9u);
        // Point 4 is the corner opposite the first, at the image's full drawn size even where the
        // target cuts it off; its y is 200 * 0.5 = 100.
        EXPECT_DOUBLE_EQ(out.polygon[4].x, 1000 * c.zoom);
        EXPECT_DOUBLE_EQ(out.polygon[4].y, 100);
        EXPECT_DOUBLE_EQ(out.polygon[8].x, 0);
    }
}

TEST_F(VectorImageTest, RepeatsAndResolution)
{
    MakeImage(10, 10);
    object.box.x = 5;
    // A count of 0 still draws one copy across, while 2 down fills rows 0 to 19.
    object.repeatx = 0;
    object.repeaty = 2;
    ASSERT_EQ(object.Draw(target, params), 1);
    EXPECT_EQ(target.ConstGetPixel(5, 19), kStoreColour);
    EXPECT_EQ(target.ConstGetPixel(15, 5), 0u);
    EXPECT_EQ(target.ConstGetPixel(5, 20), 0u);

    // 300 dpi in a 600 dpi document: twice the size, three copies.
    target.Fill(0);
    object.repeatx = 3;
    object.repeaty = 1;
    object.dpi = 300;
    ASSERT_EQ(object.Draw(target, params), 1);
    // Each copy is now 20 wide, so three of them cover columns 5 to 64 and rows 0 to 19.
    EXPECT_EQ(target.ConstGetPixel(5 + 59, 19), kStoreColour);
    EXPECT_EQ(target.ConstGetPixel(5 + 60, 5), 0u);
    EXPECT_EQ(target.ConstGetPixel(5, 20), 0u);
}

// Only the copies that reach the target are drawn: a window of the page
// gets exactly the pixels of a render of the whole page there, at any scale.
TEST_F(VectorImageTest, RepeatsDrawnIntoAWindowMatchTheWholeRender)
{
    CImage32 pixels(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            pixels.SetPixel(x, y, 0xff000000u | static_cast<TBpp32>(y * 40 << 8) | static_cast<TBpp32>(x * 30));
    ASSERT_TRUE(object.SetImageFrom32(pixels, kVectorImage));
    object.box.x = 3;
    object.box.y = 2;
    object.repeatx = 40;
    object.repeaty = 30;
    // Below full opacity a pixel painted twice looks different from one painted once, so
    // overlapping copies would be noticed.
    object.alpha = 200;
    for (const double scale : {1.0, 0.7, 0.3}) {
        SCOPED_TRACE(scale);
        TVectorRenderParams whole = params;
        whole.scaleX = whole.scaleY = scale;
        CImage32 page(300, 160);
        page.Fill(0);
        ASSERT_EQ(object.Draw(page, whole), 1);
        TVectorRenderParams part = whole;
        // The window's pixel (0, 0) is the page's (115, 41), a point inside a copy rather than on
        // a copy's edge at full scale.
        part.offsetX = -115;
        part.offsetY = -41;
        CImage32 window(50, 36);
        window.Fill(0);
        ASSERT_EQ(object.Draw(window, part), 1);
        for (int y = 0; y < window.height; ++y)
            for (int x = 0; x < window.width; ++x)
                ASSERT_EQ(window.ConstGetPixel(x, y), page.ConstGetPixel(x + 115, y + 41)) << x << "," << y;
    }
}

// Repeat counts come from files as any int. However many there are, and
// however small a copy is drawn, the render covers its target and ends
// (drawing every copy of these would take centuries).
TEST_F(VectorImageTest, AnyNumberOfRepeatsCostsNoMoreThanTheTarget)
{
    MakeImage(1, 1);
    // Even at scale 0.001 this many one-pixel copies span over two million pixels, so they must
    // still reach the far corner of the target.
    object.repeatx = std::numeric_limits<std::int32_t>::max();
    object.repeaty = std::numeric_limits<std::int32_t>::max();
    for (const double scale : {1.0, 0.001}) {
        SCOPED_TRACE(scale);
        TVectorRenderParams p = params;
        p.scaleX = p.scaleY = scale;
        target.Fill(0);
        ASSERT_EQ(object.Draw(target, p), 1);
        // Only the presence of paint is checked, as the colour depends on whether the store or a
        // level was used.
        EXPECT_NE(target.ConstGetPixel(0, 0), 0u);
        EXPECT_NE(target.ConstGetPixel(target.width - 1, target.height - 1), 0u) << "copies reach the far corner";
    }
}

TEST_F(VectorImageTest, CoverageStoresDrawInTheObjectColour)
{
    CImage1 bits(16, 8);
    ASSERT_TRUE(bits.Fill(0));
    // Pixel (3, 2) falls in the 2 x 2 block of columns 2 to 3 and rows 2 to 3, which becomes pixel
    // (1, 1) of the first level.
    bits.SetPixel(3, 2, 1);
    ASSERT_TRUE(object.SetImageFrom1(bits, kVectorImage));
    object.color = 0xff2040c0u;
    ASSERT_EQ(object.Draw(target, params), 1);
    EXPECT_EQ(target.ConstGetPixel(3, 2), 0xff2040c0u);
    EXPECT_EQ(target.ConstGetPixel(4, 2), 0u);
    // Level 1 of a 1-bit store is coverage: one set pixel of four is 64.
    EXPECT_EQ(object.levels1.levels[0]->GetPixel(1, 1), 64);
}

TEST_F(VectorImageTest, EmptyImagesAndSkippedText)
{
    object.kind = kVectorImage;
    // No image has been set, so this box has no say: the frame shrinks to its top-left corner
    // instead of spanning 30 x 30.
    object.box = TRect(7, 9, 30, 30);
    TVectorOutline out;
    ASSERT_EQ(object.Render(target, params, out, -1), 1);
    ASSERT_EQ(out.polygon.Size(), 9u);
    for (const TPointD& p : out.polygon) {
        EXPECT_DOUBLE_EQ(p.x, 7);
        EXPECT_DOUBLE_EQ(p.y, 9);
    }
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(target.ConstGetPixel(x, y), 0u);

    MakeImage(10, 10);
    // Only the kind changes; the pixels set before stay, and a text object is drawn from them like
    // an image.
    object.kind = kVectorText;
    params.skipText = true;
    // Skipped text returns 1 like drawn text, and nothing reaches the target.
    ASSERT_EQ(object.Draw(target, params), 1);
    EXPECT_EQ(target.ConstGetPixel(2, 2), 0u);
    params.skipText = false;
    ASSERT_EQ(object.Draw(target, params), 1);
    EXPECT_EQ(target.ConstGetPixel(2, 2), kStoreColour);
}

TEST_F(VectorImageTest, LevelsAndPreviewSizes)
{
    CImage32 pixels(300, 100);
    pixels.Fill(0xff808080u);
    ASSERT_TRUE(object.SetImageFrom32(pixels, kVectorImage));
    const TRect b = object.box;
    EXPECT_EQ(b.width, 300);
    EXPECT_EQ(b.height, 100);
    // The longer side of the preview is 40; the other follows as 100 * 40 / 300, or 13.3, cut to
    // 13.
    EXPECT_EQ(object.preview.width, 40);
    EXPECT_EQ(object.preview.height, 13);
    // Sizes come from the full image, not from the level before: 300 / 4 = 75 becomes the even 76,
    // 300 / 16 = 18.75 becomes 18 and 300 / 32 = 9.4 becomes 10. Only the smallest height ends at
    // 1.
    const int widths[] = {150, 76, 38, 18, 10, 4, 2};
    const int heights[] = {50, 26, 12, 6, 4, 2, 1};
    for (int n = 0; n < 7; ++n) {
        EXPECT_EQ(object.levels32.levels[n]->width, widths[n]) << n;
        EXPECT_EQ(object.levels32.levels[n]->height, heights[n]) << n;
    }
    EXPECT_EQ(object.preview.ConstGetPixel(20, 6), 0xff808080u);
}

TEST_F(VectorImageTest, PreviewsOfShapesAndPages)
{
    object.MakeComic(L"Page");
    EXPECT_EQ(object.preview.width, 28);
    EXPECT_EQ(object.preview.height, 40);
    EXPECT_NE(object.preview.ConstGetPixel(4, 20), 0xffffffffu);
    EXPECT_NE(object.preview.ConstGetPixel(8, 20), 0xffffffffu);
    // White between two marked columns shows that two separate lines are drawn, not one thick one.
    EXPECT_EQ(object.preview.ConstGetPixel(6, 20), 0xffffffffu);
    object.open = true;
    // Setting open only changes a field; the preview has to be remade by this call before it lies
    // on its side.
    ASSERT_TRUE(object.Update());
    EXPECT_EQ(object.preview.width, 40);
    EXPECT_EQ(object.preview.height, 28);
    EXPECT_NE(object.preview.ConstGetPixel(20, 14), 0xffffffffu);

    // Other kinds show their bounds grown by an eighth.
    object.SetRect(0, 0, 80, 40);
    ASSERT_TRUE(object.Update());
    // An eighth of 80 and of 40 is added on each side, which gives 100 x 50. Drawn at 40 / 100
    // that is 40 x 20.
    EXPECT_EQ(object.preview.width, 40);
    EXPECT_EQ(object.preview.height, 20);
    // (-10, -5, 100, 50) drawn 40 wide: the rectangle starts at 4 and 2.
    EXPECT_EQ(Alpha(object.preview, 3, 10), 0);
    EXPECT_EQ(Alpha(object.preview, 4, 10), 255);
    EXPECT_EQ(Alpha(object.preview, 10, 1), 0);
    EXPECT_EQ(Alpha(object.preview, 10, 2), 255);
}

class ComicGuideTest : public VectorRenderTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first, as it ties the object to the document and sets the
        // resolution; page size and target are then replaced by larger ones.
        VectorRenderTest::SetUp();
        ASSERT_TRUE(doc.Reset(6000, 8000));
        object.MakeComic(L"Page");
        ASSERT_TRUE(target.Resize(400, 600));
        target.Fill(0);
    }
    // Asks for opaque black exactly, so the half-transparent page frames do not count as marks.
    bool Black(int x, int y) const { return target.ConstGetPixel(x, y) == 0xff000000u; }
};

TEST_F(ComicGuideTest, CropMarksAtTheirMeasures)
{
    // L = 3000 - 2598.43 - 70.87 = 330.71; the trim line at L + cut = 401.57.
    // T = 4000 - 3661.42 - 70.87 = 267.72; the marks reach up past the top.
    params.plain = true;
    // Brings page column 100 to the target's left edge: the marks at 330.71 and 401.57 land at
    // 230.71 and 301.57, each three pixels wide.
    params.offsetX = -100;
    object.Draw(target, params);
    for (int x = 225; x < 310; ++x) {
        const bool mark = (x >= 229 && x <= 231) || (x >= 300 && x <= 302);
        EXPECT_EQ(Black(x, 100), mark) << x;
        // Whatever is not black must be fully empty, so the marks have no soft edges.
        EXPECT_EQ(Black(x, 100) ? 0 : Alpha(target, x, 100), 0) << x;
    }
    // The horizontal marks at T and T + cut reach left by the pad.
    for (const int y : {266, 267, 268, 337, 338, 339})
        EXPECT_TRUE(Black(10, y)) << y;
    EXPECT_FALSE(Black(10, 265));
    EXPECT_FALSE(Black(10, 269));
    // No page frames with plain on.
    EXPECT_EQ(Alpha(target, 301, 500), 0);
}

TEST_F(ComicGuideTest, FramesUnderTheMarksUnlessPlain)
{
    params.offsetX = -100;
    object.Draw(target, params);
    // The page's left edge at 3000 - 2598.43 = 401.57.
    const TBpp32 frame = target.ConstGetPixel(301, 500);
    // The frames are half transparent and blue, unlike the marks, so one pixel tells which of the
    // two was drawn there.
    EXPECT_EQ(frame >> 24, 96u);
    EXPECT_EQ(frame & 0x00ffffffu, 0x000040ffu);
    // Marks are drawn last: the bleed frame's top edge (y 267) under the
    // top-left mark.
    EXPECT_TRUE(Black(230, 267));
}

TEST_F(ComicGuideTest, SpreadMarksEachPageCentre)
{
    ASSERT_TRUE(doc.Reset(12000, 8000));
    object.open = true;
    object.openOffset = 0.5;
    params.plain = true;
    // Page centres at 6000 -/+ (2598.43 + 118.11): x 3283.46 and 8716.54.
    params.offsetX = -3200;
    object.Draw(target, params);
    for (int x = 3278; x < 3290; ++x)
        EXPECT_EQ(Black(x - 3200, 100), x >= 3282 && x <= 3284) << x;
    // Cleared in between, or the marks of the first page would be read as those of the second.
    target.Fill(0);
    params.offsetX = -8600;
    object.Draw(target, params);
    for (int x = 8710; x < 8722; ++x)
        EXPECT_EQ(Black(x - 8600, 100), x >= 8715 && x <= 8717) << x;
}

}  // namespace vector_object_render_test
} // namespace vorn
