/*
 * Checks the document as a whole: creation, size limits, import from rows and images, copying,
 * selection masks, work buffers and memory accounting. Most tests create a document, change its
 * fields or pixels directly and read the result back. Memory is measured as the difference between
 * two readings, where a 32-bit tile of 128 x 128 pixels accounts for 65536 bytes. Held keys and
 * the busy flag live outside the document, so tests that set them must also put them back.
 */
#include "engine/document/manga_document.h"

#include "engine/document/engine_settings.h"
#include "engine/support/held_keys.h"
#include "tests/engine/document/document_fixture.h"

#include <gtest/gtest.h>

namespace vorn {
namespace manga_document_test {

using test::BuildLayers;
using test::TLayerPlan;

TEST(MangaDocument, ConstructedDocumentIsSmallAndEmpty)
{
    // Both pointers may be null, and many tests here rely on that. A new document has a size but
    // no layers, so its active index is -1.
    CMangaDocument doc(nullptr, nullptr);
    EXPECT_EQ(doc.width, 10);
    EXPECT_EQ(doc.height, 10);
    EXPECT_EQ(doc.dpi, 600);
    EXPECT_EQ(doc.name, L"Untitled");
    EXPECT_EQ(doc.LayerCount(), 0);
    EXPECT_EQ(doc.ActiveIndex(), -1);
    EXPECT_EQ(doc.bgColor, 0xffffffffu);
    EXPECT_EQ(doc.checkerBG, 1);
    EXPECT_DOUBLE_EQ(doc.comicGuide.nuritashi, 0.3);
    EXPECT_DOUBLE_EQ(doc.previewScale, 0.25);
}

TEST(MangaDocument, CreateGivesOneActiveSelectedFirstLayer)
{
    CEngineSettings settings;
    CMangaDocument doc(nullptr, &settings);
    // Sizes derived from 800 x 600: the first reduced level is half, 400 wide, and the preview is
    // a quarter, 200 x 150. The first layer takes id 0, which makes 1 the next free id.
    ASSERT_TRUE(doc.Create(800, 600, kLayer32bpp));
    ASSERT_EQ(doc.LayerCount(), 1);
    const CMangaLayer* layer = doc.ActiveLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(doc.ActiveIndex(), 0);
    EXPECT_EQ(layer->name, L"Layer1");
    EXPECT_EQ(layer->id, 0);
    EXPECT_EQ(layer->kind, kLayer32bpp);
    EXPECT_EQ(layer->document, &doc);
    EXPECT_EQ(layer->store32.width, 800);
    EXPECT_EQ(layer->store32.height, 600);
    EXPECT_EQ(layer->levels32.levels[0]->width, 400);
    EXPECT_TRUE(doc.layers.IsSelected(0));
    EXPECT_EQ(doc.layers.SelectedCount(), 1);
    EXPECT_EQ(doc.width, 800);
    EXPECT_EQ(doc.height, 600);
    EXPECT_EQ(doc.NextLayerId(), 1);
    EXPECT_EQ(doc.previewImage->width, 200);
    EXPECT_EQ(doc.previewImage->height, 150);
    EXPECT_EQ(layer->thumbnail.width, settings.ThumbnailSize());

    // Creation also makes one selection mask of canvas size with its own reduced levels. It exists
    // but does not count as in use while nothing is selected.
    ASSERT_EQ(doc.masks.count, 1);
    const CMangaSelection* mask = doc.CurrentSelectionMask();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->document, &doc);
    EXPECT_EQ(mask->mask.width, 800);
    EXPECT_EQ(mask->mask.height, 600);
    EXPECT_EQ(mask->levels.levels[0]->width, 400);
    EXPECT_FALSE(SelectionInUse(mask));
    EXPECT_EQ(doc.workBuffer.plane8A.width, 800);
}

TEST(MangaDocument, CreateReplacesLayersAndKeepsSettings)
{
    CMangaDocument doc(nullptr, nullptr);
    // Three layers and a set of page properties are put in place first, so that one call shows
    // both sides: the layers are replaced, while resolution, name, background and guides survive.
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer8bpp, 4}, {kLayerFolder, 9}});
    doc.SetResolution(350);
    doc.name = L"Page";
    doc.bgColor = 0xff102030u;
    doc.guides.push_back({1, 20.0});
    doc.MarkDirty(1, 2, 3, 4);
    ASSERT_TRUE(doc.Create(30, 20, kLayer1bpp));
    EXPECT_EQ(doc.LayerCount(), 1);
    EXPECT_EQ(doc.GetLayer(0)->kind, kLayer1bpp);
    EXPECT_EQ(doc.GetLayer(0)->store1.width, 30);
    EXPECT_EQ(doc.dpi, 350);
    EXPECT_EQ(doc.name, L"Page");
    EXPECT_EQ(doc.bgColor, 0xff102030u);
    EXPECT_EQ(doc.guides.size(), 1u);
}

TEST(MangaDocument, SizesAreClampedAndResolutionDefaults)
{
    CMangaDocument doc(nullptr, nullptr);
    // Sides are held between 1 and 32760. The preview is a quarter, rounded down: 32760 / 4 = 8190
    // and 77 / 4 = 19. The composite cache and its row count have to follow each change of size.
    doc.SetSize(0, -5);
    EXPECT_EQ(doc.width, 1);
    EXPECT_EQ(doc.height, 1);
    doc.SetSize(40000, 77);
    EXPECT_EQ(doc.width, 32760);
    EXPECT_EQ(doc.height, 77);
    EXPECT_EQ(doc.compositeCache.width, 32760);
    EXPECT_EQ(doc.compositeRowCount, 77);
    EXPECT_EQ(doc.previewImage->width, 8190);
    EXPECT_EQ(doc.previewImage->height, 19);

    // Zero and negative resolutions fall back to 600, and the setter returns the value it stored.
    const struct {
        int in;
        int out;
    } resolutions[] = {{0, 600}, {-3, 600}, {350, 350}};
    for (const auto& r : resolutions) {
        EXPECT_EQ(doc.SetResolution(r.in), r.out);
        EXPECT_EQ(doc.GetResolution(), r.out);
    }
}

// A picture taken row by row keeps tiles only where its content varies:
// uniform areas of any colour, not only the layer's fill, cost no tile
// (whole tiles here; a tile reaching past the picture's edge keeps the fill
// beyond it and stays).
TEST(MangaDocument, NewFromRowsKeepsTilesOnlyWhereTheContentVaries)
{
    // With tiles of 128 pixels this is exactly 5 by 3 tiles, so none reaches past the edge.
    const int w = 640;
    const int h = 384;
    const auto pixel = [](int x, int y) -> TBpp32 {
        // The block lies inside one tile, columns 384 to 511 and rows 128 to 255. Each of its
        // pixels gets a different colour, because y spans 5 values and x moves in steps of 131;
        // the sums stay far below the alpha bits.
        if (x >= 400 && x < 410 && y >= 200 && y < 205)
            return 0xff000000u | static_cast<TBpp32>(x * 131 + y);
        return 0xff000000u; // opaque black, not the transparent fill
    };
    CMangaDocument doc(nullptr, nullptr);
    // The source fills one row per call and returns true to go on; returning false gives up the
    // import.
    ASSERT_TRUE(doc.NewFromRows32(w, h, [&](int y, TBpp32* row) {
        for (int x = 0; x < w; ++x)
            row[x] = pixel(x, y);
        return true;
    }));
    const TiledImage32& store = doc.ActiveLayer()->store32;
    ASSERT_EQ(store.width, w);
    ASSERT_EQ(store.height, h);
    // Mismatches are counted and checked once, so that a fault does not print up to 245760
    // failures. The pixels must be right even where no tile is kept.
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            wrong += store.GetPixel(x, y) != pixel(x, y) ? 1 : 0;
    EXPECT_EQ(wrong, 0);
    // An empty entry in the tile table means the area is held as a plain fill value.
    int tiles = 0;
    for (int i = 0; i < store.tileCount; ++i)
        tiles += store.tiles[i] ? 1 : 0;
    EXPECT_EQ(tiles, 1) << "only the tile holding the varied block";

    // A source that fails a row fails the document; a size the document
    // would clamp is refused rather than cut.
    CMangaDocument failed(nullptr, nullptr);
    EXPECT_FALSE(failed.NewFromRows32(50, 50, [](int y, TBpp32*) { return y < 20; }));
    bool asked = false;
    // The assignment is also the return value, so the source would succeed if called. That the
    // flag stays false shows that a bad size is refused before the first row is asked for.
    const auto source = [&asked](int, TBpp32*) { return asked = true; };
    EXPECT_FALSE(failed.NewFromRows32(kMaxDocumentSide + 1, 2, source));
    EXPECT_FALSE(failed.NewFromRows32(2, 0, source));
    EXPECT_FALSE(asked);
}

TEST(MangaDocument, NewFromImagesFillTheFirstLayer)
{
    CMangaDocument doc(nullptr, nullptr);
    CImage32 image(300, 140);
    image.Fill(0);
    // This pixel is in tile (1, 1), so tile (0, 0) holds only the fill and must not be allocated.
    // The red value 0x33 counted once shows that the import also computes the histogram.
    image.SetPixel(200, 130, 0xff336699u);
    ASSERT_TRUE(doc.NewFromImage32(image));
    const CMangaLayer* layer = doc.ActiveLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->store32.width, 300);
    EXPECT_EQ(layer->store32.GetPixel(200, 130), 0xff336699u);
    EXPECT_EQ(layer->store32.GetPixel(10, 10), 0u);
    EXPECT_EQ(layer->store32.FindTile(0, 0), nullptr);
    EXPECT_EQ(layer->histograms[1][0x33], 1);

    CImage1 bits(20, 10);
    (void)bits.Fill(0);
    // One set bit in a 2 x 2 block gives a quarter of full coverage on the first reduced level,
    // 255 / 4 rounded to 64. The same document is reused, so each import must replace the layer
    // and its kind.
    bits.SetPixel(19, 9, 1);
    ASSERT_TRUE(doc.NewFromImage1(bits));
    EXPECT_EQ(doc.ActiveLayer()->kind, kLayer1bpp);
    EXPECT_EQ(doc.ActiveLayer()->store1.GetPixel(19, 9), 1);
    EXPECT_EQ(doc.ActiveLayer()->store1.GetPixel(18, 9), 0);
    EXPECT_EQ(doc.ActiveLayer()->levels1.levels[0]->GetPixel(9, 4), 64);

    TiledImage8 grey;
    ASSERT_TRUE(grey.Resize(260, 5));
    // Column 259 falls in the third tile across, which is only 4 pixels wide inside the image.
    grey.SetPixel(259, 4, 200);
    ASSERT_TRUE(doc.NewFromTiled8(grey));
    EXPECT_EQ(doc.ActiveLayer()->kind, kLayer8bpp);
    EXPECT_EQ(doc.ActiveLayer()->store8.GetPixel(259, 4), 200);
    EXPECT_EQ(doc.width, 260);
}

TEST(MangaDocument, AssignTakesStructureNotContent)
{
    CMangaDocument src(nullptr, nullptr);
    BuildLayers(src, {{kLayer32bpp, 0}, {kLayerFolder, 3}, {kLayer8bpp, 5, 3}}, 50, 40);
    src.name = L"Source";
    src.SetResolution(144);
    src.GetLayer(0)->store32.SetPixel(1, 1, 0xffffffffu);

    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(10, 10, kLayer32bpp));
    // Assign carries over page properties, the number of layers and the masks, but no pixels or
    // ids: every layer has id 0 afterwards. Its layers must point at the new document, not at the
    // source.
    doc.Assign(src);
    EXPECT_EQ(doc.LayerCount(), 3);
    EXPECT_EQ(doc.width, 50);
    EXPECT_EQ(doc.dpi, 144);
    EXPECT_EQ(doc.name, L"Source");
    EXPECT_EQ(doc.ActiveIndex(), 2);
    EXPECT_EQ(doc.layers.SelectedCount(), 1);
    EXPECT_TRUE(doc.layers.IsSelected(2));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(doc.GetLayer(i)->document, &doc);
        EXPECT_EQ(doc.GetLayer(i)->id, 0);
        EXPECT_FALSE(doc.GetLayer(i)->HasPixelContent());
    }

    // CopyFrom brings what Assign left out, ids, parent links and pixels, and works on a document
    // that already has layers.
    ASSERT_TRUE(doc.CopyFrom(src));
    EXPECT_EQ(test::Ids(doc), test::Ids(src));
    EXPECT_EQ(test::Parents(doc), test::Parents(src));
    EXPECT_EQ(doc.GetLayer(0)->store32.GetPixel(1, 1), 0xffffffffu);
    EXPECT_EQ(doc.GetLayer(0)->document, &doc);
}

TEST(MangaDocument, SelectionMasksAreCappedAndCopied)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(300, 200, kLayer8bpp));
    doc.CurrentSelectionMask()->mask.SetPixel(250, 150, 255);
    doc.SaveSelectionCopyAll();
    EXPECT_EQ(doc.savedSelection.GetPixel(250, 150), 255);
    // Read after the current mask has pixels, so the equal reading further down shows that empty
    // masks add nothing to the count.
    const std::int64_t before = doc.MemoryUse();

    int index = -1;
    // Starts at 1 because creation has already made the first mask. Each new mask becomes the
    // current one.
    for (int n = 1; n < kMaxSelectionMaskCount; ++n) {
        CMangaSelection* mask = doc.AddSelectionMask(&index);
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(index, n);
        EXPECT_EQ(mask->document, &doc);
        EXPECT_EQ(doc.masks.CurrentIndex(), n);
    }
    // Reset so that it can be seen that a refused mask leaves the index unwritten.
    index = -1;
    EXPECT_EQ(doc.AddSelectionMask(&index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(doc.masks.count, kMaxSelectionMaskCount);
    EXPECT_EQ(doc.GetSelectionMask(16), nullptr);
    EXPECT_EQ(doc.GetSelectionMask(0)->mask.GetPixel(250, 150), 255);
    EXPECT_EQ(doc.MemoryUse(), before);

    // The current mask has no pixels: the saved copy is emptied.
    doc.SaveSelectionCopyAll();
    EXPECT_EQ(doc.savedSelection.GetPixel(250, 150), 0);

    CMangaDocument copy(nullptr, nullptr);
    // As with layers, Assign copies the number of masks and sets their owner but leaves them
    // without size; CopyFrom then supplies the pixels.
    copy.Assign(doc);
    EXPECT_EQ(copy.masks.count, kMaxSelectionMaskCount);
    EXPECT_EQ(copy.GetSelectionMask(3)->document, &copy);
    EXPECT_EQ(copy.GetSelectionMask(0)->mask.width, 0);
    ASSERT_TRUE(copy.CopyFrom(doc));
    EXPECT_EQ(copy.GetSelectionMask(0)->mask.GetPixel(250, 150), 255);
    EXPECT_EQ(copy.GetSelectionMask(0)->document, &copy);
}

TEST(MangaDocument, WorkBufferFollowsTheCanvas)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(300, 200, kLayer32bpp));
    // One pixel allocates one tile of 128 * 128 * 4 = 65536 bytes, and clearing the buffer gives
    // exactly that back. Its planes must also take on each new canvas size.
    doc.workBuffer.plane32A.SetPixel(3, 3, 0xff000000u);
    const std::int64_t with = doc.MemoryUse();
    doc.ClearWorkBuffer();
    EXPECT_EQ(with - doc.MemoryUse(), 65536);
    doc.SetSize(500, 100);
    EXPECT_EQ(doc.workBuffer.plane8B.width, 500);
}

TEST(MangaDocument, ModifiedMarksTheActiveLayer)
{
    // Without layers there is no active layer to mark, and the document's own flag has to be set
    // all the same.
    CMangaDocument empty(nullptr, nullptr);
    empty.MarkModified();
    EXPECT_EQ(empty.modified, 1);

    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(20, 20, kLayer8bpp));
    doc.MarkModified();
    EXPECT_TRUE(doc.ActiveLayer()->IsModified());
    EXPECT_TRUE(doc.ActiveLayer()->IsHistogramDirty());
    // Reading this flag also clears it, so the second read is false. The modified flag stays until
    // it is cleared by its own call.
    EXPECT_TRUE(doc.ActiveLayer()->TakeThumbnailDirty());
    EXPECT_FALSE(doc.ActiveLayer()->TakeThumbnailDirty());
    doc.ClearLayerModifiedFlags();
    EXPECT_FALSE(doc.ActiveLayer()->IsModified());
}

TEST(MangaDocument, CanvasAnchorOffsetPlacesByGrid)
{
    CMangaDocument doc(nullptr, nullptr);
    // Anchors 0 to 8 go row by row through a 3 x 3 grid. The space left is 200 - 101 = 99 across
    // and 100 - 51 = 49 down; the centre takes half of it rounded up, 50 and 25. Anchors outside
    // the grid leave both outputs untouched, hence the starting value -7.
    doc.SetSize(200, 100);
    const struct {
        int anchor;
        int x;
        int y;
    } cases[] = {{0, 0, 0}, {4, 50, 25}, {8, 99, 49}, {2, 99, 0}, {6, 0, 49}, {9, -7, -7}, {-1, -7, -7}};
    for (const auto& c : cases) {
        int x = -7;
        int y = -7;
        doc.CanvasAnchorOffset(101, 51, c.anchor, &x, &y);
        EXPECT_EQ(x, c.x) << "anchor " << c.anchor;
        EXPECT_EQ(y, c.y) << "anchor " << c.anchor;
    }
}

TEST(MangaDocument, BlackOrWhiteSwitchesAtLuminance128)
{
    // Grey 128 is the lowest grey that gives white. Pure blue gives black although its channel is
    // full, since blue adds little to luminance.
    EXPECT_EQ(BlackOrWhiteFor(0xff808080u), 0xffffffffu);
    EXPECT_EQ(BlackOrWhiteFor(0xff7f7f7fu), 0xff000000u);
    EXPECT_EQ(BlackOrWhiteFor(0xffffffffu), 0xffffffffu);
    EXPECT_EQ(BlackOrWhiteFor(0xff0000ffu), 0xff000000u);
}

TEST(MangaDocument, ComicGuideMatchesPageSize)
{
    CMangaDocument doc(nullptr, nullptr);
    // At 254 dpi one centimetre is 100 pixels. The width is 10 + 2 * 0.5 = 11 cm or 1100 pixels,
    // the height 21 cm or 2100. A guide that is not visible does not match, whatever its size.
    doc.SetResolution(254);
    doc.comicGuide.outerWidth = 10.0;
    doc.comicGuide.outerHeight = 20.0;
    doc.comicGuide.nuritashi = 0.5;
    doc.SetSize(1100, 2100);
    EXPECT_FALSE(doc.ComicGuideMatchesSize());
    doc.comicGuide.visible = true;
    EXPECT_TRUE(doc.ComicGuideMatchesSize());
    // Two pixels off is too much. The spread below comes to 2 * 10 + 1 + 2 * 0.5 = 22 cm or 2200
    // pixels, and 2201 still passes, so one pixel of difference is accepted.
    doc.SetSize(1102, 2100);
    EXPECT_FALSE(doc.ComicGuideMatchesSize());
    doc.comicGuide.spread = true;
    doc.comicGuide.spineWidth = 1.0;
    doc.SetSize(2201, 2100);
    EXPECT_TRUE(doc.ComicGuideMatchesSize());
}

TEST(MangaDocument, ModifierKeysAreCapturedOnRequest)
{
    CMangaDocument doc(nullptr, nullptr);
    // Codes 16 and 17 are Shift and Ctrl. The document sees a change only at the next capture, so
    // the flags keep still in between.
    SetKeyHeld(16);
    EXPECT_FALSE(doc.IsShiftDown());
    doc.CaptureModifierKeys();
    EXPECT_TRUE(doc.IsShiftDown());
    EXPECT_FALSE(doc.IsCtrlDown());
    SetKeyReleased(16);
    SetKeyHeld(17);
    doc.CaptureModifierKeys();
    EXPECT_FALSE(doc.IsShiftDown());
    EXPECT_TRUE(doc.IsCtrlDown());
    // The key table is shared by the process and would carry the held Ctrl into later tests. The
    // drag flags are set apart from it.
    ClearHeldKeys();
    doc.SetDragShift(true);
    EXPECT_TRUE(doc.IsDragShift());
    EXPECT_FALSE(doc.IsDragCtrl());
}

TEST(MangaDocument, ThumbnailsAndLevelsOfAllLayers)
{
    CEngineSettings settings;
    settings.SetThumbnailSize(20);
    CMangaDocument doc(nullptr, &settings);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer8bpp, 1}, {kLayerFolder, 2}}, 200, 100);
    doc.GetLayer(0)->store32.SetPixel(0, 0, 0xff0000ffu);
    doc.GetLayer(1)->store8.Fill(255);
    // One opaque pixel out of four leaves alpha 255 / 4 = 63, or 0x3f, on the first level; after
    // seven reductions nothing of it is left.
    doc.RebuildAllLevels();
    EXPECT_EQ(doc.GetLayer(0)->levels32.levels[6]->GetPixel(0, 0) >> 24, 0u);
    EXPECT_EQ(doc.GetLayer(0)->levels32.levels[0]->GetPixel(0, 0) >> 24, 0x3fu);
    // The 200 x 100 page fits the box of 20 as 20 x 10, and the fully covered 8-bit layer must
    // reach the last pixel of it.
    doc.RefreshAllThumbnails();
    EXPECT_EQ(doc.GetLayer(1)->thumbnailCoverage.width, 20);
    EXPECT_EQ(doc.GetLayer(1)->thumbnailCoverage.height, 10);
    EXPECT_EQ(doc.GetLayer(1)->thumbnailCoverage.GetPixel(19, 9), 255);
}

TEST(MangaDocument, EngineBusyFlagIsProcessWide)
{
    EXPECT_FALSE(GetEngineBusy());
    SetEngineBusy(true);
    EXPECT_TRUE(GetEngineBusy());
    // The flag outlives the test, and the first check relies on it being off, so it has to be
    // cleared again.
    SetEngineBusy(false);
    EXPECT_FALSE(GetEngineBusy());
}

TEST(MangaDocument, MemoryUseCountsLayerTiles)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(300, 300, kLayer32bpp));
    const std::int64_t before = doc.MemoryUse();
    // The two pixels are in different tiles, (0, 0) and (2, 2), so two tiles are counted.
    doc.ActiveLayer()->store32.SetPixel(5, 5, 0xff000000u);
    doc.ActiveLayer()->store32.SetPixel(290, 290, 0xff000000u);
    EXPECT_EQ(doc.MemoryUse() - before, 2 * 65536);
}

}  // namespace manga_document_test
} // namespace vorn
