// The move tool through the editor's pointer: a layer moved by what the
// drag shows on screen whatever the zoom and mirror, selected pixels cut
// or copied, Shift keeping one axis, and nothing on a locked layer.
#include "engine/edit/free_transform.h"
#include "engine/view/view_commands.h"
#include "tests/engine/view/editor_fixture.h"

#include <string>

namespace vorn::test {
namespace move_tool_test {

class MoveToolTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        GetCurrentTool()->SelectMove();
        for (int y = 40; y < 60; ++y)
            for (int x = 50; x < 80; ++x)
                Layer().store32.SetPixel(x, y, 0xff000000u | (x << 16) | (y << 8) | 0x40);
        Layer().RebuildLevels();
    }

    void Drag(double x0, double y0, double x1, double y1)
    {
        Mouse(QEvent::MouseButtonPress, x0, y0);
        for (int i = 1; i <= 5; ++i)
            Mouse(QEvent::MouseMove, x0 + (x1 - x0) * i / 5, y0 + (y1 - y0) * i / 5);
        Mouse(QEvent::MouseButtonRelease, x1, y1);
    }

    // Where the layer's pixel first painted at (50, 40) is in the document.
    void FindBlock(int& outX, int& outY)
    {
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
        SetUp();
        View().transform->SetZoom(c.zoom);
        if (c.mirrored)
            View().commands->ToggleMirror();
        double vx = 0.0, vy = 0.0;
        View().DocToView(65, 50, vx, vy);
        Drag(vx, vy, vx + c.dx, vy + c.dy);
        int x = 0, y = 0;
        FindBlock(x, y);
        EXPECT_EQ(x, 50 + c.expectX);
        EXPECT_EQ(y, 40 + c.expectY);
        EXPECT_EQ(History().count, 1) << "one undo step";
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
        Document().CurrentSelectionMask()->mask.FillRect(55, 45, 10, 10, 255);
        const TBpp32 picked = Layer().store32.GetPixel(55, 45);
        const TBpp32 outside = Layer().store32.GetPixel(52, 42);
        if (c.ctrl)
            Press(Qt::Key_Control);
        if (c.shift)
            Press(Qt::Key_Shift);
        Mouse(QEvent::MouseButtonPress, 58, 48);
        EXPECT_TRUE(View().freeTransform->moving);
        EXPECT_EQ(Layer().store32.GetPixel(55, 45), c.ctrl ? picked : 0u) << "lifted at the press";
        for (int i = 1; i <= 4; ++i)
            Mouse(QEvent::MouseMove, 58 + 5 * i, 48 + 3 * i);
        Document().CaptureModifierKeys();
        Mouse(QEvent::MouseButtonRelease, 78, 60);
        if (c.ctrl)
            Release(Qt::Key_Control);
        if (c.shift)
            Release(Qt::Key_Shift);
        EXPECT_FALSE(View().freeTransform->moving);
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
    Document().CurrentSelectionMask()->mask.FillRect(55, 45, 10, 10, 128);
    const std::uint64_t before = LayerChecksum();
    Mouse(QEvent::MouseButtonPress, 58, 48);
    Mouse(QEvent::MouseMove, 70, 55);
    ASSERT_EQ(Tools().shapeTools->pendingSelectionMove, 1);
    EXPECT_EQ(Tools().shapeTools->CancelPending(), 0x2a0);
    EXPECT_EQ(LayerChecksum(), before);
    EXPECT_FALSE(View().freeTransform->moving);
    EXPECT_EQ(History().count, 0);
}

} // namespace move_tool_test
} // namespace vorn::test
