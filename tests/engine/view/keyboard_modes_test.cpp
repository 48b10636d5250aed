// Held keys, given as Qt key events, switch the controller's modifier mode,
// and the modes change what the pointer does.
#include "tests/engine/view/editor_fixture.h"

#include "engine/view/keyboard_modes.h"

#include <string>
#include <vector>

namespace vorn::test {
namespace keyboard_modes_test {

// Drives the editor fixture with synthetic key and mouse events and checks the tool state, the
// view transform and the document that result. Key presses and releases change the set of held
// keys, the modifier mode follows from that set, and pointer events are then read under that mode.
// Several tests go through more than one combination on a single fixture, so keys have to be
// released before the next case or they would join its combination.
struct TModeRow {
    const char* what;
    // Pressed in this order and released in reverse; an empty list leaves the mode at kModeNone.
    std::vector<int> keys;
    // Decides the outcome for Shift alone: kModeStraightLine inside, kModeNone outside.
    bool pointerInside;
    int mode;
};

TEST_F(EditorTest, HeldKeysSelectTheModifierMode)
{
    // A combination with no mode of its own gives kModeNone instead of falling back to a part of
    // it: Space+Ctrl zooms in, but adding Shift selects nothing, and A+Shift is neither layer pick
    // nor straight line. The Space+Alt row presses Alt first, so a mode must also give way to a
    // later key.
    const std::vector<TModeRow> rows = {
        {"nothing", {}, true, kModeNone},
        {"Space", {Qt::Key_Space}, true, kModeScroll},
        {"Space+Shift", {Qt::Key_Space, Qt::Key_Shift}, true, kModeRotate},
        {"Space+Alt", {Qt::Key_Alt, Qt::Key_Space}, true, kModeRotate},
        {"non-convert", {Qt::Key_Muhenkan}, true, kModeRotate},
        {"Ctrl+Alt", {Qt::Key_Control, Qt::Key_Alt}, true, kModeBrushSize},
        {"Space+Ctrl", {Qt::Key_Space, Qt::Key_Control}, true, kModeZoomIn},
        {"Space+Ctrl+Alt", {Qt::Key_Space, Qt::Key_Control, Qt::Key_Alt}, true, kModeZoomOut},
        {"Space+Ctrl+Shift", {Qt::Key_Space, Qt::Key_Control, Qt::Key_Shift}, true, kModeNone},
        {"Alt", {Qt::Key_Alt}, true, kModeColourPick},
        {"Shift inside", {Qt::Key_Shift}, true, kModeStraightLine},
        {"Shift outside", {Qt::Key_Shift}, false, kModeNone},
        {"A", {Qt::Key_A}, true, kModeLayerPick},
        {"Ctrl", {Qt::Key_Control}, true, kModeNone},
        {"A+Shift", {Qt::Key_A, Qt::Key_Shift}, true, kModeNone},
    };
    for (const TModeRow& row : rows) {
        View().SetPointerInside(row.pointerInside);
        for (int key : row.keys)
            Press(key);
        EXPECT_EQ(Tools().modifierMode, row.mode) << row.what;
        // The mode stored by the key events must agree with one derived afresh from the same held
        // keys.
        EXPECT_EQ(DeriveModifierMode(*Tools().modifierQuery, row.pointerInside), row.mode) << row.what;
        for (auto it = row.keys.rbegin(); it != row.keys.rend(); ++it)
            Release(*it);
        EXPECT_EQ(Tools().modifierMode, kModeNone) << row.what;
        EXPECT_TRUE(Tools().NoKeyHeld()) << row.what;
    }
}

TEST_F(EditorTest, ReleasingOneKeyOfACombinationFallsBackToTheRest)
{
    Press(Qt::Key_Space);
    Press(Qt::Key_Control);
    Press(Qt::Key_Alt);
    EXPECT_EQ(Tools().modifierMode, kModeZoomOut);
    Release(Qt::Key_Alt);
    EXPECT_EQ(Tools().modifierMode, kModeZoomIn);
    Release(Qt::Key_Control);
    EXPECT_EQ(Tools().modifierMode, kModeScroll);
    // Falling back to scroll must arm it as well as set the mode; releasing Space disarms it.
    EXPECT_EQ(Tools().shapeTools->scrollArmed, 1);
    Release(Qt::Key_Space);
    EXPECT_EQ(Tools().modifierMode, kModeNone);
    EXPECT_EQ(Tools().shapeTools->scrollArmed, 0);
}

TEST_F(EditorTest, AutoRepeatsAndStrayReleasesChangeNothing)
{
    // The last argument marks an auto-repeat. Without a first press it must not make Space count
    // as held.
    EXPECT_EQ(Key(QEvent::KeyPress, Qt::Key_Space, true), 0);
    EXPECT_FALSE(Tools().IsKeyDown(kKeySpace));
    // A marker text: releasing Alt, which was never down, leaves it alone, while the real release
    // of Space below empties it.
    Tools().auxText = L"kept";
    EXPECT_EQ(Release(Qt::Key_Alt), 0);
    EXPECT_EQ(Tools().auxText, L"kept");
    Press(Qt::Key_Space);
    EXPECT_EQ(Key(QEvent::KeyPress, Qt::Key_Space, true), 0);
    EXPECT_EQ(Tools().modifierMode, kModeScroll);
    Release(Qt::Key_Space);
    EXPECT_TRUE(Tools().auxText.empty());
}

TEST_F(EditorTest, SpaceDragScrollsTheViewInsteadOfPainting)
{
    Press(Qt::Key_Space);
    double docX = 0.0;
    double docY = 0.0;
    // Taken before the drag, since the scroll changes what this view position maps to.
    View().ViewToDoc(40, 40, docX, docY);
    Mouse(QEvent::MouseButtonPress, 40, 40);
    Mouse(QEvent::MouseMove, 70, 55);
    const int flags = Mouse(QEvent::MouseButtonRelease, 70, 55);
    Release(Qt::Key_Space);

    EXPECT_EQ(CountPaintedPixels(), 0);
    EXPECT_FALSE(Tools().strokeTool->strokePending);
    EXPECT_NE(flags & UpdateFlags::NAVI, 0);
    // The document point that was under the press follows the pointer.
    double movedX = 0.0;
    double movedY = 0.0;
    View().ViewToDoc(70, 55, movedX, movedY);
    EXPECT_NEAR(movedX, docX, 1.0);
    EXPECT_NEAR(movedY, docY, 1.0);
}

TEST_F(EditorTest, SpaceCtrlClickZoomsInAndWithAltOut)
{
    const double zoom = View().transform->zoom;
    Press(Qt::Key_Space);
    Press(Qt::Key_Control);
    Mouse(QEvent::MouseButtonPress, 50, 50);
    // Masked and compared with the whole constant, so each of its bits must be set.
    EXPECT_EQ(Mouse(QEvent::MouseButtonRelease, 50, 50) & kToolUpdateZoom, kToolUpdateZoom);
    const double zoomedIn = View().transform->zoom;
    EXPECT_GT(zoomedIn, zoom);
    // Space and Ctrl are still down, so adding Alt turns the next click into a zoom out, which
    // must bring back the starting zoom.
    Press(Qt::Key_Alt);
    Mouse(QEvent::MouseButtonPress, 50, 50);
    Mouse(QEvent::MouseButtonRelease, 50, 50);
    EXPECT_DOUBLE_EQ(View().transform->zoom, zoom);
    Release(Qt::Key_Alt);
    Release(Qt::Key_Control);
    Release(Qt::Key_Space);
    EXPECT_EQ(CountPaintedPixels(), 0);
}

TEST_F(EditorTest, KeysThatBlockStrokes)
{
    struct TRow {
        const char* what;
        int key;
    };
    const TRow rows[] = {{"A", Qt::Key_A}, {"Alt", Qt::Key_Alt}, {"Shift", Qt::Key_Shift},
                         {"non-convert", Qt::Key_Muhenkan}};
    // The rows share one document, so a stroke let through by one key would also fail the rows
    // after it.
    for (const TRow& row : rows) {
        Press(row.key);
        Mouse(QEvent::MouseButtonPress, 30, 30);
        Mouse(QEvent::MouseMove, 60, 40);
        Mouse(QEvent::MouseButtonRelease, 60, 40);
        Release(row.key);
        EXPECT_EQ(CountPaintedPixels(), 0) << row.what;
        EXPECT_EQ(History().count, 0) << row.what;
    }
}

TEST_F(EditorTest, TappingNonConvertResetsTheAngle)
{
    View().transform->SetAngle(0.5);
    Press(Qt::Key_Muhenkan);
    EXPECT_EQ(Tools().modifierMode, kModeRotate);
    // No pointer event comes between press and release, which makes this a tap; the release
    // reports the view change.
    EXPECT_EQ(Release(Qt::Key_Muhenkan) & UpdateFlags::NAVI, UpdateFlags::NAVI);
    EXPECT_EQ(View().transform->angle, 0.0);
}

TEST_F(EditorTest, EscapeCancelsAGuideDrawing)
{
    TSnapSettings& snap = *Tools().SnapSettings();
    // The backup differs from the points being drawn, so a single point with x of 1 after Escape
    // shows that the backup replaced both of them.
    snap.curveBackup.Push(1.0, 2.0);
    snap.curvePoints.Push(5.0, 6.0);
    snap.curvePoints.Push(7.0, 8.0);
    snap.editing = true;
    Tools().polygonPoints.push_back(TPointD{3.0, 4.0});
    EXPECT_EQ(Press(Qt::Key_Escape), UpdateFlags::SNAP);
    EXPECT_FALSE(snap.editing);
    ASSERT_EQ(snap.curvePoints.Size(), 1u);
    EXPECT_EQ(snap.curvePoints[0].x, 1.0);
    EXPECT_TRUE(Tools().polygonPoints.empty());
    Release(Qt::Key_Escape);
    // Nothing is left to cancel, so the second Escape reports no update.
    EXPECT_EQ(Press(Qt::Key_Escape), 0);
}

TEST_F(EditorTest, EdgeStrokesKeepTheirMaskPlanesWhileCtrlIsHeld)
{
    CBrushInfo& brush = ToolSettings().brushDefault;
    brush.SetType(kBrushEdge);
    ASSERT_TRUE(brush.IsFullOpacityFixed());
    Press(Qt::Key_Control);
    Tools().BeginEdgeStrokePlanes(Document(), brush);
    EXPECT_TRUE(GetCurrentTool()->keepEdgeStroke);
    ASSERT_TRUE(Document().workBuffer.plane8B.Resize(64, 64));
    // A marker pixel: it outlives the end of the stroke while Ctrl is held, and is cleared once
    // Ctrl is released.
    Document().workBuffer.plane8B.SetPixel(3, 3, 200);
    Tools().EndEdgeStrokePlanes(Document());
    EXPECT_EQ(Document().workBuffer.plane8B.GetPixel(3, 3), 200);
    Release(Qt::Key_Control);
    EXPECT_FALSE(GetCurrentTool()->keepEdgeStroke);
    EXPECT_EQ(Document().workBuffer.plane8B.GetPixel(3, 3), 0);
}

}  // namespace keyboard_modes_test
} // namespace vorn::test
