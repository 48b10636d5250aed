/*
 * Checks how an engine context makes documents: a blank one, and one-layer ones from a size, from
 * plain images, from tiled stores or from a 64-bit tiled store. An accepted request goes through a
 * shared helper that compares the document with the context, kind, size and resolution asked for,
 * and single pixels are then read to see that the picture arrived. A refused request must give
 * null, not a partly built document. Documents point at records held by their context, so a local
 * context is declared before the documents made from it and outlives them.
 */
#include "engine/document/manga_document.h"
#include "engine/edit/engine_context.h"
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vorn {
namespace document_factory_test {

// The document is bound to the context's records, holds one active,
// selected raster layer of the kind and size given, and has its mask.
void ExpectSingleLayerDocument(const CEngineContext& ctx, const CMangaDocument* doc, std::uint32_t kind, int w,
                               int h, int dpi)
{
    // The fatal checks need this helper to return void. They leave the helper alone, not the
    // calling test, and stop it before a null document or layer is dereferenced further down.
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->snapSettings, ctx.snap.get());
    EXPECT_EQ(doc->engineSettings, ctx.settings.get());
    EXPECT_EQ(doc->width, w);
    EXPECT_EQ(doc->height, h);
    EXPECT_EQ(doc->GetResolution(), dpi);
    ASSERT_EQ(doc->LayerCount(), 1);
    const CMangaLayer* layer = doc->ActiveLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->kind, kind);
    EXPECT_EQ(layer->name, L"Layer1");
    EXPECT_EQ(layer->id, 0);
    EXPECT_TRUE(doc->layers.IsSelected(0));
    // The thumbnail takes its size from the engine settings it was handed.
    EXPECT_EQ(std::max(layer->thumbnail.width, layer->thumbnail.height), ctx.settings->ThumbnailSize());
    // Each depth has its own store in the layer, and the kind decides which one must have the
    // document's size. A kind other than 1 or 8 bits reads the 32-bit store, so the helper suits
    // raster kinds only.
    const int storeWidth = kind == kLayer1bpp ? layer->store1.width
        : kind == kLayer8bpp                  ? layer->store8.width
                                              : layer->store32.width;
    const int storeHeight = kind == kLayer1bpp ? layer->store1.height
        : kind == kLayer8bpp                   ? layer->store8.height
                                               : layer->store32.height;
    EXPECT_EQ(storeWidth, w);
    EXPECT_EQ(storeHeight, h);
    // NewDocument alone gives no mask, so the sized factories have to add this one, as wide as the
    // page, before they hand the document over.
    ASSERT_EQ(doc->masks.count, 1);
    EXPECT_EQ(doc->CurrentSelectionMask()->mask.width, w);
}

TEST(DocumentFactory, NewDocumentIsEmptyAndBoundToTheContext)
{
    CEngineContext ctx;
    std::unique_ptr<CMangaDocument> doc = ctx.NewDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->snapSettings, ctx.snap.get());
    EXPECT_EQ(doc->engineSettings, ctx.settings.get());
    EXPECT_EQ(doc->width, 10);
    EXPECT_EQ(doc->height, 10);
    EXPECT_EQ(doc->LayerCount(), 0);
    EXPECT_EQ(doc->masks.count, 0);

    // The shared context is held to its own records, not to those of the local context above: each
    // context binds its documents to what it holds itself.
    CEngineContext* global = GetEngineContext();
    std::unique_ptr<CMangaDocument> shared = global->NewDocument();
    EXPECT_EQ(shared->engineSettings, global->settings.get());
    EXPECT_EQ(shared->snapSettings, global->snap.get());
}

TEST(DocumentFactory, DocumentOfSizeTakesKindSizeAndResolution)
{
    // A resolution of zero or below falls back to 600, as the rows with 0 and -4 show, while a
    // positive one such as 72 is kept. The row with kMaxDocumentSide shows that the limit itself
    // is still accepted.
    const struct {
        int w;
        int h;
        std::uint32_t kind;
        int dpi;
        int expectedDpi;
    } cases[] = {
        {800, 600, kLayer32bpp, 350, 350}, {30, 20, kLayer1bpp, 0, 600},      {129, 257, kLayer8bpp, -4, 600},
        {1, 1, kLayer32bpp, 72, 72},       {kMaxDocumentSide, 1, kLayer1bpp, 600, 600},
    };
    CEngineContext ctx;
    // Has to come before any document is made, since the thumbnail is sized from the settings at
    // creation. The helper then expects the longer thumbnail side to equal the setting for every
    // row, even for the 1 by 1 page.
    ctx.settings->SetThumbnailSize(20);
    for (const auto& c : cases) {
        // A failure inside the helper is reported at the helper's own lines, so the trace is what
        // tells which row was running.
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " kind " << c.kind);
        std::unique_ptr<CMangaDocument> doc = ctx.NewDocumentOfSize(c.w, c.h, static_cast<int>(c.kind), c.dpi);
        ExpectSingleLayerDocument(ctx, doc.get(), c.kind, c.w, c.h, c.expectedDpi);
    }
}

TEST(DocumentFactory, DocumentOfSizeRefusesInvalidRequests)
{
    // Each row breaks one rule: a side of zero or less, a side over kMaxDocumentSide, or a kind
    // that is not a 1, 8 or 32-bit raster. The other values in the row are valid, so the null can
    // only come from the broken one.
    const struct {
        int w;
        int h;
        // Signed, unlike in the table of accepted sizes, so that -1 can be passed as a kind.
        int kind;
    } cases[] = {
        {0, 10, kLayer32bpp},  {10, 0, kLayer32bpp},      {-1, 5, kLayer8bpp},   {5, -7, kLayer1bpp},
        {kMaxDocumentSide + 1, 5, kLayer32bpp},           {5, 100000, kLayer1bpp},
        {10, 10, -1},          {10, 10, kLayer64bpp},     {10, 10, kLayerVector}, {10, 10, kLayerFolder},
    };
    CEngineContext ctx;
    for (const auto& c : cases)
        EXPECT_EQ(ctx.NewDocumentOfSize(c.w, c.h, c.kind, 600), nullptr) << c.w << "x" << c.h << " kind " << c.kind;
}

TEST(DocumentFactory, DocumentsFromImagesOfEachDepth)
{
    CEngineContext ctx;
    CImage32 colour(300, 140);
    colour.Fill(0);
    // The two coordinates differ and lie far from the origin, so a copy that swapped x and y or
    // stopped early would lose this pixel.
    colour.SetPixel(200, 130, 0xff336699u);
    CImage8 grey(150, 3);
    // Clears 450 consecutive elements, which covers the image as long as its rows follow each
    // other without padding.
    std::fill(grey.Data(), grey.Data() + 150 * 3, TBpp8{0});
    grey.SetPixel(149, 2, 77);
    CImage1 bits(20, 10);
    ASSERT_TRUE(bits.Fill(0));
    bits.SetPixel(19, 9, 1);

    std::unique_ptr<CMangaDocument> doc = ctx.NewDocumentFromImages(&colour, nullptr, nullptr, 144);
    ExpectSingleLayerDocument(ctx, doc.get(), kLayer32bpp, 300, 140, 144);
    EXPECT_EQ(doc->ActiveLayer()->store32.GetPixel(200, 130), 0xff336699u);
    EXPECT_EQ(doc->ActiveLayer()->store32.GetPixel(199, 130), 0u);

    doc = ctx.NewDocumentFromImages(nullptr, &grey, nullptr, 0);
    ExpectSingleLayerDocument(ctx, doc.get(), kLayer8bpp, 150, 3, 600);
    EXPECT_EQ(doc->ActiveLayer()->store8.GetPixel(149, 2), 77);
    EXPECT_EQ(doc->ActiveLayer()->store8.GetPixel(0, 0), 0);

    doc = ctx.NewDocumentFromImages(nullptr, nullptr, &bits, 72);
    ExpectSingleLayerDocument(ctx, doc.get(), kLayer1bpp, 20, 10, 72);
    EXPECT_EQ(doc->ActiveLayer()->store1.GetPixel(19, 9), 1);
    EXPECT_EQ(doc->ActiveLayer()->store1.GetPixel(18, 9), 0);

    // The last source given, in the order 32, 8, 1 bits, makes the document.
    doc = ctx.NewDocumentFromImages(&colour, nullptr, &bits, 300);
    // The colour image is 300 by 140, so a page of 20 by 10 shows that size and kind both come
    // from the 1-bit source.
    ExpectSingleLayerDocument(ctx, doc.get(), kLayer1bpp, 20, 10, 300);
    doc = ctx.NewDocumentFromImages(&colour, &grey, nullptr, 300);
    ExpectSingleLayerDocument(ctx, doc.get(), kLayer8bpp, 150, 3, 300);
}

TEST(DocumentFactory, DocumentsFromTiledStoresOfEachDepth)
{
    CEngineContext ctx;
    TiledImage32 colour;
    ASSERT_TRUE(colour.Resize(300, 260));
    colour.SetPixel(299, 259, 0x80102030u);
    TiledImage8 grey;
    ASSERT_TRUE(grey.Resize(260, 5));
    grey.SetPixel(259, 4, 200);
    TiledImage1 bits;
    ASSERT_TRUE(bits.Resize(130, 129));
    bits.SetPixel(129, 128, 1);

    std::unique_ptr<CMangaDocument> doc = ctx.NewDocumentFromTiles(&colour, nullptr, nullptr, 350);
    ExpectSingleLayerDocument(ctx, doc.get(), kLayer32bpp, 300, 260, 350);
    EXPECT_EQ(doc->ActiveLayer()->store32.GetPixel(299, 259), 0x80102030u);
    // Only the far corner of the source was painted. The layer must not gain a tile for an area
    // that was empty in the source, so the lookup gives null.
    EXPECT_EQ(doc->ActiveLayer()->store32.FindTile(0, 0), nullptr);

    doc = ctx.NewDocumentFromTiles(nullptr, &grey, nullptr, 0);
    ExpectSingleLayerDocument(ctx, doc.get(), kLayer8bpp, 260, 5, 600);
    EXPECT_EQ(doc->ActiveLayer()->store8.GetPixel(259, 4), 200);

    doc = ctx.NewDocumentFromTiles(nullptr, nullptr, &bits, 1200);
    ExpectSingleLayerDocument(ctx, doc.get(), kLayer1bpp, 130, 129, 1200);
    EXPECT_EQ(doc->ActiveLayer()->store1.GetPixel(129, 128), 1);

    doc = ctx.NewDocumentFromTiles(&colour, &grey, &bits, 300);
    ExpectSingleLayerDocument(ctx, doc.get(), kLayer1bpp, 130, 129, 300);
    doc = ctx.NewDocumentFromTiles(&colour, &grey, nullptr, 300);
    ExpectSingleLayerDocument(ctx, doc.get(), kLayer8bpp, 260, 5, 300);

    // The sources stay as they were.
    EXPECT_EQ(colour.GetPixel(299, 259), 0x80102030u);
    EXPECT_EQ(bits.GetPixel(129, 128), 1);
}

TEST(DocumentFactory, MissingOrUnfitSourcesGiveNoDocument)
{
    CEngineContext ctx;
    EXPECT_EQ(ctx.NewDocumentFromImages(nullptr, nullptr, nullptr, 600), nullptr);
    EXPECT_EQ(ctx.NewDocumentFromTiles(nullptr, nullptr, nullptr, 600), nullptr);
    EXPECT_EQ(ctx.NewDocumentFromTiled64(nullptr, 600), nullptr);

    // Plain images are never empty, but may be larger than a document.
    CImage32 wide32(kMaxDocumentSide + 1, 1);
    CImage8 tall8(1, kMaxDocumentSide + 1);
    CImage1 wide1(kMaxDocumentSide + 1, 2);
    // Confirms that the images really have the oversized side. Otherwise the refusals below could
    // come from an image that was never made that large, and would prove nothing about the limit.
    ASSERT_EQ(wide32.width, kMaxDocumentSide + 1);
    ASSERT_EQ(tall8.height, kMaxDocumentSide + 1);
    ASSERT_EQ(wide1.width, kMaxDocumentSide + 1);
    EXPECT_EQ(ctx.NewDocumentFromImages(&wide32, nullptr, nullptr, 600), nullptr);
    EXPECT_EQ(ctx.NewDocumentFromImages(nullptr, &tall8, nullptr, 600), nullptr);
    EXPECT_EQ(ctx.NewDocumentFromImages(nullptr, nullptr, &wide1, 600), nullptr);
    // An unusable last source is not replaced by an earlier one.
    CImage32 fine(4, 4);
    EXPECT_EQ(ctx.NewDocumentFromImages(&fine, nullptr, &wide1, 600), nullptr);

    // Never resized, so it has no area; the same holds for the 64-bit store below. Unlike plain
    // images, tiled stores can be empty and have to be refused for it.
    TiledImage32 empty32Store;
    TiledImage8 wideStore;
    ASSERT_TRUE(wideStore.Resize(kMaxDocumentSide + 1, 1));
    TiledImage1 tallStore;
    ASSERT_TRUE(tallStore.Resize(1, kMaxDocumentSide + 1));
    TiledImage64 empty64Store;
    EXPECT_EQ(ctx.NewDocumentFromTiles(&empty32Store, nullptr, nullptr, 600), nullptr);
    EXPECT_EQ(ctx.NewDocumentFromTiles(nullptr, &wideStore, nullptr, 600), nullptr);
    EXPECT_EQ(ctx.NewDocumentFromTiles(nullptr, nullptr, &tallStore, 600), nullptr);
    EXPECT_EQ(ctx.NewDocumentFromTiled64(&empty64Store, 600), nullptr);
}

TEST(DocumentFactory, Tiled64SourceIsNarrowedToHighBytes)
{
    CEngineContext ctx;
    TiledImage64 one;
    ASSERT_TRUE(one.Resize(1, 1));
    // Each 16-bit channel keeps its high byte: 8899, 6677, 4455 and 2233 become 88, 66, 44 and 22,
    // which gives 0x88664422.
    one.SetPixel(0, 0, 0x8899667744552233ull);
    std::unique_ptr<CMangaDocument> doc = ctx.NewDocumentFromTiled64(&one, 300);
    ExpectSingleLayerDocument(ctx, doc.get(), kLayer32bpp, 1, 1, 300);
    EXPECT_EQ(doc->ActiveLayer()->store32.GetPixel(0, 0), 0x88664422u);

    // Across tiles and a uniform tile: every pixel arrives, nothing else is
    // painted.
    TiledImage64 wide;
    ASSERT_TRUE(wide.Resize(300, 200));
    wide.SetPixel(0, 0, 0xffff000000000000ull);
    wide.SetPixel(299, 199, 0xffffffff0000ffffull);
    // The low bytes are all ff to show that they are cut off and not rounded: 80ff gives 80 and
    // 00ff gives 00, so the tile must read 0x80000000.
    wide.SetTileFill(1, 0, 0x80ff00ff00ff00ffull);
    doc = ctx.NewDocumentFromTiled64(&wide, 0);
    ExpectSingleLayerDocument(ctx, doc.get(), kLayer32bpp, 300, 200, 600);
    const TiledImage32& store = doc->ActiveLayer()->store32;
    EXPECT_EQ(store.GetPixel(0, 0), 0xff000000u);
    EXPECT_EQ(store.GetPixel(299, 199), 0xffff00ffu);
    // This pixel lies in the filled tile (1, 0), whereas (1, 0) and (260, 100) below are pixels
    // outside it that were never painted and must stay 0.
    EXPECT_EQ(store.GetPixel(130, 5), 0x80000000u);
    EXPECT_EQ(store.GetPixel(1, 0), 0u);
    EXPECT_EQ(store.GetPixel(260, 100), 0u);
}

}  // namespace document_factory_test
} // namespace vorn
