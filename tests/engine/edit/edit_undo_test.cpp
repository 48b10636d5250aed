// Every command is one undo step under its own name, and undo then redo
// bring the document back exactly to the state before and after it.
#include "edit_fixture.h"

#include "engine/document/engine_settings.h"
#include "engine/document/snap_settings.h"
#include "engine/document/vector_object_list.h"
#include "engine/edit/clipboard_commands.h"
#include "engine/edit/filter_bracket.h"
#include "engine/edit/layer_move_commands.h"
#include "engine/edit/layer_order_commands.h"
#include "engine/edit/layer_property_commands.h"
#include "engine/edit/layer_structure_commands.h"
#include "engine/history/undo_redo_step.h"
#include "engine/image/image1.h"

#include <functional>
#include <string>

namespace vorn::test {
namespace edit_undo_test {

// One row of the command table. The row's command runs between two snapshots of the document, and
// the single history record it leaves is compared with the name and kind given here.
struct TCommandCase {
    // CaseName turns this into the test's name with every character but letters and digits made
    // '_', so two descriptions must still differ after that change.
    const char* what;
    const char* undoName;
    std::int32_t kind;
    // Gets the fixture as well as the context, so a row can also check exact results right after
    // its command, before the undo and redo are tried.
    std::function<void(EditFixture&, const TEditContext&)> run;
    // Runs before the first snapshot, so what it sets up counts as the starting document and is
    // not expected to be undone. Left empty, the row starts from the fixture's own state.
    std::function<void(EditFixture&)> prepare = {};
};

class EditUndoTest : public EditFixture, public ::testing::WithParamInterface<TCommandCase> {};

CImage32 SmallImage32()
{
    // The helpers that return an image use EXPECT, since a fatal ASSERT can only stand in a
    // function that returns void.
    CImage32 image;
    EXPECT_TRUE(image.Resize(40, 30));
    image.Fill(0x80204060u);
    return image;
}

CImage8 SmallImage8()
{
    CImage8 image;
    EXPECT_TRUE(image.Resize(40, 30));
    image.Fill(77);
    return image;
}

CImage1 SmallImage1()
{
    CImage1 image;
    EXPECT_TRUE(image.Resize(40, 30));
    image.Fill(1);
    return image;
}

// A vector layer above the folder (index 6), active, holding a rectangle
// and a line (selected), a hidden selected ellipse and an unselected
// polygon; its objects are the current ones.
void AddVectorLayer(EditFixture& f)
{
    CMangaLayer* layer = f.AppendVectorLayer();
    ASSERT_NE(layer, nullptr);
    const auto add = [&]() { return f.doc->AddVectorObject(layer, -1); };
    add()->SetRect(10, 20, 30, 40);
    TPointList points;
    // The fractions in 1.5 and 70.25 are there to tell a plain move from a snapped one: a plain
    // move by whole pixels keeps them, the snap removes them.
    points.Push(1.5, 2);
    points.Push(60, 70.25);
    add()->SetLine(points, false, 0.5, 3);
    CMangaVectorObject* hidden = add();
    hidden->SetEllipse(5, 5, 10, 10);
    hidden->visible = false;
    add()->SetPolygon(points, false, 1.0);
    // Leaves just the line selected, after which the loop adds the rectangle and the hidden
    // ellipse. The polygon at 3 stays out and serves as the object that must not follow a move of
    // the selection.
    layer->objects.SelectOnly(1);
    for (int i : {0, 2})
        layer->objects.SetSelected(i, true);
    f.doc->SetActiveLayer(6);
}

// Rows without a prepare step act on layer 4, the 32-bit layer inside folder 5, which the fixture
// makes active. Each command must really change the document, because a row whose two snapshots
// are equal fails.
std::vector<TCommandCase> Cases()
{
    using F = EditFixture;
    using C = const TEditContext&;
    // The returned step holds its own copy of the indices, since it runs long after this function
    // has ended. The first index becomes the active layer and the rest are selected with it.
    const auto select = [](std::vector<int> ix) {
        return [ix](F& f) { f.SelectLayers(ix); };
    };
    const auto active = [](int i) { return [i](F& f) { f.doc->SetActiveLayer(i); }; };
    return {
        {"add folder", "Layer Add (Folder)", 13, [](F&, C c) { AddLayerByKind(c, kAddFolder); }},
        {"add 1bpp", "Layer Add (1bpp)", 13, [](F&, C c) { AddLayerByKind(c, kAdd1bpp); }},
        {"add 8bpp", "Layer Add (8bpp)", 13, [](F&, C c) { AddLayerByKind(c, kAdd8bpp); }},
        {"add 32bpp", "Layer Add (32bpp)", 13, [](F&, C c) { AddLayerByKind(c, kAdd32bpp); }},
        {"add vector", "Layer Add (Vector)", 13, [](F&, C c) { AddLayerByKind(c, kAddVector); }},
        {"add 3D", "Layer Add (3D)", 13, [](F&, C c) { AddLayerByKind(c, kAdd3D); }},
        {"add mask", "Layer Add (Mask)", 13, [](F&, C c) { AddLayerByKind(c, kAddMask); }},
        {"add stencil", "Layer Add (Stencil)", 13, [](F&, C c) { AddLayerByKind(c, kAddStencil); }},
        {"add halftone", "Layer Add (8bpp)", 13, [](F&, C c) { AddHalftoneLayer(c, 1, 60, 0, 10); }},
        {"duplicate one layer", "Layer (Duplicate)", 13, [](F&, C c) { DuplicateLayers(c); }},
        {"duplicate a folder", "Folder (Duplicate)", 1, [](F&, C c) { DuplicateLayers(c); }, active(5)},
        {"duplicate several", "Layers (Duplicate)", 1, [](F&, C c) { DuplicateLayers(c); }, select({0, 2})},
        {"delete one layer", "Layer (Delete)", 14, [](F&, C c) { DeleteLayers(c); }, active(1)},
        {"delete a folder", "Layer (Deletes)", 1, [](F&, C c) { DeleteLayers(c); }, active(5)},
        {"delete several", "Layer (Deletes)", 1, [](F&, C c) { DeleteLayers(c); }, select({0, 1})},
        {"flatten", "Merge", 1, [](F&, C c) { EXPECT_EQ(MergeAllLayers(c), 0xA20); }},
        {"merge 8bpp down onto 32bpp", "Merge Down", 19, [](F&, C c) { MergeDown(c); }, active(1)},
        {"merge 1bpp down onto 8bpp", "Merge Down", 19, [](F&, C c) { MergeDown(c); }, active(2)},
        {"merge a folder", "Merge Folder", 1, [](F&, C c) { MergeFolder(c); }, active(5)},
        {"32 to 1bpp", "Layer (to 1bpp)", 8, [](F&, C c) { ConvertLayerTo1bpp(c); }, active(0)},
        {"32 to 8bpp", "Layer (to 8bpp)", 8, [](F&, C c) { ConvertLayerTo8bpp(c, false); }, active(0)},
        {"8 to 32bpp", "Layer (to 32bpp)", 8, [](F&, C c) { ConvertLayerTo32bpp(c); }, active(1)},
        {"protect alpha", "ProtectAlpha", 21, [](F&, C c) { ToggleProtectAlpha(c); }},
        {"protect alpha, several", "ProtectAlpha2", 22, [](F&, C c) { ToggleProtectAlpha(c); }, select({0, 1})},
        {"lock", "Locked", 21, [](F&, C c) { ToggleLocked(c); }},
        {"lock, several", "Locked2", 22, [](F&, C c) { ToggleLocked(c); }, select({1, 2})},
        {"opacity", "Opacity", 21, [](F&, C c) { SetLayerOpacityOp(c, 100); }},
        {"opacity, several", "Opacity2", 22, [](F&, C c) { SetLayerOpacityOp(c, 10); }, select({0, 4})},
        {"clipping", "Clipping", 21, [](F&, C c) { ToggleClipping(c); }},
        {"clipping, several", "Clipping2", 22, [](F&, C c) { ToggleClipping(c); }, select({1, 2})},
        {"drop a layer", "Layer (Insert)", 15, [](F&, C c) { EXPECT_EQ(MoveLayersTo(c, 3, 0, -1), 0x920); },
         active(0)},
        {"drop a layer into the folder", "Layer (Insert)", 15, [](F&, C c) { MoveLayersTo(c, 4, 1, 5); }, active(1)},
        {"drop a folder", "Layer (Inserts)", 16, [](F&, C c) { MoveLayersTo(c, 0, 5, -1); }, active(5)},
        {"drop several", "Layer (Inserts)", 16, [](F&, C c) { MoveLayersTo(c, 6, 0, -1); }, select({0, 2})},
        {"step down", "Layer (Inserts)", 16, [](F&, C c) { MoveActiveLayerDown(c); }, active(2)},
        {"step down out of the folder", "Layer (Inserts)", 16, [](F&, C c) { MoveActiveLayerDown(c); }},
        {"step up", "Layer (Inserts)", 16, [](F&, C c) { MoveActiveLayerUp(c); }, active(1)},
        {"step a folder down", "Layer (Inserts)", 16, [](F&, C c) { MoveActiveLayerDown(c); }, active(5)},
        {"combine in folder", "Combine In Folder", 1, [](F&, C c) { CombineLayersInFolder(c); }, select({0, 2})},
        {"cut 32bpp", "Cut", 4, [](F&, C c) { EXPECT_EQ(CutSelection(c), 0x121); },
         [](F& f) {
             // The rectangle lies inside the painted area of layer 0, so there is something to
             // cut. Its value of 200 instead of 255 makes the selection partial, and undo must
             // still bring the pixels back exactly.
             auto& t = f;
             t.doc->SetActiveLayer(0);
             t.SelectRect(100, 50, 30, 20, 200);
         }},
        {"cut 8bpp", "Cut", 5, [](F&, C c) { CutSelection(c); },
         [](F& f) {
             // Columns 60 to 209 and rows 30 to 99 lie wholly within the area painted on the 8-bit
             // layer, here under a full selection.
             auto& t = f;
             t.doc->SetActiveLayer(1);
             t.SelectRect(60, 30, 150, 70);
         }},
        {"cut 1bpp", "Cut", 6, [](F&, C c) { CutSelection(c); },
         [](F& f) {
             // The 1-bit layer is set from 0 to 139 both ways, so all selected pixels are set
             // before the cut. A width of 129 puts the right edge just past a power of two.
             auto& t = f;
             t.doc->SetActiveLayer(2);
             t.SelectRect(0, 0, 129, 3);
         }},
        {"paste 32bpp", "Paste (32bpp)", 13,
         [](F&, C c) { PasteImage32At(c, SmallImage32(), 280, 190, "Paste (32bpp)"); }},
        {"paste 8bpp", "Paste (8bpp)", 13, [](F&, C c) { PasteImage8At(c, SmallImage8(), 5, 6, "Paste (8bpp)"); }},
        {"paste 1bpp", "Paste (1bpp)", 13, [](F&, C c) { PasteImage1At(c, SmallImage1(), 0, 0, "Paste (1bpp)"); }},
        {"move a layer", "Move Layer", 23,
         [](F&, C c) {
             // The commit takes its distance from the offset waiting on the active layer, so the
             // offset has to be set first, and on the layer that the prepare step made active.
             c.document->ActiveLayer()->SetMoveOffset(5.4, -3.6);
             EXPECT_EQ(CommitLayerMoveAndReset(c, true), 0x121);
         },
         active(0)},
        {"move text", "Move Text", 23,
         [](F&, C c) {
             // The painted block of 40 by 10 at (20, 20) would come to (8, 27), still wholly on
             // the page.
             c.document->ActiveLayer()->SetMoveOffset(-12.0, 7.0);
             EXPECT_EQ(CommitLayerMoveAndReset(c, true), 0x121);
         },
         active(3)},
        {"move several layers", "Move Layers", 26, [](F&, C c) { MoveLayersBy(c, 130, -20); }, select({0, 1})},
        {"move vector objects without the snap", "Move Vector", 32,
         [](F& f, C c) {
             c.document->ActiveLayer()->SetMoveOffset(5.4, -3.5);
             EXPECT_EQ(CommitLayerMoveAndReset(c, false), 0x121);
             const CMangaLayer& layer = *f.doc->GetLayer(6);
             // The offset is brought to whole pixels first: 5.4 becomes 5 and -3.5 becomes -3,
             // which takes the corner from (10, 20) to (15, 17).
             EXPECT_EQ(layer.objects.Get(0)->box, TRect(15, 17, 30, 40));
             // The line moves by the same 5 pixels, from 1.5 to 6.5. With the snap off it keeps
             // its half pixel, so one distance describes the move of all objects.
             EXPECT_EQ(layer.objects.Get(1)->points[0].x, 6.5);
             EXPECT_EQ(layer.objects.Get(2)->box.x, 5) << "a hidden object stays";
             EXPECT_EQ(layer.objects.Get(3)->points[0].x, 1.5) << "an unselected object stays";
         },
         AddVectorLayer},
        // The snap rounds the line's points to whole pixels, half a pixel
        // more than the rectangle moves: the move is kept as the document.
        {"move vector objects onto whole pixels", "Move Vector", 1,
         [](F& f, C c) {
             c.document->ActiveLayer()->SetMoveOffset(5.4, -3.5);
             EXPECT_EQ(CommitLayerMoveAndReset(c, true), 0x121);
             const CMangaLayer& layer = *f.doc->GetLayer(6);
             EXPECT_EQ(layer.objects.Get(0)->box, TRect(15, 17, 30, 40));
             // The x goes from 1.5 to 7, a shift of 5.5, and the y below from 70.25 to 67, a shift
             // of -3.25. The rectangle moved by 5 and -3, so no single distance would undo both
             // objects, and the expected kind is 1 instead of 32.
             EXPECT_EQ(layer.objects.Get(1)->points[0].x, 7.0);
             EXPECT_EQ(layer.objects.Get(1)->points[1].y, 67.0);
             EXPECT_EQ(layer.objects.Get(2)->box.x, 5) << "a hidden object stays";
             EXPECT_EQ(layer.objects.Get(3)->points[0].x, 1.5) << "an unselected object stays";
         },
         AddVectorLayer},
        {"move one vector object onto whole pixels", "Move Vector", 27,
         [](F& f, C c) {
             c.document->ActiveLayer()->SetMoveOffset(5.4, -3.5);
             EXPECT_EQ(CommitLayerMoveAndReset(c, true), 0x121);
             // The point is rounded as in the row above, but with one object selected the step is
             // expected to be of kind 27 and not to hold the whole document.
             EXPECT_EQ(f.doc->GetLayer(6)->objects.Get(1)->points[0].x, 7.0);
         },
         [](F& f) {
             AddVectorLayer(f);
             // Replaces the selection that AddVectorLayer left, so that the line is the one object
             // to move.
             f.doc->GetLayer(6)->objects.SelectOnly(1);
         }},
        // On the shown 25-pixel grid the rectangle lands on a line: the
        // snap's shift is part of the one recorded move.
        {"move a rectangle onto the grid", "Move Vector", 32,
         [](F& f, C c) {
             CEngineSettings& grid = *f.doc->engineSettings;
             TSnapSettings& snap = *f.doc->snapSettings;
             // The document was made by the shared engine context, so these settings outlive the
             // test. They are kept here and put back below, or later tests would run with the grid
             // on.
             const CEngineSettings keptGrid = grid;
             const int keptMode = snap.gridSnap;
             grid.showGrid = true;
             grid.gridUnit = 0;
             // A spacing of 100 pixels in 4 parts gives a line every 25 pixels.
             grid.gridPixelX = grid.gridPixelY = 100;
             grid.gridSub = 4;
             snap.gridSnap = 1;
             c.document->ActiveLayer()->SetMoveOffset(5.4, -3.5);
             EXPECT_EQ(CommitLayerMoveAndReset(c, true), 0x121);
             // Put back before the box is checked and before the undo and redo run. The check of
             // the commit above is not fatal, so its failure cannot skip this.
             grid = keptGrid;
             snap.gridSnap = keptMode;
             // The plain move would give (15, 17). The nearest grid line to both values is 25, so
             // the corner lands on (25, 25) and the size stays 30 by 40.
             EXPECT_EQ(f.doc->GetLayer(6)->objects.Get(0)->box, TRect(25, 25, 30, 40));
         },
         [](F& f) {
             AddVectorLayer(f);
             f.doc->GetLayer(6)->objects.SelectOnly(0);
         }},
        {"move a vector layer with its link group", "Move Layers", 26,
         [](F& f, C c) {
             MoveLayersBy(c, -7, 9);
             // The polygon is not selected, yet its point goes from 70.25 to 79.25: moving a whole
             // layer ignores the selection of its objects and does not round.
             EXPECT_EQ(f.doc->GetLayer(6)->objects.Get(3)->points[1].y, 79.25) << "every object moves";
         },
         [](F& f) {
             AddVectorLayer(f);
             // The shared group number links the two layers while only layer 6 is active. The
             // vector layer has to be added first, since index 6 does not exist before that.
             f.doc->GetLayer(6)->group = 2;
             f.doc->GetLayer(0)->group = 2;
         }},
        {"paste onto a vector layer", "Paste (8bpp)", 28,
         [](F& f, C c) {
             PasteImage8At(c, SmallImage8(), 12, 34, "Paste (8bpp)");
             const CMangaLayer& layer = *f.doc->GetLayer(6);
             // Stops the row's command before the objects are read by index. It leaves only this
             // lambda, so the undo and redo checks still follow.
             ASSERT_EQ(layer.objects.Count(), 5);
             // Above the topmost of the selected objects.
             const CMangaVectorObject& pasted = *layer.objects.Get(3);
             EXPECT_EQ(pasted.kind, kVectorImage);
             EXPECT_EQ(pasted.box, TRect(12, 34, 40, 30));
             // The far corner of the 40 by 30 image, which shows that the picture was taken over
             // to its last pixel.
             EXPECT_EQ(pasted.image8.GetPixel(39, 29), 77);
             EXPECT_EQ(pasted.dpi, f.doc->GetResolution());
             // The selected objects were 0, 1 and 2, so the picture goes in at 3, pushes the
             // polygon up to 4 and becomes the current object.
             EXPECT_EQ(layer.objects.CurrentIndex(), 3);
             EXPECT_EQ(f.doc->LayerCount(), 7) << "no new layer";
         },
         AddVectorLayer},
        {"align a layer", "Align Layer", 23, [](F&, C c) { AlignLayers(c, 8); }, active(0)},
        {"align text", "Align Text", 23, [](F&, C c) { AlignLayers(c, 4); },
         [](F& f) {
             // A text layer's store is its text's own size.
             auto& t = f;
             ASSERT_TRUE(t.doc->GetLayer(3)->store32.Resize(40, 10));
             t.doc->SetActiveLayer(3);
         }},
        {"align a folder", "Move Layers", 26, [](F&, C c) { AlignLayers(c, 2); }, active(5)},
        {"filter on 32bpp", "", 4,
         [](F&, C c) {
             // The record has to be taken before the pixels change, because undo gives back what
             // the layer held at this point. Painting comes next and the compaction last.
             RecordLayerUndo(c, "");
             c.document->ActiveLayer()->store32.FillRect(0, 0, 300, 200, 0);
             CompactCurrentLayer(c);
         }},
        {"filter on 8bpp under a selection", "Filter (Japanese Pattern)", 5,
         [](F&, C c) {
             RecordLayerUndo(c, "Filter (Japanese Pattern)");
             // Writes straight to the store, so the 20 by 20 selection at (130, 10) does not limit
             // it. Undo must give back the whole block of 128 by 128, not just the selected part.
             c.document->ActiveLayer()->store8.FillRect(128, 0, 128, 128, 3);
             CompactCurrentLayer(c);
         },
         [](F& f) {
             auto& t = f;
             t.doc->SetActiveLayer(1);
             t.SelectRect(130, 10, 20, 20);
         }},
    };
}

TEST_P(EditUndoTest, OneStepUndoneAndRedoneExactly)
{
    // The fixture has been set up afresh for this row. A prepare step must not record an undo step
    // of its own, since the history is expected to hold exactly one after the command.
    const TCommandCase& c = GetParam();
    if (c.prepare)
        c.prepare(*this);
    ExpectOneStepUndoneAndRedone([&] { c.run(*this, context); }, c.undoName, c.kind);
}

using VectorMoveTest = EditFixture;

TEST_F(VectorMoveTest, NothingEditableRefusesAndNoCurrentObjectMovesNothing)
{
    AddVectorLayer(*this);
    CMangaLayer& layer = *doc->GetLayer(6);
    CMangaVectorObject* comic = doc->AddVectorObject(&layer, -1);
    comic->MakeComic(L"Page");
    // The page guide was added after the four other objects, so its index is 4. As the only
    // selected object, it leaves the move tool nothing that it may move.
    layer.objects.SelectOnly(4);
    const TDocState before = StateOf(*doc);
    layer.SetMoveOffset(10, 10);
    EXPECT_EQ(CommitLayerMoveAndReset(context, true), 0) << "a page guide is not moved by the move tool";
    EXPECT_EQ(history.count, 0);
    EXPECT_EQ(StateOf(*doc), before);

    // With no objects left there is no current one either. The commit now reports 0x121 instead of
    // the 0 of a refusal, but still records nothing.
    layer.objects.Clear();
    layer.SetMoveOffset(10, 10);
    EXPECT_EQ(CommitLayerMoveAndReset(context, true), 0x121);
    EXPECT_EQ(history.count, 0);
    // The offset was set to 10 again just before the commit, so a zero here shows that the commit
    // cleared it although nothing was moved.
    EXPECT_EQ(layer.GetMoveOffsetX(), 0.0);
}

// The rows are built once when the tests are registered and copied, so what their steps capture
// must be held by value.
INSTANTIATE_TEST_SUITE_P(Commands, EditUndoTest, ::testing::ValuesIn(Cases()),
                         CaseName<TCommandCase>);

}  // namespace edit_undo_test
} // namespace vorn::test
