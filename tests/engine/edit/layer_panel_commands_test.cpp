// The layer list's and layer panel's edits: what each changes, that it is
// one undo step under its name, that it marks the document modified and
// that undo gives the document back.
#include "edit_fixture.h"

#include "engine/edit/layer_panel_commands.h"

#include <functional>
#include <string>

namespace vorn::test {
namespace layer_panel_commands_test {

class LayerPanelCommandsTest : public EditFixture {};

TEST_F(LayerPanelCommandsTest, EachEditIsOneNamedStepThatUndoRestores)
{
    // What prepare does is part of the state that undo must return to, because the snapshot is
    // taken after it. The run must report true, and check then looks only at the layer that was
    // edited.
    struct {
        const char* what;
        int layer;
        std::function<void(LayerPanelCommandsTest&)> prepare;
        std::function<bool(const TEditContext&, int)> run;
        std::function<void(const CMangaLayer&)> check;
        const char* undoName;
    } const cases[] = {
        {"colour, made opaque", 0, [](auto&) {},
         [](auto& c, int i) { return SetLayerColorOp(c, i, 0x00123456u); },
         [](const CMangaLayer& l) { EXPECT_EQ(l.color, 0xff123456u); }, ""},
        {"blend mode of an inactive layer", 1, [](auto&) {},
         [](auto& c, int i) { return SetLayerBlendModeOp(c, i, 7); },
         [](const CMangaLayer& l) { EXPECT_EQ(l.mode, 7); }, ""},
        {"dialog values with the edge of a 32-bit layer", 0, [](auto&) {},
         [](auto& c, int i) {
             TLayerDialogValues v;
             v.name = L"renamed";
             v.draft = true;
             v.color = 0xff00ff00u;
             v.effect = 1;
             v.edgeWidth = 9;
             v.edgeAlpha = 100;
             return SetLayerDialogValues(c, i, v);
         },
         [](const CMangaLayer& l) {
             EXPECT_EQ(l.name, L"renamed");
             EXPECT_EQ(l.draft, 1);
             EXPECT_EQ(l.color, 0xff00ff00u);
             EXPECT_EQ(l.effect, 1);
             EXPECT_EQ(l.wcEdgePx, 9);
             EXPECT_EQ(l.wcEdgeAlpha, 100);
         },
         ""},
        {"dialog values leave an 8-bit layer's edge", 1, [](auto&) {},
         [](auto& c, int i) {
             // The name is taken, but the effect stays 0 and the edge width stays 3 although 1 and
             // 9 are asked for: the edge values apply to the 32-bit layer above and not to this
             // one.
             TLayerDialogValues v;
             v.name = L"eight";
             v.effect = 1;
             v.edgeWidth = 9;
             return SetLayerDialogValues(c, i, v);
         },
         [](const CMangaLayer& l) {
             EXPECT_EQ(l.name, L"eight");
             EXPECT_EQ(l.effect, 0);
             EXPECT_EQ(l.wcEdgePx, 3);
         },
         ""},
        {"halftone entrenched into the pixels", 1,
         [](auto& t) {
             // Set before the snapshot, so undo has to bring back the halftone type together with
             // the grey pixels.
             CMangaLayer& l = *t.doc->GetLayer(1);
             l.halftoneType = 1;
         },
         [](auto& c, int i) { return EntrenchLayerEffect(c, i); },
         [](const CMangaLayer& l) {
             EXPECT_EQ(l.halftoneType, 0);
             // Grey 200 becomes dots: only ink and paper remain.
             int ink = 0;
             // One row across the grey area is enough: a sample still at 200, or at a value
             // between, would mean the tone was not turned into dots.
             for (int x = 50; x < 230; ++x) {
                 const int v = l.store8.GetPixel(x, 60);
                 EXPECT_TRUE(v == 0 || v == 255) << x << ": " << v;
                 ink += v == 255;
             }
             // Without this a layer wiped to 0 would pass the loop above.
             EXPECT_GT(ink, 0);
         },
         "Layer Rasterize"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new document for each case, so the edits of one row are not the starting state of the
        // next.
        SetUp();
        c.prepare(*this);
        // Cleared after prepare and before the command, so the 1 checked below can only come from
        // the command.
        doc->modified = 0;
        const TDocState before = StateOf(*doc);
        const int count = history.count;
        ASSERT_TRUE(c.run(context, c.layer));
        c.check(*doc->GetLayer(c.layer));
        EXPECT_EQ(doc->modified, 1);
        EXPECT_EQ(history.count, count + 1);
        EXPECT_EQ(Newest().name, c.undoName);
        Undo();
        EXPECT_EQ(StateOf(*doc), before);
    }
}

TEST_F(LayerPanelCommandsTest, NoLayerAtTheIndexChangesAndRecordsNothing)
{
    const TDocState before = StateOf(*doc);
    // One index below the table and the first one past its six layers, 0 to 5.
    for (int index : {-1, 6}) {
        EXPECT_FALSE(SetLayerColorOp(context, index, 0xff000000u));
        EXPECT_FALSE(SetLayerBlendModeOp(context, index, 2));
        EXPECT_FALSE(SetLayerDialogValues(context, index, TLayerDialogValues()));
        EXPECT_FALSE(EntrenchLayerEffect(context, index));
    }
    EXPECT_EQ(history.count, 0);
    EXPECT_EQ(doc->modified, 0);
    EXPECT_EQ(StateOf(*doc), before);
}

TEST_F(LayerPanelCommandsTest, VisibilityIsAnUnrecordedChange)
{
    // All start visible, so that the flip has something to hide in the others.
    for (int i = 0; i < doc->LayerCount(); ++i)
        doc->GetLayer(i)->visible = 1;
    // With true, layer 2 is left as the only visible one. With false, the flip touches layer 2
    // alone: it goes from 1 to 0 and layer 0 stays hidden.
    FlipLayerVisibility(*doc, 2, true);
    for (int i = 0; i < doc->LayerCount(); ++i)
        EXPECT_EQ(doc->GetLayer(i)->visible, i == 2 ? 1 : 0) << i;
    FlipLayerVisibility(*doc, 2, false);
    EXPECT_EQ(doc->GetLayer(2)->visible, 0);
    EXPECT_EQ(doc->GetLayer(0)->visible, 0);
    SetLayerVisibility(*doc, 0, true);
    EXPECT_EQ(doc->GetLayer(0)->visible, 1);
    // Visibility counts as a change to the document even though undo has no step for it, so the
    // flag and the history disagree here on purpose.
    EXPECT_EQ(doc->modified, 1);
    EXPECT_EQ(history.count, 0);
}

TEST_F(LayerPanelCommandsTest, PanelOpacityMarksModifiedEvenWhenRefused)
{
    SetPanelOpacity(context, 77);
    EXPECT_EQ(doc->ActiveLayer()->alpha, 77);
    EXPECT_EQ(history.count, 1);
    EXPECT_EQ(Newest().name, "Opacity");
    Undo();
    EXPECT_EQ(doc->ActiveLayer()->alpha, 255);

    doc->modified = 0;
    // The lock makes the command leave the opacity at 255, yet the flag cleared just above is
    // raised again. A caller cannot read modified as proof that the opacity changed.
    doc->documentLock = 1;
    SetPanelOpacity(context, 10);
    doc->documentLock = 0;
    EXPECT_EQ(doc->ActiveLayer()->alpha, 255);
    EXPECT_EQ(doc->modified, 1);
}

} // namespace layer_panel_commands_test
} // namespace vorn::test
