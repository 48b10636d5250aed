// A filter dialog's application to the active layer: one undo step that
// covers every pixel the step wrote (the selection's tiles, or the area the
// filter names), and refusals that run nothing and record nothing.
#include "edit_fixture.h"

#include "engine/edit/filter_bracket.h"

namespace vorn::test {
namespace layer_filter_command_test {

class LayerFilterCommandTest : public EditFixture {
public:
    // Paints the whole work rectangle (or area) of the step's context.
    static TLayerFilterRun Painter(TBpp32 colour, std::uint8_t grey)
    {
        TLayerFilterRun run;
        run.kindB = kLayer8bpp;
        run.step = [colour, grey](CMangaLayer& layer, TFilterContext& context) {
            const TRect& r = context.work;
            if (layer.kind == kLayer32bpp)
                layer.store32.FillRect(r.x, r.y, r.width, r.height, colour);
            else
                layer.store8.FillRect(r.x, r.y, r.width, r.height, grey);
        };
        return run;
    }
};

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
        ASSERT_TRUE(ApplyLayerFilter(context, Painter(0xff00ff00u, 77)));
        const TDocState after = StateOf(*doc);
        EXPECT_NE(after, before);
        EXPECT_EQ(history.count, 1);
        EXPECT_EQ(Newest().name, "");
        // The step saw the selection's tiles in layer coordinates.
        const TRect area = FilterArea(*doc, layer);
        EXPECT_EQ(area.x, Mask().mask.TileBounds().x - 7);
        if (index == 0) {
            EXPECT_EQ(layer.store32.GetPixel(110 - 7, 65), 0xff00ff00u);
            EXPECT_EQ(layer.store32.GetPixel(area.x + area.width + 1, 65), 0xff336699u);
        } else {
            EXPECT_EQ(layer.store8.GetPixel(110 - 7, 65), 77);
            EXPECT_EQ(layer.store8.GetPixel(area.x + area.width + 1, 65), 200);
        }
        Undo();
        EXPECT_EQ(StateOf(*doc), before);
        Redo();
        EXPECT_EQ(StateOf(*doc), after);
    }
}

TEST_F(LayerFilterCommandTest, WriteAreaPastTheSelectionIsRecordedToo)
{
    doc->SetActiveLayer(0);
    SelectRect(100, 60, 20, 10);
    TLayerFilterRun run = Painter(0xff00ff00u, 0);
    const TRect wide(0, 0, 260, 180);
    run.step = [&](CMangaLayer& layer, TFilterContext&) {
        layer.store32.FillRect(wide.x, wide.y, wide.width, wide.height, 0xff123456u);
    };
    run.writeArea = [&](const CMangaLayer&, const TFilterContext&) { return wide; };
    const TDocState before = StateOf(*doc);
    ASSERT_TRUE(ApplyLayerFilter(context, run));
    EXPECT_EQ(doc->ActiveLayer()->store32.GetPixel(250, 170), 0xff123456u);
    Undo();
    EXPECT_EQ(StateOf(*doc), before);
}

TEST_F(LayerFilterCommandTest, LayersOfOtherKindsAreRefusedUntouched)
{
    struct {
        int index;
        int kindA, kindB;
    } const cases[] = {
        {1, kLayer32bpp, kLayer32bpp}, // an 8-bit layer for a colour-only filter
        {0, kLayer8bpp, kLayer8bpp},
        {2, kLayer1bpp, kLayer1bpp}, // 1-bit layers take no filter
        {3, kLayerText, kLayerText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        doc->SetActiveLayer(c.index);
        const TDocState before = StateOf(*doc);
        bool ran = false;
        TLayerFilterRun run;
        run.kindA = c.kindA;
        run.kindB = c.kindB;
        run.step = [&](CMangaLayer&, TFilterContext&) { ran = true; };
        EXPECT_FALSE(ApplyLayerFilter(context, run));
        EXPECT_FALSE(ran);
        EXPECT_EQ(history.count, 0);
        EXPECT_EQ(StateOf(*doc), before);
    }
    TLayerFilterRun empty;
    doc->SetActiveLayer(0);
    EXPECT_FALSE(ApplyLayerFilter(context, empty));
    EXPECT_EQ(history.count, 0);
}

} // namespace layer_filter_command_test
} // namespace vorn::test
