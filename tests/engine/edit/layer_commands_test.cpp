// Refusals and the value rules of the layer structure, property and move
// commands.
#include "edit_fixture.h"

#include "engine/document/document_fixture.h"
#include "engine/edit/layer_move_commands.h"
#include "engine/edit/layer_property_commands.h"
#include "engine/edit/layer_structure_commands.h"
#include "engine/scene3d/scene3d.h"

#include <functional>

namespace vorn::test {
namespace layer_commands_test {

// Runs the layer commands on the small layer tree of the edit fixture and checks what they change,
// what they record and when they refuse. Layer 4 is a 32-bit member of folder 5 and is active
// after SetUp, so cases that pick no layer act on it. Table tests call SetUp for each row, prepare
// the document, run the command and compare the result. Most other tests set a few layer fields
// directly and then read the layers and the newest history record.
class LayerCommandsTest : public EditFixture {};

// Every refusal comes before the record: document and history untouched.
TEST_F(LayerCommandsTest, RefusalsRecordNothing)
{
    // Each row breaks one condition in prepare and calls the command in run. A row should leave
    // the other conditions met, or it would pass for the wrong reason.
    struct {
        const char* what;
        std::function<void(LayerCommandsTest&)> prepare;
        std::function<void(const TEditContext&)> run;
    } const cases[] = {
        {"unknown add code", [](auto&) {}, [](auto& c) { AddLayerByKind(c, 7); }},
        {"delete a locked layer", [](auto& t) { t.doc->ActiveLayer()->locked = 1; }, [](auto& c) { DeleteLayers(c); }},
        {"delete in a locked folder", [](auto& t) { t.doc->GetLayer(5)->locked = 1; },
         [](auto& c) { DeleteLayers(c); }},
        {"delete every layer",
         [](auto& t) {
             // With the whole list selected, deleting would leave a document without layers.
             for (int i = 0; i < t.doc->LayerCount(); ++i)
                 t.doc->layers.SetSelected(i, true);
         },
         [](auto& c) { DeleteLayers(c); }},
        {"convert a locked layer", [](auto& t) { t.doc->GetLayer(5)->locked = 1; },
         [](auto& c) { ConvertLayerTo8bpp(c, false); }},
        {"convert to its own depth", [](auto&) {}, [](auto& c) { ConvertLayerTo32bpp(c); }},
        {"convert a folder", [](auto& t) { t.doc->SetActiveLayer(5); }, [](auto& c) { ConvertLayerTo1bpp(c); }},
        {"merge down the bottom layer", [](auto& t) { t.doc->SetActiveLayer(0); }, [](auto& c) { MergeDown(c); }},
        {"merge down out of a folder", [](auto&) {}, [](auto& c) { MergeDown(c); }},
        {"merge a text layer down", [](auto& t) { t.doc->SetActiveLayer(3); }, [](auto& c) { MergeDown(c); }},
        {"merge down a locked layer",
         [](auto& t) {
             // Layers 1 and 0 both lie outside the folder, so the lock is what stops this merge
             // and the next one.
             t.doc->SetActiveLayer(1);
             t.doc->GetLayer(1)->locked = 1;
         },
         [](auto& c) { MergeDown(c); }},
        {"merge down onto a locked layer",
         [](auto& t) {
             t.doc->SetActiveLayer(1);
             t.doc->GetLayer(0)->locked = 1;
         },
         [](auto& c) { MergeDown(c); }},
        {"merge down in a locked folder",
         [](auto& t) {
             // Layer 3 is a text layer outside the folder. Made 32-bit and put in folder 5, it
             // becomes a fit target below layer 4, which leaves the folder's lock as the reason to
             // refuse.
             CMangaLayer& below = *t.doc->GetLayer(3);
             below.kind = kLayer32bpp;
             below.parentId = 5;
             t.doc->GetLayer(5)->locked = 1;
         },
         [](auto& c) { MergeDown(c); }},
        {"merge a layer as a folder", [](auto& t) { t.doc->SetActiveLayer(0); }, [](auto& c) { MergeFolder(c); }},
        {"merge an empty folder",
         [](auto& t) {
             // Layer 4 is the folder's one member, so moving it to the top level empties the
             // folder.
             t.doc->GetLayer(4)->parentId = -1;
             t.doc->SetActiveLayer(5);
         },
         [](auto& c) { MergeFolder(c); }},
        {"merge a locked folder",
         [](auto& t) {
             t.doc->SetActiveLayer(5);
             t.doc->GetLayer(5)->locked = 1;
         },
         [](auto& c) { MergeFolder(c); }},
        {"merge a folder inside a locked folder",
         [](auto& t) {
             // Folder 6 inside the locked folder 5, holding the layer at 4.
             CMangaLayer* inner = t.doc->layers.InsertNew(5);
             // Inserting at index 5 pushes the old folder up to index 6, so from here on index and
             // id differ: index 5 holds id 6 and index 6 holds id 5.
             ASSERT_NE(inner, nullptr);
             inner->document = t.doc.get();
             inner->kind = kLayerFolder;
             inner->id = 6;
             inner->parentId = 5;
             t.doc->GetLayer(4)->parentId = 6;
             // This locks the outer folder, id 5 at index 6. The merge is then run on the inner
             // one at index 5, which is not locked itself.
             t.doc->GetLayer(6)->locked = 1;
             t.doc->SetActiveLayer(5);
         },
         [](auto& c) { MergeFolder(c); }},
        {"commit a move of (0.4, -0.4)", [](auto& t) { t.doc->ActiveLayer()->SetMoveOffset(0.4, -0.4); },
         [](auto& c) { EXPECT_EQ(CommitLayerMoveAndReset(c, true), 0x100); }},
        {"commit a move of a hidden layer", [](auto& t) {
             // An offset of (3, 3) would be a real move, so only the hidden layer can stop it. The
             // result is 0 here, against 0x100 for a move that rounds to nothing.
             t.doc->ActiveLayer()->visible = 0;
             t.doc->ActiveLayer()->SetMoveOffset(3, 3);
         },
         [](auto& c) { EXPECT_EQ(CommitLayerMoveAndReset(c, true), 0); }},
        {"commit a move of a locked layer", [](auto& t) {
             t.doc->ActiveLayer()->locked = 1;
             t.doc->ActiveLayer()->SetMoveOffset(3, 3);
         },
         [](auto& c) { EXPECT_EQ(CommitLayerMoveAndReset(c, true), 0); }},
        {"align a locked layer", [](auto& t) { t.doc->ActiveLayer()->locked = 1; },
         [](auto& c) { AlignLayers(c, 4); }},
        {"align content already in place", [](auto& t) {
             // The content is redrawn to touch the top left corner, which is position 0, so
             // aligning there has a distance of zero.
             CMangaLayer& l = *t.doc->GetLayer(0);
             l.store32.Clear();
             l.store32.FillRect(0, 0, 20, 10, 0xff000000u);
             t.doc->SetActiveLayer(0);
         },
         [](auto& c) { AlignLayers(c, 0); }},
    };
    for (const auto& c : cases) {
        SetUp();
        c.prepare(*this);
        // A pending move is the move tool's state: the commit's reset drops
        // it whether or not the commit is refused.
        std::vector<std::pair<double, double>> pending;
        // The offsets are set aside and zeroed so that the snapshot shows the layers without a
        // pending move, which is how the commit leaves them.
        for (int i = 0; i < doc->LayerCount(); ++i) {
            CMangaLayer& l = *doc->GetLayer(i);
            pending.emplace_back(l.GetMoveOffsetX(), l.GetMoveOffsetY());
            l.SetMoveOffset(0, 0);
        }
        const TDocState before = StateOf(*doc);
        // The pending moves go back before the command runs; without them the commit rows would
        // have nothing to commit.
        for (int i = 0; i < doc->LayerCount(); ++i)
            doc->GetLayer(i)->SetMoveOffset(pending[i].first, pending[i].second);
        c.run(context);
        EXPECT_EQ(history.count, 0) << c.what;
        EXPECT_EQ(StateOf(*doc), before) << c.what;
    }
}

// A 3D layer is a vector layer with one 3D object: the stage and Box1 on the
// ground, the object's box centred on the document without a view.
TEST_F(LayerCommandsTest, Add3DMakesAVectorLayerWithTheDefaultScene)
{
    const int before = doc->LayerCount();
    AddLayerByKind(context, kAdd3D);
    ASSERT_EQ(doc->LayerCount(), before + 1);
    EXPECT_EQ(history.count, 1);
    const CMangaLayer& layer = *doc->ActiveLayer();
    EXPECT_EQ(layer.kind, kLayerVector);
    ASSERT_EQ(layer.objects.Count(), 1);
    const CMangaVectorObject& object = *layer.objects.Get(0);
    EXPECT_EQ(object.kind, kVectorScene3D);
    EXPECT_EQ(object.name, L"3D");
    // On the 300 x 200 page this is x = 150 - 320 = -170 and y = 100 - 240 = -140: the 640 x 480
    // box is centred and reaches past the page on every side.
    EXPECT_EQ(object.box.x, kDocW / 2 - 320);
    EXPECT_EQ(object.box.y, kDocH / 2 - 240);
    EXPECT_EQ(object.box.width, 640);
    EXPECT_EQ(object.box.height, 480);
    ASSERT_NE(object.scene, nullptr);
    ASSERT_EQ(object.scene->Count(), 2);
    EXPECT_TRUE(object.scene->Get(0)->IsStage());
    EXPECT_EQ(object.scene->Get(1)->name, L"Box1");
    // The view must point at the scene this object holds, not at another copy.
    EXPECT_EQ(object.view3d.scene, object.scene.get());
}

TEST_F(LayerCommandsTest, FullTableAddsNothing)
{
    BuildLayers(*doc, std::vector<TLayerPlan>(kMaxLayerCount), 8, 8);
    // Each layer gets its index as its id, so that no two ids are the same in the full table.
    for (int i = 0; i < kMaxLayerCount; ++i)
        doc->GetLayer(i)->id = i;
    AddLayerByKind(context, kAdd32bpp);
    DuplicateLayers(context);
    EXPECT_EQ(doc->LayerCount(), kMaxLayerCount);
    EXPECT_EQ(history.count, 0);
}

// With no layer selected in the panel the multi-layer forms are taken, and
// they have nothing to change: nothing is recorded.
TEST_F(LayerCommandsTest, NoPanelSelectionTakesTheMultiLayerForms)
{
    const TDocState before = StateOf(*doc);
    for (auto run : {DuplicateLayers, DeleteLayers, ToggleLocked}) {
        // The selection is cleared before each command, since an earlier one might have changed
        // it.
        doc->layers.ClearSelection();
        run(context);
    }
    EXPECT_EQ(history.count, 0);
    EXPECT_EQ(StateOf(*doc), before);

    // Two of the six layers are selected, so the same command now adds two copies and records them
    // as one step.
    SelectLayers({1, 2});
    DuplicateLayers(context);
    EXPECT_EQ(Newest().name, "Layers (Duplicate)");
    EXPECT_EQ(doc->LayerCount(), 8);
}

TEST_F(LayerCommandsTest, FlatteningKeepsTextLayersAboveAWhiteLayer)
{
    BuildLayers(*doc, {{kLayerText, 3, -1}, {kLayerText, 4, -1}}, 20, 10);
    doc->GetLayer(0)->store32.FillRect(0, 0, 5, 5, 0xff0000ffu);
    doc->GetLayer(1)->name = L"caption";
    EXPECT_EQ(MergeAllLayers(context), 0xA20);
    ASSERT_EQ(doc->LayerCount(), 3);
    const CMangaLayer& flat = *doc->GetLayer(0);
    EXPECT_EQ(flat.kind, kLayer32bpp);
    // The text layer is painted at this point, yet the bottom layer is plain white: text is kept
    // on its own layers and not drawn into the flat one.
    EXPECT_EQ(flat.store32.GetPixel(1, 1), 0xffffffffu);
    EXPECT_EQ(doc->GetLayer(1)->kind, kLayerText);
    EXPECT_EQ(doc->GetLayer(1)->store32.GetPixel(1, 1), 0xff0000ffu);
    EXPECT_EQ(doc->GetLayer(2)->name, L"caption");
    EXPECT_TRUE(TreeIsSound(*doc));
}

// The multi-layer form gives every selected layer the negation of the
// active layer's value.
TEST_F(LayerCommandsTest, MultiLayerToggleFollowsTheActiveLayer)
{
    // The two layers start with different values. If each one flipped its own, layer 1 would end
    // at 1; following the active layer's 1, both end at 0.
    doc->GetLayer(0)->protectAlpha = 1;
    doc->GetLayer(1)->protectAlpha = 0;
    SelectLayers({0, 1});
    ToggleProtectAlpha(context);
    EXPECT_EQ(doc->GetLayer(0)->protectAlpha, 0);
    EXPECT_EQ(doc->GetLayer(1)->protectAlpha, 0);

    SelectLayers({2, 4});
    SetLayerOpacityOp(context, 40);
    EXPECT_EQ(doc->GetLayer(2)->alpha, 40);
    EXPECT_EQ(doc->GetLayer(4)->alpha, 40);
}

TEST_F(LayerCommandsTest, ClippingSkipsLayersInClosedFolders)
{
    // Layer 4 lies in folder 5, so closing the folder is what keeps its clipping unchanged.
    doc->GetLayer(5)->folderOpen = 0;
    SelectLayers({1, 4});
    ToggleClipping(context);
    EXPECT_EQ(doc->GetLayer(1)->clipping, 1);
    EXPECT_EQ(doc->GetLayer(4)->clipping, 0);
    // The record still lists both selected layers, including the one that was skipped.
    EXPECT_EQ(Newest().list, (std::vector<std::int32_t>{1, 4}));
}

TEST_F(LayerCommandsTest, AlignOffsetPlacesBoundsAtNinePositions)
{
    const TRect bounds(7, 9, 41, 21);  // canvas 300 x 200
    // Positions run row by row from the top left. For a 41 x 21 box the right column is 300 - 41 =
    // 259 and the bottom row 200 - 21 = 179; the middle values 129.5 and 89.5 round up to 130 and
    // 90. The box's own origin (7, 9) does not enter the result.
    const int expected[9][2] = {{0, 0},   {130, 0},  {259, 0},   {0, 90},   {130, 90},
                                {259, 90}, {0, 179}, {130, 179}, {259, 179}};
    for (int position = 0; position < 9; ++position) {
        // Starting from 1 and 2 instead of zero shows that the offset is added to what the caller
        // passes in.
        int x = 1;
        int y = 2;
        AlignOffset(*doc, bounds, &x, &y, position);
        EXPECT_EQ(x, 1 + expected[position][0]) << position;
        EXPECT_EQ(y, 2 + expected[position][1]) << position;
    }
    int x = 0;
    int y = 0;
    // Positions outside 0 to 8 leave both values as they were.
    AlignOffset(*doc, bounds, &x, &y, 9);
    AlignOffset(*doc, bounds, &x, &y, -1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(LayerCommandsTest, CommitRoundsHalvesUp)
{
    CMangaLayer& layer = *doc->GetLayer(0);
    doc->SetActiveLayer(0);
    // Halves round toward the larger number: -0.5 becomes 0 and 0.5 becomes 1. Rounding away from
    // zero would give -1 for x.
    layer.SetMoveOffset(-0.5, 0.5);
    EXPECT_EQ(CommitLayerMoveAndReset(context, true), 0x121);
    ASSERT_EQ(history.count, 1);
    EXPECT_EQ(Newest().args[1], 0);
    EXPECT_EQ(Newest().args[2], 1);
    EXPECT_EQ(layer.GetMoveOffsetX(), 0.0);
    // Subtracting ofsx and ofsy turns a page position into one in the layer's store. The content
    // has moved one pixel down, so page row 11 is painted and row 10 is empty.
    EXPECT_EQ(layer.store32.GetPixel(10 - layer.ofsx, 11 - layer.ofsy), 0xff336699u);
    EXPECT_EQ(layer.store32.GetPixel(10 - layer.ofsx, 10 - layer.ofsy), 0u);
}

// A linked layer moves with its group through the set path even when it is
// the only selected layer; a locked member stays.
TEST_F(LayerCommandsTest, LinkGroupMovesTogether)
{
    // All three layers share group 3, but only layer 0 is made active; layer 2 has to follow
    // through the group alone.
    doc->GetLayer(0)->group = 3;
    doc->GetLayer(2)->group = 3;
    doc->GetLayer(1)->group = 3;
    doc->GetLayer(1)->locked = 1;
    doc->SetActiveLayer(0);
    MoveLayersBy(context, 4, 0);
    ASSERT_EQ(history.count, 1);
    EXPECT_EQ(Newest().name, "Move Layers");
    EXPECT_EQ(Newest().list, (std::vector<std::int32_t>{0, 2}));
    // Layer 2 is read at a page position through its offset, while layer 1, being locked, must
    // still hold its old pixel.
    EXPECT_EQ(doc->GetLayer(2)->store1.GetPixel(143 - doc->GetLayer(2)->ofsx, 5), 1);
    EXPECT_EQ(doc->GetLayer(1)->store8.GetPixel(50, 20), 200);
}

TEST_F(LayerCommandsTest, MenuQueries)
{
    // The last two columns are the expected answers for flip and align, which follow different
    // rules. A locked parent folder stops the flip but not the align, while a hidden layer or a
    // second selected layer stops the align but not the flip.
    struct {
        int active;
        std::function<void(LayerCommandsTest&)> prepare;
        bool flip;
        bool align;
    } const cases[] = {
        {0, [](auto&) {}, true, true},
        {3, [](auto&) {}, false, true},
        {5, [](auto&) {}, true, true},
        {5, [](auto& t) { t.SelectRect(0, 0, 128, 128); t.Mask().mask.CompactAll(); }, false, true},
        {0, [](auto& t) { t.doc->GetLayer(0)->locked = 1; }, false, false},
        {4, [](auto& t) { t.doc->GetLayer(5)->locked = 1; }, false, true},
        {0, [](auto& t) { t.doc->GetLayer(0)->visible = 0; }, true, false},
        {0, [](auto& t) { t.doc->layers.SetSelected(1, true); }, true, false},
    };
    for (const auto& c : cases) {
        SetUp();
        // The active layer is chosen before prepare runs, so a row can build on it, as the last
        // one does by adding layer 1 to the selection.
        doc->SetActiveLayer(c.active);
        c.prepare(*this);
        EXPECT_EQ(CanFlipActiveLayer(context), c.flip) << c.active;
        EXPECT_EQ(CanAlignActiveLayer(context), c.align) << c.active;
    }
}

}  // namespace layer_commands_test
} // namespace vorn::test
