// Colour picks, the composite tiles and rows, and the layers at a point.
#include "engine/document/compositor.h"
#include "engine/document/manga_document.h"
#include "tests/engine/document/document_fixture.h"

#include <gtest/gtest.h>

namespace vorn {
namespace colour_pick_test {

using test::BuildLayers;

// gtest makes a new fixture object for each test, so changes to layers, background and kept tiles
// do not carry over.
class ColourPick : public ::testing::Test {
protected:
    CMangaDocument doc{nullptr, nullptr};
};

TEST_F(ColourPick, EmptyCheckerboardDocument)
{
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 8, 8);
    // The layer is filled but hidden, so its colour turning up in a pick would mean that
    // visibility was ignored.
    doc.GetLayer(0)->visible = 0;
    doc.GetLayer(0)->store32.Fill(0xff123456u);
    ASSERT_EQ(doc.checkerBG, 1);
    EXPECT_EQ(doc.ComputePixel(2, 2), 0xffffffffu);
    // Over the checkerboard the raw pick reports transparency as 0, while the other picks answer
    // opaque white.
    EXPECT_EQ(doc.PickCompositeColorRaw(2, 2), 0u);
    EXPECT_EQ(doc.PickCompositeColor(2, 2), 0xffffffffu);
    EXPECT_EQ(doc.PickCompositeColorOverWhite(2, 2, false, true), 0xffffffffu);
    doc.checkerBG = 0;
    doc.bgColor = 0xff102030u;
    EXPECT_EQ(doc.ComputePixel(2, 2), 0xff102030u);
    EXPECT_EQ(doc.PickCompositeColorRaw(2, 2), 0xff102030u);
    EXPECT_EQ(doc.ComputePixel(-1, 2), 0xff102030u) << "outside: the start value";
}

TEST_F(ColourPick, PicksByTheirOptions)
{
    // A grey 1-bit layer under a half-transparent 32-bit layer, and a draft.
    BuildLayers(doc, {{kLayer1bpp, 1, -1}, {kLayer32bpp, 2, -1}, {kLayer32bpp, 3, -1}}, 8, 8);
    doc.GetLayer(0)->store1.Fill(1);
    doc.GetLayer(0)->color = 0xff606060u;
    doc.GetLayer(1)->store32.SetPixel(3, 3, 0x80ff0000u);
    doc.GetLayer(2)->store32.SetPixel(5, 5, 0xff00ff00u);
    doc.GetLayer(2)->draft = 1;

    // The lambdas capture nothing, so they convert to plain function pointers and take the
    // document as a parameter.
    struct TCase {
        const char* what;
        TBpp32 (*pick)(CMangaDocument&);
        TBpp32 want;
    };
    // At (1, 1) only the mono layer has a pixel; at (5, 5) the green draft lies over it. The last
    // flag of PickCompositeColorOverWhite leaves drafts out, which uncovers the grey. The raw pick
    // answers 0 at x = 8, one past the last column.
    const TCase cases[] = {
        {"grey mono layer as it is", [](CMangaDocument& d) { return d.PickCompositeColorRaw(1, 1); }, 0xff606060u},
        {"mono layer in black or white", [](CMangaDocument& d) { return d.PickCompositeColor(1, 1); },
         0xff000000u},
        {"mono layer in black", [](CMangaDocument& d) { return d.PickCompositeColorOverWhite(1, 1, true, true); },
         0xff000000u},
        {"draft left out", [](CMangaDocument& d) { return d.PickCompositeColorOverWhite(5, 5, false, true); },
         0xff606060u},
        {"draft included", [](CMangaDocument& d) { return d.PickCompositeColorOverWhite(5, 5, false, false); },
         0xff00ff00u},
        {"outside the canvas", [](CMangaDocument& d) { return d.PickCompositeColorRaw(8, 1); }, 0u},
        {"layer walk", [](CMangaDocument& d) { return d.ComputePixel(1, 1); }, 0xff606060u},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.pick(doc), c.want) << c.what;
    // Half-transparent red over the grey: each channel moves halfway.
    const TBpp32 mixed = doc.PickCompositeColorRaw(3, 3);
    // Over an opaque layer the result stays opaque. Red goes from 96 toward 255, about 175, and
    // green from 96 toward 0, about 48; the tolerance of 1 covers rounding, since 0x80 / 255 is
    // slightly more than a half.
    EXPECT_EQ(mixed >> 24, 0xffu);
    EXPECT_NEAR(static_cast<int>((mixed >> 16) & 0xff), (0x60 + 0xff) / 2, 1);
    EXPECT_NEAR(static_cast<int>((mixed >> 8) & 0xff), 0x60 / 2, 1);
}

TEST_F(ColourPick, LayerWalkIgnoresFaintPixelsMasksAndOtherFrames)
{
    BuildLayers(doc, {{kLayer32bpp, 1, -1}, {kLayer8bpp, 2, -1}, {kLayer32bpp, 3, -1}}, 8, 8);
    doc.checkerBG = 0;
    doc.bgColor = 0xff000000u;
    doc.GetLayer(0)->store32.SetPixel(1, 1, 0x01ffffffu);
    doc.GetLayer(0)->alpha = 200;
    EXPECT_EQ(doc.ComputePixel(1, 1), 0xff000000u) << "1 x 200 / 255 is 0";
    doc.GetLayer(1)->store8.SetPixel(2, 2, 255);
    doc.GetLayer(1)->color = 0xff0000ffu;
    EXPECT_EQ(doc.ComputePixel(2, 2), 0xff0000ffu);
    // A mask layer is passed over by the walk, so the same pixel falls through to the black
    // background.
    doc.GetLayer(1)->masking = 1;
    EXPECT_EQ(doc.ComputePixel(2, 2), 0xff000000u);
    doc.GetLayer(1)->masking = 0;
    // The stored pixel (2, 2) now shows at canvas (3, 2), and canvas (2, 2) is background again.
    doc.GetLayer(1)->ofsx = 1;
    EXPECT_EQ(doc.ComputePixel(3, 2), 0xff0000ffu) << "the layer offset applies";

    CImage32 preview;
    doc.RenderCompositePreview(TRect(0, 0, 8, 8), TRect(0, 0, 4, 4), preview);
    ASSERT_EQ(preview.width, 4);
    // At two to one, preview (1, 1) stands for canvas (2, 2), which is black, while its neighbour
    // (3, 2) is blue. Averaging the 2 x 2 block would mix the blue in and break the equality.
    EXPECT_EQ(preview.GetPixel(1, 1), doc.ComputePixel(2, 2));
}

TEST_F(ColourPick, ActiveLayerPixel)
{
    BuildLayers(doc, {{kLayer8bpp, 1, -1}, {kLayer32bpp, 2, -1}}, 8, 8);
    CMangaLayer& layer = *doc.GetLayer(1);
    layer.store32.SetPixel(2, 2, 0x40102030u);
    layer.ofsx = 1;
    bool is32 = false;
    // Read without a SetActiveLayer call: BuildLayers has left layer 1 active.
    EXPECT_EQ(doc.GetActivePixel32(2, 2, &is32), 0x40102030u) << "the offset is not applied";
    EXPECT_TRUE(is32);
    // An empty pixel of the 32-bit layer and a point outside it both answer opaque white, so white
    // does not prove that something is painted there.
    EXPECT_EQ(doc.GetActivePixel32(3, 2, &is32), 0xffffffffu);
    EXPECT_EQ(doc.GetActivePixel32(-1, 2, &is32), 0xffffffffu);
    EXPECT_TRUE(is32);
    doc.SetActiveLayer(0);
    // On the 8-bit layer an empty pixel answers 0 instead of white, so the caller has to look at
    // is32 before reading the value as a colour.
    EXPECT_EQ(doc.GetActivePixel32(2, 2, &is32), 0u);
    EXPECT_FALSE(is32);
}

TEST_F(ColourPick, CompositeTilesAndRowsAreKeptUntilReleased)
{
    // With 128-pixel tiles this makes three columns and two rows. Pixel (130, 140) falls in tile
    // (1, 1), at (2, 12) within it.
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 300, 200);
    doc.GetLayer(0)->store32.SetPixel(130, 140, 0xff010203u);
    EXPECT_FALSE(doc.IsCompositeComplete());
    EXPECT_EQ(doc.GetCompositePixel(130, 140), 0xff010203u);
    EXPECT_EQ(doc.GetCompositePixel(131, 140), 0u) << "over transparency";
    EXPECT_EQ(doc.GetCompositePixel(300, 0), 0u);
    CImage32* tile = doc.GetCompositeTile(1, 1);
    ASSERT_NE(tile, nullptr);
    CImage32 want(128, 128);
    TCompositeOptions options;
    // The kept tiles are made over transparency, so the direct render needs background 0 to match
    // them.
    options.background = 0;
    doc.compositor->CompositeTile(want, options, 1, 1);
    EXPECT_TRUE(std::equal(want.Data(), want.Data() + 128 * 128, tile->Data()));
    // Column 3 would begin at x = 384, beyond the width of 300.
    EXPECT_EQ(doc.GetCompositeTile(3, 0), nullptr);

    const TBpp32* row = doc.GetCompositeRow(140, false);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[130], 0xff010203u);
    // Edits do not reach the kept tile and row until they are released.
    doc.GetLayer(0)->store32.SetPixel(130, 140, 0xff0a0b0cu);
    EXPECT_EQ(doc.GetCompositePixel(130, 140), 0xff010203u);
    EXPECT_EQ(doc.GetCompositeRow(140, false)[130], 0xff010203u);
    EXPECT_EQ(doc.GetCompositeRow(-1, false), nullptr);
    EXPECT_EQ(doc.GetCompositeRow(200, false), nullptr);
    doc.ReleaseCompositeTiles();
    EXPECT_FALSE(doc.compositeTiles.HasTiles());
    EXPECT_EQ(doc.GetCompositePixel(130, 140), 0xff0a0b0cu);
    // Asked for first, so that this call makes the band starting at row 128; row 140 lies in the
    // same band.
    EXPECT_EQ(doc.GetCompositeRow(191, false)[130], 0u);
    EXPECT_EQ(doc.GetCompositeRow(140, false)[130], 0xff0a0b0cu) << "made with row 191's band";
}

TEST_F(ColourPick, CompositeRowWithTheSelectionShown)
{
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 10, 10);
    doc.GetLayer(0)->store32.Fill(0xff000000u);
    doc.CurrentSelectionMask()->mask.SetPixel(2, 3, 255);
    const TBpp32* row = doc.GetCompositeRow(3, true);
    ASSERT_NE(row, nullptr);
    // Alpha and colour move alike: 0xff - 127 = 0x80 and 0x00 + 127 = 0x7f. The neighbour outside
    // the selection keeps its value.
    EXPECT_EQ(row[2], 0x807f7f7fu) << "each channel moved 127 toward the middle";
    EXPECT_EQ(row[3], 0xff000000u);
    doc.ReleaseCompositeTiles();
    doc.masks.Clear();
    // With no mask left, a row with the selection shown is refused; it does not fall back to the
    // plain row.
    EXPECT_EQ(doc.GetCompositeRow(3, true), nullptr);
}

TEST_F(ColourPick, LayersAtAPoint)
{
    // A base with a clipped layer, a mask, a hidden layer and a draft.
    BuildLayers(doc,
                {{kLayer32bpp, 1, -1},
                 {kLayer32bpp, 2, -1},
                 {kLayer1bpp, 3, -1},
                 {kLayer8bpp, 4, -1},
                 {kLayer32bpp, 5, -1},
                 {kLayer32bpp, 6, -1}},
                8, 8);
    for (int i = 0; i < 6; ++i)
        if (doc.GetLayer(i)->kind == kLayer32bpp)
            doc.GetLayer(i)->store32.Fill(0xff112233u);
    // A hole in the base at (1, 1) only. Layer 1 is filled there, so its absence from the second
    // result comes from clipping and not from its own pixels.
    doc.GetLayer(0)->store32.SetPixel(1, 1, 0);
    doc.GetLayer(1)->clipping = 1;
    doc.GetLayer(2)->store1.Fill(1);
    doc.GetLayer(3)->store8.Fill(200);
    doc.GetLayer(3)->masking = 1;
    doc.GetLayer(4)->visible = 0;
    doc.GetLayer(5)->draft = 1;
    std::vector<int> out;
    EXPECT_TRUE(doc.FindLayersAtPoint(2, 2, false, out));
    // Topmost first. Index 3 is missing as a mask and 4 as hidden, although both are filled; the
    // draft, 5, is listed because the flag is false.
    EXPECT_EQ(out, (std::vector<int>{5, 2, 1, 0}));
    out.clear();
    EXPECT_TRUE(doc.FindLayersAtPoint(1, 1, true, out));
    EXPECT_EQ(out, (std::vector<int>{2})) << "the base is empty there, so is its clipped layer";
    out.clear();
    EXPECT_FALSE(doc.FindLayersAtPoint(8, 1, false, out));
    // Layers 0 and 1 now both clip with nothing under them, the mono layer is emptied and the
    // draft is left out by the flag, so no candidate remains.
    doc.GetLayer(0)->clipping = 1;
    doc.GetLayer(2)->store1.Fill(0);
    EXPECT_FALSE(doc.FindLayersAtPoint(2, 2, true, out)) << "clipped layers without a base";
}

TEST_F(ColourPick, CompositeCacheFillsTileByTileWhenSwitchedOn)
{
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 300, 200);
    doc.GetLayer(0)->store32.SetPixel(140, 60, 0xff0000ffu);
    // Starts at a value that is no percentage, so the 100 below must have been written by the
    // call.
    int percent = -1;
    EXPECT_TRUE(doc.RefreshNextCompositeCacheTile(&percent)) << "off: nothing to do";
    EXPECT_EQ(percent, 100);
    // With the cache off, refreshing reports nothing to do, yet the composite still does not count
    // as complete.
    doc.InvalidateCompositeTiles(0, 0, 300, 200);
    EXPECT_FALSE(doc.IsCompositeComplete());

    doc.compositeCacheEnabled = 1;
    std::vector<int> percents;
    // False means that this call made a tile, even the last one; true comes only from a further
    // call that finds none left.
    while (!doc.RefreshNextCompositeCacheTile(&percent))
        percents.push_back(percent);
    // Six tiles, each reported as 100 * n / 6 rounded down, with n counting from 0.
    EXPECT_EQ(percents, (std::vector<int>{0, 16, 33, 50, 66, 83}));
    EXPECT_TRUE(doc.IsCompositeComplete());
    const CImage32* tile = doc.compositeCache.FindTile(1, 0);
    ASSERT_NE(tile, nullptr);
    // Canvas x = 140 is 12 within tile column 1, which begins at 128.
    EXPECT_EQ(tile->GetPixel(12, 60), 0xff0000ffu);
    EXPECT_NE(tile->GetPixel(0, 60), 0u) << "the tile's frame";
    EXPECT_EQ(doc.compositeCache.FindTile(0, 0), nullptr) << "an empty composite keeps no tile";
    // The first level is half size: (140, 60) lands on (70, 30).
    EXPECT_NE(doc.compositeCacheLevels.levels[0]->GetPixel(70, 30), 0u);

    doc.InvalidateCompositeTiles(130, 10, 1, 1);
    EXPECT_FALSE(doc.IsCompositeComplete());
    EXPECT_FALSE(doc.RefreshNextCompositeCacheTile(&percent));
    // Only tile (1, 0) was stale. The percentage follows the tile's number, 100 * 1 / 6 = 16, and
    // not the share already done, which would be 83.
    EXPECT_EQ(percent, 16);
    EXPECT_TRUE(doc.IsCompositeComplete());
    doc.InvalidateAllCompositeTiles();
    EXPECT_FALSE(doc.IsCompositeComplete());
}

}  // namespace colour_pick_test
} // namespace vorn
