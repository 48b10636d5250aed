// A dialog's live look change and its pixel edit commit as one undo step;
// an unchanged look adds no record, and without a pixel record the look
// stands alone.
#include "edit_fixture.h"

#include "engine/edit/filter_bracket.h"
#include "engine/edit/layer_look_step.h"

namespace vorn::test {
namespace layer_look_step_test {

class LayerLookStepTest : public EditFixture {
public:
    // The 32-bit layer in the folder, its look changed as a dialog would.
    TLayerLook ChangeLook()
    {
        CMangaLayer& layer = *doc->ActiveLayer();
        const TLayerLook initial = LookOfLayer(layer);
        layer.mode = 7;
        layer.alpha = 90;
        return initial;
    }

    // A filter application: its own record, then new pixels.
    void PaintPixels()
    {
        RecordLayerUndo(context, "");
        doc->ActiveLayer()->store32.FillRect(0, 0, 20, 20, 0xff00ff00u);
    }
};

TEST_F(LayerLookStepTest, LookAndPixelsUndoAsOneStep)
{
    const TDocState before = StateOf(*doc);
    const TLayerLook initial = ChangeLook();
    CommitLayerLookWith(context, initial, true, "look", [this] { PaintPixels(); });
    EXPECT_EQ(doc->ActiveLayer()->mode, 7);
    EXPECT_EQ(doc->ActiveLayer()->store32.GetPixel(5, 5), 0xff00ff00u);
    Undo();
    EXPECT_EQ(StateOf(*doc), before);
    EXPECT_FALSE(history.CanUndo());
}

TEST_F(LayerLookStepTest, AnUnchangedLookRecordsNothingOfItsOwn)
{
    const TLayerLook initial = LookOfLayer(*doc->ActiveLayer());
    // Only the colour's alpha byte differs: not a change.
    doc->ActiveLayer()->color = initial.color ^ 0xff000000u;
    EXPECT_FALSE(LookDiffers(*doc->ActiveLayer(), initial));
    doc->ActiveLayer()->color = initial.color;
    const TDocState before = StateOf(*doc);
    CommitLayerLookWith(context, initial, true, "look", [this] { PaintPixels(); });
    EXPECT_EQ(history.count, 1);
    EXPECT_EQ(Newest().kind, kHistoryPixels32);
    Undo();
    EXPECT_EQ(StateOf(*doc), before);
}

TEST_F(LayerLookStepTest, WithoutAPixelRecordTheLookStandsAlone)
{
    const TDocState before = StateOf(*doc);
    const TLayerLook initial = ChangeLook();
    bool ran = false;
    CommitLayerLookWith(context, initial, false, "look", [&ran] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(history.count, 1);
    EXPECT_EQ(Newest().kind, kHistoryLayerProperties);
    Undo();
    EXPECT_EQ(StateOf(*doc), before);
}

} // namespace layer_look_step_test
} // namespace vorn::test
