// The vector object record: defaults, constructors, copies and geometry.
#include "engine/document/manga_document.h"
#include "engine/document/engine_settings.h"
#include "engine/document/vector_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vorn {
namespace vector_object_test {

TPointList Points(std::initializer_list<TPointD> list)
{
    // The list is filled through Push because it is built from a braced literal, so a test can
    // write its points inline; order is kept, and callers rely on it when they compare index by
    // index.
    TPointList out;
    for (const TPointD& p : list)
        out.Push(p);
    return out;
}

void ExpectPoints(const TPointList& got, std::initializer_list<TPointD> want)
{
    // A fatal assertion leaves just this helper, not the calling test. It has to come before the
    // loop, which indexes got by the length of want and would run past the end of a shorter list.
    ASSERT_EQ(got.Size(), want.size());
    std::size_t i = 0;
    for (const TPointD& p : want) {
        // Compared with a tolerance because rotated coordinates are inexact: a quarter turn
        // computed from M_PI leaves a residue near 1e-16 where 0 is expected.
        EXPECT_NEAR(got[i].x, p.x, 1e-9) << "point " << i;
        EXPECT_NEAR(got[i].y, p.y, 1e-9) << "point " << i;
        ++i;
    }
}

// Both halves of a turn and the redraw after it.
void Turn(CMangaVectorObject& object, EStoreTurn turn)
{
    // Carries the prepared result from PrepareTurn to CommitTurn, so both calls must get the same
    // instance and the same turn value.
    TVectorObjectTurn turned;
    // On failure the helper returns here, so a turn that was not prepared is not committed.
    ASSERT_TRUE(object.PrepareTurn(turn, turned));
    object.CommitTurn(turn, turned);
    object.RedrawTurnedPixels();
}

void ExpectRect(const TRect& r, int x, int y, int w, int h)
{
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
}

// Fixture for tests that need a document: an object attached to a page of 1000 x 800 at 600 dpi.
// The page size feeds the mirror, turn and centring sums, and the resolution feeds the displayed
// size of images, so the numbers expected in the tests depend on these three values.
class VectorObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs against
        // a page of the wrong size.
        ASSERT_TRUE(doc.Reset(1000, 800));
        doc.SetResolution(600);
        object.SetDocument(&doc);
    }
    // Member order matters. The document is given the address of settings and the object the
    // address of doc; members are destroyed in reverse order, so each pointer's target outlives
    // its user.
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    CMangaVectorObject object;
};

TEST(VectorObject_Record, NewObjectHasTheDocumentedDefaults)
{
    CMangaVectorObject o;
    EXPECT_EQ(o.kind, 0);
    EXPECT_TRUE(o.visible);
    EXPECT_EQ(o.color, 0xff000000u);
    EXPECT_EQ(o.alpha, 255);
    EXPECT_EQ(o.r, 1);
    EXPECT_DOUBLE_EQ(o.roundRate, 1.0);
    EXPECT_EQ(o.dpi, 600);
    EXPECT_DOUBLE_EQ(o.zoomx, 1.0);
    EXPECT_DOUBLE_EQ(o.zoomy, 1.0);
    EXPECT_EQ(o.repeatx, 1);
    EXPECT_EQ(o.repeaty, 1);
    EXPECT_DOUBLE_EQ(o.innerWidth, 18.0);
    EXPECT_DOUBLE_EQ(o.innerHeight, 27.0);
    EXPECT_DOUBLE_EQ(o.outerWidth, 22.0);
    EXPECT_DOUBLE_EQ(o.outerHeight, 31.0);
    EXPECT_DOUBLE_EQ(o.cutSize, 0.3);
    EXPECT_EQ(o.bpp, 0);
    EXPECT_EQ(o.document, nullptr);
    EXPECT_EQ(o.preview.width, 1);
    EXPECT_EQ(o.preview.height, 1);
    // With an empty box the bounds are still 1 x 1, the same minimum that BoundsOfEveryKind checks
    // for empty frames and zero widths.
    ExpectRect(o.GetBounds(), 0, 0, 1, 1);
    // The level images exist from construction on, while base stays null until there is a picture
    // to build them from.
    for (TiledImage32* level : o.levels32.levels)
        EXPECT_NE(level, nullptr);
    EXPECT_EQ(o.levels32.base, nullptr);
}

TEST(VectorObject_Record, KindPredicatesFollowTheKindTable)
{
    // The flags follow the order of the predicate checks in the loop. A new column has to be added
    // in the same place in each row, since the rows are filled by position.
    struct Case {
        int kind;
        bool path, box, shapeBox, rectShape, polyline, lineWidth, drawn, rectOrPoly;
    };
    // Neighbouring kinds differ in small ways: 1 and 6 are both rectangle shapes, but 6 has a line
    // width and is neither a drawn shape nor in the rectangle-or-polygon group.
    const Case cases[] = {
        {1, false, true, true, true, false, false, true, true},
        {2, true, false, false, false, true, false, true, true},
        {3, false, true, true, true, false, false, true, false},
        {4, false, false, false, false, false, false, true, false},
        {5, true, false, false, false, true, true, true, false},
        {6, false, true, true, true, false, true, false, false},
        {11, false, true, false, false, false, false, false, false},
        {12, false, true, false, false, false, false, false, false},
        {20, true, false, false, false, false, true, true, false},
        {21, true, false, false, false, true, true, true, false},
        {30, false, false, false, false, false, false, false, false},
        {31, false, true, true, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Adds the kind to each failure message; without it a failed row of the table could not be
        // told from the others.
        SCOPED_TRACE(c.kind);
        TVectorStyle s;
        s.kind = c.kind;
        EXPECT_EQ(s.IsPathKind(), c.path);
        EXPECT_EQ(s.IsBoxKind(), c.box);
        EXPECT_EQ(s.IsShapeBoxKind(), c.shapeBox);
        EXPECT_EQ(s.IsRectShapeKind(), c.rectShape);
        EXPECT_EQ(s.IsPolylineKind(), c.polyline);
        EXPECT_EQ(s.HasLineWidth(), c.lineWidth);
        EXPECT_EQ(s.IsDrawnShapeKind(), c.drawn);
        EXPECT_EQ(s.IsRectOrPolygon(), c.rectOrPoly);
        // These two predicates each single out one kind, so they are checked against the number
        // itself instead of a table column.
        EXPECT_EQ(s.IsStroke(), c.kind == 20);
        EXPECT_EQ(s.IsNotComicGuide(), c.kind != 30);
    }
}

TEST(VectorObject_Record, PageBlockPresets)
{
    TVectorStyle s;
    // Both opening fields start away from their defaults so that the preset's clearing of them
    // shows.
    s.open = true;
    s.openOffset = 2.0;
    s.SetSmallPage();
    EXPECT_DOUBLE_EQ(s.innerWidth, 15.0);
    EXPECT_DOUBLE_EQ(s.innerHeight, 22.0);
    EXPECT_DOUBLE_EQ(s.outerWidth, 18.2);
    EXPECT_DOUBLE_EQ(s.outerHeight, 25.7);
    EXPECT_FALSE(s.open);
    EXPECT_DOUBLE_EQ(s.openOffset, 0.0);
    // Called after the small preset, so the values 22 and 27 prove that the sizes are written back
    // and were not just left at their defaults.
    s.SetDefaultPage();
    EXPECT_DOUBLE_EQ(s.outerWidth, 22.0);
    EXPECT_DOUBLE_EQ(s.innerHeight, 27.0);
}

TEST_F(VectorObjectTest, ConstructorsSetKindAndTruncatedFields)
{
    // Fractions are cut toward zero, not floored: -3.7 becomes -3 and 5.99 becomes 5.
    object.SetRect(10.9, -3.7, 20.5, 5.99);
    EXPECT_EQ(object.kind, 1);
    ExpectRect(object.box, 10, -3, 20, 5);

    object.SetEllipse(1.5, 2.5, 3.5, 4.5);
    EXPECT_EQ(object.kind, 3);
    ExpectRect(object.box, 1, 2, 3, 4);

    // Negative sizes are normalised so the box keeps a positive width and height: x is 100 - 40 =
    // 60 with width 40, and y is 50 - 20 = 30 with height 20.
    object.SetRectFrame(100, 50, -40, -20, 3);
    EXPECT_EQ(object.kind, 6);
    ExpectRect(object.box, 60, 30, 40, 20);
    EXPECT_EQ(object.r, 3);

    object.SetLine(Points({{0, 0}, {5, 5}}), true, 0.5, 4.8);
    EXPECT_EQ(object.kind, 21);
    EXPECT_EQ(object.r, 4);
    EXPECT_TRUE(object.round);
    EXPECT_DOUBLE_EQ(object.roundRate, 0.5);
    EXPECT_EQ(object.points.Size(), 2u);

    // A constructor keeps the fields it does not name.
    object.SetFrame(Points({{1, 1}, {2, 2}, {3, 1}}), 2.2);
    EXPECT_EQ(object.kind, 5);
    EXPECT_EQ(object.r, 2);
    // Still true from the SetLine call above, because SetFrame takes no such argument. Code that
    // reuses an object must reset such fields itself.
    EXPECT_TRUE(object.round);

    object.SetStroke({{1, 2, 0.5}, {3, 4, 1.0}}, 6.6, 0.25, false);
    EXPECT_EQ(object.kind, 20);
    EXPECT_EQ(object.r, 6);
    EXPECT_DOUBLE_EQ(object.m, 0.25);
    EXPECT_FALSE(object.strokeOption);
    EXPECT_EQ(object.strokePoints.size(), 2u);

    object.MakeText(L"Hello");
    EXPECT_EQ(object.kind, 12);
    EXPECT_EQ(object.name, L"Hello");
    EXPECT_EQ(object.bpp, 32);

    object.Make3D(L"Scene");
    EXPECT_EQ(object.kind, 31);
    ExpectRect(object.box, 0, 0, 640, 480);

    const std::uint8_t bytes[] = {1, 2, 3};
    object.SetAttachment(bytes, 3, L"file.bin");
    EXPECT_EQ(object.attachment, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(object.attachmentLabel, L"file.bin");
}

TEST_F(VectorObjectTest, ScaleOfPathsAndBoxes)
{
    object.SetPolygon(Points({{10, 10}, {20, 30}}), false, 1.0);
    // With true the top-left corner of the points' extent stays fixed: x is 10 + (20 - 10) * 2 =
    // 30 and y is 10 + (30 - 10) * 3 = 70.
    object.Scale(2, 3, true);
    ExpectPoints(object.points, {{10, 10}, {30, 70}});
    object.SetPolygon(Points({{10, 10}, {20, 30}}), false, 1.0);
    // With false the coordinates are scaled about the origin, so the position moves too: (20, 30)
    // becomes (40, 90).
    object.Scale(2, 3, false);
    ExpectPoints(object.points, {{20, 30}, {40, 90}});

    object.SetLine(Points({{0, 0}, {10, 0}}), false, 1.0, 4);
    // The line width has one value for two factors and follows their mean: 4 * (1 + 3) / 2 = 8.
    object.Scale(1, 3, false);
    EXPECT_EQ(object.r, 8);

    object.SetStroke({{4, 6, 0.5}, {8, 2, 1.0}}, 4, 0, true);
    // The fixed corner is the minimum of each axis, here (4, 2), and not the first point: the
    // first y becomes 2 + (6 - 2) * 2 = 10 while the second stays at 2. Pressure is left alone.
    object.Scale(2, 2, true);
    EXPECT_DOUBLE_EQ(object.strokePoints[0].x, 4);
    EXPECT_DOUBLE_EQ(object.strokePoints[0].y, 10);
    EXPECT_DOUBLE_EQ(object.strokePoints[1].x, 12);
    EXPECT_DOUBLE_EQ(object.strokePoints[1].y, 2);
    EXPECT_DOUBLE_EQ(object.strokePoints[1].pressure, 1.0);
    EXPECT_EQ(object.r, 8);

    object.SetRect(10, 20, 30, 40);
    object.Scale(0.5, 1.5, false);
    ExpectRect(object.box, 5, 30, 15, 60);
    object.Scale(2, 2, true);
    ExpectRect(object.box, 5, 30, 30, 120);

    object.MakeText(L"t");
    object.box = TRect(10, 10, 50, 20);
    // Text keeps its box size under either flag; with false just its position is scaled, from 10
    // to 30.
    object.Scale(3, 3, true);
    ExpectRect(object.box, 10, 10, 50, 20);
    object.Scale(3, 3, false);
    ExpectRect(object.box, 30, 30, 50, 20);

    // Setting the kind directly keeps the box left by the text case. An image takes the factors
    // into zoomx and zoomy, and its box stays as it was.
    object.kind = kVectorImage;
    object.Scale(0.5, 2, true);
    ExpectRect(object.box, 30, 30, 50, 20);
    EXPECT_DOUBLE_EQ(object.zoomx, 0.5);
    EXPECT_DOUBLE_EQ(object.zoomy, 2.0);
}

TEST_F(VectorObjectTest, OffsetMovesWhatEachKindIsPlacedBy)
{
    object.SetRect(1, 2, 3, 4);
    object.Offset(10, -5);
    ExpectRect(object.box, 11, -3, 3, 4);
    object.SetPosition(7, 8);
    ExpectRect(object.box, 7, 8, 3, 4);

    object.SetFrame(Points({{0, 0}, {5, 0}, {5, 5}}), 1);
    object.Offset(2, 3);
    ExpectPoints(object.points, {{2, 3}, {7, 3}, {7, 8}});
    // SetPosition places box kinds; a path has its place in its points, so it stays where Offset
    // left it.
    object.SetPosition(100, 100);
    ExpectPoints(object.points, {{2, 3}, {7, 3}, {7, 8}});

    object.MakeComic(L"page");
    // The object is reused, so the box is emptied first; a shift by Offset would then show up as
    // 5, 5.
    object.box = TRect();
    object.Offset(5, 5);
    ExpectRect(object.box, 0, 0, 0, 0);
}

TEST_F(VectorObjectTest, RotatePointsTurnsPathsClockwiseOnScreen)
{
    object.SetLine(Points({{10, 0}, {0, 0}}), false, 1, 1);
    // With y pointing down, a positive angle takes (10, 0) to (0, 10), which is clockwise on the
    // screen.
    object.RotatePoints(M_PI / 2, 0, 0);
    ExpectPoints(object.points, {{0, 10}, {0, 0}});
    object.SetRect(1, 2, 3, 4);
    object.RotatePoints(1.0, 0, 0);
    ExpectRect(object.box, 1, 2, 3, 4);
}

TEST_F(VectorObjectTest, WholeDocumentMirrorsAndTurns)
{
    // Document 1000 x 800.
    object.SetRect(100, 50, 200, 30);
    // The far edge becomes the near one: 1000 - (100 + 200) = 700. The vertical mirror works alike
    // with the height: 800 - (50 + 30) = 720.
    Turn(object, EStoreTurn::kMirrorX);
    ExpectRect(object.box, 700, 50, 200, 30);
    Turn(object, EStoreTurn::kMirrorY);
    ExpectRect(object.box, 700, 720, 200, 30);
    Turn(object, EStoreTurn::kHalf);
    ExpectRect(object.box, 100, 50, 200, 30);
    // Clockwise: the top-left corner goes to (H - (y + h), x).
    Turn(object, EStoreTurn::kRight);
    ExpectRect(object.box, 720, 100, 30, 200);
    // Back again counter-clockwise, now in a document of 800 x 1000.
    ASSERT_TRUE(doc.Reset(800, 1000));
    // The turn uses the page size from before the turn, which is why the document is resized
    // first. The new y is W - (x + w) = 800 - (720 + 30) = 50, and the new x is the old y, 100.
    Turn(object, EStoreTurn::kLeft);
    ExpectRect(object.box, 100, 50, 200, 30);

    ASSERT_TRUE(doc.Reset(1000, 800));
    object.SetPolygon(Points({{10, 20}, {30, 40}}), false, 1);
    // Points mirror about the page edge with no one-pixel correction: 1000 - 10 = 990.
    Turn(object, EStoreTurn::kMirrorX);
    ExpectPoints(object.points, {{990, 20}, {970, 40}});
    Turn(object, EStoreTurn::kHalf);
    ExpectPoints(object.points, {{10, 780}, {30, 760}});
    Turn(object, EStoreTurn::kRight);
    ExpectPoints(object.points, {{20, 10}, {40, 30}});
    // The page was not resized after the right turn, so W is still 1000 and y becomes 1000 - 20 =
    // 980; the points therefore do not return to where they were before that turn.
    Turn(object, EStoreTurn::kLeft);
    ExpectPoints(object.points, {{10, 980}, {30, 960}});
}

TEST_F(VectorObjectTest, MirrorOfAnImageUsesItsDisplayedWidth)
{
    // 100 x 50 pixels at 300 dpi in a 600 dpi document, zoom 0.5: 100 wide.
    CImage32 pixels(100, 50);
    pixels.Fill(0xff00ff00u);
    pixels.SetPixel(0, 0, 0xffff0000u);
    ASSERT_TRUE(object.SetImageFrom32(pixels, kVectorImage));
    object.dpi = 300;
    object.zoomx = 0.5;
    object.box.x = 100;
    // The displayed width is 100 * 600 / 300 * 0.5 = 100, so x becomes 1000 - (100 + 100) = 800.
    // The pixels are mirrored as well, taking the marked corner from column 0 to column 99.
    Turn(object, EStoreTurn::kMirrorX);
    EXPECT_EQ(object.box.x, 800);
    EXPECT_EQ(object.image32.GetPixel(99, 0), 0xffff0000u);
    EXPECT_EQ(object.image32.GetPixel(0, 0), 0xff00ff00u);
}

TEST_F(VectorObjectTest, APictureTurnedAsideChangesOnlyWhenCommitted)
{
    // Document 1000 x 800; a 3 x 2 picture with one marked corner.
    CImage32 pixels(3, 2);
    pixels.Fill(0xff00ff00u);
    pixels.SetPixel(0, 0, 0xffff0000u);
    ASSERT_TRUE(object.SetImageFrom32(pixels, kVectorImage));
    // With equal resolutions and zoom 1 the displayed size equals the pixel size, so the box sums
    // below use 3 x 2 directly.
    object.dpi = doc.GetResolution();
    object.box.x = 10;
    object.box.y = 20;
    TVectorObjectTurn turned;
    // The result goes into turned and the object keeps its box and pixels, so a caller can drop a
    // prepared turn without undoing anything.
    ASSERT_TRUE(object.PrepareTurn(EStoreTurn::kRight, turned));
    ExpectRect(object.box, 10, 20, 3, 2);
    EXPECT_EQ(object.image32.width, 3);
    EXPECT_EQ(object.image32.GetPixel(0, 0), 0xffff0000u);

    object.CommitTurn(EStoreTurn::kRight, turned);
    // Clockwise: the top-left corner goes to (H - (y + h), x).
    ExpectRect(object.box, 778, 10, 2, 3);
    ASSERT_EQ(object.image32.width, 2);
    ASSERT_EQ(object.image32.height, 3);
    EXPECT_EQ(object.image32.GetPixel(1, 0), 0xffff0000u);
    EXPECT_EQ(object.image32.GetPixel(0, 0), 0xff00ff00u);
    // The old pixels went aside in their place.
    EXPECT_EQ(turned.image32.width, 3);
}

TEST_F(VectorObjectTest, PreviewsTurnWithShapesButNotWithText)
{
    TPointList triangle;
    // The right-angled triangle is lopsided, so a mirrored row differs from the original one and
    // an unturned preview would fail.
    triangle.Push(0, 0);
    triangle.Push(80, 0);
    triangle.Push(0, 40);
    object.SetPolygon(triangle, false, 1);
    ASSERT_TRUE(object.Update());
    // Taken before the turn, as the turn changes the object's own preview.
    CImage32 before(object.preview);
    Turn(object, EStoreTurn::kMirrorX);
    const int w = before.width;
    ASSERT_EQ(object.preview.width, w);
    for (int x = 0; x < w; ++x)
        EXPECT_EQ(object.preview.ConstGetPixel(x, 3), before.ConstGetPixel(w - 1 - x, 3)) << x;

    object.MakeText(L"t");
    // The size is not square and one corner is marked, so a quarter turn would show in the width
    // and a mirror in the pixel.
    ASSERT_TRUE(object.preview.Resize(4, 2));
    object.preview.Fill(0);
    object.preview.SetPixel(0, 0, 0xffffffffu);
    Turn(object, EStoreTurn::kMirrorX);
    Turn(object, EStoreTurn::kRight);
    EXPECT_EQ(object.preview.width, 4);
    EXPECT_EQ(object.preview.ConstGetPixel(0, 0), 0xffffffffu);
}

TEST_F(VectorObjectTest, CenterOnDocument)
{
    object.SetRect(0, 0, 101, 51);
    // Each size is halved in whole numbers before subtracting: 500 - 50 = 450 and 400 - 25 = 375.
    // Halving the difference, 899, and cutting it would give 449.
    object.CenterOnDocument();
    ExpectRect(object.box, 450, 375, 101, 51);
    object.SetPolygon(Points({{0, 0}, {10, 0}, {10, 20}, {0, 20}}), false, 1);
    object.CenterOnDocument();
    ExpectPoints(object.points, {{495, 390}, {505, 390}, {505, 410}, {495, 410}});
    object.SetStroke({{0, 0, 1}, {2, 4, 1}}, 1, 0, true);
    // The points span 2 x 4, so they shift by 500 - 1 = 499 and 400 - 2 = 398, which puts the
    // second y at 402.
    object.CenterOnDocument();
    EXPECT_DOUBLE_EQ(object.strokePoints[0].x, 499);
    EXPECT_DOUBLE_EQ(object.strokePoints[1].y, 402);
}

TEST_F(VectorObjectTest, HandlesAndHandleRect)
{
    object.SetRect(10, 20, 30, 41);
    // Handles run clockwise from the top-left corner, with corners at even numbers and side
    // middles at odd ones. The middles are not rounded: 20 + 41 / 2 = 40.5.
    const TPointD want[] = {{10, 20}, {25, 20}, {40, 20}, {40, 40.5}, {40, 61}, {25, 61}, {10, 61}, {10, 40.5}};
    for (int n = 0; n < 8; ++n) {
        const TPointD h = object.GetHandle(n);
        EXPECT_DOUBLE_EQ(h.x, want[n].x) << n;
        EXPECT_DOUBLE_EQ(h.y, want[n].y) << n;
    }
    EXPECT_EQ(object.HandleCount(), 8);
    // Numbers outside 0 to 7 give a zero point, which a caller cannot tell from a real handle at
    // the origin.
    EXPECT_DOUBLE_EQ(object.GetHandle(8).x, 0);
    EXPECT_DOUBLE_EQ(object.GetHandle(8).y, 0);
    EXPECT_DOUBLE_EQ(object.GetHandle(-1).x, 0);
    ExpectRect(object.GetHandleRect(), 10, 20, 30, 41);
}

TEST_F(VectorObjectTest, OutlineWithMidpoints)
{
    object.outline.handles = Points({{0, 0}, {10, 0}, {10, 10}});
    // The corners come first, then one midpoint for each side in the same order. The closing side
    // from (10, 10) back to (0, 0) counts too and gives (5, 5).
    ExpectPoints(object.GetOutline(), {{0, 0}, {10, 0}, {10, 10}, {5, 0}, {10, 5}, {5, 5}});
    object.outline.handles.Clear();
    EXPECT_TRUE(object.GetOutline().Empty());
}

TEST_F(VectorObjectTest, BoundsOfEveryKind)
{
    object.SetPolygon(Points({{0, 0}, {80, 40}}), true, 1);
    // A rounded polygon is padded on each side by an eighth of its extent: 80 / 8 = 10 and 40 / 8
    // = 5. Both end pixels count, so the width is 80 + 1 + 2 * 10 = 101.
    ExpectRect(object.GetBounds(), -10, -5, 101, 51);
    object.round = false;
    ExpectRect(object.GetBounds(), 0, 0, 81, 41);

    object.SetLine(Points({{10.7, 10.2}, {20, 15}}), false, 1, 3);
    // Coordinates are cut to whole numbers and widened by the full line width on each side: 10 - 3
    // = 7 on the left, 20 + 3 = 23 on the right, and 23 - 7 + 1 = 17 wide.
    ExpectRect(object.GetBounds(), 7, 7, 17, 12);

    object.SetFrame(Points({{10, 10}, {20, 10}, {20, 30}}), 5);
    // Unlike a line, a frame does not add its line width of 5: the width is 20 - 10 + 1 = 11.
    ExpectRect(object.GetBounds(), 10, 10, 11, 21);
    object.SetFrame(TPointList(), 5);
    ExpectRect(object.GetBounds(), 0, 0, 1, 1);

    object.SetStroke({{5, 5, 1}, {9, 6, 1}}, 2, 0, true);
    ExpectRect(object.GetBounds(), 3, 3, 9, 6);

    object.SetRect(3, 4, 0, 7);
    ExpectRect(object.GetBounds(), 3, 4, 1, 7);

    // 100 x 50 at 300 dpi in 600 dpi, zoom 0.5, three copies: 300 wide.
    object.kind = kVectorImage;
    object.box = TRect(1, 2, 100, 50);
    object.dpi = 300;
    object.zoomx = 0.5;
    object.repeatx = 3;
    ExpectRect(object.GetBounds(), 1, 2, 300, 100);
    object.repeatx = 0;
    // No copies would give a width of 0, which is raised to 1 as for the empty rectangle above.
    ExpectRect(object.GetBounds(), 1, 2, 1, 100);

    object.kind = kVectorComicGuide;
    // The box is ignored for this kind; the bounds are the whole page, so they depend on the
    // attached document.
    ExpectRect(object.GetBounds(), 0, 0, 1000, 800);

    double cx = 0;
    double cy = 0;
    object.SetRect(10, 10, 5, 5);
    object.GetCenter(&cx, &cy);
    // The half is cut off although the result is a double: 10 + 5 / 2 gives 12, not 12.5.
    EXPECT_DOUBLE_EQ(cx, 12);
    EXPECT_DOUBLE_EQ(cy, 12);
}

TEST_F(VectorObjectTest, PixelDepth)
{
    object.kind = kVectorImage;
    for (const int bpp : {1, 8, 32, 0}) {
        object.bpp = bpp;
        // One-bit images are reported as 8 deep, and an unset depth of 0 falls to 32. For kinds
        // other than images bpp has no say, as the rectangle below shows.
        EXPECT_EQ(object.PixelDepth(), bpp == 1 || bpp == 8 ? 8 : 32) << bpp;
    }
    object.kind = kVectorRect;
    object.bpp = 8;
    EXPECT_EQ(object.PixelDepth(), 32);
}

TEST_F(VectorObjectTest, AssignCopiesStyleGeometryAndPixels)
{
    CImage8 pixels(30, 20);
    ASSERT_TRUE(pixels.Fill(0));
    pixels.SetPixel(3, 4, 200);
    ASSERT_TRUE(object.SetImageFrom8(pixels, kVectorImage));
    object.name = L"img";
    object.color = 0xff102030u;
    object.mark = true;
    object.rot = 0.25;
    object.totalRotation = 1.5;
    object.box.x = 44;
    object.zoomx = 2;
    object.points = Points({{1, 2}});
    const std::uint8_t bytes[] = {9, 8};
    object.SetAttachment(bytes, 2, L"a");

    CMangaVectorObject copy;
    // A stale label shows that Assign overwrites what the target held.
    copy.attachmentLabel = L"old";
    ASSERT_TRUE(copy.Assign(object, &doc));
    EXPECT_EQ(copy.document, &doc);
    EXPECT_EQ(copy.kind, kVectorImage);
    EXPECT_EQ(copy.name, L"img");
    EXPECT_EQ(copy.color, 0xff102030u);
    EXPECT_TRUE(copy.mark);
    EXPECT_DOUBLE_EQ(copy.rot, 0.25);
    EXPECT_DOUBLE_EQ(copy.totalRotation, 1.5);
    EXPECT_EQ(copy.box.x, 44);
    EXPECT_DOUBLE_EQ(copy.zoomx, 2);
    EXPECT_EQ(copy.bpp, 8);
    EXPECT_EQ(copy.image8.GetPixel(3, 4), 200);
    // The levels must refer to the copy's own picture. A pointer carried over from the source
    // would dangle once the source is gone.
    EXPECT_EQ(copy.levels8.base, &copy.image8);
    EXPECT_EQ(copy.levels8.levels[0]->width, 16);
    EXPECT_EQ(copy.attachment, object.attachment);
    EXPECT_EQ(copy.attachmentLabel, L"a");
    EXPECT_EQ(copy.points.Size(), 1u);
    EXPECT_EQ(copy.preview8.width, object.preview8.width);

    // A stroke brings its stroke points; a rectangle does not.
    object.SetStroke({{1, 1, 1}}, 1, 0, true);
    ASSERT_TRUE(copy.Assign(object, &doc));
    EXPECT_EQ(copy.strokePoints.size(), 1u);
    CMangaVectorObject rect;
    rect.SetRect(0, 0, 1, 1);
    ASSERT_TRUE(copy.Assign(rect, &doc));
    // The single point is left over from the stroke assigned before, since rect has none. After an
    // Assign, strokePoints may be stale, so the kind has to be checked before reading them.
    EXPECT_EQ(copy.strokePoints.size(), 1u);
}

}  // namespace vector_object_test
} // namespace vorn
