// The move tool through the editor's pointer: a layer moved by what the
// drag shows on screen whatever the zoom and mirror, selected pixels cut
// or copied (also a folder's), Shift keeping one axis, nothing on a locked
// layer, the layer under the press picked first, the offset in the status
// text; and text layers or vector objects picked by their tools dragged
// the same way.
#include "engine/document/vector_object.h"
#include "engine/edit/free_transform.h"
#include "engine/history/undo_redo_step.h"
#include "engine/view/view_commands.h"
#include "tests/engine/view/editor_fixture.h"
#include "tests/support/document_state.h"

#include <string>

namespace vorn::test {
namespace move_tool_test {

// Drags layers, selected pixels, folders, text and vector objects with simulated mouse and key
// events, and checks pixels, pending offsets and history. While a drag lasts, a whole layer
// carries only a pending offset, whereas selected pixels are lifted at the press and float until
// the release drops them or a cancel puts them back. The release turns either into one undo step.
// The fixture paints a block whose pixels can be told apart, so a test can see which pixel landed
// where.
class MoveToolTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        GetCurrentTool()->SelectMove();
        // Each pixel carries its own position, x in red and y in green, so no two in the block are
        // equal; (50, 40) is 0xff322840. Both coordinates stay below 256 and so fit their
        // channels.
        for (int y = 40; y < 60; ++y)
            for (int x = 50; x < 80; ++x)
                Layer().store32.SetPixel(x, y, 0xff000000u | (x << 16) | (y << 8) | 0x40);
        // The pixels were written straight into the store, so the reduced levels made from it have
        // to be brought up to date.
        Layer().RebuildLevels();
    }

    void Drag(double x0, double y0, double x1, double y1)
    {
        Mouse(QEvent::MouseButtonPress, x0, y0);
        // Five equal steps; the last one, i = 5, falls exactly on the end point.
        for (int i = 1; i <= 5; ++i)
            Mouse(QEvent::MouseMove, x0 + (x1 - x0) * i / 5, y0 + (y1 - y0) * i / 5);
        Mouse(QEvent::MouseButtonRelease, x1, y1);
    }

    // Where the layer's pixel first painted at (50, 40) is in the document.
    void FindBlock(int& outX, int& outY)
    {
        // -1000 stays if the pixel is nowhere in the document, and no expected position equals it.
        // Taking the layer's offset off each document position finds the pixel whether a move
        // changed the offset or the store.
        outX = outY = -1000;
        for (int y = 0; y < kEditorDocH; ++y)
            for (int x = 0; x < kEditorDocW; ++x)
                if (Layer().store32.GetPixel(x - Layer().ofsx, y - Layer().ofsy) == (0xff000000u | (50 << 16) | (40 << 8) | 0x40)) {
                    outX = x;
                    outY = y;
                    return;
                }
    }
};

TEST_F(MoveToolTest, ALayerMovesByWhatTheDragShows)
{
    struct Case {
        const char* name;
        double zoom;
        bool mirrored;
        double dx, dy;      // view pixels
        int expectX, expectY; // document pixels
    } const cases[] = {
        {"zoom 1", 1.0, false, 17, -9, 17, -9},
        {"zoom 2 halves the move", 2.0, false, 10, 6, 5, 3},
        {"mirrored view moves the other way", 1.0, true, 12, 4, -12, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh block and an empty history for each case; otherwise the moves would add up and
        // the count would not be 1.
        SetUp();
        View().transform->SetZoom(c.zoom);
        if (c.mirrored)
            View().commands->ToggleMirror();
        double vx = 0.0, vy = 0.0;
        // (65, 50) is inside the block. Converting it to view pixels lets the press land there
        // under each zoom and mirror setting.
        View().DocToView(65, 50, vx, vy);
        Drag(vx, vy, vx + c.dx, vy + c.dy);
        int x = 0, y = 0;
        FindBlock(x, y);
        EXPECT_EQ(x, 50 + c.expectX);
        EXPECT_EQ(y, 40 + c.expectY);
        EXPECT_EQ(History().count, 1) << "one undo step";
        // writeIndex is where the next record goes, so the newest one is a step before it, and
        // Slot turns that into a place in the array.
        EXPECT_EQ(History().undo[CMangaHistory::Slot(History().writeIndex - 1)].name, "Move Layer");
        EXPECT_EQ(Layer().GetMoveOffsetX(), 0.0);
    }
}

TEST_F(MoveToolTest, SelectedPixelsAreCutOrCopied)
{
    struct Case {
        const char* name;
        bool ctrl;
        bool shift;
        int expectDx, expectDy;
        bool originKept;
        const char* undoName;
    } const cases[] = {
        {"cut", false, false, 20, 12, false, "Move Selected"},
        {"copy with Ctrl", true, false, 20, 12, true, "Copy Selected"},
        {"Shift keeps the larger axis", false, true, 20, 0, false, "Move Selected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Selects x 55 to 64 and y 45 to 54. (52, 42) belongs to the block but not to the
        // selection, so it shows whether unselected pixels stay.
        Document().CurrentSelectionMask()->mask.FillRect(55, 45, 10, 10, 255);
        const TBpp32 picked = Layer().store32.GetPixel(55, 45);
        const TBpp32 outside = Layer().store32.GetPixel(52, 42);
        // The keys go down before the mouse button because cut or copy already shows at the press:
        // a cut empties the selected pixels there, a copy leaves them.
        if (c.ctrl)
            Press(Qt::Key_Control);
        if (c.shift)
            Press(Qt::Key_Shift);
        Mouse(QEvent::MouseButtonPress, 58, 48);
        EXPECT_TRUE(View().freeTransform->moving);
        EXPECT_EQ(Layer().store32.GetPixel(55, 45), c.ctrl ? picked : 0u) << "lifted at the press";
        // Four steps of (5, 3) make (20, 12), which ends at the release point (78, 60). With Shift
        // the smaller part, 12, is dropped.
        for (int i = 1; i <= 4; ++i)
            Mouse(QEvent::MouseMove, 58 + 5 * i, 48 + 3 * i);
        // The modifiers are captured while the keys are still down, and the keys go up after the
        // mouse button, so the drop happens with them held.
        Document().CaptureModifierKeys();
        Mouse(QEvent::MouseButtonRelease, 78, 60);
        if (c.ctrl)
            Release(Qt::Key_Control);
        if (c.shift)
            Release(Qt::Key_Shift);
        EXPECT_FALSE(View().freeTransform->moving);
        // The landing places (75, 57) and (75, 45) are inside the painted block too, but held
        // other colours, so finding the picked one there proves the move.
        EXPECT_EQ(Layer().store32.GetPixel(55 + c.expectDx, 45 + c.expectDy), picked);
        EXPECT_EQ(Layer().store32.GetPixel(55, 45), c.originKept ? picked : 0u);
        EXPECT_EQ(Layer().store32.GetPixel(52, 42), outside) << "outside the selection nothing moves";
        EXPECT_EQ(History().count, 1);
        EXPECT_EQ(History().undo[CMangaHistory::Slot(History().writeIndex - 1)].name, c.undoName);
    }
}

TEST_F(MoveToolTest, ALockedLayerStartsNothing)
{
    Layer().locked = 1;
    const std::uint64_t before = LayerChecksum();
    Drag(60, 50, 90, 70);
    EXPECT_EQ(LayerChecksum(), before);
    EXPECT_EQ(Layer().GetMoveOffsetX(), 0.0);
    EXPECT_EQ(History().count, 0);
}

TEST_F(MoveToolTest, CancelPendingPutsLiftedPixelsBack)
{
    // A selection of 128 instead of 255: even at partial strength the cancel has to give back
    // exactly the pixels from before, as the checksum demands.
    Document().CurrentSelectionMask()->mask.FillRect(55, 45, 10, 10, 128);
    const std::uint64_t before = LayerChecksum();
    Mouse(QEvent::MouseButtonPress, 58, 48);
    Mouse(QEvent::MouseMove, 70, 55);
    // Without a move under way the cancel would have nothing to put back, and the checksum would
    // match for no reason.
    ASSERT_EQ(Tools().shapeTools->pendingSelectionMove, 1);
    EXPECT_EQ(Tools().shapeTools->CancelPending(), 0x220);
    EXPECT_EQ(LayerChecksum(), before);
    EXPECT_FALSE(View().freeTransform->moving);
    EXPECT_EQ(History().count, 0);
}

TEST_F(MoveToolTest, AutoSelectMovesTheLayerUnderThePress)
{
    int upper = 0;
    CMangaLayer* top = Document().AddLayer32(&upper, false);
    ASSERT_NE(top, nullptr);
    // Painted away from (60, 50), where the press comes down on the block of layer 0. With
    // auto-select the press therefore picks layer 0; without it the upper layer moves although it
    // has no pixel there.
    top->store32.FillRect(100, 80, 20, 20, 0xff0000ffu);
    top->RebuildLevels();
    for (const bool autoSelect : {false, true}) {
        SCOPED_TRACE(autoSelect ? "auto-select" : "active layer");
        // Auto-select changes the active layer, so each pass starts by making the upper one
        // active.
        Document().SetActiveLayer(upper);
        ToolSettings().selectPenOption = autoSelect;
        Mouse(QEvent::MouseMove, 60, 50);
        const int pressFlags = Mouse(QEvent::MouseButtonPress, 60, 50);
        Mouse(QEvent::MouseMove, 70, 53);
        Mouse(QEvent::MouseButtonRelease, 70, 53);
        EXPECT_EQ(pressFlags & 0x100200, autoSelect ? 0x100200 : 0);
        EXPECT_EQ(Document().ActiveIndex(), autoSelect ? 0 : upper);
        const CMangaLayer& moved = *Document().GetLayer(autoSelect ? 0 : upper);
        EXPECT_EQ(LastRecord().name, "Move Layer");
        EXPECT_EQ(LastRecord().args[0], autoSelect ? 0 : upper) << "the moved layer's step";
        (void)moved;
    }
    ToolSettings().selectPenOption = false;
}

TEST_F(MoveToolTest, StatusTextFollowsTheMoveAndHintsStopWhilePixelsFloat)
{
    Document().CurrentSelectionMask()->mask.FillRect(55, 45, 10, 10, 255);
    Mouse(QEvent::MouseButtonPress, 58, 48);
    Mouse(QEvent::MouseMove, 66, 51);
    Mouse(QEvent::MouseMove, 78, 53);
    // Counted from the press at (58, 48), not from the previous move, which would give (12, 2).
    EXPECT_EQ(Tools().statusText, L"-> ( 20, 5 )") << "the floating pixels' drag";
    Mouse(QEvent::MouseButtonRelease, 78, 53);

    // With no selection left, the next drag moves the whole layer.
    Document().CurrentSelectionMask()->mask.Clear();
    Mouse(QEvent::MouseButtonPress, 60, 50);
    Mouse(QEvent::MouseMove, 57, 58);
    EXPECT_EQ(Tools().statusText, L"-> ( -3, 8 )") << "the layer's pending offset";
    Mouse(QEvent::MouseButtonRelease, 57, 58);

    EXPECT_FALSE(Tools().HintText().empty());
    View().freeTransform->BeginTransform(Document());
    View().freeTransform->offsetX = 12.4;
    View().freeTransform->offsetY = -3.6;
    // Rounded to the nearest whole pixel: -3.6 shows as -4, where cutting the fraction would show
    // -3.
    EXPECT_EQ(Tools().MoveOffsetText(), L"-> ( 12, -4 )") << "a free transform's offsets";
    EXPECT_TRUE(Tools().HintText().empty());
    View().freeTransform->CancelFloat(Document());
}

// Grey pixels copied onto grey pixels keep the larger coverage: neither
// becomes a bit pattern of both.
TEST_F(MoveToolTest, CopiedGreyPixelsLandByTheirMaximum)
{
    int index = 0;
    CMangaLayer* grey = Document().AddLayer8(&index, false, 0);
    ASSERT_NE(grey, nullptr);
    Document().SetActiveLayer(index);
    grey->store8.FillRect(20, 20, 10, 10, 0x40);
    grey->store8.FillRect(40, 20, 5, 10, 0x81);
    grey->store8.FillRect(45, 20, 5, 10, 0x10);
    grey->RebuildLevels();
    Document().CurrentSelectionMask()->mask.FillRect(20, 20, 10, 10, 255);
    Press(Qt::Key_Control);
    // The square moves 20 to the right, onto x 40 to 49: its left half meets 0x81 and its right
    // half 0x10. Combining the bits would give 0xc1 and 0x50.
    Drag(25, 25, 45, 25);
    Release(Qt::Key_Control);
    EXPECT_EQ(LastRecord().name, "Copy Selected");
    EXPECT_EQ(grey->store8.GetPixel(42, 25), 0x81) << "not 0x40 | 0x81";
    EXPECT_EQ(grey->store8.GetPixel(47, 25), 0x40) << "not 0x40 | 0x10";
    EXPECT_EQ(grey->store8.GetPixel(25, 25), 0x40) << "a copy keeps the original";
}

class FolderMoveTest : public MoveToolTest {
protected:
    // Layers 0 and 1 in a folder (2), which is active; layer 1 holds a
    // second block.
    void SetUp() override
    {
        MoveToolTest::SetUp();
        int second = 0;
        CMangaLayer* member = Document().AddLayer32(&second, false);
        ASSERT_NE(member, nullptr);
        member->store32.FillRect(60, 70, 20, 10, 0xff2080c0u);
        member->RebuildLevels();
        int folderIndex = 0;
        CMangaLayer* folder = Document().AddFolder(&folderIndex, false);
        ASSERT_NE(folder, nullptr);
        // The tests and the lines below reach the layers by fixed indices, so the folder must
        // really be number 2.
        ASSERT_EQ(folderIndex, 2);
        Document().GetLayer(0)->parentId = folder->id;
        Document().GetLayer(1)->parentId = folder->id;
        Document().SetActiveLayer(folderIndex);
        // Takes in part of both members: y 45 to 59 of the first block and y 70 to 74 of the
        // second.
        Document().CurrentSelectionMask()->mask.FillRect(55, 45, 20, 30, 255);
        // Building the folder must not count towards the single step the tests expect.
        History().Clear();
    }
};

TEST_F(FolderMoveTest, SelectedPixelsOfEveryMemberMoveAsOneStep)
{
    const TDocState before = DocumentStateOf(Document());
    // The drag goes from (60, 50) to (70, 54), a move by (10, 4), so (58, 52) should arrive at
    // (68, 56) and (62, 70) at (72, 74).
    const TBpp32 first = Document().GetLayer(0)->store32.GetPixel(58, 52);
    const TBpp32 second = Document().GetLayer(1)->store32.GetPixel(62, 70);
    Mouse(QEvent::MouseButtonPress, 60, 50);
    ASSERT_EQ(Tools().shapeTools->pendingSelectionMove, 1) << "the folder lifts its selected pixels";
    Mouse(QEvent::MouseMove, 65, 52);
    Mouse(QEvent::MouseMove, 70, 54);
    // The lifted pixels show where they are dragged (away from the grid's
    // lines at multiples of 10).
    EXPECT_EQ(View().displayImage->ConstGetPixel(68, 56), first);
    EXPECT_EQ(View().displayImage->ConstGetPixel(72, 74), second);
    Mouse(QEvent::MouseButtonRelease, 70, 54);

    EXPECT_EQ(Document().GetLayer(0)->store32.GetPixel(68, 56), first);
    EXPECT_EQ(Document().GetLayer(1)->store32.GetPixel(72, 74), second);
    // The shift by 24 leaves the alpha. The pixel that would land on (62, 70) comes from (52, 66),
    // outside the selection, so the cut stays empty; likewise (60, 50) would be filled from (50,
    // 46).
    EXPECT_EQ(Document().GetLayer(1)->store32.GetPixel(62, 70) >> 24, 0u);
    EXPECT_EQ(Document().GetLayer(0)->store32.GetPixel(60, 50) >> 24, 0u) << "cut where it was selected";
    EXPECT_EQ(Document().GetLayer(0)->store32.GetPixel(52, 42) >> 24, 0xffu) << "outside the selection it stays";
    EXPECT_EQ(Document().CurrentSelectionMask()->mask.GetPixel(72, 72), 255) << "the selection follows";
    ASSERT_EQ(History().count, 1);
    EXPECT_EQ(LastRecord().name, "Move Selected");

    int kind = 0;
    bool complete = false;
    // One undo has to bring back both members, as the drag left a single record for the folder.
    ASSERT_NE(UndoRedoStep(0, nullptr, &Document(), nullptr, &History(), &kind, &complete), 0);
    EXPECT_EQ(DocumentStateOf(Document()), before);
}

TEST_F(FolderMoveTest, CancelPutsEveryMemberBack)
{
    const TDocState before = DocumentStateOf(Document());
    Mouse(QEvent::MouseButtonPress, 60, 50);
    Mouse(QEvent::MouseMove, 75, 60);
    EXPECT_EQ(Tools().shapeTools->CancelPending(), 0x220);
    EXPECT_EQ(DocumentStateOf(Document()), before);
    EXPECT_EQ(History().count, 0);
}

// Built on EditorTest directly, so neither the move tool nor the painted block is set up; each
// test picks the text or path tool itself.
class PickedObjectsTest : public EditorTest {};

TEST_F(PickedObjectsTest, ATextLayerPickedByTheTextToolFollowsTheDrag)
{
    CMangaLayer* text = nullptr;
    int textIndex = 0;
    // A fatal failure inside the helper ends only the helper; this check ends the test as well,
    // before text could be used while null.
    ASSERT_NO_FATAL_FAILURE(AddTextBlock(&text, &textIndex));
    GetCurrentTool()->SelectText();
    Mouse(QEvent::MouseMove, 45, 35);
    EXPECT_EQ(Mouse(QEvent::MouseButtonPress, 45, 35) & 0x101, 0x101);
    EXPECT_EQ(Document().ActiveIndex(), textIndex);
    Mouse(QEvent::MouseMove, 50, 33);
    Mouse(QEvent::MouseMove, 57, 31);
    EXPECT_EQ(text->GetMoveOffsetX(), 12.0) << "pending while dragged";
    const int flags = Mouse(QEvent::MouseButtonRelease, 57, 31);
    EXPECT_EQ(flags & 0x121, 0x121);
    EXPECT_EQ(LastRecord().name, "Move Text");
    EXPECT_EQ(text->GetMoveOffsetX(), 0.0);
    // The drag from (45, 35) to (57, 31) is (12, -4), which takes the text from (40, 30) to (52,
    // 26). The pending offset has gone into the position and is zero again.
    EXPECT_EQ(text->tofsx, 52);
    EXPECT_EQ(text->tofsy, 26);
}

TEST_F(PickedObjectsTest, SelectedVectorObjectsMoveByTheDragAndSnapToTheGrid)
{
    int index = 0;
    CMangaLayer* layer = Document().AddVectorLayer(&index, false);
    ASSERT_NE(layer, nullptr);
    Document().SetActiveLayer(index);
    CMangaVectorObject* rect = Document().AddVectorObject(layer, -1);
    rect->SetRect(50, 25, 40, 30);
    layer->objects.SelectOnly(0);
    GetCurrentTool()->SelectPath();
    GetCurrentTool()->pathSub = 0;
    const TPixelGridShown grid(100, 4);
    for (const bool gridSnap : {false, true}) {
        SCOPED_TRACE(gridSnap ? "grid snap" : "no snap");
        rect->SetRect(50, 25, 40, 30);
        History().Clear();
        GetEngineContext()->snap->gridSnap = gridSnap ? 1 : 0;
        // (70, 40) is the centre of the rectangle.
        Mouse(QEvent::MouseMove, 70, 40);
        Mouse(QEvent::MouseButtonPress, 70, 40);
        Mouse(QEvent::MouseMove, 78, 42);
        Mouse(QEvent::MouseMove, 84, 44);
        // The pending offset is the plain 84 - 70 = 14 in both passes; the grid takes effect at
        // the release.
        EXPECT_EQ(layer->GetMoveOffsetX(), 14.0);
        Mouse(QEvent::MouseButtonRelease, 84, 44);
        ASSERT_EQ(History().count, 1);
        EXPECT_EQ(LastRecord().name, "Move Vector");
        // 64 and 29 snap to the 25-pixel lines 75 and 25.
        EXPECT_EQ(rect->box, gridSnap ? TRect(75, 25, 40, 30) : TRect(64, 29, 40, 30));
        int kind = 0;
        bool complete = false;
        ASSERT_NE(UndoRedoStep(0, nullptr, &Document(), nullptr, &History(), &kind, &complete), 0);
        EXPECT_EQ(rect->box, TRect(50, 25, 40, 30));
    }
    // The flag was set on the engine context, so it is switched off again instead of being left
    // on.
    GetEngineContext()->snap->gridSnap = 0;
}

} // namespace move_tool_test
} // namespace vorn::test
