// View commands: zooms that keep their point, fit, rotation redraw quality,
// mirror reset, and the marching ants of the selection outline.
#include "engine/document/manga_document.h"
#include "engine/document/engine_settings.h"
#include "engine/edit/free_transform.h"
#include "engine/support/overlay_queue.h"
#include "engine/view/canvas_view.h"
#include "engine/view/view_commands.h"
#include "engine/view/view_transform.h"
#include "tests/engine/view/view_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

namespace vorn {
namespace view_commands_test {

// Runs the view's zoom, fit, rotation and outline commands on a small document and checks where
// they leave the view. The commands change the view's transform; the tests read it directly, map
// points through ViewToDoc and DocToView, or compare display images. The outline tests write
// selection edges by hand and read the dots from the global overlay queue, which has to be emptied
// before a drawing is examined.
constexpr double kDeg = kTwoPi / 360.0;

class ViewCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::BuildViewDocument(doc);
        view.SetDocument(&doc);
        view.commands->Resize(200, 160);
    }
    CViewCommands& commands() { return *view.commands; }
    CViewTransform& t() { return *view.transform; }
    // The order matters: the document is built with a pointer to the settings and the view is
    // given the document, so destruction in reverse order removes each user before what it points
    // to.
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    CMangaView view;
};

// One step takes zoom 1 to 1.5 while the document point at the view's centre stays put.
TEST_F(ViewCommandsTest, ZoomAboutTheCentreKeepsItsPoint)
{
    view.CenterOn(100.0, 60.0);
    commands().ZoomIn();
    EXPECT_EQ(t().zoom, 1.5);
    double x = 0, y = 0;
    view.GetViewCenterInDoc(x, y);
    EXPECT_NEAR(x, 100.0, 1e-9);
    EXPECT_NEAR(y, 60.0, 1e-9);

    t().SetZoom(64.0);
    // Cleared so that the count below belongs to this call alone: at zoom 64 the step changes
    // nothing, yet one patch is still added.
    view.patches.Clear();
    commands().ZoomIn();
    EXPECT_EQ(t().zoom, 64.0);
    EXPECT_EQ(view.patches.Count(), 1);

    // A centre outside the canvas brings the nearest canvas point there.
    t().SetZoom(1.0);
    // The centre lies 500 pixels left of the canvas. The nearest canvas point is (0, 100), and
    // that is what the zoom brings to the centre.
    view.CenterOn(-500.0, 100.0);
    commands().SetZoom(2.0);
    view.GetViewCenterInDoc(x, y);
    EXPECT_NEAR(x, 0.0, 1e-9);
    EXPECT_NEAR(y, 100.0, 1e-9);
}

// The pointer is away from the view's centre, so a zoom about the centre would fail here. The
// document point is read before the zoom and mapped back after it, with and without a turn.
TEST_F(ViewCommandsTest, ZoomAtAPointKeepsThePointUnderThePointer)
{
    for (double angle : {0.0, 30.0 * kDeg}) {
        t().SetZoom(1.0);
        t().SetAngle(angle);
        view.CenterOn(160.0, 112.0);
        double px = 0, py = 0;
        view.ViewToDoc(150, 40, px, py);
        commands().ZoomInAt(150, 40);
        EXPECT_EQ(t().zoom, 1.5);
        double vx = 0, vy = 0;
        view.DocToView(px, py, vx, vy);
        EXPECT_NEAR(vx, 150.0, 1e-9);
        EXPECT_NEAR(vy, 40.0, 1e-9);
    }
    // Left of the canvas: the canvas's left edge comes under the pointer.
    t().SetAngle(0.0);
    t().SetZoom(1.0);
    // This puts the canvas's left edge at view x = 100, so the pointer at x = 10 is over document
    // x = -90. That is held to 0, while y stays 112 because the pointer is on the middle row.
    view.CenterOn(0.0, 112.0);
    commands().ZoomOutAt(10, 80);
    double vx = 0, vy = 0;
    view.DocToView(0.0, 112.0, vx, vy);
    EXPECT_NEAR(vx, 10.0, 1e-9);
    EXPECT_NEAR(vy, 80.0, 1e-9);
}

// The rulers take 20 pixels from each side of the window. The ratios are 0.49 and 0.78, the
// smaller one wins, and the 0.99 margin makes the zoom 0.4851.
TEST_F(ViewCommandsTest, FitToWindow)
{
    doc.SetSize(2000, 1000);
    view.commands->Resize(1000, 800);
    commands().FitToWindow();
    EXPECT_DOUBLE_EQ(t().zoom, 0.99 * std::min(980.0 / 2000, 780.0 / 1000));
    EXPECT_EQ(t().scrollX, 10.0);
    EXPECT_EQ(t().scrollY, 10.0);

    // After a quarter turn the document's sides change places and each counts one pixel more, 1001
    // by 2001. The height now decides, for a zoom of about 0.386.
    t().SetAngle(90.0 * kDeg);
    commands().FitToWindow();
    EXPECT_NEAR(t().zoom, 0.99 * std::min(980.0 / 1001, 780.0 / 2001), 1e-12);

    settings.showRulers = false;
    t().SetAngle(0.0);
    commands().FitToWindow();
    EXPECT_DOUBLE_EQ(t().zoom, 0.99 * 0.5);
    EXPECT_EQ(t().scrollX, 0.0);

    settings.showRulers = true;
    // With rulers a width of 29 leaves only 9 pixels, and the command then keeps the zoom it
    // finds.
    view.commands->Resize(29, 500);
    t().SetZoom(3.0);
    commands().FitToWindow();
    EXPECT_EQ(t().zoom, 3.0);
}

// An interactive turn renders without smoothing, a final one (or one from
// angle 0) at full quality.
TEST_F(ViewCommandsTest, RotationRedrawsQuickOnlyWhileDragging)
{
    // Returns a copy, since the next redraw changes the display image that the view holds.
    auto display = [&] { return CImage32(*view.displayImage); };
    commands().SetAngle(0.2, false);
    const CImage32 fromZero = display();
    view.Redraw();
    EXPECT_TRUE(fromZero.Equals(display()));

    commands().SetAngle(0.3, false);
    const CImage32 dragged = display();
    view.RedrawQuick();
    EXPECT_TRUE(dragged.Equals(display()));
    // The full redraw must differ from the dragged image; otherwise the match with the quick
    // redraw would not tell the two qualities apart.
    view.Redraw();
    EXPECT_FALSE(dragged.Equals(display()));

    commands().SetAngle(0.4, true);
    const CImage32 final = display();
    view.Redraw();
    EXPECT_TRUE(final.Equals(display()));

    // 0.4 - 0.5 is negative, so the angle wraps round to a full turn less 0.1.
    commands().RotateBy(-0.5);
    EXPECT_NEAR(t().angle, kTwoPi - 0.1, 1e-12);
    t().mirrorX = -1.0;
    commands().ResetRotation();
    EXPECT_EQ(t().angle, 0.0);
    EXPECT_EQ(t().mirrorX, 1.0);
    commands().ToggleMirror();
    EXPECT_EQ(t().mirrorX, -1.0);
    EXPECT_EQ(view.lastScrollX, -10000000);
}

class SelectionOutlineTest : public ViewCommandsTest {
protected:
    void SetUp() override
    {
        ViewCommandsTest::SetUp();
        selection = doc.CurrentSelectionMask();
        ASSERT_NE(selection, nullptr);
        // The edges are written by hand, so the outline's size has to be set by hand as well.
        selection->outline.width = test::kViewDocW;
        selection->outline.height = test::kViewDocH;
        settings.showRulers = false;
        GetOverlayQueue().Clear();
    }
    // A set drops repeats and drawing order, so only positions are compared. Dash colours are
    // checked on the queue itself.
    std::set<std::pair<int, int>> Points()
    {
        std::set<std::pair<int, int>> points;
        for (const TOverlayPoint& p : GetOverlayQueue().points)
            points.insert({p.x, p.y});
        return points;
    }
    CMangaSelection* selection = nullptr;
};

TEST_F(SelectionOutlineTest, EdgesBecomeDashedPixelRuns)
{
    t().SetZoom(1.0);
    view.CenterOn(100.0, 80.0);
    // Document (100, 80) is at view (100, 80).
    selection->outline.edges = {{100, 80, true}, {test::kViewDocW, 80, true}, {100, test::kViewDocH, false}};
    // At zoom 1 an edge is one dot. The view is 200 by 160, so the edges at the right and bottom
    // border of the 320 by 224 document fall outside it and only the first edge leaves a dot.
    ASSERT_TRUE(commands().DrawSelectionOutline(nullptr, 0, 0, 0, false));
    // The border edges are drawn one pixel inside; off-view ones not at all.
    EXPECT_EQ(Points(), (std::set<std::pair<int, int>>{{100, 80}}));

    GetOverlayQueue().Clear();
    selection->outline.edges = {{30, 40, true}, {30, 40, false}};
    // One edge runs down and the other to the right from the same corner. Each is three pixels
    // long at both zooms, and the shared corner leaves five distinct dots.
    for (double zoom : {3.0, 2.5}) {
        GetOverlayQueue().Clear();
        t().SetZoom(zoom);
        view.CenterOn(30.0, 40.0);
        ASSERT_TRUE(commands().DrawSelectionOutline(nullptr, 0, 0, 0, false));
        EXPECT_EQ(Points(), (std::set<std::pair<int, int>>{{100, 80}, {100, 81}, {100, 82}, {101, 80}, {102, 80}}))
            << zoom;
    }

    // Dashes of four pixels, marching with the phase.
    t().SetZoom(1.0);
    view.CenterOn(100.0, 80.0);
    selection->outline.edges.clear();
    for (int y = 70; y < 78; ++y)
        selection->outline.edges.push_back({100, y, true});
    // In phase 0 the rows 70, 71, 76 and 77 are black and 72 to 75 white. In phase 1 row 71 turns
    // white too, since (1 + 71) >> 2 is 18, so the dashes move up by one pixel.
    for (int phase : {0, 1}) {
        GetOverlayQueue().Clear();
        ASSERT_TRUE(commands().DrawSelectionOutline(nullptr, phase, 0, 0, false));
        for (const TOverlayPoint& p : GetOverlayQueue().points)
            EXPECT_EQ(p.value, (((phase + p.y) >> 2) & 1) ? 0 : 0xffffff) << p.y;
    }
}

TEST_F(SelectionOutlineTest, LargeOutlinesGoIntoTheCleanCopy)
{
    view.CenterOn(10.0, 10.0);
    // One edge below the limit still goes to the overlay queue. The limit counts edges, not
    // distinct positions, so copies of one edge will do.
    selection->outline.edges.assign(CViewCommands::kDirectOutlineEdges - 1, TSelectionEdge{10, 10, true});
    ASSERT_TRUE(commands().DrawSelectionOutline(nullptr, 0, 0, 0, false));
    EXPECT_EQ(commands().outlineDrawnDirect, 0);
    EXPECT_FALSE(GetOverlayQueue().points.empty());

    GetOverlayQueue().Clear();
    selection->outline.edges.push_back(TSelectionEdge{10, 10, true});
    view.Redraw();
    ASSERT_TRUE(commands().DrawSelectionOutline(nullptr, 0, 0, 0, false));
    EXPECT_EQ(commands().outlineDrawnDirect, 1);
    EXPECT_TRUE(GetOverlayQueue().points.empty());
    double vx = 0, vy = 0;
    view.DocToView(10, 10, vx, vy);
    const TBpp32 ant = view.cleanCopy->ConstGetPixel(static_cast<int>(vx), static_cast<int>(vy));
    // Either colour passes, since this test is about where the dot is drawn and not about its dash
    // phase.
    EXPECT_TRUE(ant == 0xff000000u || ant == 0xffffffffu);
}

TEST_F(SelectionOutlineTest, NothingWhileTheSelectionPenIsTheTool)
{
    selection->outline.edges = {{10, 10, true}};
    settings.selectPenMode = true;
    EXPECT_FALSE(commands().DrawSelectionOutline(nullptr, 0, 0, 0, true));
    settings.selectPenMode = false;
    // Here the call returns true and still queues no dots, so its result alone does not say that
    // something was drawn.
    settings.highlightMode = 2;
    EXPECT_TRUE(commands().DrawSelectionOutline(nullptr, 0, 0, 0, false));
    EXPECT_TRUE(GetOverlayQueue().points.empty());
    selection->outline.edges.clear();
    EXPECT_FALSE(commands().DrawSelectionOutline(nullptr, 0, 0, 0, true));
}

// While pixels float the outline is refused although the selection has an edge. Cancelling the
// float is enough to bring it back, with the edges untouched.
TEST_F(SelectionOutlineTest, NothingWhilePixelsFloatAndAgainOnceTheyAreDown)
{
    selection->outline.edges = {{10, 10, true}};
    view.freeTransform->BeginTransform(doc);
    ASSERT_TRUE(view.freeTransform->IsFloating());
    EXPECT_FALSE(commands().DrawSelectionOutline(nullptr, 0, 0, 0, true));
    EXPECT_TRUE(GetOverlayQueue().points.empty());
    view.freeTransform->CancelFloat(doc);
    ASSERT_FALSE(view.freeTransform->IsFloating());
    EXPECT_TRUE(commands().DrawSelectionOutline(nullptr, 0, 0, 0, true));
}

}  // namespace view_commands_test
} // namespace vorn
