/*
 * Checks that the different ways to composite a document agree: whole images, bands of 128 rows,
 * tiled images that keep uniform tiles as fill values, ink planes, renders shared out over threads
 * and the banded export. The reference is usually a band or whole image composited by the calling
 * thread, compared pixel by pixel. Tests that need known coordinates use a small fixture with a
 * few marks; those about chunk edges and blocks use a wide page of noise. The multithreading
 * switch acts through a scoped object, so it must stay alive across the renders it is meant for.
 */
#include "engine/document/compositor.h"

#include "engine/compose/tiled_blit.h"
#include "engine/document/banded_composite.h"
#include "engine/document/engine_settings.h"
#include "engine/document/flatten.h"
#include "engine/document/flatten_export.h"
#include "engine/document/manga_document.h"
#include "engine/document/vector_object.h"
#include "engine/image/image8.h"
#include "tests/engine/document/document_fixture.h"
#include "tests/support/multithreading_switch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vorn {
namespace composite_render_test {

using test::BuildLayers;
using test::TMultithreading;

// A 200 x 400 document: a bottom 32-bit layer with a few marks, a 1-bit
// layer, an 8-bit layer and a folder holding one 32-bit layer.
class CompositeRenders : public ::testing::Test {
protected:
    CMangaDocument doc{nullptr, nullptr};
    // The default background is opaque white. Tests that need unpainted areas to stay transparent
    // set it to 0.
    TCompositeOptions options;

    void SetUp() override
    {
        BuildLayers(doc,
                    {{kLayer32bpp, 1, -1}, {kLayer1bpp, 2, -1}, {kLayer8bpp, 3, -1}, {kLayer32bpp, 4, 9},
                     {kLayerFolder, 9, -1}},
                    200, 400);
        CMangaLayer& colour = *doc.GetLayer(0);
        // One mark in each of the four bands, which begin at rows 0, 128, 256 and 384. All lie in
        // tile column 1, so column 0 is uniform below its first tile.
        for (int y : {10, 200, 300, 399})
            colour.store32.SetPixel(150, y, 0xff0000ffu);
        // This mark and the two at (6, 6) and (7, 7) share tile (0, 0), one for each remaining
        // kind of content.
        doc.GetLayer(1)->store1.SetPixel(5, 5, 1);
        doc.GetLayer(1)->color = 0xffff0000u;
        doc.GetLayer(2)->store8.SetPixel(6, 6, 255);
        doc.GetLayer(2)->color = 0xff00ff00u;
        doc.GetLayer(3)->store32.SetPixel(7, 7, 0xff123456u);
        doc.GetLayer(4)->mode = 1;
    }
};

TEST_F(CompositeRenders, WholeDocumentMatchesItsBands)
{
    CImage32 all(200, 400);
    EXPECT_EQ(doc.compositor->CompositeAll(all, options, nullptr), 1);
    // 400 rows are three full bands and 16 rows of a fourth; the loop over y stops at the
    // document's last row, not at the band's.
    for (int b = 0; b < 4; ++b) {
        CImage32 band(200, 128);
        doc.compositor->CompositeBand(band, options, b, 0);
        for (int y = 0; y < 128 && 128 * b + y < 400; ++y)
            for (int x = 0; x < 200; x += 7)
                ASSERT_EQ(all.GetPixel(x, 128 * b + y), band.GetPixel(x, y)) << x << ", " << 128 * b + y;
    }
    // Steps of 7 miss x = 150 and x = 5, so these marks are checked on their own.
    EXPECT_EQ(all.GetPixel(150, 399), 0xff0000ffu);
    EXPECT_EQ(all.GetPixel(5, 5), 0xffff0000u);
    EXPECT_EQ(all.GetPixel(7, 7), 0xff123456u);
}

TEST_F(CompositeRenders, TiledCompositeKeepsOnlyTilesWithDetail)
{
    options.background = 0;
    TiledImage32 tiled;
    ASSERT_TRUE(tiled.Resize(200, 400));
    doc.compositor->CompositeToTiled(tiled, options);
    CImage32 all(200, 400);
    (void)doc.compositor->CompositeAll(all, options, nullptr);
    for (int y = 0; y < 400; y += 3)
        for (int x = 0; x < 200; x += 3)
            ASSERT_EQ(tiled.GetPixel(x, y), all.GetPixel(x, y));
    EXPECT_EQ(tiled.GetPixel(150, 300), 0xff0000ffu);
    // Equal pixels do not tell whether a tile is stored or replaced by its fill value, so the
    // tiles are looked up too. Tile (1, 1) is kept for the mark at row 200.
    EXPECT_NE(tiled.FindTile(0, 0), nullptr);
    EXPECT_EQ(tiled.FindTile(0, 1), nullptr) << "a uniform tile becomes a fill value";
    EXPECT_NE(tiled.FindTile(1, 1), nullptr);
}

TEST_F(CompositeRenders, RowRangeTouchesOnlyItsBands)
{
    options.background = 0xff808080u;
    TiledImage32 tiled;
    ASSERT_TRUE(tiled.Resize(200, 400));
    // One row from 256 on. Band 2 holds it, and band 1, rows 128 to 255, is rendered too because
    // its end of 256 counts as touching. Band 0 ends at 128 and band 3 begins at 384, so both keep
    // the zeros of the resized image.
    EXPECT_EQ(doc.compositor->CompositeToTiledWithProgress(tiled, options, 256, 1, nullptr), 1);
    EXPECT_EQ(tiled.GetPixel(0, 10), 0u) << "band 0 untouched";
    EXPECT_EQ(tiled.GetPixel(0, 200), 0xff808080u) << "band 1 ends where the range begins";
    EXPECT_EQ(tiled.GetPixel(150, 300), 0xff0000ffu);
    EXPECT_EQ(tiled.GetPixel(0, 390), 0u) << "band 3 untouched";
}

TEST_F(CompositeRenders, InkIsDarknessTimesAlpha)
{
    options.background = 0;
    TiledImage8 ink;
    ASSERT_TRUE(ink.Resize(200, 400));
    EXPECT_EQ(doc.compositor->CompositeInkToTiled8(ink, options, 0, 400, nullptr), 1);
    EXPECT_EQ(ink.GetPixel(0, 0), 0);
    EXPECT_GT(ink.GetPixel(150, 10), 200) << "opaque blue is dark";
    EXPECT_EQ(ink.FindTile(0, 2), nullptr);
    // The page is now opaque all over, so the 0 below comes from the darkness of white and not
    // from a missing alpha, as it did over transparency.
    options.background = 0xffffffffu;
    ink.Clear();
    (void)doc.compositor->CompositeInkToTiled8(ink, options, 0, 400, nullptr);
    EXPECT_EQ(ink.GetPixel(100, 100), 0) << "white carries no ink";
}

// The tiled renders share their bands out over every core; each task
// compacts its own tile row. Both must leave exactly the tiles, fill values
// and pixels of the one-thread loop, also over a target that already holds
// pixels (the composite is blended into them).
TEST_F(CompositeRenders, EveryCoreLeavesTheOneThreadTiles)
{
    options.background = 0;
    const auto render = [&](bool threads, TiledImage32& colour, TiledImage8& ink) {
        // Lives to the end of the lambda, so both the colour and the ink render run under the
        // chosen setting.
        const TMultithreading multithreading(threads);
        ASSERT_TRUE(colour.Resize(200, 400));
        // Rows 250 to 269 cross the band edge at 256, so two tile rows begin with half-transparent
        // pixels. Rendering a band twice, or compacting a tile before it is blended, could change
        // the result here.
        colour.FillRect(0, 250, 200, 20, 0x80ff0000u);
        doc.compositor->CompositeToTiled(colour, options);
        ASSERT_TRUE(ink.Resize(200, 400));
        (void)doc.compositor->CompositeInkToTiled8(ink, options, 0, 400, nullptr);
    };
    TiledImage32 serial32, parallel32;
    TiledImage8 serial8, parallel8;
    render(false, serial32, serial8);
    render(true, parallel32, parallel8);
    for (int row = 0; row < serial32.tilesDown; ++row)
        for (int col = 0; col < serial32.tilesAcross; ++col) {
            // Compared apart from the pixels: a uniform tile left in place reads the same as its
            // fill value, and only the lookup shows the difference.
            EXPECT_EQ(serial32.FindTile(col, row) != nullptr, parallel32.FindTile(col, row) != nullptr)
                << col << ", " << row;
            EXPECT_EQ(serial8.FindTile(col, row) != nullptr, parallel8.FindTile(col, row) != nullptr)
                << col << ", " << row;
        }
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 200; ++x) {
            ASSERT_EQ(serial32.GetPixel(x, y), parallel32.GetPixel(x, y)) << x << ", " << y;
            ASSERT_EQ(serial8.GetPixel(x, y), parallel8.GetPixel(x, y)) << x << ", " << y;
        }
    EXPECT_EQ(parallel32.FindTile(0, 3), nullptr) << "a uniform tile becomes a fill value";
}

// A page wider than one of the chunks every core takes (and not whole
// tiles wide): layers, a clipping group, a folder and vector objects that
// cross the chunks' edges.
constexpr int kW = 1100;
// Gives two full bands and one of 44 rows; the width is eight tiles and 76 columns. Neither side
// divides evenly, so cut-off tiles and bands are covered as well.
constexpr int kH = 300;

// Returns void because ASSERT_NE can only be used in such a function. The caller's document must
// outlive the vector objects' use of it, as each is handed its address.
void BuildChunkEdgePage(CMangaDocument& doc)
{
    BuildLayers(doc,
                {{kLayer32bpp, 1, -1}, {kLayer32bpp, 2, -1}, {kLayer32bpp, 3, -1}, {kLayer32bpp, 4, 9},
                 {kLayerFolder, 9, -1}, {kLayerVector, 5, -1}},
                kW, kH);
    // A fixed seed gives the same page on each call, which lets separate tests and documents rely
    // on equal content.
    std::uint32_t seed = 17;
    for (int i = 0; i < 4; ++i) {
        CMangaLayer& layer = *doc.GetLayer(i);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; x += 1 + i) {
                seed = seed * 1664525u + 1013904223u;
                // All 32 bits go in as the pixel, so alpha is as random as the colours and
                // blending differs from pixel to pixel.
                layer.store32.SetPixel(x, y, seed);
            }
        // Gives the four layers the modes 1, 3, 5 and 7, so that the paths compared must also
        // agree on differing modes.
        layer.mode = 1 + 2 * i;
    }
    // Layer 2 clips to layer 1, and the folder at index 4 gets a partial alpha, so a chunk has to
    // reproduce both groupings on its own.
    doc.GetLayer(2)->clipping = 1;
    doc.GetLayer(4)->alpha = 180;
    CMangaLayer& vector = *doc.GetLayer(5);
    CMangaVectorObject* ellipse = vector.objects.AppendNew();
    ASSERT_NE(ellipse, nullptr);
    ellipse->SetDocument(&doc);
    ellipse->SetEllipse(400.3, 20.7, 690.2, 250.1);
    CMangaVectorObject* line = vector.objects.AppendNew();
    ASSERT_NE(line, nullptr);
    line->SetDocument(&doc);
    TPointList points;
    // The line runs across almost the whole width and bends at x = 511.7, right at the edge that
    // the test below probes at (512, 130).
    for (const TPointD p : {TPointD{3.5, 290.2}, TPointD{511.7, 130.4}, TPointD{1098.2, 5.9}})
        points.Push(p);
    line->SetLine(points, false, 1, 7.3);
    doc.SetActiveLayer(0);
}

// The chunked renders, on one thread and on every core, give the page
// exactly as the whole-width bands do.
TEST(ChunkedComposite, EqualsTheWholeWidthBands)
{
    // Declared before the document that holds its address, so it is destroyed after it.
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    BuildChunkEdgePage(doc);

    // Over white the result is opaque and hides differences in alpha; the second pass over
    // transparency brings them out.
    for (const TBpp32 background : {0xffffffffu, 0u}) {
        TCompositeOptions options;
        options.background = background;
        CImage32 bands(kW, kH), chunks(kW, kH), serialChunks(kW, kH);
        // Rendered before the block below turns multithreading on.
        ASSERT_EQ(doc.compositor->CompositeAll(serialChunks, options, nullptr), 1);
        TiledImage32 tiled;
        TiledImage8 ink, bandInk;
        ASSERT_TRUE(tiled.Resize(kW, kH));
        ASSERT_TRUE(ink.Resize(kW, kH));
        ASSERT_TRUE(bandInk.Resize(kW, kH));
        {
            // The inner block ends this object's life before the reference bands are composited.
            const TMultithreading multithreading(true);
            CompositeAllParallel(chunks, doc, options, nullptr);
            doc.compositor->CompositeToTiled(tiled, options);
            (void)doc.compositor->CompositeInkToTiled8(ink, options, 0, kH, nullptr);
        }
        CImage32 band(kW, 128);
        for (int b = 0; b * 128 < kH; ++b) {
            doc.compositor->CompositeBand(band, options, b, 0);
            // The last band begins at row 256 and has 128 rows, but only 44 fit the page. Copy has
            // to cut off the rest and still report success.
            ASSERT_TRUE(bands.Copy(0, 128 * b, band));
            // Builds the ink reference by hand: each colour band is blitted as darkness, which
            // CompositeInkToTiled8 must match.
            TPaintOp8 op;
            op.mode = EPaintMode::kDarkness;
            ASSERT_TRUE(BlitImage32ToTiled8(op, bandInk, 0, 128 * b, band, 0, 0, kW, 128));
        }
        // The ellipse's outline and the line show at the chunks' edge.
        EXPECT_NE(bands.GetPixel(512, 130) >> 24, 0u);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                ASSERT_EQ(serialChunks.GetPixel(x, y), bands.GetPixel(x, y)) << x << ", " << y;
                ASSERT_EQ(chunks.GetPixel(x, y), bands.GetPixel(x, y)) << x << ", " << y;
                ASSERT_EQ(tiled.GetPixel(x, y), bands.GetPixel(x, y)) << x << ", " << y;
                ASSERT_EQ(ink.GetPixel(x, y), bandInk.GetPixel(x, y)) << x << ", " << y;
            }
    }
}

// Bands handed out in order from blocks composited on every core, as the
// file writers and the banded export take them: each equals the band the
// calling thread composites, whatever the block size, the end band or the
// order they are asked in; past the end there is none.
TEST(CompositeBandBlocks, EveryBandEqualsTheBandOfTheCallingThread)
{
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    BuildChunkEdgePage(doc);
    // 1100 * 128 * 4 = 563200 bytes, the memory of one band, so the cases can state block sizes in
    // bands.
    const std::int64_t bandBytes = std::int64_t{kW} * 128 * 4;
    const struct {
        TBpp32 background;
        std::int64_t blockBytes;
        int endBand;
        std::vector<int> asked;
        int bands;
    } cases[] = {
        {0xffffffffu, CCompositeBandBlocks::kBlockBytes, -1, {0, 1, 2}, 3},
        {0u, bandBytes, -1, {0, 1, 2}, 3},
        {0x80336699u, 2 * bandBytes, -1, {0, 1, 2, 0, 2, 1}, 3},
        {0u, 2 * bandBytes, 2, {1, 0}, 2},
    };
    const TMultithreading multithreading(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blockBytes / bandBytes);
        TCompositeOptions options;
        options.background = c.background;
        // Declared within the loop, so each case starts with no band composited for an earlier
        // one.
        CCompositeBandBlocks blocks(doc, options, c.endBand, c.blockBytes);
        ASSERT_TRUE(blocks.Ready());
        CImage32 serial(kW, 128);
        for (const int b : c.asked) {
            doc.compositor->CompositeBand(serial, options, b, 0);
            const CImage32* band = blocks.Band(b);
            ASSERT_NE(band, nullptr) << "band " << b;
            ASSERT_EQ(band->width, kW);
            ASSERT_EQ(band->height, 128);
            // Compares all 128 rows, also for band 2, of which the page covers only 44; the rows
            // past the page have to match as well.
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < kW; ++x)
                    ASSERT_EQ(band->GetPixel(x, y), serial.GetPixel(x, y)) << "band " << b << " at " << x << ", " << y;
        }
        // The first index past the end. With the end band at 2 this is null although the page has
        // a third band.
        EXPECT_EQ(blocks.Band(c.bands), nullptr);
        EXPECT_EQ(blocks.Band(-1), nullptr);
    }
}

// The export takes a plain function with an int and no pointer for the caller's data, so the
// target goes through this global. It must be set before FlattenBands32 runs and is reset after
// it.
std::vector<CImage32>* g_exported = nullptr;
int KeepBand(CImage32& band, int)
{
    // Keeps a copy, so the test does not depend on what the exporter does with its own band image
    // afterwards.
    g_exported->emplace_back(band);
    return 0;
}

// The banded export over the whole canvas and a box inside it gives the
// composite of the calling thread's bands.
TEST(CompositeBandBlocks, BandedExportEqualsTheCallingThreadsComposite)
{
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    BuildChunkEdgePage(doc);
    CImage32 serial(kW, kH);
    TFlattenOptions options;
    options.composite.background = 0xfff0e0d0u;
    ASSERT_EQ(doc.compositor->CompositeAll(serial, options.composite, nullptr), 1);
    const TMultithreading multithreading(true);
    // The second box, rows 140 to 159, lies inside one band; the third, rows 100 to 289, starts
    // and ends within bands and touches all three.
    for (const TRect box : {TRect(0, 0, kW, kH), TRect(300, 140, 700, 20), TRect(5, 100, 1090, 190)}) {
        std::vector<CImage32> bands;
        g_exported = &bands;
        options.cropType = box.width == kW ? kCropCanvas : kCropTrim;
        options.crop = box;
        EXPECT_EQ(FlattenBands32(doc, options, KeepBand, 0), 0);
        g_exported = nullptr;
        // The bands' heights are not assumed. A running top places each in the page, starting from
        // the box's first row.
        int top = box.y;
        for (const CImage32& band : bands) {
            ASSERT_EQ(band.width, box.width);
            for (int y = 0; y < band.height; ++y)
                for (int x = 0; x < band.width; ++x)
                    ASSERT_EQ(band.GetPixel(x, y), serial.GetPixel(box.x + x, top + y))
                        << "box at " << box.x << ", " << box.y << ": " << x << ", " << top + y;
            top += band.height;
        }
        // The heights must add up to the box, for example 100 + 190 = 290. This also catches an
        // export that delivers no band, for which the loop above checks nothing.
        EXPECT_EQ(top, box.y + box.height);
    }
}

TEST_F(CompositeRenders, OneBandIntoOneTileRow)
{
    // Left without a size on purpose: the call itself makes it one band high and as wide as the
    // document.
    TiledImage32 row;
    EXPECT_TRUE(doc.compositor->CompositeBandToTiled(row, 2, options));
    EXPECT_EQ(row.width, 200);
    EXPECT_EQ(row.height, 128);
    EXPECT_EQ(row.GetPixel(150, 300 - 256), 0xff0000ffu);
    // Band 4 would begin at row 512, below the page. The call reports false but still fills the
    // row with background.
    EXPECT_FALSE(doc.compositor->CompositeBandToTiled(row, 4, options));
    EXPECT_EQ(row.FindTile(0, 0), nullptr) << "the uniform tile is compacted";
    EXPECT_EQ(row.GetPixel(10, 10), 0xffffffffu) << "a band of background";
    // The place where band 2 had its blue mark, so the old contents have been replaced and not
    // blended over.
    EXPECT_EQ(row.GetPixel(150, 44), 0xffffffffu);
}

TEST_F(CompositeRenders, SimilarityMaskComputesOnlyTilesNearTheArea)
{
    TiledImage8 target;
    ASSERT_TRUE(target.Resize(200, 400));
    // A null area means the whole document. Against white, the blue mark comes out as 255 and the
    // plain page as 0.
    doc.compositor->CompositeToTiled8(target, nullptr, options, 0xffffffffu);
    EXPECT_EQ(target.GetPixel(150, 300), 255);
    EXPECT_EQ(target.GetPixel(149, 300), 0);

    TiledImage8 area;
    ASSERT_TRUE(area.Resize(200, 400));
    // Neither 0 nor 255, so a 7 that is still there shows that its tile was not computed.
    target.Fill(7);
    doc.compositor->CompositeToTiled8(target, &area, options, 0xffffffffu);
    EXPECT_EQ(target.GetPixel(150, 300), 7) << "an empty area computes nothing";

    // Marks tile (0, 0). The reach is one tile in each direction, diagonals included; row 200 lies
    // in tile row 1 and row 300 in tile row 2.
    area.SetPixel(10, 10, 1);
    doc.compositor->CompositeToTiled8(target, &area, options, 0xffffffffu);
    EXPECT_EQ(target.GetPixel(150, 200), 255) << "tile (1, 1) touches (0, 0)";
    EXPECT_EQ(target.GetPixel(150, 300), 7) << "tile (1, 2) is too far";
}

TEST_F(CompositeRenders, OneLayerWithoutItsProperties)
{
    TiledImage32 out;
    CMangaLayer& colour = *doc.GetLayer(0);
    // Being hidden and having a low alpha must not show in the result, but the offset does: the
    // mark moves from x = 150 to 151 at full strength.
    colour.visible = 0;
    colour.alpha = 10;
    colour.ofsx = 1;
    doc.compositor->RenderLayerToTiled(out, colour);
    EXPECT_EQ(out.width, 200);
    EXPECT_EQ(out.height, 400);
    EXPECT_EQ(out.GetPixel(151, 10), 0xff0000ffu);

    // The mono layer comes out in black and not in its own red. The target is reused, so remains
    // of the layer before would show.
    doc.compositor->RenderLayerToTiled(out, *doc.GetLayer(1));
    EXPECT_EQ(out.GetPixel(5, 5), 0xff000000u);
    EXPECT_EQ(out.GetPixel(4, 5), 0u);
    EXPECT_EQ(out.GetPixel(151, 10), 0u) << "emptied first";

    doc.compositor->RenderLayerToTiled(out, *doc.GetLayer(2));
    EXPECT_EQ(out.GetPixel(6, 6) >> 24, 0xffu);

    doc.compositor->RenderLayerToTiled(out, *doc.GetLayer(4));
    EXPECT_EQ(out.GetPixel(7, 7), 0xff123456u);
    EXPECT_EQ(out.GetPixel(150, 10), 0u) << "only the folder's contents";

    // Only the kind is switched and the 32-bit pixels stay in place, so an empty result means that
    // the kind alone rules the layer out.
    doc.GetLayer(3)->kind = kLayerText;
    doc.compositor->RenderLayerToTiled(out, *doc.GetLayer(3));
    EXPECT_FALSE(out.HasTiles());
}

TEST_F(CompositeRenders, FolderRenderLeavesOutTextAndOtherKinds)
{
    TiledImage32 out;
    ASSERT_TRUE(out.Resize(3, 3));
    out.Fill(0x01020304u);
    // Layer 0 is no folder, so the call must return before it resizes or empties the target.
    doc.compositor->RenderFolderToTiled(out, *doc.GetLayer(0));
    EXPECT_EQ(out.width, 3);
    EXPECT_EQ(out.GetPixel(0, 0), 0x01020304u);

    doc.GetLayer(3)->draft = 1;
    doc.compositor->RenderFolderToTiled(out, *doc.GetLayer(4));
    EXPECT_EQ(out.GetPixel(7, 7), 0xff123456u) << "drafts are included";
    doc.GetLayer(3)->kind = kLayerText;
    // The same child at the same place: as a text layer it drops out of a folder render that did
    // include it as a draft.
    doc.compositor->RenderFolderToTiled(out, *doc.GetLayer(4));
    EXPECT_EQ(out.GetPixel(7, 7), 0u);
}

}  // namespace composite_render_test
} // namespace vorn
