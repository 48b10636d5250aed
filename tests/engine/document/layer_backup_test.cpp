#include "engine/document/manga_document.h"
#include "tests/engine/document/document_fixture.h"

#include <gtest/gtest.h>

namespace vorn {
namespace layer_backup_test {

using test::BuildLayers;

TEST(LayerBackup, SwitchingLayersSnapshotsTheNewActiveStoreOnly)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer8bpp, 0}, {kLayer32bpp, 1}}, 300, 200);
    doc.GetLayer(0)->store8.SetPixel(5, 6, 77);
    doc.GetLayer(1)->store32.SetPixel(7, 8, 0xff112233u);
    doc.SetActiveLayer(0);
    EXPECT_EQ(doc.backup8.GetPixel(5, 6), 77);
    EXPECT_FALSE(doc.backup32.HasTiles());
    EXPECT_FALSE(doc.backup1.HasTiles());
    EXPECT_EQ(doc.workBuffer.plane8D.width, 300);

    doc.SetActiveLayerKeepSelection(1);
    EXPECT_EQ(doc.backup32.GetPixel(7, 8), 0xff112233u);
    EXPECT_FALSE(doc.backup8.HasTiles());
}

TEST(LayerBackup, LeavingAModifiedLayerRecomputesItsHistograms)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1}}, 64, 64);
    CMangaLayer* top = doc.GetLayer(1);
    top->histogramDirty = 1;
    top->SetModified(false);
    doc.SetActiveLayer(0);
    EXPECT_TRUE(top->IsHistogramDirty());
    CMangaLayer* bottom = doc.GetLayer(0);
    bottom->histogramDirty = 1;
    bottom->SetModified(true);
    doc.SetActiveLayerKeepSelection(1);
    EXPECT_FALSE(bottom->IsHistogramDirty());
}

TEST(LayerBackup, RectRefreshCopiesOnlyTheTouchedTiles)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}}, 300, 200);
    CMangaLayer* layer = doc.ActiveLayer();
    layer->store32.SetPixel(5, 5, 0xff0000ffu);
    layer->store32.SetPixel(130, 10, 0xff00ff00u);
    doc.SnapshotActiveLayerRect(130, 10, 1, 1);
    EXPECT_EQ(doc.backup32.GetPixel(130, 10), 0xff00ff00u);
    EXPECT_EQ(doc.backup32.FindTile(0, 0), nullptr);
    EXPECT_EQ(doc.backup32.GetPixel(5, 5), 0u);

    // A store tile that became empty frees the backup's tile and takes its fill.
    layer->store32.ClearTile(1, 0);
    doc.SnapshotActiveLayerRect(130, 10, 1, 1);
    EXPECT_EQ(doc.backup32.FindTile(1, 0), nullptr);
    EXPECT_EQ(doc.backup32.TileFill(1, 0), 0u);

    // The full area re-copies everything.
    doc.SnapshotActiveLayerRect(0, 0, 300, 200);
    EXPECT_EQ(doc.backup32.GetPixel(5, 5), 0xff0000ffu);
}

TEST(LayerBackup, RestoreBringsBackTheActiveLayerExactly)
{
    struct Case {
        std::uint32_t kind;
    };
    for (const Case c : {Case{kLayer1bpp}, Case{kLayer8bpp}, Case{kLayer32bpp}}) {
        SCOPED_TRACE(c.kind);
        CMangaDocument doc(nullptr, nullptr);
        BuildLayers(doc, {{c.kind, 0}}, 260, 140);
        CMangaLayer* layer = doc.ActiveLayer();
        for (int i = 0; i < 40; ++i) {
            layer->store1.SetPixel(i * 6, i * 3, 1);
            layer->store8.SetPixel(i * 6, i * 3, static_cast<TBpp8>(i + 1));
            layer->store32.SetPixel(i * 6, i * 3, 0xff000000u | static_cast<TBpp32>(i * 1000));
        }
        doc.SnapshotActiveLayer();
        layer->store1.FillRect(0, 0, 260, 140, 0);
        layer->store8.FillRect(0, 0, 260, 140, 200);
        layer->store32.FillRect(0, 0, 260, 140, 0xffffffffu);
        doc.RestoreActiveLayerRect(TRect(0, 0, 260, 140));
        for (int i = 0; i < 40; ++i) {
            switch (c.kind) {
            case kLayer1bpp:
                EXPECT_EQ(layer->store1.GetPixel(i * 6, i * 3), 1);
                EXPECT_EQ(layer->store1.GetPixel(i * 6 + 1, i * 3), 0);
                break;
            case kLayer8bpp:
                EXPECT_EQ(layer->store8.GetPixel(i * 6, i * 3), i + 1);
                EXPECT_EQ(layer->store8.GetPixel(i * 6 + 1, i * 3), 0);
                break;
            default:
                EXPECT_EQ(layer->store32.GetPixel(i * 6, i * 3), 0xff000000u | static_cast<TBpp32>(i * 1000));
                EXPECT_EQ(layer->store32.GetPixel(i * 6 + 1, i * 3), 0u);
                break;
            }
        }
    }
}

TEST(LayerBackup, RestoreOnALayerWithoutAStoreChangesNothing)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayerVector, 0}}, 64, 64);
    CMangaLayer* layer = doc.ActiveLayer();
    layer->store32.SetPixel(1, 1, 0xff000000u);
    doc.backup32.Clear();
    doc.RestoreActiveLayerRect(TRect(0, 0, 64, 64));
    EXPECT_EQ(layer->store32.GetPixel(1, 1), 0xff000000u);
}

TEST(LayerBackup, SelectionRestoreUpdatesEveryLevelOverTheRectangle)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}}, 300, 300);
    CMangaSelection* selection = doc.CurrentSelectionMask();
    ASSERT_NE(selection, nullptr);
    selection->mask.FillRect(0, 0, 128, 128, 255);
    doc.SaveSelectionCopy(0, 0, 300, 300);
    selection->Clear();
    doc.RestoreSelectionRect(TRect(0, 0, 128, 128));
    EXPECT_EQ(selection->mask.GetPixel(127, 127), 255);
    EXPECT_EQ(selection->mask.GetPixel(128, 0), 0);
    for (int level = 1; level <= kReducedLevelCount; ++level) {
        SCOPED_TRACE(level);
        const TiledImage8* reduced = selection->levels.levels[level - 1];
        const int side = 128 >> level;
        EXPECT_EQ(reduced->GetPixel(0, 0), 255);
        if (side > 1) {
            EXPECT_EQ(reduced->GetPixel(side - 1, side - 1), 255);
            EXPECT_EQ(reduced->GetPixel(side, 0), 0);
        }
    }

    // A partial save copies only its rectangle.
    selection->mask.FillRect(0, 0, 300, 300, 9);
    doc.SaveSelectionCopy(200, 200, 10, 10);
    EXPECT_EQ(doc.savedSelection.GetPixel(205, 205), 9);
    EXPECT_EQ(doc.savedSelection.GetPixel(5, 5), 255);
}

}  // namespace layer_backup_test
} // namespace vorn
