// A vector layer's content: drawing its objects into the preview and into
// a full-size store, and the list operations driven by the selection.
#include "engine/document/compositor.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vorn {
namespace vector_object_layer_test {

// Checks a vector layer through its object list: where new objects go, what selection and removal
// do to the current index, and which pixels and boxes come out. The fixture's layer points at a
// 400 x 600 document without being added to it; AddRects fills the list, Select writes the flags
// and the current index, and Flags reads the flags back as 0 and 1. The turning and compositing
// tests let a document of their own make the layer. Several tests end by switching to a raster
// kind, where the same calls must refuse or give zero.
std::vector<int> Flags(const TVectorObjectList& list)
{
    std::vector<int> flags;
    for (int i = 0; i < list.Count(); ++i)
        flags.push_back(list.IsSelected(i) ? 1 : 0);
    return flags;
}

class VectorLayerContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a document
        // without its size.
        ASSERT_TRUE(doc.Reset(400, 600));
        layer.document = &doc;
        layer.kind = kLayerVector;
    }
    // n rectangles at (10 i, 10 i, 5, 5).
    void AddRects(int n)
    {
        for (int i = 0; i < n; ++i) {
            CMangaVectorObject* o = layer.objects.AppendNew();
            // Fatal only for this helper: the calling test goes on, with fewer rectangles than it
            // asked for.
            ASSERT_NE(o, nullptr);
            o->SetDocument(&doc);
            o->SetRect(10 * i, 10 * i, 5, 5);
        }
    }
    // Sets flags and current index independently, so a test can have nothing flagged while current
    // is 2. The index goes straight into list.current, and entries past the end of flags keep what
    // they had.
    void Select(const std::vector<int>& flags, int current)
    {
        for (int i = 0; i < static_cast<int>(flags.size()); ++i)
            layer.objects.SetSelected(i, flags[static_cast<std::size_t>(i)] != 0);
        layer.objects.list.current = current;
    }
    // Declared before doc, which takes its address: members are built in this order and destroyed
    // in reverse, so settings outlives doc and doc outlives the layer that points at it.
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    CMangaLayer layer;
};

TEST_F(VectorLayerContentTest, InsertPositionFollowsTheSelection)
{
    EXPECT_EQ(layer.VectorInsertPosition(), 0);
    AddRects(5);
    // With nothing flagged the current object decides: current 2 gives position 3, directly after
    // it.
    Select({0, 0, 0, 0, 0}, 2);
    EXPECT_EQ(layer.VectorInsertPosition(), 3);
    Select({0, 0, 1, 0, 0}, 2);
    EXPECT_EQ(layer.VectorInsertPosition(), 3);
    // Flags win over the current index: the highest flagged object is 3, so the answer is 4 and
    // not 2 + 1.
    Select({0, 1, 0, 1, 0}, 2);
    EXPECT_EQ(layer.VectorInsertPosition(), 4);
    layer.kind = kLayer32bpp;
    EXPECT_EQ(layer.VectorInsertPosition(), 0);
}

TEST_F(VectorLayerContentTest, DocumentAddsObjectsToVectorLayersOnly)
{
    AddRects(2);
    // Index 1 of two objects puts the new one between them, and it alone ends up flagged.
    CMangaVectorObject* made = doc.AddVectorObject(&layer, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(layer.objects.Get(1), made);
    EXPECT_EQ(made->document, &doc);
    EXPECT_EQ(made->kind, 0);
    EXPECT_EQ(Flags(layer.objects), (std::vector<int>{0, 1, 0}));
    // Three objects are there by now, so index 9 is brought back to the end and the object lands
    // at 3.
    CMangaVectorObject* appended = doc.AddVectorObject(&layer, 9);
    EXPECT_EQ(appended, layer.objects.Get(3));
    EXPECT_EQ(doc.AddVectorObject(nullptr, 0), nullptr);
    CMangaLayer raster;
    EXPECT_EQ(doc.AddVectorObject(&raster, 0), nullptr);
    EXPECT_EQ(raster.objects.Count(), 0);
}

TEST_F(VectorLayerContentTest, SelectObjectsIgnoresIndexesOutsideTheList)
{
    AddRects(5);
    Select({0, 0, 0, 1, 0}, 3);
    // Index 7 is dropped and 1 still takes effect: it replaces the flag on 3 and becomes current.
    layer.SelectObjects({1, 7});
    EXPECT_EQ(Flags(layer.objects), (std::vector<int>{0, 1, 0, 0, 0}));
    EXPECT_EQ(layer.objects.CurrentIndex(), 1);
    // An empty request changes nothing; it does not clear the selection.
    layer.SelectObjects({});
    EXPECT_EQ(Flags(layer.objects), (std::vector<int>{0, 1, 0, 0, 0}));
}

TEST_F(VectorLayerContentTest, RemoveObjectsKeepsTheCurrentIndexInside)
{
    AddRects(4);
    CMangaVectorObject stranger;
    Select({0, 0, 0, 1}, 3);
    CMangaVectorObject* second = layer.objects.Get(1);
    // Objects are named by pointer, and one that is not in the list is passed over. Removing entry
    // 3 leaves the current index past the end, so it moves to 2 and that entry gets flagged.
    layer.RemoveObjects({layer.objects.Get(3), &stranger});
    EXPECT_EQ(layer.objects.Count(), 3);
    EXPECT_EQ(layer.objects.selected.count, 3);
    EXPECT_EQ(layer.objects.CurrentIndex(), 2);
    EXPECT_TRUE(layer.objects.IsSelected(2));

    Select({1, 1, 0}, 0);
    // Entries 0 and 1 go, so the rectangle made at (20, 20) slides down to index 0 and is selected
    // there.
    layer.RemoveSelectedObjects();
    ASSERT_EQ(layer.objects.Count(), 1);
    EXPECT_NE(layer.objects.Get(0), second);
    EXPECT_EQ(layer.objects.Get(0)->box.x, 20);
    EXPECT_EQ(layer.objects.CurrentIndex(), 0);
    EXPECT_TRUE(layer.objects.IsSelected(0));
}

TEST_F(VectorLayerContentTest, CentresAndTurnsOfPathObjects)
{
    AddRects(2);
    TPointList square;
    square.Push(100, 100);
    square.Push(120, 100);
    square.Push(120, 140);
    square.Push(100, 140);
    layer.objects.Get(1)->SetPolygon(square, false, 1);
    Select({1, 1}, 1);
    double cx = 0;
    double cy = 0;
    // Only the polygon counts: bounds (100, 100, 21, 41), centre (110, 120).
    EXPECT_EQ(layer.SelectedPathsCenter(cx, cy), 1);
    EXPECT_DOUBLE_EQ(cx, 110);
    EXPECT_DOUBLE_EQ(cy, 120);
    // Index 9 is outside the list and object 0 is no path object, so only the polygon is counted.
    EXPECT_EQ(layer.PathsCenterAt({0, 1, 9}, cx, cy), 1);
    // With no path object among the indexes the outputs are still written: cx drops from 110 to 0.
    EXPECT_EQ(layer.PathsCenterAt({0}, cx, cy), 0);
    EXPECT_DOUBLE_EQ(cx, 0);

    // Half a turn about (110, 120) takes corner (100, 100) to (120, 140), within rounding because
    // M_PI is not exact. The rectangle is flagged too: its box stays put, but its totalRotation
    // grows.
    layer.RotateSelectedObjects(M_PI, 110, 120);
    const CMangaVectorObject& poly = *layer.objects.Get(1);
    EXPECT_NEAR(poly.points[0].x, 120, 1e-9);
    EXPECT_NEAR(poly.points[0].y, 140, 1e-9);
    EXPECT_DOUBLE_EQ(poly.totalRotation, M_PI);
    EXPECT_DOUBLE_EQ(layer.objects.Get(0)->totalRotation, M_PI);
    EXPECT_EQ(layer.objects.Get(0)->box.x, 0);

    int kind = -1;
    EXPECT_FALSE(layer.SelectedObjectsShareKind(kind));
    Select({0, 1}, 1);
    EXPECT_TRUE(layer.SelectedObjectsShareKind(kind));
    EXPECT_EQ(kind, kVectorPolygon);
    // An empty selection counts as sharing a kind but writes none, so kind is reset to -1 first to
    // show that it stays untouched.
    Select({0, 0}, 1);
    kind = -1;
    EXPECT_TRUE(layer.SelectedObjectsShareKind(kind));
    EXPECT_EQ(kind, -1);

    Select({1, 0}, 0);
    // Only the flagged rectangle grows, from 5 to 10. The polygon's corner 1 has been at x 100
    // since the half turn and stays there.
    layer.ScaleObjects(2, 2, true, true);
    EXPECT_EQ(layer.objects.Get(0)->box.width, 10);
    EXPECT_DOUBLE_EQ(layer.objects.Get(1)->points[1].x, 100);
    layer.ScaleObjects(2, 2, false, false);
    EXPECT_EQ(layer.objects.Get(0)->box.width, 20);

    layer.kind = kLayer8bpp;
    EXPECT_EQ(layer.SelectedPathsCenter(cx, cy), 0);
    EXPECT_FALSE(layer.SelectedObjectsShareKind(kind));
}

TEST_F(VectorLayerContentTest, RasterizeDrawsEveryBandOverTheTarget)
{
    // 600 rows: bands at 0, 256 and 512; the rectangle crosses the first
    // band edge and the last band reaches past the target.
    CMangaVectorObject* o = layer.objects.AppendNew();
    o->SetDocument(&doc);
    o->SetRect(10, 250, 30, 330);
    o->color = 0xff00ff00u;
    CMangaVectorObject* hidden = layer.objects.AppendNew();
    hidden->SetDocument(&doc);
    // Covers the whole page, so any pixel expected to be 0 below would show it if hidden objects
    // were drawn.
    hidden->SetRect(0, 0, 400, 600);
    hidden->visible = false;
    TiledImage32 target;
    ASSERT_TRUE(target.Resize(400, 600));
    ASSERT_TRUE(layer.RasterizeVector(target, nullptr));
    // First and last row of the rectangle (250 + 330 - 1 = 579) and both sides of each band edge,
    // where a band drawn at a wrong offset would leave a gap.
    for (const int y : {250, 255, 256, 511, 512, 579})
        EXPECT_EQ(target.GetPixel(10, y), 0xff00ff00u) << y;
    EXPECT_EQ(target.GetPixel(10, 249), 0u);
    EXPECT_EQ(target.GetPixel(10, 580), 0u);
    EXPECT_EQ(target.GetPixel(40, 300), 0u);

    // At half size the objects are drawn at half scale.
    TiledImage32 half;
    ASSERT_TRUE(half.Resize(200, 300));
    ASSERT_TRUE(layer.RasterizeVector(half, nullptr));
    // The scale is 200 / 400: left edge 10 becomes 5, top 250 becomes 125, and right edge 40
    // becomes 20, itself outside.
    EXPECT_EQ(half.GetPixel(5, 125), 0xff00ff00u);
    EXPECT_EQ(half.GetPixel(5, 124), 0u);
    EXPECT_EQ(half.GetPixel(20, 200), 0u);

    o->visible = false;
    TiledImage32 empty;
    ASSERT_TRUE(empty.Resize(400, 600));
    // Having nothing visible to draw is a success that leaves the target empty; only a wrong layer
    // kind returns false.
    ASSERT_TRUE(layer.RasterizeVector(empty, nullptr));
    EXPECT_TRUE(empty.ContentBounds().IsNull());

    layer.kind = kLayer32bpp;
    EXPECT_FALSE(layer.RasterizeVector(empty, nullptr));
}

TEST_F(VectorLayerContentTest, PreviewAndThumbnailShowTheObjects)
{
    CMangaVectorObject* o = layer.objects.AppendNew();
    o->SetDocument(&doc);
    o->SetRect(0, 0, 200, 600);
    o->color = 0xff0000ffu;
    // The preview is a quarter of the page, so the 200 wide rectangle fills columns 0 to 49.
    // Preview and thumbnail both get their sizes before the one render call.
    ASSERT_TRUE(layer.vectorPreview.Resize(100, 150));
    layer.ResizeThumbnail();
    layer.RenderVectorPreview();
    EXPECT_EQ(layer.vectorPreview.ConstGetPixel(49, 149), 0xff0000ffu);
    EXPECT_EQ(layer.vectorPreview.ConstGetPixel(50, 0), 0u);
    const CImage32& t = layer.thumbnail;
    ASSERT_GT(t.width, 2);
    EXPECT_EQ(t.ConstGetPixel(0, t.height / 2), 0xff0000ffu);
    EXPECT_EQ(t.ConstGetPixel(t.width - 1, t.height / 2), 0u);

    // The document's preview sizing renders every vector layer's preview.
    CMangaLayer* added = nullptr;
    int index = 0;
    added = doc.AddVectorLayer(&index, false);
    ASSERT_NE(added, nullptr);
    CMangaVectorObject* p = added->objects.AppendNew();
    p->SetDocument(&doc);
    p->SetRect(0, 0, 400, 600);
    // The test makes no render call for this layer: the pixel checked below comes from the
    // resizing alone.
    doc.SetVectorPreviewSize(50, 40);
    ASSERT_GT(added->vectorPreview.width, 1);
    EXPECT_EQ(added->vectorPreview.ConstGetPixel(0, 0), 0xff000000u);
}

TEST_F(VectorLayerContentTest, MemoryCountsTheObjectsPixels)
{
    const std::int64_t bare = layer.MemoryUse();
    CMangaVectorObject* o = layer.objects.AppendNew();
    CImage32 pixels(130, 10);
    // Distinct colours along row 0 keep the store and its levels from being uniform; x up to 129
    // fits in the blue byte.
    for (int x = 0; x < 130; ++x)
        pixels.SetPixel(x, 0, 0xff000000u | static_cast<TBpp32>(x));
    ASSERT_TRUE(o->SetImageFrom32(pixels, kVectorImage));
    // Two store tiles of 65536 bytes, and one tile on each of the seven
    // levels (no level is of one colour).
    EXPECT_EQ(layer.MemoryUse() - bare, 9 * 65536);
    // The object is still in the list, but a raster layer does not count it.
    layer.kind = kLayer32bpp;
    EXPECT_EQ(layer.MemoryUse(), bare);
}

TEST(VectorLayerTurn, DocumentTurnsMoveTheObjects)
{
    CEngineSettings settings;
    CMangaDocument doc(nullptr, &settings);
    ASSERT_TRUE(doc.Reset(200, 100));
    int index = 0;
    CMangaLayer* layer = doc.AddVectorLayer(&index, false);
    ASSERT_NE(layer, nullptr);
    CMangaVectorObject* rect = doc.AddVectorObject(layer, 0);
    rect->SetRect(10, 20, 30, 5);
    CMangaVectorObject* line = doc.AddVectorObject(layer, 1);
    TPointList points;
    points.Push(10, 20);
    points.Push(50, 20);
    line->SetLine(points, false, 1, 2);
    // Mirror left to right (code 2) in a 200-wide document.
    ASSERT_TRUE(doc.RotateOrFlip(2, nullptr));
    // The box keeps its size and its far edge becomes the near one: 200 - 10 - 30 = 160. A point
    // has no width, so 10 becomes 190.
    EXPECT_EQ(rect->box, TRect(160, 20, 30, 5));
    EXPECT_DOUBLE_EQ(line->points[0].x, 190);
    // A clockwise quarter turn (code 0) of the 200 x 100 document.
    ASSERT_TRUE(doc.RotateOrFlip(0, nullptr));
    // The turn starts from the mirrored result and maps (x, y) to (100 - y, x): the box goes to
    // 100 - 20 - 5 = 75 with its sides swapped, the point (190, 20) to (80, 190).
    EXPECT_EQ(rect->box, TRect(75, 160, 5, 30));
    EXPECT_DOUBLE_EQ(line->points[0].x, 80);
    EXPECT_DOUBLE_EQ(line->points[0].y, 190);
    EXPECT_EQ(doc.width, 100);
}

TEST_F(VectorLayerContentTest, CropAndScaleOfTheLayerMoveTheObjects)
{
    AddRects(2);
    layer.width = 400;
    layer.height = 600;
    layer.CropToRect(TRect(5, 10, 100, 100), true);
    // Cropping subtracts the rectangle's corner (5, 10) from the positions; the box keeps its
    // size.
    EXPECT_EQ(layer.objects.Get(1)->box, TRect(5, 0, 5, 5));
    EXPECT_EQ(layer.objects.Get(1)->preview.width, 40);
    layer.Scale(2, 3, true, nullptr);
    EXPECT_EQ(layer.objects.Get(1)->box, TRect(10, 0, 10, 15));
    // The crop left object 0 at (-5, -10), outside the layer. It is kept, and scaling multiplies
    // its negative position as well.
    EXPECT_EQ(layer.objects.Get(0)->box, TRect(-10, -30, 10, 15));
    EXPECT_EQ(layer.width, 100);

    CMangaLayer empty;
    empty.kind = kLayerVector;
    empty.width = 50;
    empty.Scale(2, 2, true, nullptr);
    EXPECT_EQ(empty.width, 1);
}

TEST(VectorLayerComposite, BandsShowTheObjectsAtDocumentPositions)
{
    CEngineSettings settings;
    CMangaDocument doc(nullptr, &settings);
    ASSERT_TRUE(doc.Reset(200, 300));
    int index = 0;
    CMangaLayer* layer = doc.AddVectorLayer(&index, false);
    ASSERT_NE(layer, nullptr);
    // The layer's offset does not move its objects.
    layer->ofsx = 40;
    CMangaVectorObject* rect = doc.AddVectorObject(layer, 0);
    ASSERT_NE(rect, nullptr);
    // Page rows 120 to 139 are rows 20 to 39 of band 1. Had the offset of 40 been applied, column
    // 10 would be empty and column 40 green.
    rect->SetRect(10, 120, 30, 20);
    rect->color = 0xff00ff00u;
    CMangaVectorObject* hidden = doc.AddVectorObject(layer, 1);
    hidden->SetRect(0, 0, 200, 300);
    hidden->visible = false;
    TCompositeOptions options;
    options.background = 0;
    CMangaCompositor compositor;
    compositor.SetDocument(&doc);
    // Band 1 of 100-row bands holds rows 100..199.
    CImage32 band(200, 100);
    compositor.Composite(band, options, 1, 0, -1);
    EXPECT_EQ(band.ConstGetPixel(10, 20), 0xff00ff00u);
    EXPECT_EQ(band.ConstGetPixel(39, 39), 0xff00ff00u);
    EXPECT_EQ(band.ConstGetPixel(40, 20), 0u);
    EXPECT_EQ(band.ConstGetPixel(10, 19), 0u);
    layer->visible = 0;
    // The band still holds the green of the first pass, so reading 0 also shows that compositing
    // replaces old content.
    compositor.Composite(band, options, 1, 0, -1);
    EXPECT_EQ(band.ConstGetPixel(10, 20), 0u);
}

}  // namespace vector_object_layer_test
} // namespace vorn
