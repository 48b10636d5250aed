/*
 * Drives the headless engine through its public calls and checks its starting state, new
 * documents, layers, undo, page changes and colour filters, then the pyramid images that keep a
 * picture together with its reduced levels. The engine tests build a fresh CHeadlessEngine, call
 * it, and read the outcome from the document, view and history it exposes. A history serial or
 * count taken before a call and compared after it tells a recorded step from an unrecorded one.
 * Pixels are seeded straight into a layer's store, which records nothing, so undo returns to the
 * seeded pixels.
 */
#include "engine/session/headless_engine.h"

#include "engine/brush/tool_settings.h"
#include "engine/compose/pyramid_image.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/layer_move_commands.h"
#include "engine/history/manga_history.h"
#include "engine/image/image32.h"
#include "engine/view/canvas_view.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"

#include <gtest/gtest.h>

namespace vorn {
namespace headless_engine_test {

TEST(HeadlessEngine, StartsWithOneColourLayerAndQuietSettings)
{
    CHeadlessEngine engine;
    EXPECT_EQ(engine.document->width, 500);
    EXPECT_EQ(engine.document->height, 700);
    ASSERT_EQ(engine.document->LayerCount(), 1);
    EXPECT_EQ(engine.GetLayerBitDepth(0), 32);
    EXPECT_FALSE(engine.settings->showGrid);
    EXPECT_FALSE(engine.settings->showRulers);
    EXPECT_EQ(engine.tools->strokeSpline, 0);
    EXPECT_FALSE(engine.CanUndo());
}

TEST(HeadlessEngine, NewDocumentsOfEachDepthResetTheView)
{
    CHeadlessEngine engine;
    // The view is turned and mirrored and a step is recorded first, so that the checks in the loop
    // have something to see reset.
    engine.view->transform->angle = 1.0;
    engine.view->transform->mirrorX = -1.0;
    engine.AddLayer32();
    ASSERT_TRUE(engine.CanUndo());
    struct TCase {
        CMangaView* (CHeadlessEngine::*make)(int, int);
        int depth;
    };
    // One engine serves all three depths, so the later passes replace a document that an earlier
    // pass made.
    for (const TCase& c : {TCase{&CHeadlessEngine::NewDocument1, 1}, TCase{&CHeadlessEngine::NewDocument8, 8},
                           TCase{&CHeadlessEngine::NewDocument32, 32}}) {
        EXPECT_EQ((engine.*c.make)(120, 80), engine.view);
        EXPECT_EQ(engine.document->width, 120);
        EXPECT_EQ(engine.GetLayerBitDepth(0), c.depth);
        EXPECT_EQ(engine.view->transform->angle, 0.0);
        EXPECT_EQ(engine.view->transform->mirrorX, 1.0);
        EXPECT_FALSE(engine.CanUndo());
    }
}

TEST(HeadlessEngine, LayerKindsAndMergeDownAtTheBottom)
{
    CHeadlessEngine engine;
    engine.AddFolder();
    const int folder = engine.document->ActiveIndex();
    // A folder answers 0 and a text layer -1, which a caller can tell apart from the real depths
    // 1, 8 and 32.
    EXPECT_EQ(engine.GetLayerBitDepth(folder), 0);
    // The kind is switched in place, without a recorded step, and put back afterwards because the
    // merge below needs the ordinary colour layer again.
    engine.document->GetLayer(0)->kind = kLayerText;
    EXPECT_EQ(engine.GetLayerBitDepth(0), -1);
    engine.document->GetLayer(0)->kind = kLayer32bpp;

    // Layer 0 is the bottom one, so there is nothing beneath it to merge into. Comparing the
    // serial as well as the layer count shows that the refused merge records no step either.
    engine.document->SetActiveLayer(0);
    const int serial = engine.history->serial;
    const int count = engine.document->LayerCount();
    engine.MergeDown();
    EXPECT_EQ(engine.history->serial, serial);
    EXPECT_EQ(engine.document->LayerCount(), count);
}

TEST(HeadlessEngine, RecordedPropertiesUndoAndRedo)
{
    CHeadlessEngine engine;
    // Two steps are recorded in this order, opacity and then name, so the first undo takes back
    // the name and the second the opacity. The single redo then brings back the opacity alone.
    engine.SetLayerOpacity(0, 100);
    engine.SetLayerName(0, L"ink");
    EXPECT_EQ(engine.GetLayerOpacity(0), 100);
    ASSERT_TRUE(engine.CanUndo());
    engine.Undo(nullptr);
    EXPECT_EQ(engine.GetLayerName(0) == L"ink", false);
    // Undo leaves the engine's own note of the serial equal to the history's.
    EXPECT_EQ(engine.lastHistorySerial, engine.history->serial);
    engine.Undo(nullptr);
    EXPECT_EQ(engine.GetLayerOpacity(0), 255);
    engine.Redo(nullptr);
    EXPECT_EQ(engine.GetLayerOpacity(0), 100);
    // Visibility is not recorded.
    const int serial = engine.history->serial;
    engine.SetLayerVisible(0, false);
    EXPECT_FALSE(engine.IsLayerVisible(0));
    EXPECT_EQ(engine.history->serial, serial);
}

TEST(HeadlessEngine, RotationsAndCanvasChanges)
{
    CHeadlessEngine engine;
    double cx = 0.0;
    double cy = 0.0;
    engine.view->GetViewCenterInDoc(cx, cy);
    const int serial = engine.history->serial;
    // Code 7 leaves the document point at the middle of the view where it was and records nothing.
    // Code 0 below acts on the page itself: 500 by 700 becomes 700 by 500, as a step that can be
    // undone.
    engine.RotateOrFlip(7);
    double nx = 0.0;
    double ny = 0.0;
    engine.view->GetViewCenterInDoc(nx, ny);
    EXPECT_NEAR(nx, cx, 1e-6);
    EXPECT_NEAR(ny, cy, 1e-6);
    EXPECT_EQ(engine.history->serial, serial);

    engine.RotateOrFlip(0);
    EXPECT_EQ(engine.document->width, 700);
    EXPECT_EQ(engine.document->height, 500);
    engine.Undo(nullptr);
    EXPECT_EQ(engine.document->width, 500);

    ASSERT_TRUE(engine.ResizeCanvas(300, 200, 0));
    EXPECT_EQ(engine.document->width, 300);
    engine.Undo(nullptr);
    EXPECT_EQ(engine.document->width, 500);
}

// A layer whose content lies too far out to scale with the image refuses
// the resize whole: a step recorded while that layer alone stayed unscaled
// undid to a page the step never made.
TEST(HeadlessEngine, ResizeImageScalesEveryLayerOrRefusesWhole)
{
    // 1 << 24 is 16777216 pixels. Doubling the width would carry the content out to about
    // 33554432, which is refused, while halving brings it in to about 8388608, which is accepted.
    constexpr int kFar = 1 << 24;
    struct Case {
        const char* what;
        bool far;
        int width;
        int height;
        bool resized;
    };
    // The offset is horizontal, so the width is what decides. In both doubled cases the height
    // stays at the page's own 700.
    const Case cases[] = {
        {"near content, doubled", false, 1000, 700, true},
        {"far content, halved", true, 250, 175, true},
        {"far content, doubled", true, 1000, 700, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHeadlessEngine engine;
        CMangaLayer& layer = *engine.document->GetLayer(0);
        ASSERT_TRUE(layer.store32.FillRect(30, 20, 12, 8, 0xff102030u));
        // FillRect wrote to the store alone, so the reduced levels are rebuilt to agree with it
        // before the layer is moved or resized.
        layer.RebuildLevels();
        if (c.far)
            (void)MoveLayersBy(engine.controller->EditContext(), kFar, 0);
        const int width = engine.document->width;
        const int height = engine.document->height;
        // Everything is read after the move, so a step or offset that the move itself added is
        // already part of the starting state.
        const int steps = engine.history->count;
        const int ofsx = layer.ofsx;
        const TRect bounds = layer.store32.ContentBounds();

        EXPECT_EQ(engine.ResizeImage(c.width, c.height), c.resized);
        if (c.resized) {
            EXPECT_EQ(engine.document->width, c.width);
            EXPECT_EQ(engine.history->count, steps + 1);
            continue;
        }
        EXPECT_EQ(engine.document->width, width);
        EXPECT_EQ(engine.document->height, height);
        EXPECT_EQ(engine.history->count, steps);
        // The layer is looked up again, so the check reads what the document holds now. An
        // unchanged offset and unchanged bounds together show that it was neither moved nor
        // scaled.
        const CMangaLayer& after = *engine.document->GetLayer(0);
        EXPECT_EQ(after.ofsx, ofsx);
        EXPECT_EQ(after.store32.ContentBounds(), bounds);
    }
}

TEST(HeadlessEngine, FiltersTakeTheirLayerKindsAsOneUndoStep)
{
    CHeadlessEngine engine;
    engine.NewDocument32(200, 150);
    CMangaLayer* layer = engine.document->ActiveLayer();
    ASSERT_TRUE(layer->store32.FillRect(10, 10, 50, 40, 0xffff0000u));
    engine.ApplyGrayscale();
    // Pure red turns into 0x4c, or 76, because red counts for about 0.299 of the brightness and
    // 0.299 * 255 is 76.2. The alpha stays at 0xff.
    EXPECT_EQ(layer->store32.GetPixel(20, 20), 0xff4c4c4cu);
    ASSERT_TRUE(engine.CanUndo());
    engine.Undo(nullptr);
    EXPECT_EQ(engine.document->ActiveLayer()->store32.GetPixel(20, 20), 0xffff0000u);

    // Line extraction into an 8-bit layer, undone back to colour.
    ASSERT_TRUE(engine.document->ActiveLayer()->store32.FillRect(0, 0, 5, 5, 0xffffffffu));
    // The extraction turns the 32-bit layer into an 8-bit one, so its undo has to bring back the
    // layer's kind as well as its pixels.
    engine.ApplyExtractLine(0, 128, 255, true);
    EXPECT_EQ(engine.GetLayerBitDepth(0), 8);
    engine.Undo(nullptr);
    EXPECT_EQ(engine.GetLayerBitDepth(0), 32);
    EXPECT_EQ(engine.document->ActiveLayer()->store32.GetPixel(20, 20), 0xffff0000u);

    // An 8-bit layer is not a colour filter's: nothing changes, no record.
    engine.NewDocument8(100, 100);
    ASSERT_TRUE(engine.document->ActiveLayer()->store8.FillRect(0, 0, 10, 10, 200));
    engine.ApplyHsv(90, 100, 100);
    EXPECT_FALSE(engine.CanUndo());
    EXPECT_EQ(engine.document->ActiveLayer()->store8.GetPixel(5, 5), 200);
}

TEST(HeadlessEngine, LevelGammaAndDegrees)
{
    struct TCase {
        int low, mid, high;
        double gamma;
    };
    // The expected values fit mid / 128 below the middle, so 64 gives 0.5, and 1 + (mid - 128) /
    // 32 further above it, so 192 gives 3.0 and 255 gives 4.96875. A mid of 129 still counts as
    // the middle and gives 1.0, and so does the last row, whose high end lies below its low end.
    for (const TCase& c : {TCase{0, 128, 255, 1.0}, TCase{0, 64, 255, 0.5}, TCase{0, 192, 255, 3.0},
                           TCase{0, 255, 255, 4.96875}, TCase{0, 129, 255, 1.0}, TCase{40, 40, 39, 1.0}})
        EXPECT_DOUBLE_EQ(LevelGamma(c.low, c.mid, c.high), c.gamma) << c.low << " " << c.mid << " " << c.high;
    EXPECT_DOUBLE_EQ(DegreesToRadians(180), 3.141592653589793);
}

// --- Pyramid images --------------------------------------------------------------------

TEST(PyramidImage, LevelsFollowTheStoreRoundedDown)
{
    CImage32 wide(1000, 3);
    wide.Fill(0x80ff0000u);
    // This pixel has zero alpha but colour bits that are not zero, so a load that multiplied
    // colour by alpha or cleared transparent pixels would show up below.
    wide.SetPixel(5, 1, 0x00123456u);
    TPyramidImage32 image;
    EXPECT_EQ(LoadFromImage32(image, wide, 0x1ff), 1);
    EXPECT_EQ(image.bitDepth, 32);
    // The tag keeps the low byte of the number passed in: 0x1ff becomes 0xff.
    EXPECT_EQ(image.tag, 0xff);
    // Each width is half the one before, rounded down to an even number: 250 halves to 125 and
    // becomes 124, and 62 halves to 31 and becomes 30. The height of 3 drops to 1 and never
    // reaches 0.
    const int widths[7] = {500, 250, 124, 62, 30, 14, 6};
    for (int n = 0; n < 7; ++n) {
        ASSERT_NE(image.levels.levels[n], nullptr);
        EXPECT_EQ(image.levels.levels[n]->width, widths[n]) << n;
        EXPECT_EQ(image.levels.levels[n]->height, 1) << n;
    }
    // Partly transparent pixels, colour bits and all, come through exactly.
    EXPECT_EQ(image.store.GetPixel(5, 1), 0x00123456u);
    EXPECT_EQ(image.store.GetPixel(999, 2), 0x80ff0000u);
    // This pixel is reduced from source columns 20 and 21, clear of the odd pixel at column 5, so
    // it averages equal values and must return them unchanged.
    EXPECT_EQ(image.levels.levels[0]->GetPixel(10, 0), 0x80ff0000u);

    CImage8 dot(1, 1);
    dot.Fill(9);
    TPyramidImage8 small;
    LoadFromImage8(small, dot, 3);
    for (auto* level : small.levels.levels)
        EXPECT_EQ(level->width * level->height, 1);
    EXPECT_EQ(small.store.GetPixel(0, 0), 9);
}

TEST(PyramidImage, LoadingTheSameTiledSourceTwiceGivesTheSameLevels)
{
    TiledImage8 source;
    ASSERT_TRUE(source.Resize(300, 260));
    // The tile position gets a fill value and no tile of its own. The load has to carry it over in
    // that form, which FindTile and TileFill check below.
    source.SetTileFill(2, 1, 77);
    ASSERT_TRUE(source.FillRect(10, 10, 90, 60, 200));
    TPyramidImage8 image;
    LoadFromTiled8(image, source, 1);
    std::vector<int> first;
    for (auto* level : image.levels.levels)
        for (int y = 0; y < level->height; ++y)
            for (int x = 0; x < level->width; ++x)
                first.push_back(level->GetPixel(x, y));
    EXPECT_EQ(image.store.FindTile(2, 1), nullptr);
    EXPECT_EQ(image.store.TileFill(2, 1), 77);
    // The second load goes into the same, already filled image, so anything left over from the
    // first would make the two level lists differ.
    LoadFromTiled8(image, source, 1);
    std::vector<int> second;
    for (auto* level : image.levels.levels)
        for (int y = 0; y < level->height; ++y)
            for (int x = 0; x < level->width; ++x)
                second.push_back(level->GetPixel(x, y));
    EXPECT_EQ(first, second);

    TiledImage1 bits;
    ASSERT_TRUE(bits.Resize(40, 20));
    bits.SetPixel(3, 4, 1);
    // The image is used again for a smaller 1-bit source: it takes the new size, and a set bit
    // becomes 255 so that it reads as full 8-bit coverage.
    LoadFromTiled1(image, bits, 0);
    EXPECT_EQ(image.store.width, 40);
    EXPECT_EQ(image.store.GetPixel(3, 4), 255);
    EXPECT_EQ(image.store.GetPixel(4, 4), 0);
}

}  // namespace headless_engine_test
} // namespace vorn
