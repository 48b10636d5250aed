// The controller's cursor choice, status texts, queries and guide drawing.
#include "tests/engine/view/editor_fixture.h"

#include "engine/document/selection.h"
#include "engine/image/image32.h"
#include "engine/view/rubber_band.h"
#include "engine/view/tool_cursor.h"

#include <cmath>
#include <string>
#include <vector>

namespace vorn::test {
namespace tool_controller_test {

// Moves the pointer, holds keys and switches tools, then asks the controller which cursor, status
// text, hit or colour results. Most answers come from shared state: the current tool, the held
// keys, the active layer and the document position kept by the shape tools. Keys and settings
// therefore have to be put back within a test before the next question. The last three tests need
// no editor; they check the drag box and the guide drawing on plain numbers and small images.
class ToolControllerTest : public EditorTest {
protected:
    // The pointer over document point (x, y) without a press.
    void Hover(double x, double y) { Mouse(QEvent::MouseMove, x, y); }
};

TEST_F(ToolControllerTest, CursorFollowsToolKeysAndLayer)
{
    struct TRow {
        const char* what;
        void (*select)();
        std::vector<int> keys;
        int cursor;
    };
    // The held keys outrank the tool, and more keys change the meaning again: Space alone is the
    // hand, with Control it zooms in, and with Alt added it zooms out. The selection cursor moves
    // on by 1 for Shift and 2 for Control, the same numbers SelectionModifier gives.
    const std::vector<TRow> rows = {
        {"brush", SetBrushTool, {}, kCursorBrush},
        {"eraser", SetEraserTool, {}, kCursorEraser},
        {"brush with Z", SetBrushTool, {Qt::Key_Z}, kCursorStraightBrush},
        {"brush with Alt", SetBrushTool, {Qt::Key_Alt}, kCursorPick},
        {"brush with A", SetBrushTool, {Qt::Key_A}, kCursorLayerPick},
        {"brush with Space", SetBrushTool, {Qt::Key_Space}, kCursorHand},
        {"brush with Space+Shift", SetBrushTool, {Qt::Key_Space, Qt::Key_Shift}, kCursorRotate},
        {"brush with Space+Ctrl", SetBrushTool, {Qt::Key_Space, Qt::Key_Control}, kCursorZoomIn},
        {"brush with Space+Ctrl+Alt", SetBrushTool, {Qt::Key_Space, Qt::Key_Control, Qt::Key_Alt}, kCursorZoomOut},
        {"brush with Ctrl+Alt", SetBrushTool, {Qt::Key_Control, Qt::Key_Alt}, kCursorCross},
        {"rectangle selection", SetSelectRectTool, {}, kCursorSelectRect},
        {"rectangle selection with Shift", SetSelectRectTool, {Qt::Key_Shift}, kCursorSelectRect + 1},
        {"rectangle selection with Ctrl", SetSelectRectTool, {Qt::Key_Control}, kCursorSelectRect + 2},
        {"rectangle fill", SetFillRectTool, {}, kCursorCross},
        {"gradient", SetGradientTool, {}, kCursorGradient},
        {"hand", SetHandTool, {}, kCursorHand},
    };
    // The pointer is put inside the document first, because the cursor depends on where it is.
    Hover(40, 40);
    for (const TRow& row : rows) {
        row.select();
        for (int key : row.keys)
            Press(key);
        EXPECT_EQ(Tools().ChooseCursor(), row.cursor) << row.what;
        // Keys are let go in reverse order, so every row starts with none held.
        for (auto it = row.keys.rbegin(); it != row.keys.rend(); ++it)
            Release(*it);
    }
}

TEST_F(ToolControllerTest, CursorRefusesWhatCannotBeEdited)
{
    SetBrushTool();
    Hover(40, 40);
    Layer().locked = 1;
    EXPECT_EQ(Tools().ChooseCursor(), kCursorForbidden);
    Layer().locked = 0;

    // Outside the selection the brush cannot paint.
    CMangaSelection* mask = Document().CurrentSelectionMask();
    ASSERT_NE(mask, nullptr);
    // One selected pixel elsewhere is enough to make a selection exist, and with it everything
    // outside is closed to the brush. Adding the pixel under the pointer opens that place again.
    mask->mask.SetPixel(100, 100, 255);
    EXPECT_EQ(Tools().ChooseCursor(), kCursorBrushDisabled);
    mask->mask.SetPixel(40, 40, 255);
    EXPECT_EQ(Tools().ChooseCursor(), kCursorBrush);

    GetEngineContext()->snap->snapKind = 1;
    EXPECT_EQ(Tools().ChooseCursor(), kCursorSnapBrush);
    GetEngineContext()->snap->snapKind = 0;

    int index = 0;
    // The new text layer becomes the current one, and the brush cannot paint on it.
    ASSERT_NE(Document().AddTextLayer(&index, false), nullptr);
    EXPECT_EQ(Tools().ChooseCursor(), kCursorForbidden);

    // The text layer is still current and would give the forbidden cursor, so this also shows that
    // the busy state comes first.
    SetEngineBusy(true);
    EXPECT_EQ(Tools().ChooseCursor(), kCursorBusy);
    SetEngineBusy(false);

    Editor().ReplaceDocument(GetEngineContext()->NewDocument());
    EXPECT_EQ(Tools().ChooseCursor(), kCursorArrow);
}

TEST_F(ToolControllerTest, EyedropperCursorInsideAndOutsideTheDocument)
{
    GetCurrentTool()->SelectSpoit();
    Hover(10, 10);
    EXPECT_EQ(Tools().ChooseCursor(), kCursorPick);
    // With the view scrolled, the pointer no longer lies over the document, and the eyedropper has
    // nothing to pick.
    View().transform->SetScroll(100, 0);
    Hover(2, 10);
    EXPECT_FALSE(Tools().IsPointerInDocument());
    EXPECT_EQ(Tools().ChooseCursor(), kCursorForbidden);
}

TEST_F(ToolControllerTest, StatusTextsFormatPositionsAndDrags)
{
    // The brush rounds down to the pixel it is in: -0.5 gives -1 and 3.7 gives 3. The selection
    // rounds to the nearest edge, so 3.7 becomes 4, and the half in -0.5 goes away from zero to
    // -1.
    Tools().shapeTools->docX = -0.5;
    Tools().shapeTools->docY = 3.7;
    SetBrushTool();
    EXPECT_EQ(Tools().PositionText(), L"( -1, 3 )");
    SetSelectRectTool();
    EXPECT_EQ(Tools().PositionText(), L"( -1, 4 )");

    Tools().shapeTools->pressDocX = 10.4;
    Tools().shapeTools->pressDocY = 20.6;
    Tools().shapeTools->docX = 5.5;
    Tools().shapeTools->docY = 20.2;
    // Each end is rounded first and the size taken from the rounded ends, without a sign: 10.4 and
    // 5.5 become 10 and 6, giving 4; 20.6 and 20.2 become 21 and 20, giving 1.
    EXPECT_EQ(Tools().DragText(), L"( 10, 21 ) - ( 6, 20 ) = ( 4, 1 )");

    EXPECT_EQ(Tools().MoveOffsetText(), L"");
    Tools().shapeTools->selectionDragMove = 1;
    // Here the difference is rounded, not the ends: 5.5 - 10.4 = -4.9 gives -5, where the rounded
    // ends would give 6 - 10 = -4. Until a selection is being moved the text is empty.
    EXPECT_EQ(Tools().MoveOffsetText(), L"-> ( -5, 0 )");
}

TEST_F(ToolControllerTest, HintTextsFollowToolKeysAndLock)
{
    SetSelectRectTool();
    EXPECT_EQ(Tools().HintText(), L"Add by holding down Shift. Delete by holding down Ctrl.");

    SetHandTool();
    GetEngineContext()->settings->zoomDir = 1;
    Press(Qt::Key_Space);
    Press(Qt::Key_Control);
    EXPECT_EQ(Tools().HintText(), L"Zoom In by Clicking. Zoom In and Out by dragging left and right.");
    // Space and Control are still held, yet the brush shows its own hint and not the zoom hint the
    // hand tool gave.
    SetBrushTool();
    EXPECT_EQ(Tools().HintText(), L"Draw a straight line by holding down Shift, Change a brush size by holding down "
                                  L"Ctrl, Alt, and dragging");
    Release(Qt::Key_Control);
    Release(Qt::Key_Space);
    GetEngineContext()->settings->zoomDir = 0;

    Layer().locked = 1;
    EXPECT_EQ(Tools().HintText(), L"Cannot be edited because the layer is locked");
    Layer().locked = 0;

    // While a stroke is pending the status line keeps its texts.
    Mouse(QEvent::MouseButtonPress, 30, 30);
    // A marker text put in by hand, so any rewrite by UpdateStatusText would show.
    Tools().statusText = L"kept";
    Tools().UpdateStatusText();
    EXPECT_EQ(Tools().statusText, L"kept");
    Mouse(QEvent::MouseButtonRelease, 30, 30);
}

TEST_F(ToolControllerTest, SelectionQueriesAndModifiers)
{
    Hover(20, 20);
    // With nothing selected the value is 255, since the whole document may be edited, but the
    // pointer still does not count as inside a selection. The two queries differ only in this
    // case.
    EXPECT_EQ(Tools().SelectionValueAtPointer(), 255);
    EXPECT_FALSE(Tools().IsPointerInSelection());
    CMangaSelection* mask = Document().CurrentSelectionMask();
    mask->mask.SetPixel(20, 20, 90);
    EXPECT_EQ(Tools().SelectionValueAtPointer(), 90);
    EXPECT_TRUE(Tools().IsPointerInSelection());

    // A selection held only in fill values, as select all leaves it.
    mask->mask.Clear();
    // The fill covers tile (0, 0) alone, so (20, 20) lies in it and x = 140 falls in the next
    // tile. The value has to come from the fill, as no tile is there to be read.
    mask->mask.SetTileFill(0, 0, 255);
    ASSERT_FALSE(mask->mask.HasTiles());
    EXPECT_EQ(Tools().SelectionValueAtPointer(), 255);
    EXPECT_TRUE(Tools().IsPointerInSelection());
    Hover(140, 20);
    EXPECT_EQ(Tools().SelectionValueAtPointer(), 0) << "outside the filled tile";
    EXPECT_FALSE(Tools().IsPointerInSelection());

    EXPECT_EQ(Tools().SelectionModifier(), 0);
    Press(Qt::Key_Shift);
    EXPECT_EQ(Tools().SelectionModifier(), 1);
    Press(Qt::Key_Control);
    // Shift and Control together cancel out to 0, the same as no key; only one of them alone adds
    // (1) or subtracts (2).
    EXPECT_EQ(Tools().SelectionModifier(), 0);
    EXPECT_TRUE(Tools().NoModifierOrShiftCtrl());
    Release(Qt::Key_Shift);
    EXPECT_EQ(Tools().SelectionModifier(), 2);
    Release(Qt::Key_Control);
}

TEST_F(ToolControllerTest, EllipsePointsAreInscribedInTheDrag)
{
    CShapeTools& shapes = *Tools().shapeTools;
    shapes.pressDocX = 10.0;
    shapes.pressDocY = 10.0;
    shapes.docX = 13.0;
    shapes.docY = 13.0;
    // A drag of 3 by 3 is too small when the argument is true, and no points are left behind; with
    // false the same drag is accepted.
    EXPECT_FALSE(Tools().MakeEllipsePoints(true));
    EXPECT_TRUE(Tools().SnapSettings()->curvePoints.Empty());
    EXPECT_TRUE(Tools().MakeEllipsePoints(false));

    shapes.docX = 50.0;
    shapes.docY = 30.0;
    ASSERT_TRUE(Tools().MakeEllipsePoints(true));
    const TPointList& points = Tools().SnapSettings()->curvePoints;
    // The ellipse has 32 steps plus a last point that repeats the first to close it. The count is
    // exact, so nothing of the earlier call is left in the list.
    ASSERT_EQ(points.Size(), 33u);
    for (const TPointD& p : points) {
        // The drag from (10, 10) to (50, 30) has its centre at (30, 20) and half sizes 20 and 10.
        // Scaled by these, every point must lie on the unit circle.
        const double u = (p.x - 30.0) / 20.0;
        const double v = (p.y - 20.0) / 10.0;
        EXPECT_NEAR(u * u + v * v, 1.0, 1e-9);
    }
    EXPECT_NEAR(points.Front().x, points.Back().x, 1e-9);
    EXPECT_NEAR(points.Front().y, points.Back().y, 1e-9);
}

TEST_F(ToolControllerTest, WheelAndRotationStepsMoveTheView)
{
    const double zoom = View().transform->zoom;
    // A negative wheel step zooms in, and the opposite step must bring back the very same zoom.
    EXPECT_EQ(Editor().Wheel(-120), kToolUpdateZoom);
    EXPECT_GT(View().transform->zoom, zoom);
    EXPECT_EQ(Editor().Wheel(120), kToolUpdateZoom);
    EXPECT_DOUBLE_EQ(View().transform->zoom, zoom);
    EXPECT_EQ(Editor().Wheel(0), 0);

    struct TRow {
        int fromDegrees;
        int direction;
        int toDegrees;
    };
    // Right (clockwise on the screen) lowers the angle; both ways wrap.
    constexpr int kRight = CMangaToolController::kRotateViewRight;
    constexpr int kLeft = CMangaToolController::kRotateViewLeft;
    // A step goes to the next multiple of 30 rather than adding 30: 45 goes to 30 or 60, while 30,
    // already a multiple, goes on to 0 or 60. Past the ends, 0 becomes 330 and 345 becomes 0, not
    // 360.
    const TRow rows[] = {{45, kRight, 30}, {45, kLeft, 60}, {30, kRight, 0},
                         {30, kLeft, 60},  {0, kRight, 330}, {345, kLeft, 0}};
    // The transform keeps its angle in radians, so the rows' degrees are converted on the way in
    // and back again for the check.
    constexpr double kDeg = 3.14159265358979323846 / 180.0;
    for (const TRow& row : rows) {
        View().transform->SetAngle(row.fromDegrees * kDeg);
        EXPECT_EQ(Tools().RotateViewStep(row.direction, 30), UpdateFlags::NAVI);
        EXPECT_NEAR(View().transform->angle / kDeg, row.toDegrees, 1e-9)
            << row.fromDegrees << " " << row.direction;
    }
    // A mirrored view swaps the two ways.
    View().transform->mirrorX = -1.0;
    View().transform->SetAngle(45 * kDeg);
    // Unmirrored, a right step takes 45 down to 30; mirrored, it has to go up to 60.
    Tools().RotateViewStep(kRight, 30);
    EXPECT_NEAR(View().transform->angle / kDeg, 60.0, 1e-9);
}

TEST_F(ToolControllerTest, TextToolFindsTextLayersUnderThePointer)
{
    int textIndex = 0;
    CMangaLayer* text = Document().AddTextLayer(&textIndex, false);
    ASSERT_NE(text, nullptr);
    // The 30 by 20 store placed at (40, 30) covers x 40 to 69 and y 30 to 49. So (45, 35) is
    // inside, and the press at (69, 49) below hits the last pixel of the frame.
    ASSERT_TRUE(text->store32.Resize(30, 20));
    text->tofsx = 40;
    text->tofsy = 30;
    Document().SetActiveLayer(0);
    SetBrushTool();
    GetCurrentTool()->SelectText();

    Hover(45, 35);
    int found = -1;
    ASSERT_TRUE(Tools().FindKind5LayerAt(found));
    EXPECT_EQ(found, textIndex);
    EXPECT_EQ(Tools().ChooseCursor(), kCursorMove);
    EXPECT_FALSE(Tools().CanPlaceNewText(45, 35));
    // Space turns the pointer into the hand, so text under it is not looked for while the key is
    // held.
    Press(Qt::Key_Space);
    EXPECT_FALSE(Tools().FindKind5LayerAt(found));
    Release(Qt::Key_Space);

    Hover(100, 100);
    EXPECT_FALSE(Tools().FindKind5LayerAt(found));
    EXPECT_EQ(Tools().ChooseCursor(), kCursorText);
    EXPECT_TRUE(Tools().CanPlaceNewText(100, 100));

    // A press on the frame makes the text layer current.
    EXPECT_EQ(Mouse(QEvent::MouseButtonPress, 69, 49) & 0x101, 0x101);
    Mouse(QEvent::MouseButtonRelease, 69, 49);
    EXPECT_EQ(Document().ActiveIndex(), textIndex);

    // A locked text layer is passed over even with the pointer on its frame.
    text->locked = 1;
    Hover(45, 35);
    EXPECT_FALSE(Tools().FindKind5LayerAt(found));
}

TEST_F(ToolControllerTest, LayerPickTakesTheTopmostVisiblePixel)
{
    int upper = 0;
    CMangaLayer* top = Document().AddLayer32(&upper, false);
    ASSERT_NE(top, nullptr);
    // Half transparent on purpose: such a pixel still counts as visible, so the upper layer wins
    // at (30, 30) over the opaque one below.
    top->store32.SetPixel(30, 30, 0x80ff0000u);
    Layer().store32.SetPixel(31, 30, 0xff00ff00u);
    Document().GetLayer(0)->store32.SetPixel(50, 50, 0xff0000ffu);
    Document().GetLayer(0)->store32.SetPixel(30, 30, 0xff0000ffu);

    struct TRow {
        double x;
        double y;
        int flags;
        int active;
    };
    // The order of the rows matters. At (90, 90) no layer has a pixel, so the call answers 0 and
    // the layer picked by the row before stays current.
    const TRow rows[] = {{50, 50, 0x100200, 0}, {30, 30, 0x100200, upper}, {90, 90, 0, upper}};
    for (const TRow& row : rows) {
        EXPECT_EQ(Tools().PickLayerAt(row.x, row.y), row.flags) << row.x;
        EXPECT_EQ(Document().ActiveIndex(), row.active) << row.x;
    }
    // A draft layer is taken only where no other layer shows a pixel.
    top->draft = 1;
    // Layer 0 also has a pixel here, so the draft loses although it lies on top. At (60, 60) the
    // draft is alone and is taken.
    EXPECT_EQ(Tools().PickLayerAt(30, 30), 0x100200);
    EXPECT_EQ(Document().ActiveIndex(), 0);
    top->store32.SetPixel(60, 60, 0xff000000u);
    EXPECT_EQ(Tools().PickLayerAt(60, 60), 0x100200);
    EXPECT_EQ(Document().ActiveIndex(), upper);
    top->draft = 0;

    // A held, a press picks; the layer below gets no stroke.
    Press(Qt::Key_A);
    EXPECT_EQ(Mouse(QEvent::MouseButtonPress, 50, 50), 0x100200);
    Mouse(QEvent::MouseButtonRelease, 50, 50);
    Release(Qt::Key_A);
    EXPECT_EQ(Document().ActiveIndex(), 0);
    EXPECT_EQ(History().count, 0);
}

TEST_F(ToolControllerTest, ColourPicksSetTheForeColour)
{
    Layer().store32.SetPixel(20, 20, 0xff336699u);
    Layer().store32.SetPixel(40, 40, 0x80ff0000u);

    // Alt held: the press picks the composite, and paints nothing.
    Press(Qt::Key_Alt);
    EXPECT_EQ(Mouse(QEvent::MouseButtonPress, 20, 20) & UpdateFlags::COLOR_R, UpdateFlags::COLOR_R);
    Mouse(QEvent::MouseButtonRelease, 20, 20);
    Release(Qt::Key_Alt);
    EXPECT_EQ(ToolSettings().ForeColor(), 0xff336699u);
    EXPECT_EQ(History().count, 0);

    // Half-transparent red over white.
    GetCurrentTool()->SelectSpoit();
    Mouse(QEvent::MouseButtonPress, 40, 40);
    Mouse(QEvent::MouseButtonRelease, 40, 40);
    // Over white, red stays 255, while green and blue come to 255 * (1 - 128 / 255) = 127. The
    // check leaves 2 either way for rounding in the blend.
    const TBpp32 picked = ToolSettings().ForeColor();
    EXPECT_EQ((picked >> 16) & 0xff, 0xffu);
    EXPECT_NEAR(static_cast<int>((picked >> 8) & 0xff), 127, 2);
    EXPECT_NEAR(static_cast<int>(picked & 0xff), 127, 2);

    // Moving with the eyedropper shows the colour under the pointer.
    Hover(20, 20);
    // The bytes 0x33, 0x66 and 0x99 of the pixel are 51, 102 and 153.
    EXPECT_EQ(Tools().statusText, L"RGB ( 51, 102, 153 )");

    // The layer's own pixel, only from a 32-bit layer.
    ToolSettings().SetForeColor(0xff000000u);
    // The fore colour was set to black first, so finding the pixel's colour proves that the pick
    // wrote it.
    EXPECT_EQ(Tools().PickColorAtPointer(false), UpdateFlags::COLOR_R);
    EXPECT_EQ(ToolSettings().ForeColor(), 0xff336699u);
    Hover(-5, 20);
    EXPECT_EQ(Tools().PickColorAtPointer(true), 0);

    // The right button picks on release when it is the eyedropper.
    SetBrushTool();
    GetEngineContext()->settings->rightSpoit = true;
    ToolSettings().SetForeColor(0xff000000u);
    // The colour is taken when the button comes up, so it is the release whose flags are checked.
    Mouse(QEvent::MouseButtonPress, 20, 20, Qt::RightButton);
    EXPECT_EQ(Mouse(QEvent::MouseButtonRelease, 20, 20, Qt::RightButton) & UpdateFlags::COLOR_R, UpdateFlags::COLOR_R);
    EXPECT_EQ(ToolSettings().ForeColor(), 0xff336699u);
    EXPECT_EQ(History().count, 0);

    ASSERT_EQ(Editor().NewDocument(kEditorDocW, kEditorDocH, 1, 600), 600);
    // The new document has an 8-bit layer, which holds no colour of its own to pick, so the answer
    // is 0.
    Hover(20, 20);
    EXPECT_EQ(Tools().PickColorAtPointer(false), 0);
}

TEST(RubberBandTest, DragBoxSquareAndFromCentre)
{
    // The drag is -6 across and 20 down. Square takes the larger size with each sign kept, -20 and
    // 20; from the centre doubles it to -40 and 40 and starts at (10 + 20, 10 - 20) = (30, -10).
    const TDragBox box = MakeDragBox(10, 10, 4, 30, true, true);
    EXPECT_EQ(box.x, 30.0);
    EXPECT_EQ(box.y, -10.0);
    EXPECT_EQ(box.w, -40.0);
    EXPECT_EQ(box.h, 40.0);
    const TDragBox plain = MakeDragBox(10, 10, 4, 30, false, false);
    // A drag to the left keeps its negative width; callers get the sign and not a sorted box.
    EXPECT_EQ(plain.w, -6.0);
    EXPECT_EQ(plain.h, 20.0);
}

TEST(RubberBandTest, GuideLineTwinSitsBesideTheLine)
{
    CImage32 image(20, 20);
    image.Fill(0);
    DrawGuideLine32(image, 5, 2, 5, 15, 0xffff0000u, 0xffffffffu, 255);
    // The second colour runs one pixel to the right of an upright line and, below, one pixel under
    // a level one, so the guide shows on light and dark ground.
    EXPECT_EQ(image.GetPixel(5, 8), 0xffff0000u);
    EXPECT_EQ(image.GetPixel(6, 8), 0xffffffffu);
    EXPECT_EQ(image.GetPixel(5, 9) >> 24, 0xffu);
    CImage32 flat(20, 20);
    flat.Fill(0);
    DrawGuideLine32(flat, 2, 5, 15, 5, 0xffff0000u, 0xffffffffu, 255);
    EXPECT_EQ(flat.GetPixel(8, 5), 0xffff0000u);
    EXPECT_EQ(flat.GetPixel(8, 6), 0xffffffffu);
}

TEST(RubberBandTest, CircleOutlineStaysOnItsCircle)
{
    CImage32 image(64, 64);
    image.Fill(0);
    const double r = 20.0;
    const int plotted = DrawCircleOutline32(image, 32, 32, r, 0xff000000u, 255);
    EXPECT_GT(plotted, 100);
    int found = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if ((image.GetPixel(x, y) >> 24) == 0)
                continue;
            ++found;
            // Both points are taken at pixel centres, so the halves cancel and a pixel at (52, 32)
            // is exactly 20 away. One pixel of slack covers the rounding to the grid.
            const double d = std::hypot(x + 0.5 - 32.5, y + 0.5 - 32.5);
            EXPECT_NEAR(d, r, 1.0) << x << "," << y;
        }
    }
    // Pixels are counted in the image as well, since plotting the same pixel twice would raise the
    // returned number without making a fuller circle. The way round is about 126 pixels long.
    EXPECT_GE(found, 100);
    CImage32 tiny(8, 8);
    tiny.Fill(0);
    // A radius this small plots nothing and answers 0.
    EXPECT_EQ(DrawCircleOutline32(tiny, 4, 4, 0.05, 0xff000000u, 255), 0);
}

}  // namespace tool_controller_test
} // namespace vorn::test
