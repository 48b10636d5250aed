// Material items under the path tool through the editor: moving, stretching
// by a handle, the button strip, polygon-frame edges, and moves along the
// screen in a turned view. Each edit is one undo step.
#include "tests/engine/view/editor_fixture.h"

#include "engine/document/material_list.h"
#include "engine/edit/material_commands.h"
#include "engine/view/snap_overlay.h"

#include <cmath>
#include <string>

namespace vorn::test {
namespace material_tool_test {

// Sends mouse events to the editor with the path tool chosen and checks what they do to a layer's
// material items. A test adds a bitmap or a frame, drags one of its parts, and reads the item's
// state and the newest history record. The button strip has no fixed place: its rectangle comes
// from drawing the view, so Redraw has to run before the strip is read or pressed.
constexpr double kPi = 3.14159265358979323846;

class MaterialToolTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        GetCurrentTool()->SelectPath();
        GetCurrentTool()->pathSub = 0;
    }

    // A 20 x 20 bitmap item centred on (80, 60).
    CMangaMaterial& AddBitmap()
    {
        CImage32 image(20, 20);
        (void)image.FillRect(0, 0, 20, 20, 0xff3060a0u);
        EXPECT_TRUE(AddMaterial(Tools().EditContext(), image, 80, 60));
        return *Layer().materials.GetCurrent();
    }

    int Drag(double x0, double y0, double x1, double y1)
    {
        // The pointer hovers at the start before the press, and the drag passes through its
        // midpoint. The flags returned are those of the release.
        Mouse(QEvent::MouseMove, x0, y0);
        Mouse(QEvent::MouseButtonPress, x0, y0);
        Mouse(QEvent::MouseMove, (x0 + x1) / 2, (y0 + y1) / 2, Qt::LeftButton);
        Mouse(QEvent::MouseMove, x1, y1, Qt::LeftButton);
        return Mouse(QEvent::MouseButtonRelease, x1, y1);
    }

    std::string LastName() { return History().count > 0 ? LastRecord().name : std::string(); }
};

TEST_F(MaterialToolTest, DragsMoveOrStretchAsOneStepThatUndoTakesBack)
{
    struct TRow {
        const char* name;
        double x0, y0, x1, y1;
        double x, y, mulx, muly;
    };
    // The item reaches 10 pixels each way from (80, 60), which puts its corner at (90, 70) and its
    // right edge handle at (90, 60). The corner dragged to (100, 70) is 2 half-widths and 1
    // half-height out; both axes take one factor, 1.5, midway between them. The edge dragged to 95
    // gives 15 / 10 = 1.5 in width. Stretching keeps the centre.
    const TRow rows[] = {
        {"Move Material", 80, 60, 90, 65, 90, 65, 1.0, 1.0},
        // Bottom-right corner to 2 half-widths right and 1 half-height down.
        {"Stretch Material", 90, 70, 100, 70, 80, 60, 1.5, 1.5},
        // The right edge handle changes the width only.
        {"Stretch Material", 90, 60, 95, 60, 80, 60, 1.5, 1.0},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The framework has already run SetUp once, so each row tears that state down before
        // building its own.
        TearDown();
        SetUp();
        CMangaMaterial& item = AddBitmap();
        const int before = History().count;
        const int flags = Drag(row.x0, row.y0, row.x1, row.y1);
        EXPECT_EQ(flags & 0x20, 0x20);
        EXPECT_EQ(History().count, before + 1);
        EXPECT_EQ(LastName(), row.name);
        EXPECT_NEAR(item.state.x, row.x, 1e-9);
        EXPECT_NEAR(item.state.y, row.y, 1e-9);
        EXPECT_NEAR(item.state.mulx, row.mulx, 1e-9);
        EXPECT_NEAR(item.state.muly, row.muly, 1e-9);
        Editor().Undo();
        // Fetched anew, so that the check does not rely on the earlier reference outliving the
        // undo.
        const CMangaMaterial& restored = *Layer().materials.GetCurrent();
        EXPECT_DOUBLE_EQ(restored.state.x, 80);
        EXPECT_DOUBLE_EQ(restored.state.mulx, 1.0);
    }
}

TEST_F(MaterialToolTest, TheButtonStripTurnsOnlyBitmapsAndDeletesTheCurrentItem)
{
    AddBoxFrame(60, 20, 100, 50);
    // The strip the overlay draws under the current item is the one the
    // press reads.
    View().Redraw();
    const TRect strip = View().snapOverlay->buttonBarRect;
    ASSERT_GT(strip.height, 0);
    ASSERT_GE(strip.x, 0);
    // Buttons are squares as wide as the strip is high, laid from the left; this gives the centre
    // of button i.
    const auto button = [&](int i) { return strip.x + i * strip.height + strip.height / 2; };
    const int y = strip.y + strip.height / 2;
    // The first button turns bitmaps only: nothing for a frame.
    Drag(button(0), y, button(0) + 25, y + 8);
    EXPECT_EQ(History().count, 0);
    EXPECT_EQ(Tools().shapeTools->materialRotating, 0);
    EXPECT_DOUBLE_EQ(Layer().materials.GetCurrent()->state.x0, 60) << "a press on the strip moves no item";

    Mouse(QEvent::MouseMove, button(3), y);
    const int pressFlags = Mouse(QEvent::MouseButtonPress, button(3), y);
    Mouse(QEvent::MouseButtonRelease, button(3), y);
    EXPECT_EQ(pressFlags & 0x221, 0x221);
    EXPECT_EQ(Layer().materials.Count(), 0);
    EXPECT_EQ(LastName(), "Delete Material");
}

TEST_F(MaterialToolTest, TheStripIsGoneOnceTheMarksAreNotShown)
{
    AddBoxFrame(60, 20, 100, 50);
    View().Redraw();
    ASSERT_FALSE(View().snapOverlay->buttonBarRect.IsNull());
    GetCurrentTool()->SelectBrush();
    View().Redraw();
    // A rectangle left over from the earlier drawing would still take presses where no strip is
    // seen.
    EXPECT_TRUE(View().snapOverlay->buttonBarRect.IsNull());
}

TEST_F(MaterialToolTest, AnEdgeMidpointOfAPolygonFrameMovesBothEnds)
{
    TMaterialState frame;
    frame.points.Push(20, 20);
    frame.points.Push(80, 20);
    frame.points.Push(50, 80);
    Layer().materials.AddFrame(frame, false, true);
    // (50, 20) is the middle of the side from (20, 20) to (80, 20); its handle number comes right
    // after the point indices 0 to 2.
    EXPECT_EQ(Tools().shapeTools->HitTestMaterialHandle(50, 20), 3);
    Drag(50, 20, 50, 30);
    const TPointList& points = Layer().materials.GetCurrent()->state.points;
    EXPECT_DOUBLE_EQ(points[0].y, 30);
    EXPECT_DOUBLE_EQ(points[1].y, 30);
    EXPECT_DOUBLE_EQ(points[2].y, 80);
    EXPECT_EQ(LastName(), "Stretch Material");
}

TEST_F(MaterialToolTest, InATurnedViewAMoveFollowsTheScreen)
{
    CMangaMaterial& item = AddBitmap();
    View().transform->SetAngle(kPi / 2);
    double vx = 0.0;
    double vy = 0.0;
    View().DocToView(80, 60, vx, vy);
    Drag(vx, vy, vx + 10, vy);
    double sx = 0.0;
    double sy = 0.0;
    View().DocToView(item.state.x, item.state.y, sx, sy);
    // Compared in view pixels: after a quarter turn, 10 pixels to the right on screen are a move
    // along the document's y axis, so document x would not show it.
    EXPECT_NEAR(sx, vx + 10, 1e-6);
    EXPECT_NEAR(sy, vy, 1e-6);
}

} // namespace material_tool_test
} // namespace vorn::test
