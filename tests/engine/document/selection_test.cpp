/*
 * Checks a selection made of a mask and the state derived from it: reduced levels, a thumbnail, an
 * outline and a shape. Prepare sizes the parts; a test then paints the mask and calls what brings
 * the derived state up to date, because painting alone leaves it stale. Partial updates, crops and
 * resizes are compared with a second selection rebuilt from the same mask, and resized masks with
 * a resampling of the whole canvas. Masks held as tile fills alone get cases of their own, as they
 * must count as selected without any allocated tile.
 */
#include "engine/document/selection.h"

#include "engine/image/tile_memory.h"
#include "engine/image/tiled_scale.h"
#include "engine/support/clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace vorn {
namespace selection_test {

// The order in which the document prepares a new selection.
void Prepare(CMangaSelection& s, int w, int h)
{
    // The mask goes first because the others take their size from it: the levels refer to it as
    // their base, and the thumbnail is fitted to its sides.
    ASSERT_TRUE(s.mask.Resize(w, h));
    ASSERT_TRUE(ResizeLevels8(s.levels));
    ASSERT_TRUE(s.ResizeThumbnail());
    s.ClearThumbnail();
}

// A size mismatch returns before the loops read pixels. Differences are counted, so a bad mask
// reports one number instead of a failure for each pixel.
void ExpectSamePixels(const TiledImage8& a, const TiledImage8& b, const char* what)
{
    ASSERT_EQ(a.width, b.width) << what;
    ASSERT_EQ(a.height, b.height) << what;
    int mismatches = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            mismatches += a.GetPixel(x, y) != b.GetPixel(x, y) ? 1 : 0;
    EXPECT_EQ(mismatches, 0) << what;
}

void ExpectSameImage(const CImage8& a, const CImage8& b)
{
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y)) << x << "," << y;
}

// Levels and thumbnail of a against those of b.
void ExpectSameDerivedState(const CMangaSelection& a, const CMangaSelection& b)
{
    for (int n = 0; n < kReducedLevelCount; ++n)
        ExpectSamePixels(*a.levels.levels[n], *b.levels.levels[n], "level");
    ExpectSameImage(a.thumbnail, b.thumbnail);
}

struct TPointCase {
    int x, y;
};

bool ImageIsAll(const CImage8& image, TBpp8 v)
{
    return image.IsUniform(v);
}

TEST(Selection_Lifecycle, NewSelectionHasEmptyLevelsAndThumbnail)
{
    CMangaSelection fresh;
    EXPECT_EQ(fresh.mask.width, 0);
    EXPECT_EQ(fresh.thumbnail.width, 1);
    EXPECT_EQ(fresh.thumbnail.height, 1);
    for (const TiledImage8* level : fresh.levels.levels) {
        EXPECT_EQ(level->width, 1);
        EXPECT_EQ(level->height, 1);
    }
    EXPECT_EQ(fresh.levels.base, &fresh.mask);
    EXPECT_EQ(fresh.outline.clipWidth, 99999);
    EXPECT_EQ(fresh.shape, kSelectionNone);
    EXPECT_FALSE(fresh.IsModified());

    CMangaSelection s;
    Prepare(s, 1000, 300);
    EXPECT_EQ(s.thumbnail.width, 50);
    EXPECT_EQ(s.thumbnail.height, 15);
    EXPECT_TRUE(ImageIsAll(s.thumbnail, 0));
    // Each expected size is the canvas size divided by 2, 4, 8 and so on up to 128, rounded down
    // and then raised by one if odd: 1000 / 8 = 125 becomes 126, 1000 / 32 = 31 becomes 32, and
    // 300 / 64 = 4 stays 4.
    const int widths[] = {500, 250, 126, 62, 32, 16, 8};
    const int heights[] = {150, 76, 38, 18, 10, 4, 2};
    for (int n = 0; n < kReducedLevelCount; ++n) {
        const TiledImage8& level = *s.levels.levels[n];
        EXPECT_EQ(level.width, widths[n]) << n;
        EXPECT_EQ(level.height, heights[n]) << n;
        EXPECT_FALSE(level.HasTiles());
        EXPECT_TRUE(level.TileBounds().IsNull());
    }
    EXPECT_EQ(s.MemoryUse(), 0);
    EXPECT_FALSE(SelectionInUse(&s));
}

TEST(Selection_Thumbnail, SizeFitsTheMaskInto50By50)
{
    struct Case {
        int w, h, tw, th;
    };
    // The longer side gets 50 and the other follows in proportion, rounded down: 1080 * 50 / 1920
    // = 28. A side that would come to 0 stays at 1, as 3 * 50 / 1000 does, and a mask of no size
    // gives the full 50 x 50.
    const Case cases[] = {{1000, 300, 50, 15}, {300, 1000, 15, 50}, {1920, 1080, 50, 28}, {640, 640, 50, 50},
                          {3, 1000, 1, 50},    {1000, 3, 50, 1},    {0, 0, 50, 50}};
    for (const Case& c : cases) {
        CMangaSelection s;
        ASSERT_TRUE(s.mask.Resize(c.w, c.h));
        ASSERT_TRUE(s.ResizeThumbnail());
        EXPECT_EQ(s.thumbnail.width, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(s.thumbnail.height, c.th) << c.w << "x" << c.h;
    }
}

TEST(Selection_Thumbnail, PointSamplesTheMaskAndRefreshesOnlyTheRectangle)
{
    CMangaSelection s;
    Prepare(s, 200, 100); // thumbnail 50 x 25, one sample every 4 pixels
    ASSERT_TRUE(s.mask.FillRect(0, 0, 100, 100, 255));
    s.mask.SetPixel(8, 8, 0);   // sampled by thumbnail pixel (2, 2)
    s.mask.SetPixel(9, 9, 0);   // between samples
    s.UpdateThumbnail();
    // Columns 0 to 24 sample x = 0 to 96, inside the 100 pixels filled; column 25 samples x = 100,
    // just past them.
    for (int j = 0; j < 25; ++j)
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ(s.thumbnail.GetPixel(i, j), (i < 25 && !(i == 2 && j == 2)) ? 255 : 0) << i << "," << j;

    // A rectangle refresh reaches only the thumbnail pixels it maps to.
    s.mask.SetPixel(8, 8, 255);
    s.mask.SetPixel(160, 40, 77);
    // The mask already holds 77 at (160, 40), which maps to thumbnail pixel (40, 10), but this
    // rectangle does not reach it. The next one spans x 150 to 169 and y 30 to 49 and does.
    s.UpdateThumbnailRect(8, 8, 1, 1);
    EXPECT_EQ(s.thumbnail.GetPixel(2, 2), 255);
    EXPECT_EQ(s.thumbnail.GetPixel(40, 10), 0);
    s.UpdateThumbnailRect(150, 30, 20, 20);
    EXPECT_EQ(s.thumbnail.GetPixel(40, 10), 77);
}

TEST(Selection_Levels, ClearKeepsThumbnailWhileClearAndFillLevelsSetIt)
{
    CMangaSelection s;
    Prepare(s, 300, 200);
    ASSERT_TRUE(s.mask.FillRect(10, 10, 200, 150, 255));
    s.outline.Build(s.mask);
    s.shape = kSelectionOther;
    s.RebuildLevels();
    ASSERT_EQ(s.thumbnail.GetPixel(20, 20), 255);

    s.Clear();
    EXPECT_FALSE(s.mask.HasTiles());
    EXPECT_TRUE(s.mask.TileBounds().IsNull());
    for (const TiledImage8* level : s.levels.levels)
        EXPECT_TRUE(level->TileBounds().IsNull());
    EXPECT_TRUE(s.outline.edges.empty());
    EXPECT_EQ(s.shape, kSelectionNone);
    EXPECT_EQ(s.thumbnail.GetPixel(20, 20), 255) << "Clear leaves the thumbnail";
    EXPECT_FALSE(SelectionInUse(&s));

    // FillLevels sets levels and thumbnail to 255 whatever the mask holds; here the mask is empty.
    // Each level becomes a fill, so MemoryUse stays 0.
    s.FillLevels();
    EXPECT_TRUE(ImageIsAll(s.thumbnail, 255));
    for (const TiledImage8* level : s.levels.levels) {
        EXPECT_FALSE(level->HasTiles());
        EXPECT_EQ(level->GetPixel(0, 0), 255);
        EXPECT_EQ(level->GetPixel(level->width - 1, level->height - 1), 255);
    }
    EXPECT_EQ(s.MemoryUse(), 0);

    s.ClearLevels();
    EXPECT_TRUE(ImageIsAll(s.thumbnail, 0));
    for (const TiledImage8* level : s.levels.levels)
        EXPECT_EQ(level->GetPixel(0, 0), 0);
}

// After any change inside a rectangle, updating the levels there gives what
// a full rebuild gives.
TEST(Selection_Levels, RectangleUpdateEqualsFullRebuild)
{
    std::mt19937 rng(77);
    for (int round = 0; round < 12; ++round) {
        const int w = 100 + static_cast<int>(rng() % 600);
        const int h = 100 + static_cast<int>(rng() % 400);
        CMangaSelection updated;
        CMangaSelection rebuilt;
        Prepare(updated, w, h);
        Prepare(rebuilt, w, h);
        for (int step = 0; step < 4; ++step) {
            // Starts up to 20 pixels left of or above the canvas, so rectangles may cross its
            // sides; the level update gets the same unclipped numbers as the fill.
            const int x = static_cast<int>(rng() % w) - 20;
            const int y = static_cast<int>(rng() % h) - 20;
            const int rw = 1 + static_cast<int>(rng() % 300);
            const int rh = 1 + static_cast<int>(rng() % 300);
            const TBpp8 v = static_cast<TBpp8>(rng() % 4 == 0 ? 0 : rng() % 256);
            (void)updated.mask.FillRect(x, y, rw, rh, v);
            (void)rebuilt.mask.FillRect(x, y, rw, rh, v);
            // Compacting one mask alone changes how it is stored but not its pixels, so the levels
            // must still come out equal.
            if (step % 2)
                updated.mask.Compact(TRect(x, y, rw, rh));
            // Runs after each step, while the other selection is rebuilt once at the end, so an
            // error from an early step still shows unless a later rectangle covers it.
            updated.UpdateLevelsInRect(x, y, rw, rh);
        }
        rebuilt.RebuildLevels();
        SCOPED_TRACE(testing::Message() << "round " << round << " " << w << "x" << h);
        ExpectSameDerivedState(updated, rebuilt);
    }
}

TEST(Selection_Levels, ResetLeavesEverythingOutsideTheRectangleEmpty)
{
    CMangaSelection s;
    CMangaSelection rebuilt;
    Prepare(s, 600, 400);
    Prepare(rebuilt, 600, 400);
    ASSERT_TRUE(s.mask.FillRect(0, 0, 600, 400, 200));
    s.RebuildLevels();

    // The new selection replaces the old one: same result as a rebuild.
    s.mask.Clear();
    // The levels still hold the old 200 over the whole canvas at this point, so the equality below
    // needs the reset to wipe them outside the small rectangle.
    ASSERT_TRUE(s.mask.FillRect(300, 150, 40, 30, 255));
    ASSERT_TRUE(rebuilt.mask.FillRect(300, 150, 40, 30, 255));
    s.ResetLevelsInRect(300, 150, 40, 30);
    rebuilt.RebuildLevels();
    ExpectSameDerivedState(s, rebuilt);

    // Content outside the rectangle is not carried into the levels.
    ASSERT_TRUE(s.mask.FillRect(0, 0, 64, 64, 255));
    s.ResetLevelsInRect(300, 150, 40, 30);
    // Level pixel (10, 10) stands for the mask around (20, 20), which is selected but outside the
    // rectangle, so it reads 0. Level pixel (160, 80) stands for the mask around (320, 160),
    // inside it.
    EXPECT_EQ(s.levels.levels[0]->GetPixel(10, 10), 0);
    EXPECT_EQ(s.thumbnail.GetPixel(1, 1), 0);
    EXPECT_EQ(s.levels.levels[0]->GetPixel(160, 80), 255);
}

TEST(Selection_Memory, CountsAllocatedMaskAndLevelTiles)
{
    CMangaSelection s;
    Prepare(s, 512, 512);
    // The three pixels fall in tiles (0, 0), (1, 0) and (2, 3), as 200 / 128 = 1, 300 / 128 = 2
    // and 400 / 128 = 3, rounded down.
    s.mask.SetPixel(0, 0, 255);
    s.mask.SetPixel(200, 0, 255);
    s.mask.SetPixel(300, 400, 255);
    s.mask.SetTileFill(3, 3, 255); // a fill costs nothing
    ASSERT_TRUE(s.levels.levels[0]->AllocateTiles(TRect(0, 0, 256, 256))); // 4 tiles
    ASSERT_TRUE(s.levels.levels[1]->AllocateTiles(TRect(0, 0, 1, 1)));     // 1 tile
    EXPECT_EQ(AllocatedTiles(s.mask), 3);
    // 3 mask tiles and 4 + 1 level tiles make 8, at 128 * 128 = 16384 bytes each.
    EXPECT_EQ(s.MemoryUse(), 131072);
}

TEST(Selection_Modified, MarkStoresFlagAndClockTime)
{
    CMangaSelection s;
    const std::int64_t before = ElapsedMs();
    s.MarkModified();
    EXPECT_TRUE(s.IsModified());
    // The two clock readings bracket the mark; both are cast to int to compare with the stored
    // time.
    EXPECT_GE(s.GetModifiedTime(), static_cast<int>(before));
    EXPECT_LE(s.GetModifiedTime(), static_cast<int>(ElapsedMs()));
    s.SetModified(false);
    EXPECT_FALSE(s.IsModified());
}

// Select all keeps no tile, only fills: it is a selection all the same.
TEST(Selection_Content, CompactedSelectAllStillCountsAsSelection)
{
    CMangaSelection s;
    Prepare(s, 300, 200);
    s.mask.Fill(255);
    s.shape = kSelectionAll;
    s.FillLevels();
    ASSERT_FALSE(s.mask.HasTiles());
    // With no outline built yet, the answer below has to come from the fills.
    EXPECT_TRUE(s.outline.edges.empty());
    EXPECT_TRUE(SelectionInUse(&s)) << "fills alone";
    s.outline.Build(s.mask);
    EXPECT_FALSE(s.outline.edges.empty());

    // Painted everywhere, then compacted back to fills.
    CMangaSelection painted;
    Prepare(painted, 256, 256);
    ASSERT_TRUE(painted.mask.FillRect(0, 0, 256, 256, 255));
    painted.mask.CompactAll();
    ASSERT_FALSE(painted.mask.HasTiles());
    // The shape was not set and is still kSelectionNone, so the content alone makes this a
    // selection.
    EXPECT_TRUE(SelectionInUse(&painted));

    // Allocated tiles holding nothing are no selection.
    CMangaSelection zeros;
    Prepare(zeros, 300, 200);
    ASSERT_TRUE(zeros.mask.AllocateTiles(TRect(0, 0, 300, 200)));
    EXPECT_FALSE(SelectionInUse(&zeros));
}

TEST(Selection_Assign, CopiesMaskLevelsThumbnailOutlineAndShapeOnly)
{
    CMangaSelection other;
    Prepare(other, 700, 300);
    ASSERT_TRUE(other.mask.FillRect(100, 50, 300, 200, 255));
    other.mask.CompactAll();
    other.mask.SetPixel(650, 280, 40);
    other.RebuildLevels();
    other.outline.Build(other.mask);
    other.outline.scale = 3.0;
    other.shape = kSelectionOther;

    CMangaSelection s;
    // Has another size and content of its own, so that anything left over from before the copy
    // would show.
    Prepare(s, 100, 100);
    s.mask.SetPixel(1, 1, 255);
    s.MarkModified();
    s.outline.angle = 1.5;
    ASSERT_TRUE(s.Assign(other));

    ExpectSamePixels(s.mask, other.mask, "mask");
    EXPECT_EQ(AllocatedTiles(s.mask), AllocatedTiles(other.mask));
    for (int n = 0; n < kReducedLevelCount; ++n)
        EXPECT_EQ(s.levels.levels[n]->width, other.levels.levels[n]->width);
    ExpectSameDerivedState(s, other);
    EXPECT_EQ(s.outline.edges, other.outline.edges);
    EXPECT_EQ(s.outline.width, 700);
    EXPECT_EQ(s.outline.height, 300);
    EXPECT_EQ(s.outline.scale, 1.0) << "drawing state is not copied";
    EXPECT_EQ(s.outline.angle, 1.5);
    EXPECT_EQ(s.shape, kSelectionOther);
    EXPECT_TRUE(s.IsModified()) << "modified mark is not copied";
    // The base must go on pointing at this selection's own mask: a copied pointer would tie its
    // levels to the other selection and dangle once that is gone.
    EXPECT_EQ(s.levels.base, &s.mask);
}

// new pixel (i, j) = old pixel (i + x, j + y), 0 outside the old canvas.
TEST(Selection_CropOrExtend, MovesPixelsAndRebuildsDerivedState)
{
    struct Case {
        int x, y, w, h;
    };
    const int w = 300;
    const int h = 200;
    // A border of 10 all round, an inner crop, a window past the lower right corner, one that
    // misses the old canvas, one that changes nothing and another miss. The fourth covers old
    // columns -200 to -61, so its result is empty.
    const Case cases[] = {{-10, -10, w + 20, h + 20}, {40, 50, 100, 80}, {250, 150, 100, 100},
                          {-200, 0, 140, 200},        {0, 0, w, h},      {400, 0, 50, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.w << "," << c.h);
        CMangaSelection s;
        Prepare(s, w, h);
        ASSERT_TRUE(s.mask.FillRect(20, 30, 260, 160, 255));
        ASSERT_TRUE(s.mask.FillRect(60, 70, 30, 20, 128));
        s.mask.CompactAll();
        s.shape = kSelectionOther;
        s.RebuildLevels();
        TiledImage8 old;
        ASSERT_TRUE(old.Assign(s.mask));

        ASSERT_TRUE(s.CropOrExtend(c.x, c.y, c.w, c.h));
        ASSERT_EQ(s.mask.width, c.w);
        ASSERT_EQ(s.mask.height, c.h);
        for (int j = 0; j < c.h; ++j)
            for (int i = 0; i < c.w; ++i)
                ASSERT_EQ(s.mask.GetPixel(i, j), old.GetPixel(i + c.x, j + c.y)) << i << "," << j;
        EXPECT_EQ(s.shape, kSelectionOther);
        EXPECT_EQ(s.thumbnail.width, 50) << "the thumbnail keeps its size";

        CMangaSelection rebuilt;
        Prepare(rebuilt, c.w, c.h);
        ASSERT_TRUE(rebuilt.mask.Assign(s.mask));
        // Prepare fitted this thumbnail to the new canvas, but CropOrExtend keeps the old size.
        // For 320 x 220 that would set 50 x 34 against 50 x 33, so the size is taken over before
        // the rebuild.
        ASSERT_TRUE(rebuilt.thumbnail.Resize(s.thumbnail.width, s.thumbnail.height));
        rebuilt.RebuildLevels();
        ExpectSameDerivedState(s, rebuilt);
        // No outline was built before the crop, so a match shows that CropOrExtend builds one
        // itself.
        TSelectionOutline expected;
        expected.Build(s.mask);
        EXPECT_EQ(s.outline.edges, expected.edges);
        EXPECT_EQ(s.outline.width, c.w);
    }
}

TEST(Selection_CropOrExtend, ExtensionLeavesUnselectedBorder)
{
    CMangaSelection s;
    Prepare(s, 300, 200);
    ASSERT_TRUE(s.mask.FillRect(0, 0, 300, 200, 200));
    ASSERT_TRUE(s.CropOrExtend(-10, -10, 320, 220));
    // The origin of -10 puts old (0, 0) at (10, 10) and old (299, 199) at (309, 209); one step
    // further out is border.
    EXPECT_EQ(s.mask.GetPixel(9, 9), 0);
    EXPECT_EQ(s.mask.GetPixel(10, 10), 200);
    EXPECT_EQ(s.mask.GetPixel(309, 209), 200);
    EXPECT_EQ(s.mask.GetPixel(310, 100), 0);
    EXPECT_EQ(s.mask.GetPixel(100, 210), 0);
}

// The select-all state (fills of 255, no tile) survives a canvas change as a
// selection of the old canvas area.
TEST(Selection_CropOrExtend, FillOnlySelectAllIsCarriedOver)
{
    CMangaSelection s;
    Prepare(s, 300, 200);
    s.mask.Fill(255);
    s.shape = kSelectionAll;
    s.FillLevels();
    s.outline.BuildRect(s.mask, 0, 0, 300, 200);

    ASSERT_TRUE(s.CropOrExtend(-10, -10, 320, 220));
    EXPECT_EQ(s.shape, kSelectionAll);
    EXPECT_TRUE(SelectionInUse(&s));
    EXPECT_EQ(s.mask.GetPixel(5, 5), 0);
    EXPECT_EQ(s.mask.GetPixel(10, 10), 255);
    EXPECT_EQ(s.mask.GetPixel(309, 209), 255);
    EXPECT_EQ(s.mask.GetPixel(310, 209), 0);
    EXPECT_FALSE(s.outline.edges.empty());
    EXPECT_EQ(s.thumbnail.GetPixel(25, 7), 255);

    // A large select-all extended by a border keeps its inner tiles as fills.
    CMangaSelection large;
    Prepare(large, 1000, 700);
    large.mask.Fill(255);
    // An offset of 128 is one whole tile, so old tile (2, 2) lands exactly on (3, 3) and can stay
    // a fill. Old column 999 ends up at 1127 and old row 699 at 827.
    ASSERT_TRUE(large.CropOrExtend(-128, -128, 1256, 956));
    EXPECT_EQ(large.mask.FindTile(3, 3), nullptr);
    EXPECT_EQ(large.mask.TileFill(3, 3), 255);
    EXPECT_EQ(large.mask.GetPixel(127, 500), 0);
    EXPECT_EQ(large.mask.GetPixel(128, 500), 255);
    EXPECT_EQ(large.mask.GetPixel(1127, 827), 255);
    EXPECT_EQ(large.mask.GetPixel(1128, 827), 0);

    // Cropping to whole tiles inside it gives fills again, no tile.
    CMangaSelection all;
    Prepare(all, 512, 512);
    all.mask.Fill(255);
    all.FillLevels();
    // The window takes tile columns 1 and 2 and rows 0 to 2 whole, so no tile is cut and none
    // needs storage.
    ASSERT_TRUE(all.CropOrExtend(128, 0, 256, 384));
    EXPECT_FALSE(all.mask.HasTiles());
    EXPECT_EQ(all.mask.GetPixel(255, 383), 255);
    EXPECT_TRUE(SelectionInUse(&all));
    EXPECT_EQ(all.levels.levels[6]->GetPixel(0, 0), 255);
}

TEST(Selection_CropOrExtend, EmptyMaskAndRefusedSizes)
{
    CMangaSelection s;
    Prepare(s, 300, 200);
    ASSERT_TRUE(s.CropOrExtend(5, 5, 100, 50));
    EXPECT_EQ(s.mask.width, 100);
    EXPECT_EQ(s.levels.levels[0]->width, 50);
    EXPECT_FALSE(SelectionInUse(&s));

    s.mask.SetPixel(3, 3, 255);
    // A negative width is refused and leaves both size and pixels as they were.
    EXPECT_FALSE(s.CropOrExtend(0, 0, -1, 10));
    EXPECT_EQ(s.mask.width, 100);
    EXPECT_EQ(s.mask.GetPixel(3, 3), 255);
}


// Resampling only the area of the old content gives what resampling the
// whole canvas gives, for reductions, mild and strong enlargements.
TEST(Selection_Resize, EqualsResamplingTheWholeCanvas)
{
    std::mt19937 rng(5);
    struct Case {
        int w, h, nw, nh;
    };
    const Case cases[] = {{300, 200, 510, 340}, {300, 200, 150, 100}, {400, 300, 97, 211}, {512, 512, 870, 870},
                          {256, 256, 700, 600}, {200, 300, 201, 299}, {500, 140, 60, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " -> " << c.nw << "x" << c.nh);
        CMangaSelection s;
        Prepare(s, c.w, c.h);
        // Content only in tile (1, 1), touching its right and lower
        // boundary, so that its area starts and ends inside the canvas.
        ASSERT_TRUE(s.mask.FillRect(128, 128, 128, 128, 255));
        for (int b = 0; b < 5; ++b) {
            // Blobs start inside tile (1, 1) and end at 256 at most, so the content stays in that
            // tile.
            const int x = 128 + static_cast<int>(rng() % 128);
            const int y = 128 + static_cast<int>(rng() % 128);
            // Clipped to the canvas; nothing may be left of it.
            (void)s.mask.FillRect(x, y, 1 + static_cast<int>(rng() % (256 - x)), 1 + static_cast<int>(rng() % (256 - y)),
                                  static_cast<TBpp8>(rng() % 255));
        }
        s.mask.CompactAll();
        s.shape = kSelectionOther;
        TiledImage8 old;
        ASSERT_TRUE(old.Assign(s.mask));

        ASSERT_TRUE(s.Resize(c.nw, c.nh, nullptr));
        // The expected mask resamples the untouched copy over the full target. If Resize cut its
        // area too tight, blended pixels at the rim of the content would be missing and the
        // comparison would count them.
        TiledImage8 expected;
        ASSERT_TRUE(expected.Resize(c.nw, c.nh));
        ASSERT_TRUE(ScaleTiled8(expected, old, 0, 0, c.nw, c.nh, kScaleBoxAverage, nullptr));
        ExpectSamePixels(s.mask, expected, "mask");
        EXPECT_EQ(s.shape, kSelectionOther);

        CMangaSelection rebuilt;
        Prepare(rebuilt, c.nw, c.nh);
        ASSERT_TRUE(rebuilt.mask.Assign(s.mask));
        // Gives both thumbnails one size, since ExpectSameImage compares the sizes before the
        // pixels.
        ASSERT_TRUE(rebuilt.thumbnail.Resize(s.thumbnail.width, s.thumbnail.height));
        rebuilt.RebuildLevels();
        ExpectSameDerivedState(s, rebuilt);
        TSelectionOutline outline;
        outline.Build(s.mask);
        EXPECT_EQ(s.outline.edges, outline.edges);
    }
}

// Masks made of fills only take the tile-row path; it must give the same
// pixels as resampling the whole canvas.
TEST(Selection_Resize, FillOnlyMaskEqualsResamplingTheWholeCanvas)
{
    // The last size grows in width and shrinks in height at once; the others change both sides the
    // same way.
    const TSize sizes[] = {{700, 500}, {200, 150}, {389, 263}, {1300, 260}};
    for (const TSize size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        CMangaSelection s;
        Prepare(s, 512, 384);
        // The grid has 4 x 3 tiles. The fills 200 and 255 share a side and 90 sits in the lower
        // right corner, so steps between fills, against empty tiles and at the canvas sides are
        // all resampled.
        s.mask.SetTileFill(1, 1, 200);
        s.mask.SetTileFill(2, 1, 255);
        s.mask.SetTileFill(3, 2, 90);
        ASSERT_FALSE(s.mask.HasTiles());
        TiledImage8 old;
        ASSERT_TRUE(old.Assign(s.mask));
        ASSERT_TRUE(s.Resize(size.width, size.height, nullptr));
        TiledImage8 expected;
        ASSERT_TRUE(expected.Resize(size.width, size.height));
        ASSERT_TRUE(ScaleTiled8(expected, old, 0, 0, size.width, size.height, kScaleBoxAverage, nullptr));
        ExpectSamePixels(s.mask, expected, "mask");
    }
}

TEST(Selection_Resize, FillOnlySelectAllStaysSelectAll)
{
    CMangaSelection s;
    Prepare(s, 300, 200);
    s.mask.Fill(255);
    s.shape = kSelectionAll;
    s.FillLevels();
    ASSERT_TRUE(s.Resize(600, 400, nullptr));
    EXPECT_EQ(s.shape, kSelectionAll);
    EXPECT_TRUE(SelectionInUse(&s));
    // Resampling must not fade the canvas sides: the content still reaches the last column and
    // row, and the corners below still read 255.
    EXPECT_EQ(s.mask.ContentBounds().width, 600);
    EXPECT_EQ(s.mask.ContentBounds().height, 400);
    for (const TPointCase p : {TPointCase{0, 0}, TPointCase{599, 399}, TPointCase{300, 17}})
        EXPECT_EQ(s.mask.GetPixel(p.x, p.y), 255);
    EXPECT_TRUE(ImageIsAll(s.thumbnail, 255));
    EXPECT_EQ(s.mask.FindTile(1, 1), nullptr) << "inner tiles go back to fills";
    EXPECT_EQ(s.mask.TileFill(1, 1), 255);

    CMangaSelection half;
    Prepare(half, 512, 512);
    half.mask.Fill(255);
    half.FillLevels();
    // Halving turns 4 x 4 tiles into 2 x 2 whole ones. Unlike 600 x 400 this leaves no partial
    // tile, so the mask can end up without any storage.
    ASSERT_TRUE(half.Resize(256, 256, nullptr));
    EXPECT_FALSE(half.mask.HasTiles()) << "whole tiles of 255 go back to fills";
    EXPECT_EQ(half.mask.GetPixel(255, 255), 255);
    EXPECT_EQ(half.mask.GetPixel(0, 0), 255);
}

TEST(Selection_Resize, EmptyMaskTakesTheNewSize)
{
    CMangaSelection s;
    Prepare(s, 300, 200);
    ASSERT_TRUE(s.Resize(90, 60, nullptr));
    EXPECT_EQ(s.mask.width, 90);
    EXPECT_EQ(s.mask.height, 60);
    // 90 / 2 = 45 is odd and becomes 46, the same rounding as for a new selection.
    EXPECT_EQ(s.levels.levels[0]->width, 46);
    EXPECT_FALSE(SelectionInUse(&s));
    EXPECT_FALSE(s.Resize(-1, 60, nullptr));
    EXPECT_EQ(s.mask.width, 90);
}

}  // namespace selection_test
} // namespace vorn
