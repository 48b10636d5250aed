// Defining and adjusting the drawing guides with the pointer, through the
// editor like the canvas window drives it.
#include "tests/engine/view/editor_fixture.h"

#include "engine/document/vector_object.h"
#include "engine/scene3d/scene3d.h"
#include "engine/support/numeric.h"
#include "engine/support/overlay_queue.h"
#include "engine/view/snap_guide_edit.h"

#include <cmath>

namespace vorn::test {
namespace snap_guide_edit_test {

// Checks the drawing guides by sending pointer and key events through the editor and reading the
// snap settings they change. While a guide is being edited, moves and clicks define it and a final
// press, click or double-click ends the editing; afterwards moves must leave it alone. The
// settings live in the engine context, so each test starts from values set here and switches the
// guide off at the end. Curve controls get their rectangles from drawing, so those tests redraw
// before they aim at a button or handle. Several tests also check that no pixel was painted,
// because the same presses could otherwise start a stroke.
class SnapGuideEditTest : public EditorTest {
protected:
    TSnapSettings& Snap() { return *GetEngineContext()->snap; }

    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the snap settings are touched
        // only in between.
        EditorTest::SetUp();
        TSnapSettings& snap = Snap();
        snap.fourPointCount = 0;
        snap.parallelAngle = kPi / 4.0;
        snap.directionX = snap.directionY = 0;
        snap.centreX = snap.centreY = 10;
        snap.curvePanelRect = TRect();
        snap.scaleHandleH = snap.scaleHandleV = snap.scaleHandleHV = TRect();
        // Drag states are cleared as well, so that a drag left open elsewhere cannot capture the
        // first press of a test.
        snap.moveCurveDrag = snap.rotateDrag = snap.pointDrag = false;
        snap.scaleDragH = snap.scaleDragV = snap.scaleDragHV = false;
        snap.usePivot = false;
        snap.noScaleWhileRotating = false;
    }

    void TearDown() override
    {
        Snap().snapKind = 0;
        Snap().editing = false;
        EditorTest::TearDown();
    }

    void Click(double x, double y, Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonPress, x, y, button);
        Mouse(QEvent::MouseButtonRelease, x, y, button);
    }

    // Sends two moves, one of them at the midpoint, so that code adding up steps is exercised as
    // well as code using only the end point. The result holds the flags of the release alone.
    int DragTo(double x0, double y0, double x1, double y1)
    {
        Mouse(QEvent::MouseButtonPress, x0, y0);
        Mouse(QEvent::MouseMove, (x0 + x1) / 2, (y0 + y1) / 2);
        Mouse(QEvent::MouseMove, x1, y1);
        return Mouse(QEvent::MouseButtonRelease, x1, y1);
    }
};

TEST(SnapGuideEdit_ParallelAngle, FoldsAndRoundsToFifteenDegrees)
{
    struct Case {
        double degrees;
        bool ctrl;
        double expected;
    };
    // A line looks the same when turned by 180 degrees, so angles fold into the range above -90 up
    // to and including 90: 100 becomes -80 and -90 becomes 90. With Ctrl the nearest multiple of
    // 15 wins: 52 / 15 = 3.47 gives 45, 53 / 15 = 3.53 gives 60, and -8 goes to -15.
    for (const Case& c : {Case{52, true, 45}, Case{53, true, 60}, Case{100, false, -80}, Case{-100, false, 80},
                          Case{90, false, 90}, Case{-90, false, 90}, Case{-7, true, 0}, Case{-8, true, -15},
                          Case{30, false, 30}}) {
        // The function takes a direction rather than an angle, so each case is turned into its
        // cosine and sine first.
        const double a = DegToRad(c.degrees);
        EXPECT_NEAR(RadToDeg(ParallelGuideAngle(std::cos(a), std::sin(a), c.ctrl)), c.expected, 1e-9)
            << c.degrees << (c.ctrl ? " with Ctrl" : "");
    }
}

TEST_F(SnapGuideEditTest, ParallelAngleFollowsThePointerUntilAPress)
{
    Snap().snapKind = kSnapParallel;
    Snap().editing = true;
    Snap().directionX = 80;
    Snap().directionY = 64;
    // 20 right and 20 up from the direction point: -45 degrees.
    GetOverlayQueue().Clear();
    // No button is held, as the guide follows a hovering pointer. Since y grows downwards, a
    // pointer above the direction point gives a negative angle.
    Mouse(QEvent::MouseMove, 100, 44, Qt::NoButton);
    EXPECT_NEAR(RadToDeg(Snap().parallelAngle), -45.0, 1e-9);
    // The line from the direction point to the pointer shows over the view.
    ASSERT_FALSE(GetOverlayQueue().lines.empty());
    const TOverlayShape& line = GetOverlayQueue().lines.front();
    EXPECT_EQ(line.x0, 80);
    EXPECT_EQ(line.y0, 64);
    EXPECT_EQ(line.x1, 100);
    EXPECT_EQ(line.y1, 44);
    GetOverlayQueue().Clear();
    // With Ctrl: 52 degrees becomes 45.
    Press(Qt::Key_Control);
    Mouse(QEvent::MouseMove, 80 + 100 * std::cos(DegToRad(52)), 64 + 100 * std::sin(DegToRad(52)), Qt::NoButton);
    Release(Qt::Key_Control);
    EXPECT_NEAR(RadToDeg(Snap().parallelAngle), 45.0, 1e-9);
    // The press takes the angle where it happens and ends the editing.
    const int before = History().count;
    // The press lies at 30 degrees, away from the last hover at 52, so a result of 30 shows that
    // the press itself sets the angle.
    const double px = 80 + 50 * std::cos(DegToRad(30));
    const double py = 64 + 50 * std::sin(DegToRad(30));
    EXPECT_EQ(Mouse(QEvent::MouseButtonPress, px, py) & UpdateFlags::SNAP, UpdateFlags::SNAP);
    Mouse(QEvent::MouseButtonRelease, px, py);
    EXPECT_FALSE(Snap().editing);
    EXPECT_NEAR(RadToDeg(Snap().parallelAngle), 30.0, 1e-6);
    Mouse(QEvent::MouseMove, 100, 44, Qt::NoButton);
    EXPECT_NEAR(RadToDeg(Snap().parallelAngle), 30.0, 1e-6) << "after the editing the pointer leaves it";
    EXPECT_EQ(History().count, before);
    EXPECT_EQ(CountPaintedPixels(), 0) << "a press that ends the editing paints nothing";
}

TEST_F(SnapGuideEditTest, CentreOfRadialAndCircleGuidesFollowsThePointer)
{
    for (int kind : {kSnapRadial, kSnapCircle}) {
        Snap().snapKind = kind;
        Snap().editing = true;
        Mouse(QEvent::MouseMove, 33.7, 41.2, Qt::NoButton);
        // The centre is kept in whole pixels with the fraction cut off: 33.7 becomes 33, not 34.
        EXPECT_EQ(Snap().centreX, 33) << kind;
        EXPECT_EQ(Snap().centreY, 41) << kind;
        Click(90, 95);
        EXPECT_FALSE(Snap().editing) << kind;
        EXPECT_EQ(Snap().centreX, 90) << kind;
        // Editing is over, so this move must not carry the centre along; y stays at the clicked
        // 95.
        Mouse(QEvent::MouseMove, 20, 20, Qt::NoButton);
        EXPECT_EQ(Snap().centreY, 95) << kind;
    }
}

TEST_F(SnapGuideEditTest, FourClicksPlaceTheTwoLinesAndARightClickTakesOneBack)
{
    Snap().snapKind = kSnapFour;
    Snap().editing = true;
    Snap().fourPointCount = 7; // out of range: starts again
    Click(10, 10);
    Click(60, 40);
    // Where the right click lands does not matter. It places no point of its own but removes the
    // last one, (60, 40), taking the count from 2 to 1.
    Click(10, 120, Qt::RightButton);
    EXPECT_EQ(Snap().fourPointCount, 1);
    Click(60, 40);
    Click(10, 120);
    EXPECT_TRUE(Snap().editing);
    Click(60, 90);
    // The fourth point completes the second line and ends the editing without a further click.
    EXPECT_FALSE(Snap().editing);
    ASSERT_EQ(Snap().fourPointCount, 4);
    const TPointD expected[4] = {{10, 10}, {60, 40}, {10, 120}, {60, 90}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(Snap().fourPoints[i].x, expected[i].x, 1e-9);
        EXPECT_NEAR(Snap().fourPoints[i].y, expected[i].y, 1e-9);
    }
    EXPECT_EQ(CountPaintedPixels(), 0);
    // The drawing of the guide finds where the lines meet: slopes 0.6 and
    // -0.6 from x = 10 cross at x = 10 + 110 / 1.2.
    View().Redraw();
    // The lines are 110 apart at x = 10 and close by 1.2 per pixel, so they meet at x = 101.67 and
    // y = 65. The fraction is cut off, which gives 101.
    EXPECT_EQ(Snap().vanishX, static_cast<int>(10 + 110 / 1.2));
    EXPECT_EQ(Snap().vanishY, static_cast<int>(10 + 0.6 * 110 / 1.2));
}

TEST_F(SnapGuideEditTest, CurvePointsByClicksAndADoubleClickEndsTheCurve)
{
    Snap().snapKind = kSnapCurve;
    Snap().editing = true;
    // The backup stands for the previous curve. Its coordinates differ from every click below, so
    // a restored curve can be told from a newly clicked one.
    Snap().curveBackup.Push(1, 1);
    Snap().curveBackup.Push(2, 2);
    Snap().curveBackup.Push(3, 3);
    Click(20, 20);
    Click(60, 30);
    Click(90, 90, Qt::RightButton);
    EXPECT_EQ(Snap().curvePoints.Size(), 1u);
    Click(60, 30);
    // Two points only: the double-click brings the previous curve back.
    EXPECT_EQ(Tools().OnDoubleClickRelease() & UpdateFlags::SNAP, UpdateFlags::SNAP);
    EXPECT_FALSE(Snap().editing);
    ASSERT_EQ(Snap().curvePoints.Size(), 3u);
    EXPECT_EQ(Snap().curvePoints[2].x, 3);

    Snap().editing = true;
    Snap().curvePoints.Clear();
    // Three points are enough for a curve, so this time the double-click keeps them and leaves the
    // curve open.
    for (const TPointD& p : {TPointD{20, 20}, TPointD{60, 30}, TPointD{100, 80}})
        Click(p.x, p.y);
    Tools().OnDoubleClickRelease();
    EXPECT_FALSE(Snap().editing);
    ASSERT_EQ(Snap().curvePoints.Size(), 3u);
    EXPECT_EQ(Snap().curveBackup.Size(), 3u);
    EXPECT_FALSE(Snap().curveClosed);
    EXPECT_EQ(CountPaintedPixels(), 0);
}

TEST_F(SnapGuideEditTest, CtrlDragMakesAnEllipseOnlyWhenItHasArea)
{
    Snap().snapKind = kSnapCurve;
    Snap().editing = true;
    Press(Qt::Key_Control);
    // 6 x 6: |rx| x |ry| = 9, not above it.
    EXPECT_EQ(DragTo(40, 40, 46, 46), UpdateFlags::SNAP);
    EXPECT_TRUE(Snap().editing);
    EXPECT_FALSE(Snap().curveClosed);

    // The drag spans the box from (40, 30) to (120, 90), so the ellipse has its centre at (80, 60)
    // and radii 40 and 30, a product of 1200.
    EXPECT_EQ(DragTo(40, 30, 120, 90), UpdateFlags::SNAP);
    Release(Qt::Key_Control);
    EXPECT_FALSE(Snap().editing);
    EXPECT_TRUE(Snap().curveClosed);
    EXPECT_TRUE(Snap().curveByCtrlDrag);
    ASSERT_EQ(Snap().curvePoints.Size(), 33u);
    for (const TPointD& p : Snap().curvePoints) {
        // Dividing by the radii maps the ellipse onto a unit circle, where each point must satisfy
        // u * u + v * v = 1.
        const double u = (p.x - 80) / 40;
        const double v = (p.y - 60) / 30;
        EXPECT_NEAR(u * u + v * v, 1.0, 1e-9);
    }
    EXPECT_EQ(Snap().curveBackup.Size(), 33u);
    EXPECT_EQ(CountPaintedPixels(), 0);
}

TEST_F(SnapGuideEditTest, ShapePointsSnapToTheGridOnlyWhileItIsShown)
{
    CEngineSettings& settings = *GetEngineContext()->settings;
    settings.gridUnit = 0;
    // A spacing of 100 with 4 subdivisions puts grid lines every 25 pixels.
    settings.gridPixelX = settings.gridPixelY = 100;
    settings.gridSub = 4;
    Snap().gridSnap = 1;
    struct Case {
        bool shown;
        double press;
        double move;
        double pressSnapped;
        double moveSnapped;
    };
    // With the grid shown, 37.6 is nearer to 50 than to 25, while 37.5, exactly halfway, goes down
    // to 25. With the grid hidden the points only round to whole pixels: 37.6 becomes 38 and 62.4
    // becomes 62.
    for (const Case& c : {Case{true, 37.6, 62.4, 50, 50}, Case{true, 37.5, 63.0, 25, 75},
                          Case{false, 37.6, 62.4, 38, 62}}) {
        settings.showGrid = c.shown;
        Mouse(QEvent::MouseButtonPress, c.press, c.press);
        EXPECT_EQ(Tools().shapeTools->pressSnapDocX, c.pressSnapped) << c.press;
        EXPECT_EQ(Tools().shapeTools->pressSnapDocY, c.pressSnapped) << c.press;
        Mouse(QEvent::MouseMove, c.move, c.move);
        EXPECT_EQ(Tools().shapeTools->snapDocX, c.moveSnapped) << c.move;
        Mouse(QEvent::MouseButtonRelease, c.move, c.move);
    }
    Snap().gridSnap = 0;
    settings.showGrid = false;
}

TEST_F(SnapGuideEditTest, ThreeDGuidePicksTheSceneObjectUnderThePointer)
{
    CMangaVectorObject* object = AddSceneObject(TRect(10, 8, 140, 112));
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->scene->AddBox(0xff0000ffu), nullptr);
    ASSERT_NE(object->scene->AddBox(0xff00ff00u), nullptr);
    // A point over an object that is not the current one, as the scene's
    // own pick sees it.
    int targetX = -1;
    int targetY = -1;
    int target = -1;
    // The pick works in coordinates of the object's own box, so the rectangle starts at 0, and the
    // box position is added back when a hit is turned into a pointer position.
    const TRect local(0, 0, object->box.width, object->box.height);
    for (int y = 0; y < local.height && target < 0; y += 4)
        for (int x = 0; x < local.width && target < 0; x += 4) {
            const int hit = object->view3d.PickObject(local, x, y);
            // The current object is passed over, since hovering it would change nothing and the
            // test would pass without any pick.
            if (hit >= 0 && hit != object->scene->CurrentIndex()) {
                target = hit;
                targetX = object->box.x + x;
                targetY = object->box.y + y;
            }
        }
    // Without a target the coordinates would still be -1 and the move below would miss the object.
    ASSERT_GE(target, 0) << "no other object under any point of the box";
    Snap().snapKind = kSnap3D;
    Snap().editing = true;
    Mouse(QEvent::MouseMove, targetX, targetY, Qt::NoButton);
    EXPECT_EQ(object->scene->CurrentIndex(), target);
    EXPECT_EQ(object->scene->objects.SelectedCount(), 1);
}

// Starts with a finished open curve of three points, its backup equal to it and editing off, which
// is the state in which the panel's buttons and handles answer the pointer. The redraw at the end
// of the setup fills in their rectangles; before it they are empty.
class CurveControlsTest : public SnapGuideEditTest {
protected:
    void SetUp() override
    {
        SnapGuideEditTest::SetUp();
        // A fresh layout of the panel comes from drawing the guide.
        TSnapSettings& snap = Snap();
        snap.snapKind = kSnapCurve;
        snap.editing = false;
        snap.curvePoints.Clear();
        for (const TPointD& p : {TPointD{5, 60}, TPointD{65, 80}, TPointD{125, 70}})
            snap.curvePoints.Push(p);
        snap.curveBackup = snap.curvePoints;
        View().Redraw();
    }

    static TPointD Centre(const TRect& r) { return TPointD{r.x + r.width / 2.0, r.y + r.height / 2.0}; }
};

TEST_F(CurveControlsTest, DrawingLaysOutThePanelAboveTheCurve)
{
    const TSnapSettings& snap = Snap();
    // Points span 120 x 20: 150 wide with the margin, so not widened.
    EXPECT_EQ(snap.curvePanelRect.width, 150);
    // The margin is 15 on each side: the leftmost point at x = 5 puts the panel at -10, partly
    // outside the view, and the topmost point at y = 60 puts its bottom edge at 45.
    EXPECT_EQ(snap.curvePanelRect.x, 5 - 15);
    EXPECT_EQ(snap.curvePanelRect.y + snap.curvePanelRect.height, 60 - 15);
    EXPECT_FALSE(snap.curveViewPolyline.Empty());
    EXPECT_TRUE(snap.curvePanelRect.ContainsRect(snap.curveButtons[0].rect));
    // From left to right the buttons stand in the order 3, 1, 2, 0, so an index says nothing about
    // the position.
    EXPECT_LT(snap.curveButtons[3].rect.x, snap.curveButtons[1].rect.x);
    EXPECT_LT(snap.curveButtons[1].rect.x, snap.curveButtons[2].rect.x);
    EXPECT_LT(snap.curveButtons[2].rect.x, snap.curveButtons[0].rect.x);
}

TEST_F(CurveControlsTest, PanelButtonsFlipAndSwitchTheGuideOff)
{
    const TPointD flipV = Centre(Snap().curveButtons[1].rect);
    EXPECT_EQ(Mouse(QEvent::MouseButtonPress, flipV.x, flipV.y), 0x100);
    Mouse(QEvent::MouseButtonRelease, flipV.x, flipV.y);
    // The flip mirrors y within the span of 60 to 80, so y becomes 140 - y: 60 turns into 80 and
    // 80 into 60. The horizontal flip below does the same with 130 - x, taking 5 to 125.
    EXPECT_EQ(Snap().curvePoints[0].y, 80);
    EXPECT_EQ(Snap().curvePoints[1].y, 60);
    // The rectangle is read only now, after the first flip, so the click aims at the button's
    // current place.
    const TPointD flipH = Centre(Snap().curveButtons[2].rect);
    Click(flipH.x, flipH.y);
    EXPECT_EQ(Snap().curvePoints[0].x, 125);
    EXPECT_EQ(CountPaintedPixels(), 0);
    const TPointD off = Centre(Snap().curveButtons[0].rect);
    EXPECT_EQ(Mouse(QEvent::MouseButtonPress, off.x, off.y), UpdateFlags::SNAP);
    Mouse(QEvent::MouseButtonRelease, off.x, off.y);
    EXPECT_EQ(Snap().snapKind, kSnapOff);
}

TEST_F(CurveControlsTest, DragsMoveScaleAndTurnTheCurve)
{
    const TPointList original = Snap().curvePoints;
    // The bar right of the flip buttons moves the whole curve.
    const TRect& panel = Snap().curvePanelRect;
    const TRect& flipH = Snap().curveButtons[2].rect;
    // The grab point is copied into plain numbers before the drag, because panel and flipH are
    // references into settings that may change during it.
    const double grabX = flipH.x + flipH.width + 10;
    const double grabY = panel.y + panel.height / 2.0;
    DragTo(grabX, grabY, grabX - 5, grabY + 5);
    EXPECT_FALSE(Snap().moveCurveDrag);
    for (std::size_t i = 0; i < original.Size(); ++i) {
        EXPECT_NEAR(Snap().curvePoints[i].x, original[i].x - 5, 1e-9);
        EXPECT_NEAR(Snap().curvePoints[i].y, original[i].y + 5, 1e-9);
    }
    EXPECT_EQ(Snap().curveBackup.Size(), original.Size());

    // The horizontal handle scales x about the mean of the points.
    View().Redraw();
    const TPointList moved = Snap().curvePoints;
    const TPointD h = Centre(Snap().scaleHandleH);
    double meanX = 0;
    for (const TPointD& p : moved)
        meanX += p.x / 3.0;
    const double pressDistance = h.x - meanX;
    Mouse(QEvent::MouseButtonPress, h.x, h.y);
    Mouse(QEvent::MouseMove, meanX + 2 * pressDistance, h.y);
    Mouse(QEvent::MouseButtonRelease, meanX + 2 * pressDistance, h.y);
    EXPECT_FALSE(Snap().scaleDragH);
    double meanY = 0;
    for (const TPointD& p : moved)
        meanY += p.y / 3.0;
    // The scale is the ratio of the pointer's full distances from the mean, now and at the press.
    // The height difference counts in both, so doubling the horizontal distance gives less than 2
    // when the handle is not level with the mean.
    const double s = std::hypot(2 * pressDistance, h.y - meanY) / std::hypot(pressDistance, h.y - meanY);
    for (std::size_t i = 0; i < moved.Size(); ++i) {
        EXPECT_NEAR(Snap().curvePoints[i].x, meanX + s * (moved[i].x - meanX), 1e-6);
        // The horizontal handle applies the scale to x alone.
        EXPECT_NEAR(Snap().curvePoints[i].y, moved[i].y, 1e-9);
    }
    EXPECT_EQ(CountPaintedPixels(), 0);
    EXPECT_EQ(History().count, 0);
}

TEST_F(CurveControlsTest, RotateDragTurnsAboutThePivotWithoutScalingUnderCtrl)
{
    Snap().usePivot = true;
    Snap().pivotX = 80;
    Snap().pivotY = 70;
    const TPointList original = Snap().curvePoints;
    const TPointD r = Centre(Snap().curveButtons[3].rect);
    Mouse(QEvent::MouseButtonPress, r.x, r.y);
    EXPECT_TRUE(Snap().rotateDrag);
    // Ctrl goes down after the press has started the rotation. It keeps the size fixed, although
    // the pointer's distance from the pivot changes during the drag.
    Press(Qt::Key_Control);
    // The turn is the angle swept about the pivot since the press.
    Mouse(QEvent::MouseMove, 120, 70);
    Mouse(QEvent::MouseMove, 80, 110);
    Release(Qt::Key_Control);
    // Only the press and the last position count. The pointer ends straight below the pivot, at 90
    // degrees, and the angle of the press is subtracted; the stop at (120, 70) adds nothing.
    const double turn = std::atan2(110.0 - 70, 0.0) - std::atan2(r.y - 70, r.x - 80);
    for (std::size_t i = 0; i < original.Size(); ++i) {
        const double ox = original[i].x - 80;
        const double oy = original[i].y - 70;
        EXPECT_NEAR(Snap().curvePoints[i].x, 80 + ox * std::cos(turn) - oy * std::sin(turn), 1e-6);
        EXPECT_NEAR(Snap().curvePoints[i].y, 70 + ox * std::sin(turn) + oy * std::cos(turn), 1e-6);
    }
    Mouse(QEvent::MouseButtonRelease, 80, 110);
    EXPECT_FALSE(Snap().rotateDrag);
    // The release leaves the turn in the points themselves and sets the running angle back to 0,
    // so the next drag starts afresh.
    EXPECT_EQ(Snap().rotation, 0.0);
}

} // namespace snap_guide_edit_test
} // namespace vorn::test
