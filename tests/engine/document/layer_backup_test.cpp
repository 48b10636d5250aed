/*
 * Checks the backup copies a document keeps of its active layer and of its selection mask. The
 * layer tests share one pattern: build a small document, paint straight into a layer's stores,
 * take a snapshot by switching layers or by asking for one, then read the 1, 8 or 32 bit backup.
 * Painting does not refresh a backup by itself, so a snapshot has to come after the painting and
 * before the store is damaged. Restores go the other way, from backup to store, and the selection
 * test does the same with a saved mask and its reduced levels.
 */
#include "engine/document/manga_document.h"
#include "engine/support/parallel.h"
#include "tests/engine/document/document_fixture.h"
#include "tests/support/multithreading_switch.h"

#include <gtest/gtest.h>

namespace vorn {
namespace layer_backup_test {

using test::BuildLayers;
using test::TMultithreading;

TEST(LayerBackup, SwitchingLayersSnapshotsTheNewActiveStoreOnly)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer8bpp, 0}, {kLayer32bpp, 1}}, 300, 200);
    // Both layers are painted before the switch, because the backup holds what the store contained
    // at the moment of the snapshot.
    doc.GetLayer(0)->store8.SetPixel(5, 6, 77);
    doc.GetLayer(1)->store32.SetPixel(7, 8, 0xff112233u);
    doc.SetActiveLayer(0);
    EXPECT_EQ(doc.Backup8().GetPixel(5, 6), 77);
    EXPECT_FALSE(doc.Backup32().HasTiles());
    EXPECT_FALSE(doc.Backup1().HasTiles());
    EXPECT_EQ(doc.workBuffer.plane8D.width, 300);

    // This way of switching has to snapshot too, and has to empty the 8 bit backup that the first
    // switch filled, or a stale copy of layer 0 would remain beside layer 1's.
    doc.SetActiveLayerKeepSelection(1);
    EXPECT_EQ(doc.Backup32().GetPixel(7, 8), 0xff112233u);
    EXPECT_FALSE(doc.Backup8().HasTiles());
}

// Every pixel and every position's tile or fill of the backup equals the
// store's.
template <class T>
void ExpectSameStore(const TiledImage<T>& backup, const TiledImage<T>& store)
{
    // A fatal assertion in a helper leaves the helper, not the calling test. The sizes must agree
    // first because the loops below take their bounds from the store and use them on the backup.
    ASSERT_EQ(backup.width, store.width);
    ASSERT_EQ(backup.height, store.height);
    for (int row = 0; row < store.tilesDown; ++row)
        for (int col = 0; col < store.tilesAcross; ++col) {
            // Presence and fill are compared apart from the pixels, since a tile painted in one
            // value and a bare fill of that value read the same through GetPixel.
            EXPECT_EQ(backup.FindTile(col, row) != nullptr, store.FindTile(col, row) != nullptr) << col << "," << row;
            EXPECT_EQ(backup.TileFill(col, row), store.TileFill(col, row)) << col << "," << row;
        }
    // ASSERT stops at the first wrong pixel; on a 1100 by 700 layer a lost copy could otherwise
    // report up to 770,000 failures.
    for (int y = 0; y < store.height; ++y)
        for (int x = 0; x < store.width; ++x)
            ASSERT_EQ(backup.GetPixel(x, y), store.GetPixel(x, y)) << x << "," << y;
}

// A layer of more tiles than workers, some painted, some uniform (a fill
// and no tile), some empty, copied whole with the pool on and off.
TEST(LayerBackup, SnapshotOnEveryCoreCopiesEveryTileAndFill)
{
    for (const std::uint32_t kind : {kLayer1bpp, kLayer8bpp, kLayer32bpp})
        for (const bool threads : {false, true}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << (threads ? " threads" : " serial"));
            const TMultithreading multithreading(threads);
            CMangaDocument doc(nullptr, nullptr);
            BuildLayers(doc, {{kind, 0}}, 1100, 700);
            CMangaLayer* layer = doc.ActiveLayer();
            for (int i = 0; i < 600; ++i) {
                // 37 shares no factor with 1100, so the 600 x values all differ and no pixel is
                // painted twice.
                const int x = (i * 37) % 1100;
                const int y = (i * 53) % 700;
                layer->store1.SetPixel(x, y, 1);
                layer->store8.SetPixel(x, y, static_cast<TBpp8>(i % 250 + 1));
                // The largest product, 599 * 7919 = 4743481, is below 2^24, so it varies the
                // colour bits and leaves alpha at 0x80.
                layer->store32.SetPixel(x, y, 0x80000000u | static_cast<TBpp32>(i * 7919));
            }
            layer->store1.fills[3] = 1;
            layer->store8.fills[3] = 9;
            layer->store32.fills[3] = 0xff102030u;
            doc.SnapshotActiveLayer();
            switch (kind) {
            case kLayer1bpp:
                ExpectSameStore(doc.Backup1(), layer->store1);
                break;
            case kLayer8bpp:
                ExpectSameStore(doc.Backup8(), layer->store8);
                break;
            default:
                ExpectSameStore(doc.Backup32(), layer->store32);
                break;
            }
        }
}

TEST(LayerBackup, LeavingAModifiedLayerRecomputesItsHistograms)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1}}, 64, 64);
    CMangaLayer* top = doc.GetLayer(1);
    // The flag is set by hand in both halves; what differs is the modified state. Leaving the
    // unmodified top layer keeps its histogram dirty, leaving the modified bottom layer recomputes
    // it.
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
    // A rectangle of one pixel refreshes the whole tile it touches. Pixel (130, 10) lies in tile
    // (1, 0), while (5, 5) lies in tile (0, 0) and keeps the empty backup taken before the
    // painting.
    doc.SnapshotActiveLayerRect(130, 10, 1, 1);
    EXPECT_EQ(doc.Backup32().GetPixel(130, 10), 0xff00ff00u);
    EXPECT_EQ(doc.Backup32().FindTile(0, 0), nullptr);
    EXPECT_EQ(doc.Backup32().GetPixel(5, 5), 0u);

    // A store tile that became empty frees the backup's tile and takes its fill.
    layer->store32.ClearTile(1, 0);
    doc.SnapshotActiveLayerRect(130, 10, 1, 1);
    EXPECT_EQ(doc.Backup32().FindTile(1, 0), nullptr);
    EXPECT_EQ(doc.Backup32().TileFill(1, 0), 0u);

    // The full area re-copies everything.
    doc.SnapshotActiveLayerRect(0, 0, 300, 200);
    EXPECT_EQ(doc.Backup32().GetPixel(5, 5), 0xff0000ffu);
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
        // The last step paints (234, 117), inside the 260 by 140 canvas. Painted x values are
        // multiples of 6, so the pixel to the right of each is still empty and serves as the zero
        // check.
        for (int i = 0; i < 40; ++i) {
            layer->store1.SetPixel(i * 6, i * 3, 1);
            layer->store8.SetPixel(i * 6, i * 3, static_cast<TBpp8>(i + 1));
            layer->store32.SetPixel(i * 6, i * 3, 0xff000000u | static_cast<TBpp32>(i * 1000));
        }
        doc.SnapshotActiveLayer();
        // The overwriting values differ from the painted ones: 200 lies outside the 8 bit range 1
        // to 40, and white differs from the dark 32 bit colours, so a restore that did nothing is
        // noticed.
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
    // With an empty backup, a restore that wrongly ran would wipe the pixel to 0; its survival
    // shows that a vector layer is skipped.
    doc.Backup32().Clear();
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
        // Level 0 is the mask itself, so reduced level n is stored at index n - 1. At level 1 the
        // 128 pixel square becomes 64 wide: (63, 63) is 255 and (64, 0) is 0.
        const TiledImage8* reduced = selection->levels.levels[level - 1];
        const int side = 128 >> level;
        EXPECT_EQ(reduced->GetPixel(0, 0), 255);
        // Once 128 >> level is 1, the corner is pixel (0, 0), already checked; at 0 the corner
        // would have the coordinate -1.
        if (side > 1) {
            EXPECT_EQ(reduced->GetPixel(side - 1, side - 1), 255);
            EXPECT_EQ(reduced->GetPixel(side, 0), 0);
        }
    }

    // A partial save copies only its rectangle.
    selection->mask.FillRect(0, 0, 300, 300, 9);
    // The arguments are x, y, width and height. Pixel (205, 205) takes the new 9, while (5, 5)
    // still holds the 255 of the first save, although the live mask has been cleared and refilled
    // since.
    doc.SaveSelectionCopy(200, 200, 10, 10);
    EXPECT_EQ(doc.savedSelection.GetPixel(205, 205), 9);
    EXPECT_EQ(doc.savedSelection.GetPixel(5, 5), 255);
}

}  // namespace layer_backup_test
} // namespace vorn
