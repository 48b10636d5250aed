// The display-tile cache on its own, and quick renders through it and
// through the margin buffer against plain renders of the same view.
#include "engine/document/manga_document.h"
#include "engine/document/engine_settings.h"
#include "engine/image/image32.h"
#include "engine/support/parallel.h"
#include "engine/view/canvas_view.h"
#include "engine/view/display_tile_cache.h"
#include "engine/view/view_transform.h"
#include "tests/engine/view/view_fixture.h"

#include <gtest/gtest.h>

namespace vorn {
namespace display_tile_cache_test {

// Takes a cache from no capacity, through a miss that fills an entry and a hit on that entry, to
// being emptied. The last two arguments of a lookup are the tile's column and row, and the flag
// before them selects the parallel behaviour tested further down.
TEST(DisplayTileCacheTest, LookupFillHitAndScaleKey)
{
    CDisplayTileCache cache;
    bool found = true;
    // With no capacity set there is no entry to hand out, so the lookup returns null and must also
    // overwrite the true that found starts with.
    EXPECT_EQ(cache.LookupTile(TRect(0, 0, 256, 256), 0, 1.0, found, false, 0, 0), nullptr);
    EXPECT_FALSE(found);

    cache.SetCapacity(4);
    TDisplayTile* entry = cache.LookupTile(TRect(256, 0, 256, 256), 0, 1.0, found, false, 0, 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(found);
    ASSERT_NE(entry->image, nullptr);
    EXPECT_EQ(entry->image->width, 256);
    EXPECT_EQ(cache.LookupTile(TRect(256, 0, 256, 256), 0, 1.0, found, false, 0, 0), entry);
    EXPECT_TRUE(found);
    // The miss that filled the entry does not count as a hit, so one repeated lookup gives 1.
    EXPECT_EQ(entry->hits, 1);
    // Same place, other scale: a miss.
    TDisplayTile* other = cache.LookupTile(TRect(256, 0, 512, 512), 1, 0.5, found, false, 0, 0);
    EXPECT_FALSE(found);
    EXPECT_NE(other, entry);

    // The same capacity empties without reallocating.
    cache.SetCapacity(4);
    // The entry keeps its address, so the old pointer may still be read here. An emptied entry has
    // a null image and x at -999, and the use clock starts again from 0.
    EXPECT_EQ(cache.Entry(0), entry);
    EXPECT_EQ(entry->image, nullptr);
    EXPECT_EQ(entry->x, -999);
    EXPECT_EQ(cache.UseClock(), 0);
}

TEST(DisplayTileCacheTest, InvalidateOnePixelEmptiesItsTileOnly)
{
    CDisplayTileCache cache;
    cache.SetCapacity(8);
    bool found = false;
    TDisplayTile* a = cache.LookupTile(TRect(0, 0, 256, 256), 0, 1.0, found, false, 0, 0);
    TDisplayTile* b = cache.LookupTile(TRect(256, 0, 256, 256), 0, 1.0, found, false, 1, 0);
    TDisplayTile* c = cache.LookupTile(TRect(512, 0, 512, 512), 1, 0.5, found, false, 0, 0);
    ASSERT_TRUE(a && b && c);
    // Rectangles are in document pixels. Column 300 lies outside a (0 to 255) and c (512 to 1023)
    // but inside b (256 to 511), so b alone loses its image.
    cache.InvalidateRect(300, 10, 1, 1);
    EXPECT_NE(a->image, nullptr);
    EXPECT_EQ(b->image, nullptr);
    EXPECT_NE(c->image, nullptr);
    // At scale 0.5 a tile covers 512 document pixels.
    cache.InvalidateRect(1000, 500, 1, 1);
    EXPECT_EQ(c->image, nullptr);
}

TEST(DisplayTileCacheTest, FullCacheSerialReusesLeastRecentParallelDoesNot)
{
    CDisplayTileCache cache;
    cache.SetCapacity(3);
    bool found = false;
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(cache.LookupTile(TRect(256 * i, 0, 256, 256), 0, 1.0, found, false, i, 0), nullptr);
    // Touch tiles 0 and 2: tile 1 is now the least recently used.
    (void)cache.LookupTile(TRect(0, 0, 256, 256), 0, 1.0, found, false, 0, 0);
    (void)cache.LookupTile(TRect(512, 0, 256, 256), 0, 1.0, found, false, 2, 0);
    TDisplayTile* reused = cache.LookupTile(TRect(0, 256, 256, 256), 0, 1.0, found, false, 0, 1);
    ASSERT_NE(reused, nullptr);
    EXPECT_FALSE(found);
    // The serial lookup evicts instead of failing. The new tile takes over the slot of tile 1,
    // whose last use is older than those of tiles 0 and 2.
    EXPECT_EQ(reused, cache.Entry(1));

    // Emptied so that the size check below counts just the parallel lookup.
    cache.work.clear();
    // With the parallel flag set, a full cache evicts nothing. The lookup returns null and queues
    // a work item with noEntry set, which carries the column and row passed in.
    EXPECT_EQ(cache.LookupTile(TRect(0, 512, 256, 256), 0, 1.0, found, true, 3, 4), nullptr);
    ASSERT_EQ(cache.work.size(), 1u);
    EXPECT_EQ(cache.work[0].noEntry, 1);
    EXPECT_EQ(cache.work[0].column, 3);
    EXPECT_EQ(cache.work[0].row, 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(cache.Entry(i)->y, 512);
}

TEST(DisplayTileCacheTest, MemoryUse)
{
    CDisplayTileCache cache;
    cache.SetCapacity(528);
    bool found = false;
    for (int i = 0; i < 528; ++i)
        ASSERT_NE(cache.LookupTile(TRect(256 * i, 0, 256, 256), 0, 1.0, found, false, i, 0), nullptr);
    int images = 0;
    int entries = 0;
    // A 256 x 256 tile at 4 bytes a pixel takes 256 KB, so 528 of them take 132 MB.
    EXPECT_EQ(cache.GetMemoryUseMb(images, entries), 132);
    EXPECT_EQ(images, 528);
    EXPECT_EQ(entries, 528);
}

// The first image is the expected one. Reporting stops after five differing pixels, so a wholly
// wrong render does not flood the log.
void ExpectSameImage(const CImage32& a, const CImage32& b, const char* what)
{
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    int bad = 0;
    for (int y = 0; y < a.height && bad < 5; ++y) {
        for (int x = 0; x < a.width && bad < 5; ++x) {
            if (a.ConstGetPixel(x, y) != b.ConstGetPixel(x, y)) {
                ++bad;
                ADD_FAILURE() << what << " at (" << x << ", " << y << "): " << std::hex << b.ConstGetPixel(x, y)
                              << " instead of " << a.ConstGetPixel(x, y);
            }
        }
    }
}

// Two views of equal size show two documents with the same content. One document's settings turn
// on the tile cache and the margin buffer, the other's keep their defaults and give the reference
// picture. The tests build bufferedDoc themselves.
class QuickRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::BuildViewDocument(doc);
        buffered.useTileCache = true;
        buffered.useMarginBuffer = true;
        view.SetDocument(&bufferedDoc);
        view.Resize(300, 200);
        plain.SetDocument(&doc);
        plain.Resize(300, 200);
    }
    // A quick render straight into the display, composed without cache.
    void RenderPlain()
    {
        // Copies the transform at the time of the call, so the buffered view's zoom and scroll
        // must be set before this.
        plain.transform->CopyFrom(*view.transform);
        TRedrawOptions options = MakeRedrawOptions(true, true, false, true, true, true);
        plain.RedrawWithOptions(options);
    }

    // The settings come before the documents that take their addresses, and the views come last,
    // so they are destroyed before the documents they show.
    CEngineSettings settings;
    CEngineSettings buffered;
    CMangaDocument doc{nullptr, &settings};
    CMangaDocument bufferedDoc{nullptr, &buffered};
    CMangaView view;
    CMangaView plain;
};

TEST_F(QuickRenderTest, CachedTilesEqualDirectComposition)
{
    test::BuildViewDocument(bufferedDoc);
    // For the 300 x 200 view, integer division gives (3 + 2) * (2 + 2) * 6 = 120 entries.
    ASSERT_EQ(view.tileCache.Count(), ((300 + 512) / 256 + 2) * ((200 + 512) / 256 + 2) * 6);
    for (bool threads : {true, false}) {
        SetMultithreadingEnabled(threads);
        // Drops the tiles of the previous pass, so that the pass without threads has to compose
        // its own.
        view.InvalidateTiles();
        for (double zoom : {1.0, 0.5, 0.25, 2.0}) {
            for (double scrollX : {0.0, 37.0, -300.0}) {
                SCOPED_TRACE(::testing::Message() << threads << " " << zoom << " " << scrollX);
                view.transform->SetZoom(zoom);
                view.transform->SetScroll(scrollX, 11.0);
                TRedrawOptions options = MakeRedrawOptions(true, true, false, true, true, true);
                view.RedrawWithOptions(options);
                RenderPlain();
                ExpectSameImage(*plain.displayImage, *view.displayImage, "cached");
            }
        }
        // Panning at one zoom finds its tiles again.
        view.transform->SetZoom(1.0);
        view.transform->SetScroll(0.0, 11.0);
        TRedrawOptions options = MakeRedrawOptions(true, true, false, true, true, true);
        view.RedrawWithOptions(options);
        // This view was already drawn at the start of the pass, so full hits also show that the
        // tiles of the later zooms did not push these out.
        EXPECT_EQ(view.tileCache.hitPercent, 100);
    }
    // The switch is global and would otherwise stay off for the tests that run after this one.
    SetMultithreadingEnabled(true);
}

// The hand tool's pan reuses the margin buffer within 256 pixels and renders
// it anew beyond; either way the display equals a direct render at once.
TEST_F(QuickRenderTest, MarginBufferShiftsAndRefreshes)
{
    test::BuildViewDocument(bufferedDoc);
    for (double mirror : {1.0, -1.0}) {
        SCOPED_TRACE(mirror);
        view.transform->mirrorX = mirror;
        // Makes the first step of each mirror pass render anew, although there is no earlier step
        // in that pass to be far from.
        view.ResetScrollMemory();
        struct TStep {
            double x;
            double y;
            bool shifted;
        };
        // Distance counts from the last fresh render, not from the previous step. Scrolls 100,0
        // and 100,-60 stay within 256 of 0,0. Scroll 400 is beyond it and renders anew, after
        // which 390,-70 is just 10 away on both axes.
        const TStep steps[] = {{0, 0, false}, {100, 0, true}, {100, -60, true}, {400, -60, false}, {390, -70, true}};
        for (const TStep& s : steps) {
            SCOPED_TRACE(::testing::Message() << s.x << "," << s.y);
            view.transform->SetScroll(s.x, s.y);
            // Read before the redraw, because a fresh render moves lastScrollX while a shift
            // leaves it alone. Comparing the two values tells which path was taken.
            const int lastX = view.lastScrollX;
            // Differs from the options of the tile cache test in the second argument, which is
            // false here.
            TRedrawOptions options = MakeRedrawOptions(true, false, false, true, true, true);
            // Cleared so that the bounds checked below come from this redraw alone. They must span
            // the whole view even when the buffer was merely shifted.
            view.patches.Clear();
            view.RedrawWithOptions(options);
            EXPECT_EQ(view.lastScrollX == lastX, s.shifted);
            EXPECT_EQ(view.patches.Bounds(), TRect(0, 0, 300, 200));
            RenderPlain();
            ExpectSameImage(*plain.displayImage, *view.displayImage, "margin");
        }
    }
}

}  // namespace display_tile_cache_test
} // namespace vorn
