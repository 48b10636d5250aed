#include "edit_fixture.h"

#include "engine/document/change_notify.h"
#include "engine/edit/filter_bracket.h"
#include "engine/view/canvas_view.h"

#include <algorithm>

namespace vorn::test {
namespace change_notify_test {

class ChangeNotifyTest : public EditFixture {
protected:
    void EnableCompositeCache()
    {
        ASSERT_TRUE(doc->compositeCache.Resize(kDocW, kDocH));
        doc->compositeValid.assign(static_cast<std::size_t>(doc->compositeCache.tileCount), true);
        doc->compositeCacheEnabled = 1;
    }

    // A vector layer on top holding one object over (x, y, w, h); null (and
    // a failure) when it could not be made.
    CMangaVectorObject* AddVectorLayerWithObject(int x, int y, int w, int h)
    {
        CMangaLayer* layer = doc->layers.AppendNew();
        EXPECT_NE(layer, nullptr);
        if (!layer)
            return nullptr;
        layer->document = doc.get();
        layer->kind = kLayerVector;
        EXPECT_TRUE(layer->Resize(kDocW, kDocH));
        CMangaVectorObject* object = layer->objects.AppendNew();
        EXPECT_NE(object, nullptr);
        if (!object)
            return nullptr;
        object->SetDocument(doc.get());
        object->SetRect(x, y, w, h);
        return object;
    }

    std::vector<int> InvalidTiles() const
    {
        std::vector<int> out;
        for (std::size_t i = 0; i < doc->compositeValid.size(); ++i)
            if (!doc->compositeValid[i])
                out.push_back(static_cast<int>(i));
        return out;
    }
};

// The composite tiles and the view's dirty area both follow the layer's
// place on the canvas.
TEST_F(ChangeNotifyTest, RegionOfAnOffsetLayer)
{
    EnableCompositeCache();
    CMangaLayer& layer = *doc->GetLayer(4);
    layer.ofsx = 100;
    layer.ofsy = 30;
    layer.modified = 0;
    doc->modified = 0;
    doc->dirtyRect = TRect();
    NotifyLayerRegionChanged(*doc, layer, 10, 20, 30, 40);
    EXPECT_EQ(doc->dirtyRect, TRect(110, 50, 30, 40));
    EXPECT_EQ(InvalidTiles(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(layer.IsModified());
    EXPECT_EQ(doc->modified, 1);
}

TEST_F(ChangeNotifyTest, CompositeInvalidationKeepsToTheCanvasGrid)
{
    EnableCompositeCache();
    // 300 x 200: 3 x 2 tiles.
    doc->InvalidateCompositeTiles(127, 127, 2, 2);
    EXPECT_EQ(InvalidTiles(), (std::vector<int>{0, 1, 3, 4}));
    std::fill(doc->compositeValid.begin(), doc->compositeValid.end(), true);
    doc->InvalidateCompositeTiles(-500, -500, 100, 100);
    doc->InvalidateCompositeTiles(290, 190, 1000, 1000);
    EXPECT_EQ(InvalidTiles(), std::vector<int>{5});
    // A rectangle of a billion pixels a side touches only the six tiles
    // there are (walking its own tile range would not finish).
    std::fill(doc->compositeValid.begin(), doc->compositeValid.end(), true);
    doc->InvalidateCompositeTiles(-500000000, -500000000, 1000000000, 1000000000);
    EXPECT_EQ(InvalidTiles().size(), 6u);
    std::fill(doc->compositeValid.begin(), doc->compositeValid.end(), true);
    doc->InvalidateCompositeTiles(290, 190, 1000, 1000);
    // Switched off, a region leaves the bits alone; the whole-canvas form
    // clears them all the same, so the cache never wakes up stale.
    doc->compositeCacheEnabled = 0;
    doc->InvalidateCompositeTiles(0, 0, 10, 10);
    EXPECT_EQ(InvalidTiles(), std::vector<int>{5});
    doc->InvalidateAllCompositeTiles();
    EXPECT_EQ(InvalidTiles().size(), 6u);
}

TEST_F(ChangeNotifyTest, WholeLayerChangeRefreshesTheBackup)
{
    EnableCompositeCache();
    CMangaLayer& layer = *doc->GetLayer(4);
    layer.store32.FillRect(0, 0, 10, 10, 0xff00ff00u);
    doc->dirtyRect = TRect();
    NotifyLayerChanged(*doc, layer, false);
    EXPECT_TRUE(doc->dirtyRect.IsNull());
    EXPECT_EQ(InvalidTiles().size(), 6u);
    EXPECT_NE(doc->Backup32().GetPixel(5, 5), 0xff00ff00u);
    NotifyLayerChangedAll(*doc, layer);
    EXPECT_EQ(doc->dirtyRect, TRect(0, 0, kDocW, kDocH));
    EXPECT_EQ(doc->Backup32().GetPixel(5, 5), 0xff00ff00u);
}

// Uniform selection tiles become fill values; a tile with one differing
// value keeps its pixels. The saved selection follows the mask.
TEST_F(ChangeNotifyTest, SelectionRegionFreesUniformTiles)
{
    CMangaSelection& selection = Mask();
    selection.mask.FillRect(0, 0, 256, 128, 255);
    selection.mask.SetPixel(200, 60, 254);
    NotifySelectionRegionChanged(*doc, selection, 0, 0, 256, 128);
    EXPECT_EQ(selection.mask.FindTile(0, 0), nullptr);
    EXPECT_EQ(selection.mask.GetPixel(5, 5), 255);
    EXPECT_NE(selection.mask.FindTile(1, 0), nullptr);
    EXPECT_EQ(doc->savedSelection.GetPixel(5, 5), 255);
    EXPECT_EQ(doc->savedSelection.GetPixel(200, 60), 254);
    EXPECT_TRUE(selection.IsModified());

    selection.mask.Clear();
    NotifySelectionCleared(*doc, selection);
    EXPECT_EQ(doc->savedSelection.GetPixel(5, 5), 0);
    selection.mask.Fill(255);
    NotifySelectionFilled(*doc, selection);
    EXPECT_EQ(doc->savedSelection.GetPixel(299, 199), 255);
}

TEST_F(ChangeNotifyTest, FilterAreaFollowsTheSelectedTiles)
{
    CMangaLayer& layer = *doc->GetLayer(4);
    TiledImage8& mask = Mask().mask;
    struct {
        const char* what;
        std::function<void()> select;
        int ofsx;
        int ofsy;
        TRect area;
    } const cases[] = {
        {"nothing selected", [&] { mask.Clear(); }, 0, 0, TRect(0, 0, kDocW, kDocH)},
        {"an empty tile only", [&] { mask.Clear(); (void)mask.GetTile(1, 1); }, 0, 0, TRect(0, 0, kDocW, kDocH)},
        {"one tile, offset layer", [&] { mask.Clear(); mask.SetPixel(3, 3, 9); }, 10, 20, TRect(-10, -20, 128, 128)},
        {"a tile and a fill", [&] {
             mask.Clear();
             mask.SetPixel(3, 3, 9);
             mask.SetTileFill(2, 1, 255);
         }, 0, 0, TRect(0, 0, 384, 256)},
        {"everything, by fills alone", [&] { mask.Clear(); mask.Fill(255); mask.CompactAll(); }, 0, 0,
         TRect(0, 0, 384, 256)},
    };
    for (const auto& c : cases) {
        c.select();
        layer.ofsx = c.ofsx;
        layer.ofsy = c.ofsy;
        EXPECT_EQ(FilterArea(*doc, layer), c.area) << c.what;
    }
}

// After a filter, every uniform tile of the store is freed, inside the
// filter area or not, and reads as before.
TEST_F(ChangeNotifyTest, FilterBracketCompactsTheWholeStore)
{
    CMangaLayer& layer = *doc->GetLayer(4);
    layer.store32.FillRect(0, 0, kDocW, kDocH, 0);
    layer.store32.SetPixel(140, 10, 0xff0000ffu);
    layer.store32.FillRect(0, 0, 128, 128, 0x12345678u);
    ASSERT_NE(layer.store32.FindTile(0, 0), nullptr);
    // The filter works on tile (1, 1) only.
    SelectRect(200, 150, 10, 10);
    RecordLayerUndo(context, "");
    layer.store32.FillRect(128, 128, 128, 72, 0);
    CompactCurrentLayer(context);
    EXPECT_EQ(layer.store32.FindTile(0, 0), nullptr);
    EXPECT_EQ(layer.store32.GetPixel(5, 5), 0x12345678u);
    EXPECT_NE(layer.store32.FindTile(1, 0), nullptr);
    EXPECT_EQ(layer.store32.GetPixel(140, 10), 0xff0000ffu);
    EXPECT_EQ(history.count, 1);
}

TEST_F(ChangeNotifyTest, FilterBracketLeavesOtherKindsAlone)
{
    for (int index : {3, 5}) {
        doc->SetActiveLayer(index);
        const TDocState before = StateOf(*doc);
        RecordLayerUndo(context, "");
        CompactCurrentLayer(context);
        EXPECT_EQ(history.count, 0);
        EXPECT_EQ(StateOf(*doc), before);
    }
}

// A vector change redraws the object's icon and always the whole canvas;
// only the rectangle form spares the composite tiles elsewhere.
TEST_F(ChangeNotifyTest, VectorObjectChangeKeepsCompositeToItsRectangle)
{
    CMangaVectorObject* object = AddVectorLayerWithObject(140, 20, 30, 30);
    ASSERT_NE(object, nullptr);
    CMangaLayer* layer = doc->GetLayer(doc->LayerCount() - 1);
    object->color = 0xffff0000u;
    for (const bool wholeCanvas : {false, true}) {
        SCOPED_TRACE(wholeCanvas);
        EnableCompositeCache();
        layer->modified = 0;
        doc->modified = 0;
        doc->dirtyRect = TRect();
        ASSERT_TRUE(object->preview.Resize(1, 1));
        if (wholeCanvas)
            NotifyVectorObjectChanged(*doc, nullptr, *layer, object);
        else
            NotifyVectorObjectRectChanged(*doc, nullptr, *layer, object, 140, 20, 30, 30);
        // 300 x 200 in 128-pixel tiles: (140, 20) lies in tile 1 of the top row.
        if (wholeCanvas)
            EXPECT_EQ(InvalidTiles().size(), 6u);
        else
            EXPECT_EQ(InvalidTiles(), std::vector<int>{1});
        EXPECT_EQ(doc->dirtyRect, TRect(0, 0, kDocW, kDocH));
        EXPECT_EQ(object->preview.width, CMangaVectorObject::kPreviewSide);
        EXPECT_EQ(object->preview.height, CMangaVectorObject::kPreviewSide);
        EXPECT_TRUE(layer->IsModified());
        EXPECT_EQ(doc->modified, 1);
    }
    // Without an object only the layer and the canvas are refreshed.
    ASSERT_TRUE(object->preview.Resize(1, 1));
    NotifyVectorObjectChanged(*doc, nullptr, *layer, nullptr);
    EXPECT_EQ(object->preview.width, 1);
}

// The view draws again only the active layer's objects, unless the
// document has no layer to be active.
TEST_F(ChangeNotifyTest, VectorObjectChangeRedrawsTheActiveLayersRaster)
{
    CMangaLayer* layers[2] = {};
    for (CMangaLayer*& layer : layers) {
        ASSERT_NE(AddVectorLayerWithObject(40, 40, 100, 80), nullptr);
        layer = doc->GetLayer(doc->LayerCount() - 1);
    }
    CMangaView view;
    view.SetDocument(doc.get());
    view.Resize(400, 300);
    doc->SetActiveLayer(doc->LayerCount() - 1);
    for (CMangaLayer* layer : layers)
        ASSERT_TRUE(layer->vectorViewImage.Resize(1, 1));
    NotifyVectorObjectChanged(*doc, &view, *layers[1], layers[1]->objects.Get(0));
    EXPECT_GT(layers[1]->vectorViewImage.width, 1);
    EXPECT_EQ(layers[0]->vectorViewImage.width, 1);
}

}  // namespace change_notify_test
} // namespace vorn::test
