// The headless front end's mosaic and Japanese-pattern filters: the
// application as one undo step whose undo gives the layer back exactly
// (whole mosaic cells past the selection's tiles included), the preview on
// the view's filter preview with cells shrunk by its scale, the pattern
// preview showing what the application writes, and the repeat tile copied
// exactly from its drawer.
#include "engine/session/headless_engine.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/selection.h"
#include "engine/edit/filter_command.h"
#include "engine/filter/pattern_tiles.h"
#include "engine/history/manga_history.h"
#include "engine/image/image32.h"
#include "engine/view/canvas_view.h"
#include "engine/view/filter_preview.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorn {
namespace headless_filters_test {

// Gives the same value for the same coordinates on every run, so failures can be repeated. The
// arithmetic is unsigned and wraps by definition. Callers mask the result down to the bits they
// need.
std::uint32_t Noise(int x, int y)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Every pixel of a tiled store, row by row.
template <class T>
std::vector<typename TiledImage<T>::Pixel> Pixels(const TiledImage<T>& store)
{
    // The pixel at (x, y) lands at index y * width + x, and the cell means and the comparisons
    // below index the copy the same way.
    std::vector<typename TiledImage<T>::Pixel> pixels;
    for (int y = 0; y < store.height; ++y)
        for (int x = 0; x < store.width; ++x)
            pixels.push_back(store.GetPixel(x, y));
    return pixels;
}

// The cell's value from the pixels before: mean alpha, colour weighted by
// alpha, each truncated; cells anchored at (0, 0) and cut at the edges.
TBpp32 CellMean32(const std::vector<TBpp32>& before, int width, int height, int x, int y, int cell)
{
    // Integer division finds the cell's corner: with cells of 10, x = 129 gives 120. The point
    // must lie inside the image, so that at least one pixel is counted and n is not zero.
    const int x0 = x / cell * cell, y0 = y / cell * cell;
    std::int64_t n = 0, a = 0, r = 0, g = 0, b = 0;
    for (int j = y0; j < y0 + cell && j < height; ++j)
        for (int i = x0; i < x0 + cell && i < width; ++i) {
            const TBpp32 p = before[static_cast<std::size_t>(j) * width + i];
            const std::int64_t pa = p >> 24;
            ++n;
            a += pa;
            // Weighting by alpha keeps faint pixels from tinting the mean. Red 100 at alpha 255
            // beside red 0 at alpha 64 sums to 25500 over 319, giving red 79, and the mean alpha
            // is 319 / 2, or 159.
            r += pa * ((p >> 16) & 0xff);
            g += pa * ((p >> 8) & 0xff);
            b += pa * (p & 0xff);
        }
    // A fully transparent cell has no weight to divide by, so it becomes plain zero and loses
    // whatever colour bits it had.
    if (a == 0)
        return 0;
    return static_cast<TBpp32>(a / n) << 24 | static_cast<TBpp32>(r / a) << 16 | static_cast<TBpp32>(g / a) << 8
        | static_cast<TBpp32>(b / a);
}

// The grey counterpart has no alpha to weigh by: it is the plain sum over the pixels actually
// inside the image, divided by their number and truncated.
TBpp8 CellMean8(const std::vector<TBpp8>& before, int width, int height, int x, int y, int cell)
{
    const int x0 = x / cell * cell, y0 = y / cell * cell;
    int n = 0, sum = 0;
    for (int j = y0; j < y0 + cell && j < height; ++j)
        for (int i = x0; i < x0 + cell && i < width; ++i) {
            sum += before[static_cast<std::size_t>(j) * width + i];
            ++n;
        }
    return static_cast<TBpp8>(sum / n);
}

// writeIndex is where the next step will go, so the newest one sits just before it, and Slot turns
// that index into a position in the undo array. At least one step must have been recorded.
std::string NewestUndoName(const CMangaHistory& history)
{
    return history.undo[CMangaHistory::Slot(history.writeIndex - 1)].name;
}

TEST(HeadlessMosaic, EveryCellBecomesItsMeanAndUndoGivesTheLayerBack)
{
    CHeadlessEngine engine;
    // Colour: opaque noise with a half-transparent band, so the mean weighs
    // colour by alpha.
    engine.NewDocument32(90, 70);
    TiledImage32& colour = engine.document->ActiveLayer()->store32;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x)
            colour.SetPixel(x, y, ((y % 9 == 0 ? 0x40u : 0xffu) << 24) | (Noise(x, y) & 0xffffffu));
    // The copy is taken before the filter overwrites the layer, and it serves twice: as the input
    // for the expected means and as the state that undo must restore.
    const std::vector<TBpp32> before32 = Pixels(colour);
    // Neither side is a multiple of 8, so cut cells are tested too: 90 leaves a last column of
    // cells 2 pixels wide, and 70 a last row 6 pixels high.
    engine.ApplyMosaic(8);
    const TiledImage32& after32 = engine.document->ActiveLayer()->store32;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x)
            ASSERT_EQ(after32.GetPixel(x, y), CellMean32(before32, 90, 70, x, y, 8)) << x << "," << y;
    EXPECT_EQ(engine.history->count, 1);
    engine.Undo(nullptr);
    EXPECT_EQ(Pixels(engine.document->ActiveLayer()->store32), before32);

    // Grey: the plain mean; the 1-bit layer is not the mosaic's.
    engine.NewDocument8(50, 40);
    TiledImage8& grey = engine.document->ActiveLayer()->store8;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            grey.SetPixel(x, y, static_cast<TBpp8>(Noise(x, y)));
    const std::vector<TBpp8> before8 = Pixels(grey);
    // Cells of 6 leave 2 columns over at the right of a width of 50 and 4 rows at the bottom of a
    // height of 40, so the grey path meets cut cells as well.
    engine.ApplyMosaic(6);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(engine.document->ActiveLayer()->store8.GetPixel(x, y), CellMean8(before8, 50, 40, x, y, 6))
                << x << "," << y;
    engine.Undo(nullptr);
    EXPECT_EQ(Pixels(engine.document->ActiveLayer()->store8), before8);

    engine.NewDocument1(50, 40);
    engine.ApplyMosaic(6);
    EXPECT_FALSE(engine.CanUndo());
}

TEST(HeadlessMosaic, CellsPastTheSelectionsTilesAreUndoneToo)
{
    CHeadlessEngine engine;
    engine.NewDocument32(300, 200);
    TiledImage32& layer = engine.document->ActiveLayer()->store32;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            layer.SetPixel(x, y, 0xff000000u | (Noise(x, y) & 0xffffffu));
    const std::vector<TBpp32> before = Pixels(layer);
    // Selected at the right edge of the first tile column: the cell from
    // 120 to 129 is replaced whole, two columns into the next tile.
    engine.document->CurrentSelectionMask()->mask.FillRect(118, 20, 10, 30, 255);
    engine.ApplyMosaic(10);
    const TiledImage32& after = engine.document->ActiveLayer()->store32;
    // The selection ends at x = 127, so this pixel is not itself selected. It changes because its
    // cell, 120 to 129 across and 20 to 29 down, is touched by the selection.
    EXPECT_EQ(after.GetPixel(129, 25), CellMean32(before, 300, 200, 129, 25, 10)) << "written past the tile";
    // Shows that the mean differs from the old value here, so the check above could not have
    // passed on an untouched pixel.
    EXPECT_NE(after.GetPixel(129, 25), before[25 * 300 + 129]);
    EXPECT_EQ(after.GetPixel(60, 100), before[100 * 300 + 60]) << "unselected cells stay";
    EXPECT_EQ(engine.history->count, 1);
    // The step must also have kept the neighbouring tile that the cell reached into; saving the
    // selected tile alone would leave columns 128 and 129 filtered after the undo.
    engine.Undo(nullptr);
    EXPECT_EQ(Pixels(engine.document->ActiveLayer()->store32), before);
}

// The filters the headless engine shares with the filter dialogs give the
// pixels and the undo step of the value the dialog builds: without a
// selection, with one held in tiles, and with a soft one held only as a
// tile position's fill value (compacted: no mask tile exists there).
TEST(HeadlessFilters, SharedFiltersGiveTheDialogsPixels)
{
    TLevel level;
    level.inBlack = 30;
    level.inMid = 120;
    level.inWhite = 220;
    // The gamma is derived from the same three levels that the headless call gets below, so both
    // sides start from equal settings.
    level.gamma = LevelGamma(30, 120, 220);
    struct Case {
        const char* name;
        // Each case states one filter twice: as a call on the headless engine, and as the value
        // handed to ApplyLayerFilter on a second engine.
        std::function<void(CHeadlessEngine&)> headless;
        TFilterValue dialogs;
    } const cases[] = {
        {"mosaic", [](CHeadlessEngine& e) { e.ApplyMosaic(7); }, TMosaicFilter{7, 7, true}},
        {"extract line", [](CHeadlessEngine& e) { e.ApplyExtractLineKeep(30, 120, 220); }, TExtractLineFilter{level}},
        // The dialog samples a turned tile smoothly, as the headless
        // engine's anti-aliasing byte does.
        {"pattern", [](CHeadlessEngine& e) { e.ApplyPattern(6, 18, 30, 1, 0xff203040u, 0xffe0d0c0u, 40); },
         TPatternFilter{6, 18, DegreesToRadians(30), true, true, 0xff203040u, 0xffe0d0c0u, 40}},
        {"polka dots, transparent back",
         [](CHeadlessEngine& e) { e.ApplyPattern(9, 24, 0, 0, 0xff802010u, 0u, 70); },
         TPatternFilter{9, 24, 0.0, false, false, 0xff802010u, 0u, 70}},
    };
    enum class Selected { None, Tiles, FillOnly };
    // Builds the same document and selection in whichever engine it is given, so any later
    // difference comes from the filter. The ASSERT inside leaves this lambda and not the test
    // around it.
    auto seeded = [](CHeadlessEngine& engine, Selected selected) {
        engine.NewDocument32(300, 120);
        TiledImage32& layer = engine.document->ActiveLayer()->store32;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 300; ++x)
                layer.SetPixel(x, y, ((x % 11 == 0 ? 0x60u : 0xffu) << 24) | (Noise(x, y) & 0xffffffu));
        TiledImage8& mask = engine.document->CurrentSelectionMask()->mask;
        // The rectangle covers x from 100 to 124, so it stays within the first tile column.
        if (selected == Selected::Tiles)
            mask.FillRect(100, 10, 25, 40, 255);
        if (selected == Selected::FillOnly) {
            // Tile position (1, 0) covers x from 128 to 255. A fill of 170 out of 255 selects it
            // by two thirds, and the assertion after it confirms that no mask tile was made.
            mask.SetTileFill(1, 0, 170);
            ASSERT_EQ(mask.FindTile(1, 0), nullptr);
        }
    };
    const std::pair<Selected, const char*> selections[] = {
        {Selected::None, ""}, {Selected::Tiles, ", selected"}, {Selected::FillOnly, ", soft selection in fill values"}};
    for (const Case& c : cases)
        for (const auto& [selected, selectionName] : selections) {
            SCOPED_TRACE(std::string(c.name) + selectionName);
            CHeadlessEngine headless;
            seeded(headless, selected);
            const std::vector<TBpp32> before = Pixels(headless.document->ActiveLayer()->store32);
            c.headless(headless);
            CHeadlessEngine dialogs;
            seeded(dialogs, selected);
            ASSERT_TRUE(ApplyLayerFilter(dialogs.controller->EditContext(), c.dialogs));
            const std::vector<TBpp32> expected = Pixels(dialogs.document->ActiveLayer()->store32);
            // Without this check, two filters that both did nothing would pass as equal.
            EXPECT_NE(expected, before);
            EXPECT_EQ(Pixels(headless.document->ActiveLayer()->store32), expected);
            EXPECT_EQ(headless.history->count, dialogs.history->count);
            EXPECT_EQ(NewestUndoName(*headless.history), NewestUndoName(*dialogs.history));
            if (selected == Selected::FillOnly) {
                // The soft selection weighs the filter over its tile alone.
                const TiledImage32& layer = headless.document->ActiveLayer()->store32;
                // x = 40 lies in the first tile column, where nothing is selected, so the pixel
                // must keep its seeded value.
                EXPECT_EQ(layer.GetPixel(40, 60), before[60 * 300 + 40]) << "filtered outside the selection";
                // The page is 120 high, less than one tile, so these loops visit the whole
                // selected area. One changed pixel is enough to show that the fill value was
                // honoured where there is no tile.
                int changed = 0;
                for (int y = 0; y < 120; ++y)
                    for (int x = 128; x < 256; ++x)
                        changed += layer.GetPixel(x, y) != before[static_cast<std::size_t>(y) * 300 + x];
                EXPECT_GT(changed, 0) << "the fill value selected nothing";
            }
        }
}

TEST(HeadlessMosaic, ThePreviewShrinksItsCellsWithTheScale)
{
    CHeadlessEngine engine;
    engine.ResizeView(400, 400);
    CMangaLayer& layer = *engine.document->ActiveLayer();
    for (int y = 0; y < engine.document->height; ++y)
        for (int x = 0; x < engine.document->width; ++x)
            layer.store32.SetPixel(x, y, 0xff000000u | (Noise(x, y) & 0xffffffu));
    // The pixels went straight into the store, so the reduced levels have to be brought into line
    // before the view is zoomed out.
    layer.RebuildLevels();
    const std::vector<TBpp32> layerBefore = Pixels(layer.store32);
    engine.view->transform->SetZoom(0.25);
    CFilterPreview& preview = *engine.view->filterPreview;

    struct Case {
        int cell;
        int previewCell;
    } const cases[] = {{10, 2}, {3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        // Refreshing puts the unfiltered picture back, so the second case does not start from the
        // mosaic of the first. The copy taken next is the input for the expected means.
        preview.Refresh(32);
        ASSERT_EQ(preview.scale, 0.25);
        const std::vector<TBpp32> shown = Pixels(preview.preview32);
        const int w = preview.preview32.width, h = preview.preview32.height;
        const int serial = engine.history->serial;
        engine.PreviewMosaic(c.cell);
        // Cells are anchored at the preview's own corner, not at the page's cells scaled down, so
        // the means are worked out from the preview's pixels.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                ASSERT_EQ(preview.preview32.GetPixel(x, y), CellMean32(shown, w, h, x, y, c.previewCell))
                    << x << "," << y;
        // A preview changes only the preview's picture: no step is recorded, and the layer's
        // pixels stay as they were.
        EXPECT_EQ(engine.history->serial, serial);
        EXPECT_EQ(Pixels(layer.store32), layerBefore);
    }
}

TEST(HeadlessPattern, TheTileIsItsDrawersRepeatCopiedExactly)
{
    const TBpp32 fore = 0xff204060u;
    const TBpp32 back = 0u; // transparent: partly covered pixels keep their alpha
    const int size = 24;
    using Drawer = std::function<void(CImage32&)>;
    // The position in this list is the pattern index passed to RenderPatternTile, so the order
    // matters: later tests use 7, 9 and 12 from it. Three of the drawers take half the size, and
    // only the polka dots take the extra value of 40.
    const Drawer drawers[] = {
        [&](CImage32& i) { DrawWagaraSeigaiha(i, size, fore, back, true); },
        [&](CImage32& i) { DrawWagaraHishiSeigaiha(i, size, fore, back, true); },
        [&](CImage32& i) { DrawWagaraSippou(i, size, fore, back, true); },
        [&](CImage32& i) { DrawWagaraSippou2(i, size, fore, back, true); },
        [&](CImage32& i) { DrawWagaraSankiKuzushi(i, size, fore, back, true); },
        [&](CImage32& i) { DrawWagaraYagasuri(i, size / 2, fore, back, true, false); },
        [&](CImage32& i) { DrawWagaraYagasuri(i, size / 2, fore, back, true, true); },
        [&](CImage32& i) { DrawWagaraUroko(i, size, fore, back, true); },
        [&](CImage32& i) { DrawWagaraHoundsTooth(i, size, fore, back, true); },
        [&](CImage32& i) { DrawWagaraPolkaDot(i, size, fore, back, true, 40); },
        [&](CImage32& i) { DrawWagaraSuriBitta(i, size, fore, back, true); },
        [&](CImage32& i) { DrawWagaraKikkou(i, size / 2, fore, back, true); },
        [&](CImage32& i) { DrawWagaraCheckerBoard(i, size, fore, back); },
        [&](CImage32& i) { DrawWagaraAsanoha(i, size, fore, back, true); },
        [&](CImage32& i) { DrawWagaraTatewaku(i, size, fore, back, true); },
        [&](CImage32& i) { DrawWagaraHundouTsunagi(i, size, fore, back, true); },
        [&](CImage32& i) { DrawWagaraSayagata(i, size, fore, back, true); },
    };
    // One store serves every pattern, so each render has to replace the size and pixels of the one
    // before.
    TiledImage32 out;
    for (int index = 0; index < 17; ++index) {
        SCOPED_TRACE(index);
        CImage32 expected;
        drawers[index](expected);
        ASSERT_TRUE(RenderPatternTile(out, index, size, 1, fore, back, 40));
        // The sizes are settled before the pixel loop, which takes its limits from one image and
        // reads both.
        ASSERT_EQ(out.width, expected.width);
        ASSERT_EQ(out.height, expected.height);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                ASSERT_EQ(out.GetPixel(x, y), expected.GetPixel(x, y)) << x << "," << y;
    }
    // No pattern of that index: the store is emptied, whatever it held.
    for (const int index : {17, -1}) {
        ASSERT_TRUE(out.Resize(300, 300));
        ASSERT_TRUE(out.FillRect(0, 0, 300, 300, 0xff112233u));
        EXPECT_FALSE(RenderPatternTile(out, index, size, 1, fore, back, 40));
        // The return value alone is not enough: a caller that ignored it must still find no old
        // pixels to tile with.
        EXPECT_EQ(out.width, 0);
        EXPECT_FALSE(out.HasContent());
    }
}

// Gives each test a small colour page with an empty history, shown at full size, and the two
// opaque colours used to draw on it.
class HeadlessPatternTest : public ::testing::Test {
protected:
    // The position of the checker board among the drawers listed above.
    static constexpr int kCheckerBoard = 12;
    static constexpr TBpp32 kFore = 0xffd02010u;
    static constexpr TBpp32 kBack = 0xff1030c0u;

    // Test bodies also call this again to start over, because a new document brings a blank layer
    // and drops the recorded steps.
    void SetUp() override
    {
        engine.NewDocument32(200, 150);
        // The view is larger than the 200 by 150 page in both directions, which leaves room for
        // the whole page at a zoom of 1.
        engine.ResizeView(600, 500);
        engine.view->transform->SetZoom(1.0);
    }

    // Looks the layer up on each call, so it stays right after SetUp replaces the document or an
    // undo changes it.
    CMangaLayer& Layer() { return *engine.document->ActiveLayer(); }

    CHeadlessEngine engine;
};

TEST_F(HeadlessPatternTest, ApplyingIsTheTextureFillsOneUndoStep)
{
    const std::vector<TBpp32> before = Pixels(Layer().store32);
    engine.ApplyPattern(kCheckerBoard, 8, 0, 0, kFore, kBack, 0);
    ASSERT_EQ(engine.history->count, 1);
    // The pattern is recorded under the texture fill's name, as the same kind of step.
    EXPECT_EQ(NewestUndoName(*engine.history), "Fill (Texture)");
    TiledImage32 tile;
    ASSERT_TRUE(RenderPatternTile(tile, kCheckerBoard, 8, 0, kFore, kBack, 0));
    // The tile is one full repeat, so its width is the distance after which the pattern starts
    // again. The checks use it downwards as well, since the checker board repeats alike in both
    // directions.
    const int period = tile.width;
    ASSERT_GT(period, 2);
    const TiledImage32& layer = Layer().store32;
    // The loops stop one period short of the edges so that the pixel a full period away is still
    // on the page.
    for (int y = 0; y + period < 150; ++y)
        for (int x = 0; x + period < 200; ++x) {
            const TBpp32 p = layer.GetPixel(x, y);
            ASSERT_TRUE(p == kFore || p == kBack) << x << "," << y;
            ASSERT_EQ(layer.GetPixel(x + period, y), p) << x << "," << y;
            ASSERT_EQ(layer.GetPixel(x, y + period), p) << x << "," << y;
            // Half a period across lands on the neighbouring square, which must have the other
            // colour. A layer filled with one flat colour would pass the repeat checks but fail
            // here.
            ASSERT_NE(layer.GetPixel(x + period / 2, y), p) << x << "," << y;
        }
    engine.Undo(nullptr);
    EXPECT_EQ(Pixels(Layer().store32), before);

    // A locked layer refuses the fill: no step at all, not even an empty one.
    Layer().locked = 1;
    const int serial = engine.history->serial;
    engine.ApplyPattern(kCheckerBoard, 8, 0, 0, kFore, kBack, 0);
    EXPECT_EQ(engine.history->serial, serial);
    // The fill undone above can still be redone, which shows that the refused call left the
    // history as it was.
    EXPECT_TRUE(engine.CanRedo());
    EXPECT_EQ(Pixels(Layer().store32), before);
}

TEST_F(HeadlessPatternTest, ThePreviewShowsWhatTheApplicationWrites)
{
    struct Case {
        const char* name;
        int pattern, size, angle, antiAlias;
    } const cases[] = {
        {"checker board, straight", kCheckerBoard, 8, 0, 0},
        {"scales, turned and smoothed", 7, 20, 30, 1},
        {"polka dots, turned the other way", 9, 16, -45, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a blank page and an empty history, since the loop reuses the fixture's
        // engine.
        SetUp();
        const std::vector<TBpp32> before = Pixels(Layer().store32);
        // The preview comes before the application so that both work from the same untouched
        // layer.
        engine.PreviewPattern(c.pattern, c.size, c.angle, c.antiAlias, kFore, kBack, 50);
        EXPECT_EQ(Pixels(Layer().store32), before) << "the preview leaves the layer alone";
        EXPECT_EQ(engine.history->count, 0);
        const CFilterPreview& preview = *engine.view->filterPreview;
        // At a scale of exactly 1, preview pixel (x, y) stands for layer pixel (x, y), and the two
        // can be compared directly.
        ASSERT_EQ(preview.scale, 1.0);
        engine.ApplyPattern(c.pattern, c.size, c.angle, c.antiAlias, kFore, kBack, 50);
        const TiledImage32& layer = Layer().store32;
        int different = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                ASSERT_EQ(preview.preview32.GetPixel(x, y), layer.GetPixel(x, y)) << x << "," << y;
                different += layer.GetPixel(x, y) != before[static_cast<std::size_t>(y) * 200 + x];
            }
        // More than 7500 of the 30000 pixels must have changed, so a preview and a layer that were
        // both left blank cannot pass as a match.
        EXPECT_GT(different, 200 * 150 / 4) << "the pattern covers the layer";
    }
}

TEST_F(HeadlessPatternTest, AReducedPreviewShowsTheReducedLayer)
{
    // At a quarter the tile is halved twice and placed at the preview's
    // scale: on whole squares of four pixels that is the layer's own level.
    engine.view->transform->SetZoom(0.25);
    engine.PreviewPattern(kCheckerBoard, 16, 0, 0, kFore, kBack, 0);
    const CFilterPreview& preview = *engine.view->filterPreview;
    ASSERT_EQ(preview.scale, 0.25);
    engine.ApplyPattern(kCheckerBoard, 16, 0, 0, kFore, kBack, 0);
    // The fill is compared through a reduced level, so the levels are rebuilt from the filled
    // store first. Level 0 is half size, which makes level 1 the quarter that matches the
    // preview's scale.
    Layer().RebuildLevels();
    const TiledImage32& level = *Layer().levels32.levels[1];
    // Integer division leaves out the partial row at the bottom: 150 / 4 gives 37 full rows, and
    // 200 / 4 gives 50 columns.
    for (int y = 0; y < 150 / 4; ++y)
        for (int x = 0; x < 200 / 4; ++x)
            ASSERT_EQ(preview.preview32.GetPixel(x, y), level.GetPixel(x, y)) << x << "," << y;
}

TEST_F(HeadlessPatternTest, OnlyTheLowByteAsksForAntiAliasing)
{
    // Each call starts again from a blank page, so the three results differ by the anti-aliasing
    // argument alone. The pattern is turned by 30 degrees, which gives the smoothing slanted edges
    // to work on.
    const auto applied = [this](int antiAlias) {
        SetUp();
        engine.ApplyPattern(9, 16, 30, antiAlias, kFore, kBack, 50);
        return Pixels(Layer().store32);
    };
    const std::vector<TBpp32> plain = applied(0);
    // 0x100 is not zero, but its low byte is, so it must give the same pixels as 0.
    EXPECT_EQ(applied(0x100), plain);
    EXPECT_NE(applied(1), plain);
}

} // namespace headless_filters_test
} // namespace vorn
