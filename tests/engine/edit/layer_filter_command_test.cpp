// A filter's application to the active layer: one undo step that covers
// every pixel the filter wrote (the selection's tiles, or the whole cells a
// mosaic replaces past them), refusals that run nothing and record nothing,
// and a run stopped through its progress answer that leaves no trace.
#include "edit_fixture.h"

#include "engine/edit/filter_bracket.h"
#include "engine/edit/filter_command.h"
#include "engine/support/parallel.h"
#include "support/fake_progress_clock.h"

namespace vorn::test {
namespace layer_filter_command_test {

using LayerFilterCommandTest = EditFixture;

TEST_F(LayerFilterCommandTest, StepIsOneUndoStepOverTheSelectedTiles)
{
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        SetUp();
        doc->SetActiveLayer(index);
        CMangaLayer& layer = *doc->ActiveLayer();
        layer.ofsx = 7;
        SelectRect(100, 60, 20, 10);
        doc->modified = 0;
        const TDocState before = StateOf(*doc);
        // The filter area: the selection's tiles in layer coordinates.
        const TRect area = FilterArea(*doc, layer);
        EXPECT_EQ(area.x, Mask().mask.TileBounds().x - 7);
        const auto pixel = [&layer](int x, int y) {
            return layer.kind == kLayer32bpp ? layer.store32.GetPixel(x, y) : layer.store8.GetPixel(x, y);
        };
        const std::uint32_t inside = pixel(110 - 7, 65);
        const std::uint32_t outside = pixel(area.x + area.width + 1, 65);
        ASSERT_TRUE(ApplyLayerFilter(context, TOpacityUniformFilter{40}));
        const TDocState after = StateOf(*doc);
        EXPECT_NE(after, before);
        EXPECT_EQ(history.count, 1);
        EXPECT_EQ(Newest().name, "");
        EXPECT_NE(pixel(110 - 7, 65), inside);
        EXPECT_EQ(pixel(area.x + area.width + 1, 65), outside);
        Undo();
        EXPECT_EQ(StateOf(*doc), before);
        Redo();
        EXPECT_EQ(StateOf(*doc), after);
    }
}

TEST_F(LayerFilterCommandTest, WholeMosaicCellsPastTheSelectionAreRecordedToo)
{
    doc->SetActiveLayer(0);
    CMangaLayer& layer = *doc->ActiveLayer();
    // A dark stripe in the cell 100..150 x 50..100, past the selection's
    // only tile (0..128): the cell's mean replaces it whole.
    layer.store32.FillRect(130, 50, 20, 50, 0xff000000u);
    SelectRect(100, 60, 20, 10);
    ASSERT_LT(FilterArea(*doc, layer).width, 140);
    const TDocState before = StateOf(*doc);
    ASSERT_TRUE(ApplyLayerFilter(context, TMosaicFilter{50, 50, true}));
    EXPECT_NE(layer.store32.GetPixel(140, 70), 0xff000000u);
    EXPECT_EQ(layer.store32.GetPixel(140, 70), layer.store32.GetPixel(100, 50));
    Undo();
    EXPECT_EQ(StateOf(*doc), before);
}

TEST_F(LayerFilterCommandTest, LayersOfOtherKindsAreRefusedUntouched)
{
    struct {
        int index;
        TFilterValue filter;
    } const cases[] = {
        {1, THsvFilter{30.0, 0.5, 1.0}},          // an 8-bit layer for a colour-only filter
        {1, TExtractLineFilter{TLevel(), false}}, // the colour-only form of the line extraction
        {2, TGaussianBlurFilter{2.0}},            // 1-bit layers take no filter
        {3, TGaussianBlurFilter{2.0}},            // nor text layers
        {5, TOpacityUniformFilter{50}},           // nor folders
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        doc->SetActiveLayer(c.index);
        const TDocState before = StateOf(*doc);
        EXPECT_FALSE(ApplyLayerFilter(context, c.filter));
        EXPECT_EQ(history.count, 0);
        EXPECT_EQ(StateOf(*doc), before);
    }
}

TEST_F(LayerFilterCommandTest, ALensBlurStoppedThroughItsProgressLeavesNoTrace)
{
    // Every report passes the throttle and answers stop.
    const TFakeProgressClock clock;
    const TProgressCallback stop = [](TNumberVariant) {
        TFakeProgressClock::PassWindow();
        return 0;
    };
    for (bool parallel : {false, true}) {
        SCOPED_TRACE(parallel);
        SetUp();
        doc->SetActiveLayer(0);
        const TDocState before = StateOf(*doc);
        SetMultithreadingEnabled(parallel);
        TFakeProgressClock::PassWindow();
        const bool applied = ApplyLayerFilter(context, TLensBlurFilter{8, 2.0}, stop);
        SetMultithreadingEnabled(true);
        EXPECT_FALSE(applied);
        EXPECT_FALSE(history.CanUndo());
        EXPECT_EQ(StateOf(*doc), before);
    }
    // Not stopped, the same blur is one step that changes the layer.
    SetUp();
    doc->SetActiveLayer(0);
    const TDocState before = StateOf(*doc);
    ASSERT_TRUE(ApplyLayerFilter(context, TLensBlurFilter{8, 2.0}));
    EXPECT_TRUE(history.CanUndo());
    EXPECT_NE(StateOf(*doc), before);
}

} // namespace layer_filter_command_test
} // namespace vorn::test
