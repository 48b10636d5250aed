// The curve guide defined, moved and drawn along with the mouse on the real
// canvas window; what it shows and what a stroke does checked through the
// engine.
#include "ui/canvas/widget_child.h"

#include "engine/brush/brush_types.h"
#include "engine/brush/current_tool.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/snap_settings.h"
#include "engine/edit/engine_context.h"
#include "engine/history/manga_history.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"
#include "platform/key_state.h"
#include "tests/support/artifacts.h"
#include "tests/support/plain_pen.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace snap_guide_canvas_test {

// Drives the curve, parallel and comic page guides through Qt mouse events on a shown window, then
// reads the snap settings, the display image, the layer's pixels and the undo count. SetUp puts
// the shared engine settings and tools into a known state, makes the document, and leaves an empty
// curve guide in editing mode. The curve test goes on from there, while the other two switch the
// snap kind themselves. At, Send and Drag turn document positions into pointer events. The display
// and the guide's view geometry are read after a Redraw, because drawing brings them up to date.
class SnapGuideCanvas : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Key state, settings and tools are reached through free functions rather than fixture
        // members, so what an earlier test left in them has to be reset here.
        vorn::KeyStateService().Clear();
        vorn::CEngineContext& context = *vorn::GetEngineContext();
        context.settings->selectPenMode = false;
        context.settings->showGrid = false;
        vorn::CToolSettings& tools = *context.tools;
        // Half of this 5.0 is the 2.5 in the curve test's ink tolerance, so the two change
        // together.
        vorn::test::UsePlainPen(tools, 5.0);
        tools.ResetColors();
        tools.strokeShape = vorn::kStrokeFreehand;
        vorn::GetCurrentTool()->Clear();
        // A fatal failure here also keeps the test body from running, which matters because View
        // and Snap dereference the editor's view and document.
        ASSERT_TRUE(window.newDocument(300, 200, 72, 2));
        window.setReady(true);
        window.resize(360, 280);
        window.show();
        window.updateLayout();
        View().Redraw();
        vorn::TSnapSettings& snap = Snap();
        snap.snapKind = vorn::kSnapCurve;
        snap.editing = true;
        snap.curvePoints.Clear();
        snap.curveBackup.Clear();
        snap.curveClosed = false;
        snap.curveByCtrlDrag = false;
        snap.usePivot = false;
    }

    void TearDown() override
    {
        // Runs while the window still exists, as Snap reaches its settings through the window's
        // document.
        Snap().snapKind = vorn::kSnapOff;
        Snap().editing = false;
        vorn::GetEngineContext()->settings->showGrid = true;
    }

    vorn::CMangaView& View() { return *window.editor().View(); }
    vorn::TSnapSettings& Snap() { return *window.editor().Document()->snapSettings; }

    // Rounds to whole pixels, so an event can land up to half a pixel from the wanted place on
    // each axis; comparisons of document positions need a tolerance for that. The result is used
    // directly as a window position, which relies on the view starting at the window's top left
    // corner.
    QPoint At(double docX, double docY)
    {
        double x = 0.0;
        double y = 0.0;
        View().DocToView(docX, docY, x, y);
        return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }

    void Send(QEvent::Type type, QPoint p, Qt::MouseButtons held)
    {
        // A move event names no button of its own; the held set is what tells a drag from plain
        // pointing. Delivery is synchronous, so state can be checked as soon as this returns.
        QMouseEvent event(type, p, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
    }

    // Needs at least one point. The first is the press; the last gets both a move and the release,
    // so the drag has reached its end before the button goes up.
    void Drag(const std::vector<QPoint>& points)
    {
        QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            Send(QEvent::MouseMove, points[i], Qt::LeftButton);
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, points.back());
    }

    // A reddish display pixel within two pixels of p.
    bool RedNear(QPoint p)
    {
        // Reads the last drawn picture, so callers redraw first. The square of 5 x 5 pixels
        // absorbs the rounding in At.
        const vorn::CImage32& display = *View().displayImage;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const vorn::TBpp32 c = display.GetPixel(p.x() + dx, p.y() + dy);
                const int r = (c >> 16) & 0xff;
                const int g = (c >> 8) & 0xff;
                // The green limit is what rules out white paper: 0xffffffff has red 255 but also
                // green 255, while 0xffff0000 passes. Blue is not looked at.
                if (r > 200 && g < 120)
                    return true;
            }
        return false;
    }

    WidgetChild window{nullptr};
};

TEST_F(SnapGuideCanvas, ClicksPlaceTheCurveTheBarMovesItAndStrokesFollowIt)
{
    const QPoint a = At(60, 120);
    const QPoint b = At(150, 60);
    const QPoint c = At(240, 120);
    for (const QPoint& p : {a, b, c})
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, p);
    ASSERT_EQ(Snap().curvePoints.Size(), 3u);
    // Built by hand so that only the double-click arrives, without another press before it. It
    // falls on the third point, which the click above has already placed.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, c, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &doubleClick);
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, c);
    EXPECT_FALSE(Snap().editing);
    ASSERT_EQ(Snap().curvePoints.Size(), 3u) << "the double-click adds no point";
    EXPECT_NEAR(Snap().curvePoints[1].x, 150, 1.0);
    EXPECT_NEAR(Snap().curvePoints[1].y, 60, 1.0);
    // Placing guide points is not an edit of the picture and must leave the history empty.
    EXPECT_EQ(window.editor().History()->count, 0);

    // The guide and its panel are on the display.
    View().Redraw();
    EXPECT_TRUE(RedNear(b));
    // These two are fatal because the drag below starts from the panel's rectangle and the ink
    // check measures against the polyline.
    ASSERT_FALSE(Snap().curvePanelRect.IsNull());
    ASSERT_FALSE(Snap().curveViewPolyline.Empty());
    window.grab().save(test_support::artifactsFolder() + QStringLiteral("/snap_curve_guide.png"));

    // Drag the panel's bar: the curve moves with the pointer.
    const vorn::TRect& flip = Snap().curveButtons[2].rect;
    // Twelve pixels right of the third button and halfway down the panel, so that the press takes
    // hold of the bar and not of a button.
    const QPoint grab(flip.x + flip.width + 12, Snap().curvePanelRect.y + Snap().curvePanelRect.height / 2);
    const std::vector<vorn::TPointD> before(Snap().curvePoints.begin(), Snap().curvePoints.end());
    Drag({grab, grab + QPoint(5, 10), grab + QPoint(10, 20)});
    EXPECT_FALSE(Snap().moveCurveDrag);
    // View pixels per document unit, measured over 100 units. The 10 x 20 pixel drag is divided by
    // it: at zoom 1 a point at (150, 60) ends at (160, 80), at zoom 2 at (155, 70).
    const double zoom = 1.0 * (At(100, 0).x() - At(0, 0).x()) / 100.0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(Snap().curvePoints[i].x, before[i].x + 10 / zoom, 0.5);
        EXPECT_NEAR(Snap().curvePoints[i].y, before[i].y + 20 / zoom, 0.5);
    }
    EXPECT_EQ(window.editor().History()->count, 0);

    // A stroke near the moved curve lands on it: one undo step whose ink
    // lies along the curve's drawn polyline.
    // The stroke tool takes no stroke for a moment after the double-click
    // that ended the curve (its trailing press must not paint).
    View().Redraw();
    // Polls while events keep running, for five seconds at most; a drag started too early would
    // leave no undo step.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.editor().Tools()->strokeTool->MayPaint(); }, 5000));
    const vorn::TPointD m = Snap().curvePoints[1];
    // The pointer stays 4 to 14 units off the middle point in y. At m.x it is 10 off, more than
    // the 6.5 allowed below, so ink left on the pointer's own path would fail.
    Drag({At(m.x - 30, m.y + 12), At(m.x - 15, m.y + 6), At(m.x, m.y + 10), At(m.x + 15, m.y + 4),
          At(m.x + 30, m.y + 14)});
    EXPECT_EQ(window.editor().History()->count, 1);
    const vorn::CMangaLayer& layer = *window.editor().Document()->ActiveLayer();
    int ink = 0;
    double worst = 0.0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            // The top byte is alpha, so even the faintest edge pixel of the stroke counts as ink.
            if ((layer.store32.GetPixel(x, y) >> 24) == 0)
                continue;
            ++ink;
            double best = 1e9;
            // Finds the nearest vertex, not the nearest segment, so the spacing of the vertices
            // adds a little to the distance. The vertices are in view pixels and are taken back to
            // document units, then compared with the pixel's centre.
            for (const vorn::TPointD& v : Snap().curveViewPolyline) {
                double dx = 0.0;
                double dy = 0.0;
                View().ViewToDoc(v.x, v.y, dx, dy);
                best = std::min(best, std::hypot(dx - (x + 0.5), dy - (y + 0.5)));
            }
            worst = std::max(worst, best);
        }
    // Without this an empty layer would pass, since worst would stay 0.
    EXPECT_GT(ink, 20);
    EXPECT_LE(worst, 2.5 + 4.0) << "ink strays from the curve";
    View().Redraw();
    window.grab().save(test_support::artifactsFolder() + QStringLiteral("/snap_curve_stroke.png"));
}

TEST_F(SnapGuideCanvas, ParallelAngleIsSetByPointingAndClicking)
{
    vorn::TSnapSettings& snap = Snap();
    snap.snapKind = vorn::kSnapParallel;
    snap.editing = true;
    snap.directionX = 150;
    snap.directionY = 100;
    Send(QEvent::MouseMove, At(190, 70), Qt::NoButton);
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, At(190, 70));
    EXPECT_FALSE(snap.editing);
    // The pointer is 40 right of and 30 above the guide's point (150, 100), about -0.64 radians.
    // Half a pixel of rounding on both axes shifts that by about 0.014 at zoom 1, within the
    // tolerance.
    EXPECT_NEAR(snap.parallelAngle, std::atan2(-30.0, 40.0), 0.03);
    EXPECT_EQ(window.editor().History()->count, 0);
    View().Redraw();
    window.grab().save(test_support::artifactsFolder() + QStringLiteral("/snap_parallel_guide.png"));
}

TEST_F(SnapGuideCanvas, ComicPageFramesShowOverThePicture)
{
    // Undoes the curve editing that SetUp started, so that only the page frames lie over the
    // picture.
    Snap().snapKind = vorn::kSnapOff;
    Snap().editing = false;
    vorn::TComicGuide& g = window.editor().Document()->comicGuide;
    g.visible = true;
    g.spread = true;
    g.nuritashi = 0.3;
    g.outerWidth = 4.0;
    g.outerHeight = 5.0;
    g.innerWidth = 3.0;
    g.innerHeight = 4.0;
    g.spineWidth = 0.5;
    View().Redraw();
    window.grab().save(test_support::artifactsFolder() + QStringLiteral("/snap_comic_spread.png"));
    // The top edge of the left page's finished frame, halfway across it.
    const double zoom = (At(100, 0).x() - At(0, 0).x()) / 100.0;
    // Display pixels per centimetre: the document has 72 dots per inch, so about 28.3 at zoom 1.
    const double cm = zoom * 72 / 2.54;
    const QPoint centre = At(150, 100);
    // The left page runs from half the spine, 0.25 cm, to 4.25 cm left of the centre, so its
    // middle is at 2.25 cm.
    const int x = static_cast<int>(centre.x() - cm * (4.0 + 0.5) / 2.0);
    // The edge lies 2.5 cm above the centre; rounding up takes the first whole row at or below it,
    // row 30 when the centre is at 100 and the zoom is 1.
    const int y = static_cast<int>(std::ceil(centre.y() - cm * 5.0 / 2.0));
    const vorn::TBpp32 c = View().displayImage->GetPixel(x, y);
    // Paper and grey have equal red and green, so a lead of more than 60 for green can only come
    // from a coloured line.
    EXPECT_GT(((c >> 8) & 0xff), ((c >> 16) & 0xff) + 60) << std::hex << c;
    g.visible = false;
}

} // namespace snap_guide_canvas_test
