/*
 * Checks a single layer: its defaults, the clamping in its setters, the reduced levels derived
 * from its pixel stores, and the histogram, bounds and thumbnail computed from them. A layer has
 * separate stores for 1, 8 and 32 bits, and its kind decides which one counts. Pixels are written
 * straight into a store, so the levels are stale until an update or rebuild is called. Several
 * tests compare two routes to the same result, such as updating a rectangle against rebuilding
 * everything.
 */
#include "engine/document/manga_layer.h"

#include "engine/document/manga_document.h"

#include <gtest/gtest.h>

namespace vorn {
namespace manga_layer_test {

TEST(MangaLayer, NewLayerDefaults)
{
    CMangaLayer layer;
    EXPECT_EQ(layer.kind, kLayer32bpp);
    EXPECT_EQ(layer.mode, kBlendNormal);
    EXPECT_EQ(layer.visible, 1);
    EXPECT_EQ(layer.alpha, 255);
    EXPECT_EQ(layer.color, 0xff000000u);
    EXPECT_EQ(layer.group, -1);
    EXPECT_EQ(layer.parentId, -1);
    // The width field starts at 1 while GetWidth reads 0, because no store has been given a size
    // yet.
    EXPECT_EQ(layer.width, 1);
    EXPECT_EQ(layer.GetWidth(), 0);
    EXPECT_EQ(layer.GetHeight(), 0);
    EXPECT_FALSE(layer.HasPixelContent());
    EXPECT_FALSE(layer.HasEditableContent());
    for (const auto& h : layer.histograms)
        EXPECT_EQ(h.size(), 256u);
    // The level images exist before the first sizing, and each set points at this layer's own
    // store as its source.
    for (int n = 0; n < kReducedLevelCount; ++n) {
        EXPECT_NE(layer.levels32.levels[n], nullptr);
        EXPECT_NE(layer.levels1.levels[n], nullptr);
    }
    EXPECT_EQ(layer.levels32.base, &layer.store32);
    EXPECT_EQ(layer.levels1.base, &layer.store1);
}

TEST(MangaLayer, ClampedSettersAndSlots)
{
    CMangaLayer layer;
    // One input drives both setters: the edge width is held to 1 to 10 and the edge alpha to 0 to
    // 255, so 300 becomes 10 and 255.
    const struct {
        int in;
        int width;
        int alpha;
    } cases[] = {{0, 1, 0}, {-5, 1, 0}, {11, 10, 11}, {300, 10, 255}, {7, 7, 7}};
    for (const auto& c : cases) {
        layer.SetEdgeWidth(c.in);
        layer.SetEdgeAlpha(c.in);
        EXPECT_EQ(layer.wcEdgePx, c.width) << c.in;
        EXPECT_EQ(layer.wcEdgeAlpha, c.alpha) << c.in;
    }
    // There are 12 slots, 0 to 11. A negative index is taken as slot 0, while one past the end
    // gives null.
    EXPECT_EQ(layer.GetFolderBuffer(-3), &layer.folderBuffers[0]);
    EXPECT_EQ(layer.GetFolderBuffer(12), nullptr);
    EXPECT_EQ(layer.GetClipBuffer(11), &layer.clipBuffers[11]);
    EXPECT_EQ(layer.GetClipBufferRect(12), nullptr);
    // The dirty flags treat the upper end differently from the buffers: a mark for slot 12 is
    // expected on slot 0 instead of being dropped.
    layer.SetFolderSlotDirty(true, 12);
    EXPECT_TRUE(layer.IsFolderSlotDirty(0));
    EXPECT_TRUE(layer.IsFolderSlotDirty(-1));
    layer.SetClipSlotDirty(true, 4);
    EXPECT_TRUE(layer.IsClipSlotDirty(4));
    EXPECT_FALSE(layer.IsClipSlotDirty(5));
}

TEST(MangaLayer, MoveOffsetKeepsOneAxisWithShift)
{
    CMangaDocument doc(nullptr, nullptr);
    CMangaLayer layer;
    layer.document = &doc;
    layer.SetMoveOffset(3, -7);
    EXPECT_EQ(layer.GetMoveOffsetX(), 3);
    // The stored offset is not changed; the lock is applied on reading, through the owning
    // document. Of 3 and -7 the larger by size wins, so x reads as 0.
    doc.shiftDown = 1;
    EXPECT_EQ(layer.GetMoveOffsetX(), 0);
    EXPECT_EQ(layer.GetMoveOffsetY(), -7);
    // Setting replaces the offset and adding builds on it, 2 + 3 = 5. With equal axes neither is
    // dropped, even with Shift held.
    layer.SetMoveOffset(2, 2);
    layer.AddMoveOffset(3, 3);
    EXPECT_EQ(layer.GetMoveOffsetX(), 5);
    EXPECT_EQ(layer.GetMoveOffsetY(), 5);
}

TEST(MangaLayer, ClippingBaseAndCompositeModes)
{
    CMangaLayer layer;
    EXPECT_TRUE(layer.IsClippingBase());
    layer.masking = 1;
    EXPECT_FALSE(layer.IsClippingBase());
    layer.masking = 0;
    layer.clipping = 1;
    EXPECT_FALSE(layer.IsClippingBase());
    // The clipping flag is still set here, yet a folder that blends through counts as a base
    // regardless.
    layer.kind = kLayerFolder;
    layer.mode = kBlendThrough;
    EXPECT_TRUE(layer.IsClippingBase());

    // Each row is the layer's mode, its composite mode and its clipped composite mode. The
    // distances between the columns vary, so one cannot be computed from the other by a fixed
    // offset. Modes outside the known range, such as 25 and -1, give the same pair as mode 0.
    const int expected[][3] = {{0, 39, 6},   {1, 39, 6},   {2, 40, 8},   {3, 42, 7},   {4, 45, 12},
                               {5, 41, 9},   {6, 43, 10},  {7, 44, 11},  {8, 46, 13},  {9, 47, 14},
                               {10, 48, 15}, {11, 50, 17}, {12, 51, 18}, {13, 52, 19}, {14, 53, 20},
                               {15, 54, 21}, {16, 55, 22}, {17, 56, 23}, {18, 57, 24}, {25, 39, 6},
                               {-1, 39, 6}};
    for (const auto& e : expected) {
        layer.mode = e[0];
        EXPECT_EQ(static_cast<int>(layer.CompositeMode()), e[1]) << e[0];
        EXPECT_EQ(static_cast<int>(layer.ClippedCompositeMode()), e[2]) << e[0];
    }
}

TEST(MangaLayer, SizingSetsEveryLevel)
{
    CMangaLayer layer;
    ASSERT_TRUE(layer.SetSize(100, 60));
    // The sides are not plain halvings: the second level is 26 x 16 where a quarter would be 25 x
    // 15. Code that walks a level should read the size from it.
    const int sides[7][2] = {{50, 30}, {26, 16}, {12, 8}, {6, 4}, {4, 2}, {2, 1}, {1, 1}};
    for (int n = 0; n < 7; ++n) {
        EXPECT_EQ(layer.levels32.levels[n]->width, sides[n][0]) << n;
        EXPECT_EQ(layer.levels32.levels[n]->height, sides[n][1]) << n;
        EXPECT_EQ(layer.levels8.levels[n]->width, sides[n][0]) << n;
        EXPECT_EQ(layer.levels1.levels[n]->height, sides[n][1]) << n;
    }
    // Even from a single pixel no level may shrink to zero.
    ASSERT_TRUE(layer.SetSize(1, 1));
    for (int n = 0; n < 7; ++n)
        EXPECT_EQ(layer.levels32.levels[n]->width, 1);

    layer.store32.SetPixel(0, 0, 0xff00ff00u);
    EXPECT_TRUE(layer.HasPixelContent());
    // A lock takes away editable content but not pixel content. Resizing afterwards discards the
    // pixels.
    layer.locked = 1;
    EXPECT_FALSE(layer.HasEditableContent());
    EXPECT_TRUE(layer.HasPixelContent());
    ASSERT_TRUE(layer.Resize(200, 10));
    EXPECT_FALSE(layer.HasPixelContent());
}

TEST(MangaLayer, LevelsFollowRectangleUpdatesAndRebuilds)
{
    for (std::uint32_t kind : {kLayer1bpp, kLayer8bpp, kLayer32bpp}) {
        CMangaLayer updated;
        CMangaLayer rebuilt;
        // Both layers get the same pixels in all three stores; they differ only in how their
        // levels are brought up to date.
        for (CMangaLayer* layer : {&updated, &rebuilt}) {
            layer->kind = kind;
            ASSERT_TRUE(layer->SetSize(700, 300));
        }
        // The points are the first pixel, one just past a tile border at 128, the last pixel of
        // the layer and one in between, where a rectangle update could easily miss a reduced
        // pixel.
        const int dots[][2] = {{0, 0}, {129, 5}, {699, 299}, {400, 200}};
        for (const auto& d : dots) {
            for (CMangaLayer* layer : {&updated, &rebuilt}) {
                layer->store1.SetPixel(d[0], d[1], 1);
                layer->store8.SetPixel(d[0], d[1], 200);
                layer->store32.SetPixel(d[0], d[1], 0xff112233u);
            }
            updated.UpdateLevelsInRect(d[0], d[1], 1, 1);
        }
        rebuilt.RebuildLevels();
        for (int n = 0; n < kReducedLevelCount; ++n) {
            // The 32-bit levels give the size for all three formats, as these are sized alike.
            const int w = rebuilt.levels32.levels[n]->width;
            const int h = rebuilt.levels32.levels[n]->height;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    if (kind == kLayer32bpp)
                        ASSERT_EQ(updated.levels32.levels[n]->GetPixel(x, y), rebuilt.levels32.levels[n]->GetPixel(x, y));
                    else if (kind == kLayer8bpp)
                        ASSERT_EQ(updated.levels8.levels[n]->GetPixel(x, y), rebuilt.levels8.levels[n]->GetPixel(x, y));
                    else
                        ASSERT_EQ(updated.levels1.levels[n]->GetPixel(x, y), rebuilt.levels1.levels[n]->GetPixel(x, y));
                }
        }
        // Two sets of blank levels would also be equal, so at least one format must show the dot
        // at the origin.
        EXPECT_NE(rebuilt.levels8.levels[0]->GetPixel(0, 0) + rebuilt.levels1.levels[0]->GetPixel(0, 0)
                      + rebuilt.levels32.levels[0]->GetPixel(0, 0),
                  0u)
            << kind;
    }
}

TEST(MangaLayer, HistogramReadsTheSmallestLevelUpTo1536)
{
    // The count shows which image was read: sides of 1000 and 100 are counted in full, while 2000
    // is too large and its first reduced level of 1000 x 1000 is used.
    const struct {
        int side;
        int counted;
    } cases[] = {{1000, 1000 * 1000}, {2000, 1000 * 1000}, {100, 100 * 100}};
    for (const auto& c : cases) {
        CMangaLayer layer;
        layer.kind = kLayer8bpp;
        ASSERT_TRUE(layer.SetSize(c.side, c.side));
        layer.store8.SetPixel(3, 3, 255);
        layer.RebuildLevels();
        // Set by hand so that its clearing by the computation can be seen.
        layer.histogramDirty = 1;
        layer.ComputeHistogram();
        EXPECT_FALSE(layer.IsHistogramDirty());
        std::int64_t total = 0;
        for (int v : layer.histograms[0])
            total += v;
        EXPECT_EQ(total, c.counted) << c.side;
        EXPECT_GT(layer.histograms[0][0], 0);
    }

    CMangaLayer colour;
    ASSERT_TRUE(colour.SetSize(200, 200));
    colour.store32.SetPixel(1, 1, 0xff102030u);
    // Alpha is zero here, so the pixel must not be counted in any channel. The opaque one adds its
    // red, green and blue to tables 1 to 3 and all three values to table 0.
    colour.store32.SetPixel(2, 1, 0x00405060u);
    colour.ComputeHistogram();
    EXPECT_EQ(colour.histograms[0][0x10] + colour.histograms[0][0x20] + colour.histograms[0][0x30], 3);
    EXPECT_EQ(colour.histograms[1][0x10], 1);
    EXPECT_EQ(colour.histograms[2][0x20], 1);
    EXPECT_EQ(colour.histograms[3][0x30], 1);
    EXPECT_EQ(colour.histograms[1][0x40], 0);
}

TEST(MangaLayer, LevelOfTheDisplayedStore)
{
    CMangaLayer layer;
    // Level 0 is the store itself and level n is entry n - 1 of the reduced levels, so 7 is the
    // last and 8 gives null. With effect 2 the same numbering runs over the edge image and its
    // levels.
    EXPECT_EQ(layer.GetLevel32(0), &layer.store32);
    EXPECT_EQ(layer.GetLevel32(3), layer.levels32.levels[2]);
    EXPECT_EQ(layer.GetLevel32(8), nullptr);
    layer.effect = 2;
    EXPECT_EQ(layer.GetLevel32(0), &layer.edgeResult);
    EXPECT_EQ(layer.GetLevel32(7), layer.edgeLevels.levels[6]);
}

TEST(MangaLayer, ContentBoundsAndMemory)
{
    CMangaLayer layer;
    ASSERT_TRUE(layer.SetSize(300, 300));
    EXPECT_EQ(layer.GetContentBounds(), TRect());
    layer.store32.SetPixel(10, 20, 0xff000000u);
    layer.store32.SetPixel(200, 30, 0xff000000u);
    // The rectangle is position and size with both end pixels included: 200 - 10 + 1 = 191 and 30
    // - 20 + 1 = 11.
    EXPECT_EQ(layer.GetContentBounds(), TRect(10, 20, 191, 11));
    // The fixed parts are subtracted so that only the two tiles holding the pixels remain.
    EXPECT_EQ(layer.MemoryUse() - layer.vectorViewImage.width * layer.vectorViewImage.height * 4 - 24 * 4,
              2 * 65536);
    // A text layer reports its whole 300 x 300 area moved by its text offset, whatever pixels it
    // holds. A folder has no bounds of its own.
    layer.kind = kLayerText;
    layer.tofsx = 5;
    layer.tofsy = 6;
    EXPECT_EQ(layer.GetContentBounds(), TRect(5, 6, 300, 300));
    layer.kind = kLayerFolder;
    EXPECT_EQ(layer.GetContentBounds(), TRect());
}

TEST(MangaLayer, ThumbnailFitsTheEngineBox)
{
    CMangaLayer layer;
    // The longer side is fitted to 36 and the other follows the ratio, 100 * 36 / 400 = 9. The
    // layer has no document here, so the size does not come from any settings.
    ASSERT_TRUE(layer.SetSize(400, 100));
    layer.ResizeThumbnail();
    EXPECT_EQ(layer.thumbnail.width, 36);
    EXPECT_EQ(layer.thumbnail.height, 9);
    EXPECT_EQ(layer.thumbnailCoverage.width, 36);
}

TEST(MangaLayer, ThumbnailsFollowTheStore)
{
    for (std::uint32_t kind : {kLayer1bpp, kLayer8bpp, kLayer32bpp, kLayerText}) {
        // Both sizes keep the 4 to 1 shape and so give the same 36 x 9 thumbnail, once from a
        // small store and once from one far larger.
        for (int side : {60, 700}) {
            CMangaLayer layer;
            layer.kind = kind;
            ASSERT_TRUE(layer.SetSize(side * 4, side));
            layer.ResizeThumbnail();
            // Starts from blank pictures and levels, so whatever the thumbnail shows later was
            // drawn by the rectangle update.
            layer.ClearThumbnail();
            layer.RebuildLevels();
            // Left half covered.
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side * 2; ++x) {
                    layer.store1.SetPixel(x, y, 1);
                    layer.store8.SetPixel(x, y, 255);
                    layer.store32.SetPixel(x, y, 0xffff0000u);
                }
            layer.UpdateLevelsInRect(0, 0, side * 2, side);

            CImage32 image(layer.thumbnail.width, layer.thumbnail.height);
            CImage8 coverage(layer.thumbnailCoverage.width, layer.thumbnailCoverage.height);
            image.Fill(0);
            (void)coverage.Fill(0);
            // Draws the whole thumbnail into separate images, cleared first, to compare with the
            // one the update kept on the layer. The two must agree pixel for pixel.
            layer.DrawThumbnail(image, coverage);
            const int w = layer.thumbnail.width;
            const int h = layer.thumbnail.height;
            EXPECT_EQ(w, 36);
            EXPECT_EQ(h, 9);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    ASSERT_EQ(layer.thumbnail.GetPixel(x, y), image.GetPixel(x, y)) << kind << " " << side;
                    ASSERT_EQ(layer.thumbnailCoverage.GetPixel(x, y), coverage.GetPixel(x, y)) << kind << " " << side;
                }
            // Colour and text layers draw into the picture, the other two kinds into the coverage.
            // The half-way line is at column 18, so columns 2 and 33 are well clear of any
            // blending there.
            if (kind == kLayer32bpp || kind == kLayerText) {
                EXPECT_EQ(image.GetPixel(2, 4), 0xffff0000u);
                EXPECT_EQ(image.GetPixel(33, 4), 0u);
            } else {
                EXPECT_EQ(coverage.GetPixel(2, 4), 255);
                EXPECT_EQ(coverage.GetPixel(33, 4), 0);
            }
        }
    }
}

TEST(MangaLayer, AssignCopiesPropertiesAndPixels)
{
    CMangaDocument doc(nullptr, nullptr);
    CMangaLayer source;
    source.kind = kLayer8bpp;
    ASSERT_TRUE(source.SetSize(300, 200));
    source.store8.SetPixel(250, 150, 77);
    source.RebuildLevels();
    source.name = L"Tone";
    source.id = 12;
    source.parentId = 4;
    source.alpha = 99;
    source.masking = 1;
    source.maskingType = 1;

    CMangaLayer copy;
    // The owner is the document passed in, not the source's. Id and parent id are copied
    // unchanged, so a copy placed beside its source would share its id until given another.
    ASSERT_TRUE(copy.Assign(source, &doc));
    EXPECT_EQ(copy.document, &doc);
    EXPECT_EQ(copy.kind, kLayer8bpp);
    EXPECT_EQ(copy.name, L"Tone");
    EXPECT_EQ(copy.id, 12);
    EXPECT_EQ(copy.parentId, 4);
    EXPECT_EQ(copy.alpha, 99);
    EXPECT_EQ(copy.maskingType, 1);
    EXPECT_EQ(copy.width, 300);
    EXPECT_EQ(copy.store8.GetPixel(250, 150), 77);
    EXPECT_EQ(copy.levels8.levels[0]->GetPixel(125, 75), source.levels8.levels[0]->GetPixel(125, 75));

    CMangaLayer props;
    ASSERT_TRUE(props.SetSize(10, 10));
    props.store32.SetPixel(1, 1, 0xffffffffu);
    // CopyProperties takes the name and other settings but must leave the target's own pixels in
    // place.
    ASSERT_TRUE(props.CopyProperties(source, &doc));
    EXPECT_EQ(props.store32.GetPixel(1, 1), 0xffffffffu);
    EXPECT_EQ(props.name, L"Tone");
}

}  // namespace manga_layer_test
} // namespace vorn
