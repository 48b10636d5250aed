// The pointer cycle outside freehand strokes: view gestures of the hand
// tool, the double-click angle reset, the gesture preview's rules, and the
// editor's paint hand-over.
#include "tests/engine/view/editor_fixture.h"

#include "engine/support/clock.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace vorn::test {
namespace shape_tool_test {

// Drives the editor with synthetic mouse, touch and key events and checks what they leave behind:
// the view transform, the queue of patches waiting to be painted, the stroke samples and the
// history. A mouse event returns update flags, so a test can check both the answer to an event and
// its lasting effect. The patch queue is shared by painting, gesture previews and the crosshair,
// which is why tests clear it just before the event they examine. Gesture tests depend on event
// order: fingers go down, move, and only a release applies the result to the view.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

class ShapeToolTest : public EditorTest {
protected:
    // Lets the next gesture move preview at once.
    void AllowPreview() { Editor().lastPreviewMs = static_cast<int>(ElapsedMs()) - 1000; }
};

TEST_F(ShapeToolTest, HandToolDragScrollsAndRotatesWithShift)
{
    SetHandTool();
    double docX = 0.0;
    double docY = 0.0;
    // The document point under the pointer is noted before the press. After the drag the same
    // point must lie under the new pointer position, which proves the scroll without naming an
    // offset.
    View().ViewToDoc(40, 40, docX, docY);
    Mouse(QEvent::MouseButtonPress, 40, 40);
    EXPECT_EQ(Tools().shapeTools->ViewGestureMode(), kGestureScroll);
    Mouse(QEvent::MouseMove, 60, 70);
    EXPECT_EQ(Mouse(QEvent::MouseButtonRelease, 60, 70) & UpdateFlags::NAVI, UpdateFlags::NAVI);
    double movedX = 0.0;
    double movedY = 0.0;
    View().ViewToDoc(60, 70, movedX, movedY);
    EXPECT_NEAR(movedX, docX, 1.0);
    EXPECT_NEAR(movedY, docY, 1.0);
    EXPECT_EQ(View().transform->angle, 0.0);

    // With Shift the drag turns the view about its centre (80, 64): a
    // quarter turn of the pointer around it.
    Press(Qt::Key_Shift);
    Mouse(QEvent::MouseMove, 120, 64);
    Mouse(QEvent::MouseButtonPress, 120, 64);
    EXPECT_EQ(Tools().shapeTools->ViewGestureMode(), kGestureRotate);
    // From the centre (80, 64) the press lay 40 to the right and this point lies 40 below, so the
    // pointer sweeps from 0 to 90 degrees.
    Mouse(QEvent::MouseMove, 80, 104);
    Mouse(QEvent::MouseButtonRelease, 80, 104);
    const double turned = View().transform->angle;
    // The remainder brings the angle into -pi to pi and fabs drops the sign, so a quarter turn
    // passes whichever way it is stored, 270 degrees included.
    EXPECT_NEAR(std::fabs(std::remainder(turned, 2 * 3.14159265358979323846)), 90 * kDeg, 1e-6);

    // A double-click resets the angle, and a rotation right after it waits.
    EXPECT_EQ(Tools().OnDoubleClickRelease(), UpdateFlags::NAVI);
    EXPECT_EQ(View().transform->angle, 0.0);
    // This is the same quarter turn as above, so an angle that stays 0 can only come from the
    // double-click just before it.
    Mouse(QEvent::MouseButtonPress, 120, 64);
    Mouse(QEvent::MouseMove, 80, 104);
    Mouse(QEvent::MouseButtonRelease, 80, 104);
    EXPECT_EQ(View().transform->angle, 0.0);
    Release(Qt::Key_Shift);
    EXPECT_EQ(CountPaintedPixels(), 0);
}

TEST_F(ShapeToolTest, PressesOutsideTheViewDoNothing)
{
    const double w = View().GetWidth();
    const double h = View().GetHeight();
    // One point lies beyond each edge. The right and bottom edges are exclusive, so x equal to the
    // width is already outside, and -0.5 would count as inside if it were cut to a whole number
    // first.
    const double points[][2] = {{-1, 10}, {10, -0.5}, {w, 10}, {10, h}};
    for (const auto& p : points) {
        EXPECT_EQ(Tools().shapeTools->OnPress(1, p[0], p[1], 1.0), 0);
        EXPECT_EQ(Tools().shapeTools->pressed, 0);
        EXPECT_FALSE(Tools().strokeTool->strokePending);
        // A release without an accepted press must be harmless too; the history count after the
        // loop covers both calls.
        Tools().shapeTools->OnRelease(1, p[0], p[1], 1.0);
    }
    EXPECT_EQ(History().count, 0);
}

TEST_F(ShapeToolTest, OnlyTheNewestFingerPreviewsAndEditModesOtherThanZeroNever)
{
    Touch(Qt::TouchPointPressed, 1, 60, 60);
    Touch(Qt::TouchPointPressed, 2, 80, 60);
    View().patches.Clear();
    AllowPreview();
    // The fingers start 20 apart and are now 40 apart, giving a ratio of 2. The ratio follows
    // either finger, but the move of the older one queues no preview even though enough time has
    // passed.
    Touch(Qt::TouchPointMoved, 1, 40, 60);
    EXPECT_EQ(View().patches.Count(), 0);
    EXPECT_DOUBLE_EQ(Editor().pinchRatio, 2.0);
    Touch(Qt::TouchPointMoved, 2, 90, 60);
    EXPECT_GT(View().patches.Count(), 0);
    // During the pinch only the preview changes; the transform keeps its zoom until a finger
    // lifts.
    EXPECT_EQ(View().transform->zoom, 1.0);

    Touch(Qt::TouchPointMoved, 2, 100, 60);
    Touch(Qt::TouchPointReleased, 2, 100, 60);
    Touch(Qt::TouchPointReleased, 1, 40, 60);

    GetEngineContext()->SetEditMode(1);
    Touch(Qt::TouchPointPressed, 1, 60, 60);
    Touch(Qt::TouchPointPressed, 2, 80, 60);
    View().patches.Clear();
    AllowPreview();
    Touch(Qt::TouchPointMoved, 2, 100, 60);
    EXPECT_EQ(View().patches.Count(), 0);
    // The zoom is read here because the first pinch has already changed it. The second goes from
    // 20 to 40 apart, so the release must double whatever value is current.
    const double zoom = View().transform->zoom;
    Touch(Qt::TouchPointReleased, 1, 60, 60);
    EXPECT_DOUBLE_EQ(View().transform->zoom, zoom * 2.0);
    Touch(Qt::TouchPointReleased, 2, 100, 60);
    GetEngineContext()->SetEditMode(0);
}

TEST_F(ShapeToolTest, SecondFingerDropsTheFirstFingersStrokeAndHandsBackAfterTheGesture)
{
    GetEngineContext()->SetDefaultPointerButton(1);
    Touch(Qt::TouchPointPressed, 1, 20, 20);
    EXPECT_TRUE(Tools().strokeTool->strokePending);
    Touch(Qt::TouchPointPressed, 2, 40, 20);
    EXPECT_FALSE(Tools().strokeTool->strokePending);
    EXPECT_EQ(CountPaintedPixels(), 0);
    Touch(Qt::TouchPointReleased, 2, 40, 20);
    ASSERT_EQ(Editor().PointerCount(), 1);
    // The remaining finger's moves reach the tool again, but the dropped
    // stroke does not start anew.
    Touch(Qt::TouchPointMoved, 1, 70, 60);
    // The expected point is worked out with the transform the gesture left behind, so equality
    // shows that this move, and not an earlier one, reached the tool.
    double docX = 0.0;
    double docY = 0.0;
    View().ViewToDoc(70, 60, docX, docY);
    EXPECT_DOUBLE_EQ(Tools().shapeTools->docX, docX);
    Touch(Qt::TouchPointReleased, 1, 70, 60);
    EXPECT_EQ(Editor().PressCount(), 0);
    EXPECT_EQ(History().count, 0);
    EXPECT_EQ(CountPaintedPixels(), 0);
}

TEST_F(ShapeToolTest, PaintDrawsQueuedPatchesOnceThenTheDisplayImage)
{
    View().patches.Clear();
    TRect bounds;
    EXPECT_FALSE(Editor().PendingPaintBounds(bounds));
    Mouse(QEvent::MouseButtonPress, 50, 50);
    Mouse(QEvent::MouseButtonRelease, 50, 50);
    ASSERT_TRUE(Editor().PendingPaintBounds(bounds));
    EXPECT_TRUE(bounds.Contains(50, 50));

    QImage target(kEditorDocW, kEditorDocH, QImage::Format_RGB32);
    // Green marks what was not painted. Its qGray is 127, so an untouched pixel cannot pass the
    // check for less than 64.
    target.fill(Qt::green);
    {
        QPainter painter(&target);
        Editor().Paint(painter, QRect(0, 0, kEditorDocW, kEditorDocH));
    }
    EXPECT_EQ(View().patches.Count(), 0);
    // The dab shows dark on the painted target.
    EXPECT_LT(qGray(target.pixel(50, 50)), 64);
    // The queue is empty by now, so a dark pixel after this second fill must come from the display
    // image. Pixel (10, 10) lies outside the repainted rectangle and has to stay green.
    target.fill(Qt::green);
    {
        QPainter painter(&target);
        Editor().Paint(painter, QRect(40, 40, 20, 20));
    }
    EXPECT_LT(qGray(target.pixel(50, 50)), 64);
    EXPECT_EQ(target.pixel(10, 10), QColor(Qt::green).rgb());
}

TEST_F(ShapeToolTest, SnapshotIsPlacedByTheGesture)
{
    const CImage32& snapshot = Editor().RenderSnapshot(kEditorDocW / 2, kEditorDocH / 2);
    EXPECT_EQ(snapshot.width, kEditorDocW / 2);
    EXPECT_DOUBLE_EQ(Editor().snapshotScale, 0.5);
    double scale = 0.0;
    double x = 0.0;
    double y = 0.0;
    Editor().SnapshotPlacement(scale, x, y);
    // A snapshot made at half size has to be enlarged by 1 / 0.5 = 2 to cover the view.
    EXPECT_DOUBLE_EQ(scale, 2.0);
    EXPECT_DOUBLE_EQ(x, 0.0);
    EXPECT_DOUBLE_EQ(y, 0.0);
    Touch(Qt::TouchPointPressed, 1, 60, 60);
    Touch(Qt::TouchPointPressed, 2, 80, 60);
    Touch(Qt::TouchPointMoved, 2, 100, 70);
    Editor().SnapshotPlacement(scale, x, y);
    EXPECT_DOUBLE_EQ(scale, 2.0 * Editor().pinchRatio);
    // The midpoint of the fingers goes from (70, 60) to (80, 65), and that shift of (10, 5) is the
    // placement offset.
    EXPECT_DOUBLE_EQ(x, 10.0);
    EXPECT_DOUBLE_EQ(y, 5.0);
}

TEST_F(ShapeToolTest, ScriptBrushCrosshairFollowsCtrl)
{
    CBrushInfo& brush = ToolSettings().brushDefault;
    brush.SetType(kBrushProgram);
    brush.useBase = true;
    Mouse(QEvent::MouseMove, 30, 40);
    View().patches.Clear();
    Press(Qt::Key_Control);
    EXPECT_EQ(Tools().crosshairShown, 1);
    ASSERT_GT(View().patches.Count(), 0);
    EXPECT_EQ(View().patches.FirstImage(), View().cleanCopy.get());
    // Pixel (5, 40) shares only its row with the pointer at (30, 40), so it tests the horizontal
    // line. White has equal red and green, so more red than green means the line was drawn.
    const TBpp32 onLine = View().cleanCopy->GetPixel(5, 40);
    EXPECT_GT((onLine >> 16) & 0xff, (onLine >> 8) & 0xff);
    Release(Qt::Key_Control);
    EXPECT_EQ(Tools().crosshairShown, 0);
}

TEST_F(ShapeToolTest, HoverNavigatorAndNativeSamples)
{
    EXPECT_TRUE(Tools().SetHover(12, 13));
    // The same position a second time reports no change.
    EXPECT_FALSE(Tools().SetHover(12, 13));
    EXPECT_EQ(View().hoverX, 12);

    CNavigatorControl navigator(&View());
    navigator.CenterOn(30, 40);
    double cx = 0.0;
    double cy = 0.0;
    View().GetViewCenterInDoc(cx, cy);
    EXPECT_NEAR(cx, 30.0, 1.0);
    EXPECT_NEAR(cy, 40.0, 1.0);
    // The sign runs against the zoom: -100 takes it from 1 up to 2.
    navigator.ZoomByPercent(30, 40, -100);
    EXPECT_DOUBLE_EQ(View().transform->zoom, 2.0);

    // Native pen samples feed the stroke like tablet samples, unmarked.
    Mouse(QEvent::MouseButtonPress, 20, 20);
    Tools().FinishPending();
    tablet_.valid = 1;
    tablet_.down = 1;
    Tools().shapeTools->pointerDown = 1;
    bool ended = false;
    Tools().OnNativePointerEvent(20, 20, 0.5, 1.0, ended);
    EXPECT_EQ(Tools().tabletInput, 0);
    EXPECT_EQ(ToolSettings().stroke.Count(), 1);
    // The first sample is stored with pressure 0 although 0.5 was passed in.
    EXPECT_EQ(ToolSettings().stroke.samples[0].pressure, 0.0);
    Tools().OnNativePointerEvent(40, 30, 0.5, 1.0, ended);
    EXPECT_EQ(ToolSettings().stroke.Count(), 2);
    // The third argument falling to 0 ends the stroke, which sets the out parameter and adds the
    // history entry.
    Tools().OnNativePointerEvent(40, 30, 0.0, 1.0, ended);
    EXPECT_TRUE(ended);
    EXPECT_EQ(History().count, 1);
}

TEST_F(ShapeToolTest, CtrlAltDragChangesTheBrushSize)
{
    struct TRow {
        double size;
        double expected;
    };
    // The drag is 4 pixels to the right in both rows. It adds 2 to a size of 150 but only 1 to a
    // size of 50, so the step per pixel depends on the size.
    const TRow rows[] = {{150.0, 152.0}, {50.0, 51.0}};
    CBrushInfo& brush = ToolSettings().brushDefault;
    for (const TRow& row : rows) {
        brush.SetSizeParams(row.size, true, false, 0.2);
        Press(Qt::Key_Control);
        Press(Qt::Key_Alt);
        EXPECT_EQ(Tools().modifierMode, kModeBrushSize);
        Mouse(QEvent::MouseButtonPress, 40, 40);
        EXPECT_EQ(Mouse(QEvent::MouseMove, 44, 40) & UpdateFlags::BRUSH, UpdateFlags::BRUSH);
        EXPECT_DOUBLE_EQ(brush.size, row.expected);
        EXPECT_EQ(Mouse(QEvent::MouseButtonRelease, 44, 40) & 0x404, 0x404);
        Release(Qt::Key_Alt);
        Release(Qt::Key_Control);
    }
    // A click without movement puts the stored size back.
    brush.SetSizeParams(30.0, true, false, 0.2);
    // Writing the field directly makes the current size differ from the stored 30, so the click
    // has something to put back.
    brush.size = 45.0;
    Press(Qt::Key_Control);
    Press(Qt::Key_Alt);
    Mouse(QEvent::MouseButtonPress, 40, 40);
    Mouse(QEvent::MouseButtonRelease, 40, 40);
    Release(Qt::Key_Alt);
    Release(Qt::Key_Control);
    EXPECT_DOUBLE_EQ(brush.size, 30.0);
    EXPECT_EQ(CountPaintedPixels(), 0);
}

TEST_F(ShapeToolTest, ScriptBrushCrosshairAndSecondBasePointFollowThePointer)
{
    CBrushInfo& brush = ToolSettings().brushDefault;
    brush.SetType(kBrushProgram);
    brush.useBase = true;
    Mouse(QEvent::MouseMove, 30, 40);
    EXPECT_DOUBLE_EQ(GetEngineContext()->snap->secondPointX, 30.0);
    EXPECT_DOUBLE_EQ(GetEngineContext()->snap->secondPointY, 40.0);
    Press(Qt::Key_Control);
    View().patches.Clear();
    // The move returns no flags at all, yet the crosshair still reaches the screen through the
    // patch queue.
    EXPECT_EQ(Mouse(QEvent::MouseMove, 50, 90), 0);
    EXPECT_DOUBLE_EQ(GetEngineContext()->snap->secondPointX, 50.0);
    EXPECT_DOUBLE_EQ(GetEngineContext()->snap->secondPointY, 90.0);
    // The crosshair was drawn again through the new point, red over white.
    ASSERT_GT(View().patches.Count(), 0);
    const TBpp32 across = View().cleanCopy->GetPixel(5, 90);
    EXPECT_GT((across >> 16) & 0xff, (across >> 8) & 0xff);
    const TBpp32 down = View().cleanCopy->GetPixel(50, 5);
    EXPECT_GT((down >> 16) & 0xff, (down >> 8) & 0xff);
    Release(Qt::Key_Control);

    // A plain brush leaves the second point alone.
    brush.SetType(kBrushPen);
    Mouse(QEvent::MouseMove, 70, 20);
    // The value from the last move with the script brush remains, not the 70 of this move.
    EXPECT_DOUBLE_EQ(GetEngineContext()->snap->secondPointX, 50.0);
}

}  // namespace shape_tool_test
} // namespace vorn::test
