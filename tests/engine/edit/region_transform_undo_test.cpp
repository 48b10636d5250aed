// The fill, wand, transform, mirror, frame and document commands: each is
// one undo step under its English name, and undo then redo bring the
// document back exactly to the state before and after it.
#include "edit_fixture.h"

#include "engine/brush/tool_settings.h"
#include "engine/edit/auto_select.h"
#include "engine/edit/bucket_fill.h"
#include "engine/edit/document_commands.h"
#include "engine/edit/frame_division.h"
#include "engine/edit/free_transform.h"
#include "engine/edit/layer_transform_command.h"
#include "engine/edit/mirror_commands.h"
#include "engine/history/undo_redo_step.h"

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace vorn::test {
namespace region_transform_undo_test {

// Runs editing commands against the fixture's document and checks the undo step each one leaves. A
// table drives the main test: a row prepares the document, the history is cleared, and the command
// runs inside a fixture helper that is given the expected name and kind of the step. A second
// table runs two vector commands with a hidden object among the selected ones and compares whole
// document states around undo and redo. The remaining tests call commands directly, for their
// refusals and for how objects are picked. Rows hold lambdas that receive the fixture as an
// argument, because the tables are built before a fixture exists.
struct TCase {
    const char* what;
    const char* undoName;
    // The kind number the recorded step must carry. It depends on the target as well as the
    // command: the same bucket fill expects 4, 5 or 6 on the layers of 32, 8 and 1 bit.
    std::int32_t kind;
    std::function<void(EditFixture&, const TEditContext&)> run;
    // May stay empty when the fixture's document already suits the command. It runs before the
    // history is cleared, so steps it leaves do not count.
    std::function<void(EditFixture&)> prepare = {};
};

class RegionTransformUndoTest : public EditFixture, public ::testing::WithParamInterface<TCase> {};

// The context with tool settings: the bucket's black-point test off, the
// given reference.
TEditContext WithSettings(const TEditContext& c, int target)
{
    // Static because the returned context keeps a pointer to it after this function ends. The
    // object is shared: a later call changes what an earlier returned context sees, so use each
    // context before asking for the next.
    static CToolSettings settings;
    settings.bucketPointCheck = false;
    settings.bucketTarget = target;
    settings.wandTarget = target;
    // A copy, so the fixture's own context keeps the settings pointer it had.
    TEditContext out = c;
    out.toolSettings = &settings;
    return out;
}

// Adds a vector layer with one rectangular and one triangular frame. Callers count on the new
// layer being the active one. A failed ASSERT here leaves this function but not the caller, which
// goes on with whatever was added.
void AddFrameLayer(EditFixture& f)
{
    int index = 0;
    CMangaLayer* layer = f.doc->AddVectorLayer(&index, false);
    ASSERT_NE(layer, nullptr);
    CMangaVectorObject* frame = f.doc->AddVectorObject(layer, -1);
    ASSERT_NE(frame, nullptr);
    // Spans x 20 to 230 and y 20 to 170, so the points (30, 30) and (120, 40) used by the division
    // cases lie in this frame and outside the triangle. The dividing line from (0, 90) to (299,
    // 120) enters it near y 92 and leaves near y 113.
    frame->SetRectFrame(20, 20, 210, 150, 3);
    CMangaVectorObject* polygon = f.doc->AddVectorObject(layer, -1);
    ASSERT_NE(polygon, nullptr);
    TPointList p;
    p.Push(100, 100);
    p.Push(160, 110);
    p.Push(120, 170);
    polygon->SetFrame(p, 2);
}

std::vector<TCase> Cases()
{
    using F = EditFixture;
    using C = const TEditContext&;
    // Builds a preparation that makes layer i active; i is captured by value because the lambda
    // outlives this call.
    const auto active = [](int i) { return [i](F& f) { f.doc->SetActiveLayer(i); }; };
    // Wraps a change to the transform into a runnable case: begin on the document, apply the
    // change, then commit. The parameter is auto since each row passes a lambda of its own type.
    const auto transformBy = [](auto edit) {
        return [edit](F& f, C c) {
            CFreeTransform t;
            t.BeginTransform(*f.doc);
            edit(t);
            EXPECT_EQ(TransformLayer(c, t, 1), 0x121);
        };
    };
    // Expected kinds follow the extent of the edit. A transform or mirror of a whole layer is 8,
    // one of a folder is 11, and a flip within a rectangle of the 8-bit layer is 5, the same as a
    // bucket fill there. Changing how a command records its step means revisiting these numbers.
    return {
        {"bucket on 32bpp", "Fill (Bucket)", 4,
         [](F&, C c) { BucketFill(WithSettings(c, 1), 50, 50, 0xffff0000u); }, active(0)},
        {"bucket on 8bpp", "Fill (Bucket)", 5, [](F&, C c) { BucketFill(WithSettings(c, 1), 60, 30, 0xff000000u); },
         active(1)},
        {"bucket on 1bpp, erasing", "Fill (Bucket)", 6, [](F&, C c) { BucketFill(WithSettings(c, 1), 5, 5, 0); },
         active(2)},
        {"bucket against the composite", "Fill (Bucket)", 4,
         [](F&, C c) { BucketFill(WithSettings(c, 0), 250, 180, 0xff00ff00u); }, active(0)},
        {"wand replace", "Select (Auto)", 7,
         [](F&, C c) { EXPECT_TRUE(SelectAuto(WithSettings(c, 0), 50, 50, 0, 2, nullptr)); },
         [](F& f) { f.SelectRect(0, 0, 20, 20); }},
        {"wand add", "Select (+Auto)", 7,
         [](F&, C c) { EXPECT_TRUE(SelectAuto(WithSettings(c, 1), 50, 50, 1, 0, nullptr)); },
         [](F& f) { f.SelectRect(0, 0, 20, 20); }},
        {"wand subtract", "Select (-Auto)", 7,
         [](F&, C c) { EXPECT_TRUE(SelectAuto(WithSettings(c, 0), 50, 50, 2, 0, nullptr)); },
         [](F& f) { f.SelectRect(0, 0, 200, 200); }},
        {"transform 32bpp", "Layer Transform", 8, transformBy([](CFreeTransform& t) { t.SetAngle(0.4); }),
         active(0)},
        {"transform 8bpp scaled", "Layer Transform", 8,
         transformBy([](CFreeTransform& t) { t.scaleX = t.scaleY = 0.3; }), active(1)},
        {"transform 1bpp through a selection", "Layer Transform", 8,
         transformBy([](CFreeTransform& t) { t.offsetX = 30; }),
         [](F& f) {
             // The selection limits what moves, yet the expected kind stays 8 as for a whole
             // layer, unlike the mirror of selected bits further down, which expects 10.
             f.doc->SetActiveLayer(2);
             f.SelectRect(10, 10, 60, 60);
         }},
        {"transform a folder", "Layer Transform", 11, transformBy([](CFreeTransform& t) {
             t.flip = 1;
             t.offsetX = 7;
         }),
         active(5)},
        {"mirror a layer", "Layer Mirror", 8, [](F&, C c) { EXPECT_EQ(MirrorLayer(c), 0x121); }, active(0)},
        {"flip a rectangle of 8bpp", "Layer Upside Down", 5, [](F&, C c) { FlipLayerVertical(c); },
         [](F& f) {
             f.doc->SetActiveLayer(1);
             f.SelectRect(40, 10, 150, 60);
         }},
        {"mirror selected bits", "Layer Mirror", 10, [](F&, C c) { MirrorLayer(c); },
         [](F& f) {
             f.doc->SetActiveLayer(2);
             f.SelectRect(100, 100, 80, 60);
             // Cuts a corner out of the 80 x 60 rectangle, leaving 4800 - 400 = 4400 selected
             // pixels. The mask is written directly here, so the shape code has to be changed by
             // hand to stop claiming a plain rectangle.
             f.Mask().mask.FillRect(100, 100, 20, 20, 0);
             f.Mask().shape = kSelectionOther;
         }},
        {"flip a folder", "Folder Upside Down", 11, [](F&, C c) { EXPECT_EQ(FlipLayerVertical(c), 0xB21); },
         active(5)},
        {"divide a frame along a line", "Div Frame", 8,
         [](F&, C c) { EXPECT_TRUE(DivideFramesAlongLine(c, 0, 90, 299, 120, false)); }, AddFrameLayer},
        {"divide a frame into a grid", "Div Frame (Vector)", 8,
         [](F&, C c) { EXPECT_TRUE(DivideFrameAt(c, 30, 30, 2, 3, 2, 2, false)); }, AddFrameLayer},
        {"cut a frame once", "Div Frame", 8, [](F&, C c) { EXPECT_TRUE(DivideFrameRectAt(c, 120, 40, false)); },
         AddFrameLayer},
        {"turn the document right", "Rotate (Right)", 34,
         [](F&, C c) { EXPECT_EQ(RotateOrFlipDocument(c, 0), 0xA20); }},
        {"mirror the document", "Rotate (Mirror)", 34, [](F&, C c) { RotateOrFlipDocument(c, 2); }},
        {"delete drafts", "Delete Draft", 1, [](F&, C c) { EXPECT_EQ(DeleteDraftLayers(c), 0xA20); },
         [](F& f) {
             // One ordinary layer and the folder become drafts. Layers that are no drafts remain
             // outside the folder, so the deletion is not refused.
             f.doc->GetLayer(1)->draft = 1;
             f.doc->GetLayer(5)->draft = 1;
         }},
        {"homogenize", "Layer (Homogenize)", 5, [](F&, C c) { HomogenizeLayer(c, 90, nullptr); },
         [](F& f) {
             f.doc->SetActiveLayer(1);
             f.SelectRect(100, 0, 50, 200);
         }},
        {"centre objects", "Vector Centering", 32, [](F&, C c) { EXPECT_EQ(CenterVectorObjects(c), 0x121); },
         AddFrameLayer},
        {"commit a rotation", "Rotate Layer", 33,
         [](F& f, C c) {
             // The turn itself goes straight to the objects; the commit then records it with the
             // same pivot. Undo must therefore reach back to before the turn, not merely to before
             // the commit.
             f.doc->ActiveLayer()->RotateSelectedObjects(0.3, 130, 130);
             EXPECT_EQ(RotateLayerObjects(c, 130, 130), 0x121);
         },
         AddFrameLayer},
        {"clear the selection", "Select (Clear)", 7, [](F&, C c) { ClearSelectionMask(c); },
         [](F& f) { f.SelectRect(3, 4, 50, 60); }},
    };
}

TEST_P(RegionTransformUndoTest, OneStepUndoneAndRedoneExactly)
{
    const TCase& c = GetParam();
    if (c.prepare)
        c.prepare(*this);
    // Drops steps left by the preparation, so that the single step expected next can come from the
    // command alone.
    history.Clear();
    ExpectOneStepUndoneAndRedone([&] { c.run(*this, context); }, c.undoName, c.kind);
}

INSTANTIATE_TEST_SUITE_P(Commands, RegionTransformUndoTest, ::testing::ValuesIn(Cases()),
                         CaseName<TCase>);

// The mean centre of the layer's visible, selected objects.
void VisibleSelectedCentre(const TVectorObjectList& list, double& x, double& y)
{
    // The results start at zero and stay there if the count check below fails, since that ASSERT
    // returns from this helper alone and the caller still reads them.
    x = 0.0;
    y = 0.0;
    int count = 0;
    for (int i = 0; i < list.Count(); ++i) {
        // Hidden objects are left out because the centring does not move them; counting one would
        // pull the mean away from the canvas centre.
        if (!list.IsSelected(i) || !list.Get(i)->visible)
            continue;
        double cx = 0.0, cy = 0.0;
        list.Get(i)->GetCenter(&cx, &cy);
        x += cx;
        y += cy;
        ++count;
    }
    ASSERT_GT(count, 0);
    x /= count;
    y /= count;
}

// A command on the selected vector objects changes only those the painter
// sees, which its undo step records: a hidden selected object it changed
// would stay changed after the undo.
struct TSeenCase {
    const char* what;
    std::function<int(EditFixture&)> run;
    // Asks for the extra check that the mean centre landed mid-canvas, which makes sense for
    // centring but not for a turn.
    bool centres;
};

// GoogleTest finds this by argument lookup and prints the case's text on failure; without it the
// parameter would be dumped as raw bytes.
void PrintTo(const TSeenCase& c, std::ostream* os)
{
    *os << c.what;
}

class SeenObjectsTest : public EditFixture, public ::testing::WithParamInterface<TSeenCase> {};

TEST_P(SeenObjectsTest, ChangesTheObjectsThePainterSeesAndUndoesExactly)
{
    AddFrameLayer(*this);
    CMangaLayer* layer = doc->ActiveLayer();
    ASSERT_TRUE(layer != nullptr && layer->IsVector());
    // This object is selected along with the frames below, so selection cannot be what spares it:
    // the command has to look at visibility.
    CMangaVectorObject* hidden = doc->AddVectorObject(layer, -1);
    ASSERT_NE(hidden, nullptr);
    // A polygon, which both a move and a turn change.
    TPointList p;
    p.Push(220, 130);
    p.Push(270, 140);
    p.Push(240, 180);
    hidden->SetPolygon(p, false, 1);
    hidden->visible = false;
    TVectorObjectList& list = layer->objects;
    for (int i = 0; i < list.Count(); ++i)
        list.SetSelected(i, true);
    // A copy of the points, so a failure names the exact vertex that moved. Reads through the
    // hidden object's pointer and the list all come before the undo; afterwards the document is
    // compared as a whole.
    const TPointList hiddenPoints = hidden->points;
    const TDocState before = StateOf(*doc);

    ASSERT_EQ(GetParam().run(*this), 0x121);
    const TDocState after = StateOf(*doc);
    // Without a real change the undo comparison below would pass for a command that did nothing.
    EXPECT_FALSE(after == before);
    if (GetParam().centres) {
        double x = 0.0, y = 0.0;
        VisibleSelectedCentre(list, x, y);
        // The target is (150, 100) on the 300 x 200 canvas, with less than one pixel of tolerance
        // on each axis.
        EXPECT_LT(std::abs(x - kDocW / 2), 1.0);
        EXPECT_LT(std::abs(y - kDocH / 2), 1.0);
    }
    ASSERT_EQ(hidden->points.Size(), hiddenPoints.Size());
    for (std::size_t i = 0; i < hiddenPoints.Size(); ++i) {
        EXPECT_EQ(hidden->points[i].x, hiddenPoints[i].x) << i;
        EXPECT_EQ(hidden->points[i].y, hiddenPoints[i].y) << i;
    }

    // Undo puts back every object, the hidden one among them; redo the change.
    Undo();
    EXPECT_TRUE(StateOf(*doc) == before);
    Redo();
    EXPECT_TRUE(StateOf(*doc) == after);
}

INSTANTIATE_TEST_SUITE_P(
    VectorCommands, SeenObjectsTest,
    ::testing::Values(TSeenCase{"centre", [](EditFixture& f) { return CenterVectorObjects(f.context); }, true},
                      // The drag turns the objects, the commit records the turn.
                      TSeenCase{"rotate",
                                [](EditFixture& f) {
                                    f.doc->ActiveLayer()->RotateSelectedObjects(0.3, 130, 130);
                                    return RotateLayerObjects(f.context, 130, 130);
                                },
                                false}),
    CaseName<TSeenCase>);

TEST_F(EditFixture, DocumentCommandsRefuseWhatWouldLeaveAnInvalidDocument)
{
    // Every layer a draft: nothing deleted, nothing recorded.
    for (int i = 0; i < doc->LayerCount(); ++i)
        doc->GetLayer(i)->draft = 1;
    EXPECT_FALSE(HasDeletableDrafts(context));
    EXPECT_EQ(DeleteDraftLayers(context), 0);
    EXPECT_EQ(doc->LayerCount(), 6);
    // Only a draft folder's member is no draft: it would go with the folder.
    for (int i = 0; i < doc->LayerCount(); ++i)
        doc->GetLayer(i)->draft = i == 4 ? 0 : 1;
    // The query answers true here although the deletion then refuses, so a true answer is no
    // promise that layers will go. The command makes its own check of what would be left.
    EXPECT_TRUE(HasDeletableDrafts(context));
    EXPECT_EQ(DeleteDraftLayers(context), 0);
    EXPECT_EQ(doc->LayerCount(), 6);
    // Neither refusal may leave a step behind.
    EXPECT_EQ(history.count, 0);

    // Trimming to an empty selection keeps the canvas.
    Mask().mask.Clear();
    EXPECT_EQ(TrimToSelection(context, true, nullptr), 0);
    EXPECT_EQ(doc->width, kDocW);
    SelectRect(30, 40, 100, 50);
    EXPECT_EQ(TrimToSelection(context, true, nullptr), 0x11);
    // The canvas takes the size of the selected rectangle, 100 x 50.
    EXPECT_EQ(doc->width, 100);
    EXPECT_EQ(doc->height, 50);
    EXPECT_FALSE(SelectionInUse(&Mask())) << "a rectangle selection is cleared";
}

TEST_F(EditFixture, ObjectToolPicksByVertexPointAndNearness)
{
    int index = 0;
    CMangaLayer* layer = doc->AddVectorLayer(&index, false);
    ASSERT_NE(layer, nullptr);
    for (int i = 0; i < 3; ++i) {
        CMangaVectorObject* frame = doc->AddVectorObject(layer, -1);
        // The frames span x 10 to 70, 100 to 160 and 190 to 250, all from y 10 to 70, so the gaps
        // between them are 30 wide.
        frame->SetRectFrame(10 + 90 * i, 10, 60, 60, 2);
        // The outline the view prepares when it draws the object.
        TVectorRenderParams params;
        params.collectHandles = true;
        (void)frame->BuildOutline(frame->outline, kDocW, kDocH, params);
    }
    TVectorObjectList& list = layer->objects;
    // A rectangle over the second frame's corner selects it alone.
    SelectVectorObjects(context, 95, 5, 10, 10, 0);
    // The rectangle covers 95 to 105 by 5 to 15 and so holds the vertex (100, 10) and no other.
    // Mode 0 replaces the selection.
    EXPECT_EQ(list.SelectedCount(), 1);
    EXPECT_TRUE(list.IsSelected(1));
    // Add by a click inside the third frame (no vertex in a 0-size rect).
    SelectVectorObjects(context, 220, 40, 0, 0, 1);
    // The click at (220, 40) is the middle of the third frame, far from its vertices, so it is
    // picked by containing the point. Mode 1 keeps the second frame selected.
    EXPECT_TRUE(list.IsSelected(1));
    EXPECT_TRUE(list.IsSelected(2));
    // Toggle the second off; the third stays.
    SelectVectorObjects(context, 95, 5, 10, 10, 2);
    EXPECT_FALSE(list.IsSelected(1));
    EXPECT_TRUE(list.IsSelected(2));
    // A click on empty canvas picks the frame with the nearest vertex.
    SelectVectorObjects(context, 5, 150, 0, 0, 0);
    // From (5, 150) the closest vertex is (10, 70), about 80 away; the second frame's closest,
    // (100, 70), is about 124 away.
    EXPECT_EQ(list.SelectedCount(), 1);
    EXPECT_TRUE(list.IsSelected(0));
}

}  // namespace region_transform_undo_test
} // namespace vorn::test
