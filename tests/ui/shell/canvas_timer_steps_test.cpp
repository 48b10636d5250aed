// The main window's canvas steps through the real window and canvas: the
// 100 ms step shows the status text, draws the marching ants at an interval
// that follows their cost and then runs the auto-save tick, and holds still
// during a stroke, a hand drag or a brush-size drag; the 80 ms step scrolls
// the canvas while a box, a gradient or a polyline is dragged against the
// view's edge, and the dragged shape follows the pointer onto the newly
// shown document.
#include "canvas_window_fixture.h"

#include "engine/document/engine_settings.h"
#include "engine/document/selection.h"
#include "engine/document/snap_settings.h"
#include "engine/file/autosave_controller.h"
#include "engine/history/manga_history.h"
#include "engine/support/overlay_queue.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"
#include "support/timer_steps.h"
#include "ui/panels/widget_brush_control.h"
#include "ui/kit/widget_trackbar_simple2.h"
#include "ui/toolbars/option_bar_controls.h"
#include "ui/panels/panel_registry.h"

#include <QCursor>
#include <QKeyEvent>
#include <QStatusBar>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <functional>

namespace canvas_timer_steps_test {

using canvas_window_fixture::CanvasWindowTest;

// Positions in the main window's toolActions, which useTool looks up. They have to follow any
// change in the order of that list.
constexpr int kBrushTool = 0;
constexpr int kGradientTool = 5;
constexpr int kSelectionTool = 7;
constexpr int kHandTool = 16;

// Counts the canvas window's paints; each one moves the fake clock on by
// what the test says drawing costs.
class PaintClock : public QObject {
public:
    // The time the window reads through outlineClock. Tests set it, and paints push it on.
    std::int64_t nowMs = 1000000;
    std::int64_t paintCostMs = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The clock moves on before the canvas handles its paint, so a window that reads the time
        // before and after a repaint sees exactly the cost the test chose. Returning false lets
        // the paint go through.
        if (event->type() == QEvent::Paint) {
            ++paints;
            nowMs += paintCostMs;
        }
        return false;
    }
};

// Tests call the two steps by hand, statusTick and autoScrollCanvas, instead of waiting for
// timers; only the last test lets the real timer run. The window's clock is replaced by
// PaintClock, so drawing can be made to seem slow without any delay. Window, settings and held
// keys are shared state that SetUp prepares and TearDown puts back.
class CanvasTimerStepsTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        child = newCanvas(5, QStringLiteral("72"));
        ASSERT_NE(child, nullptr);
        // Only the outline timing reads this fake clock. The filter sits on the canvas alone, so
        // paints of other widgets neither count nor cost time.
        window->outlineClock = [this] { return clock.nowMs; };
        child->installEventFilter(&clock);
        // The setting lives in the engine context rather than in the window, so TearDown switches
        // it off again.
        vorn::GetEngineContext()->settings->drawSelectionOutline = true;
    }

    void TearDown() override
    {
        // A failed assertion can end a test with a key still down. The releases go through the
        // window, so they have to come before the base class's TearDown.
        for (int key : heldKeys)
            sendKey(QEvent::KeyRelease, key);
        vorn::GetEngineContext()->settings->drawSelectionOutline = false;
        CanvasWindowTest::TearDown();
    }

    void useTool(int index) { window->toolActions.at(index)->trigger(); }

    void sendKey(QEvent::Type type, int key)
    {
        // Keys are sent to the main window, not to the canvas, and the event carries no modifier
        // flags: only the key code tells what is held.
        QKeyEvent event(type, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &event);
    }
    void holdKey(int key)
    {
        sendKey(QEvent::KeyPress, key);
        heldKeys.push_back(key);
    }

    // The 100 ms step at the fake time `atMs`; whether it drew the ants.
    bool outlineStepAt(std::int64_t atMs)
    {
        // outlinePhase is static and keeps its value from test to test, so only a change against
        // the value before the step tells anything.
        clock.nowMs = atMs;
        const int phase = MainWindow::outlinePhase;
        window->statusTick();
        return MainWindow::outlinePhase != phase;
    }

    vorn::CAutoSaveWriter& autoSaveWriter() { return child->autoSaveSession()->Writer(); }
    vorn::CMangaView& view() { return *child->editor().View(); }
    vorn::CMangaToolController& tools() { return *child->editor().Tools(); }

    // Mouse events made by a test leave the system cursor where it was, and autoScrollCanvas is
    // given no position, so the cursor itself is moved too.
    void pointerTo(QPoint p) { QCursor::setPos(child->mapToGlobal(p)); }

    WidgetChild* child = nullptr;
    PaintClock clock;
    // Keys pressed by holdKey and not yet released, for TearDown to let go.
    std::vector<int> heldKeys;
};

// --- The 100 ms step ------------------------------------------------------------------------

TEST_F(CanvasTimerStepsTest, TheOutlineIntervalFollowsWhatDrawingTook)
{
    window->ui->action_SelectAll->trigger();
    // The ants need outline edges; without them the step repaints nothing and the costs below
    // would never be measured.
    ASSERT_FALSE(child->document()->CurrentSelectionMask()->outline.edges.empty());
    struct TRow {
        std::int64_t costMs;
        int interval;
    };
    // The costs sit on the borders: 100 still gives 150 but 101 gives 500, 200 still gives 500,
    // and 300 still gives 1000 but 301 gives 1500. The last row shows that one cheap paint brings
    // the interval from 1500 straight back to 150.
    const TRow rows[] = {{50, 150}, {100, 150}, {101, 500}, {200, 500}, {250, 1000},
                         {300, 1000}, {301, 1500}, {900, 1500}, {0, 150}};
    std::int64_t at = clock.nowMs;
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.costMs);
        // 2000 ms is more than the longest interval, 1500, so each row's step is due whatever the
        // row before it cost.
        at += 2000;
        clock.paintCostMs = row.costMs;
        const int paints = clock.paints;
        // Emptied first, so that points found afterwards come from this step.
        vorn::GetOverlayQueue().Clear();
        ASSERT_TRUE(outlineStepAt(at));
        EXPECT_EQ(clock.paints, paints + 1) << "one partial repaint shows the ants";
        EXPECT_FALSE(vorn::GetOverlayQueue().points.empty());
        EXPECT_EQ(window->outlineInterval, row.interval);
    }
}

TEST_F(CanvasTimerStepsTest, AfterASlowStepTheNextWaitsItsIntervalAndAFastOneBringsItBack)
{
    window->ui->action_SelectAll->trigger();
    const std::int64_t start = clock.nowMs + 5000;
    clock.paintCostMs = 250;
    ASSERT_TRUE(outlineStepAt(start));
    ASSERT_EQ(window->outlineInterval, 1000);
    clock.paintCostMs = 50;
    // The wait counts from the start of the slow step, not from the end of its paint: the paint
    // ends at 250 ms, the step at 999 is refused and the one at 1000 draws.
    for (std::int64_t later : {100, 500, 999})
        EXPECT_FALSE(outlineStepAt(start + later)) << later << " ms after the slow step";
    ASSERT_TRUE(outlineStepAt(start + 1000));
    EXPECT_EQ(window->outlineInterval, 150);
    const std::int64_t fast = start + 1000;
    // The cheap paint at 1000 has set the interval to 150, so 149 ms later is still too early and
    // 150 is enough.
    EXPECT_FALSE(outlineStepAt(fast + 149));
    EXPECT_TRUE(outlineStepAt(fast + 150));
}

TEST_F(CanvasTimerStepsTest, WithoutAnOutlineNothingIsRepaintedAndTheIntervalStays)
{
    // Nothing selected: the step runs (and auto-save with it) but draws no ants.
    clock.paintCostMs = 400;
    // A cost of 400 would raise the interval to 1500 if anything were painted, so an interval
    // still at 150 confirms that no paint was measured.
    const int paints = clock.paints;
    const int phase = MainWindow::outlinePhase;
    clock.nowMs += 5000;
    window->statusTick();
    // The phase moves on even when there is no outline, so it shows that the step was due, not
    // that something was painted.
    EXPECT_EQ(MainWindow::outlinePhase, phase + 1) << "the drawing was asked for";
    EXPECT_EQ(clock.paints, paints);
    EXPECT_EQ(window->outlineInterval, 150);
}

TEST_F(CanvasTimerStepsTest, NeitherTheAntsNorAutoSaveMoveWhileTheCanvasIsBusy)
{
    // A change the auto-save has not seen: the first tick that reaches the
    // writer arms it.
    drag(child, QPointF(60, 60), QPointF(120, 90));
    window->ui->action_SelectAll->trigger();

    // begin brings the window into the busy state and end takes it out again. An assertion that
    // fails inside one of them leaves only that lambda, and the row goes on.
    struct TRow {
        const char* what;
        std::function<void()> begin;
        std::function<void()> end;
    };
    const QPointF a(150, 150);
    const QPointF b(180, 170);
    WidgetTrackbarSimple2* sizeBar = panelRegistry().brushControlPanel->sizeTrackbar;
    const TRow rows[] = {
        {"brush stroke",
         [&] {
             useTool(kBrushTool);
             mouse(child, QEvent::MouseButtonPress, a);
             mouse(child, QEvent::MouseMove, b);
             ASSERT_TRUE(tools().strokeTool->strokePending);
         },
         [&] { mouse(child, QEvent::MouseButtonRelease, b); }},
        {"hand drag",
         [&] {
             useTool(kHandTool);
             mouse(child, QEvent::MouseButtonPress, a);
             mouse(child, QEvent::MouseMove, b);
         },
         [&] {
             mouse(child, QEvent::MouseButtonRelease, b);
             // Back to the brush, so the rows after this one do not start with the hand tool.
             useTool(kBrushTool);
         }},
        {"brush-size drag",
         [&] {
             QTest::mousePress(sizeBar, Qt::LeftButton, Qt::NoModifier, QPoint(20, sizeBar->height() / 2));
             ASSERT_TRUE(sizeBar->isDragging());
         },
         [&] { QTest::mouseRelease(sizeBar, Qt::LeftButton, Qt::NoModifier, QPoint(20, sizeBar->height() / 2)); }},
        {"locked document", [&] { child->document()->documentLock = true; },
         [&] { child->document()->documentLock = false; }},
    };
    std::int64_t at = clock.nowMs;
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Cleared for each row, so the flag tells whether this row's ticks reached the writer. The
        // drag made before the loop gives the writer a change to arm for.
        autoSaveWriter().armed = false;
        row.begin();
        const int paints = clock.paints;
        // The step would be due by time alone, so only the busy state can hold it back. After end,
        // the same distance of 2000 ms draws again.
        at += 2000;
        EXPECT_FALSE(outlineStepAt(at));
        EXPECT_EQ(clock.paints, paints) << "no ants repainted";
        EXPECT_FALSE(autoSaveWriter().armed) << "the auto-save was not asked";
        row.end();
        at += 2000;
        EXPECT_TRUE(outlineStepAt(at));
        EXPECT_TRUE(autoSaveWriter().armed) << "the next step reaches the auto-save";
    }
}

TEST_F(CanvasTimerStepsTest, AStatusTextSetWhileTheBarIsHiddenIsNotShownLater)
{
    QStatusBar* bar = window->statusBar();
    window->setStatusMessage(QStringLiteral("first"));
    window->statusTick();
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("first"));
    EXPECT_FALSE(window->statusDirty);

    window->ui->action_WindowStatus->trigger();
    ASSERT_FALSE(bar->isVisible());
    window->setStatusMessage(QStringLiteral("while hidden"));
    window->statusTick();
    // The tick uses up the dirty flag even though the bar is hidden. When the bar comes back
    // nothing is left to show, so it still reads "first".
    EXPECT_FALSE(window->statusDirty);
    window->ui->action_WindowStatus->trigger();
    ASSERT_TRUE(bar->isVisible());
    window->statusTick();
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("first"));

    // The text shows at once, whether or not the ants are due.
    clock.nowMs = window->outlineLastTick;
    window->setStatusMessage(QStringLiteral("next"));
    window->statusTick();
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("next"));
}

// --- The 80 ms step -------------------------------------------------------------------------

TEST_F(CanvasTimerStepsTest, TheCanvasScrollsOnlyForShapeDragsHeldAgainstItsEdge)
{
    const int w = view().GetWidth();
    const int h = view().GetHeight();
    ASSERT_GT(w, 100);
    struct TRow {
        const char* what;
        int tool;
        int brushShape; // brush bar index: 0 freehand, 2 polyline
        bool pressed;   // else one point clicked and the pointer hovering
        QPoint at;
        int key;
        double scrollX;
        double scrollY;
    };
    // A positive scroll moves the document right or down and shows what lay beyond the left or top
    // edge, so a drag at the left edge gives k and one at the right edge gives -k.
    const int k = MainWindow::kAutoScrollStep;
    // The rows find the border of the edge zone: x = 2 scrolls and x = 3 does not, and on the
    // right w - 2 scrolls and w - 3 does not. With a width of 800 that is 798 against 797.
    // Modifiers differ by tool: Alt stops a box but Shift does not, while Shift stops a polyline.
    const TRow rows[] = {
        {"box at x = 1", kSelectionTool, 0, true, QPoint(1, 150), 0, k, 0},
        {"box at x = 0", kSelectionTool, 0, true, QPoint(0, 150), 0, k, 0},
        {"box at x = 2", kSelectionTool, 0, true, QPoint(2, 150), 0, k, 0},
        {"box at x = 3", kSelectionTool, 0, true, QPoint(3, 150), 0, 0, 0},
        {"box at the right edge", kSelectionTool, 0, true, QPoint(w - 2, 150), 0, -k, 0},
        {"box short of the right edge", kSelectionTool, 0, true, QPoint(w - 3, 150), 0, 0, 0},
        {"box at the top", kSelectionTool, 0, true, QPoint(150, 1), 0, 0, k},
        {"box at the bottom", kSelectionTool, 0, true, QPoint(150, h - 1), 0, 0, -k},
        {"box in the corner", kSelectionTool, 0, true, QPoint(1, 1), 0, k, k},
        {"box with Shift", kSelectionTool, 0, true, QPoint(1, 150), Qt::Key_Shift, k, 0},
        {"box with Ctrl", kSelectionTool, 0, true, QPoint(1, 150), Qt::Key_Control, k, 0},
        {"box with Alt", kSelectionTool, 0, true, QPoint(1, 150), Qt::Key_Alt, 0, 0},
        {"gradient", kGradientTool, 0, true, QPoint(1, 150), 0, k, 0},
        {"freehand stroke", kBrushTool, 0, true, QPoint(1, 150), 0, 0, 0},
        {"polyline with a point", kBrushTool, 2, false, QPoint(1, 150), 0, k, 0},
        {"polyline with Shift", kBrushTool, 2, false, QPoint(1, 150), Qt::Key_Shift, 0, 0},
        {"hand drag", kHandTool, 0, true, QPoint(1, 150), 0, 0, 0},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        useTool(row.tool);
        // Set for every row, also those with other tools, so the polyline shape does not carry
        // over into a later row.
        window->optionBars->brushTypeCombo->setCurrentIndex(row.brushShape);
        window->applyToolOptions();
        const QPointF start(150, 150);
        mouse(child, QEvent::MouseButtonPress, start);
        // A polyline is dragged without a button: the click leaves one point and the pointer then
        // hovers, so the release comes before the move to the edge.
        if (!row.pressed) {
            mouse(child, QEvent::MouseButtonRelease, start);
            ASSERT_FALSE(tools().polygonPoints.empty());
        }
        mouse(child, QEvent::MouseMove, row.at);
        pointerTo(row.at);
        if (row.key)
            holdKey(row.key);
        // Results are compared with the scroll at the start of the row, so the table needs no
        // absolute positions.
        const double x0 = view().transform->scrollX;
        const double y0 = view().transform->scrollY;
        window->autoScrollCanvas();
        EXPECT_EQ(view().transform->scrollX - x0, row.scrollX);
        EXPECT_EQ(view().transform->scrollY - y0, row.scrollY);
        // The pointer has not moved since the first call, so this shows that resting at the edge
        // is enough to go on scrolling.
        window->autoScrollCanvas();
        EXPECT_EQ(view().transform->scrollX - x0, 2 * row.scrollX) << "every step scrolls again";

        if (row.key) {
            sendKey(QEvent::KeyRelease, row.key);
            // Taken off the list, or TearDown would release the key a second time.
            heldKeys.pop_back();
        }
        if (row.pressed)
            mouse(child, QEvent::MouseButtonRelease, row.at);
        // The open polyline is dropped, the row's change undone and the scroll put back, so each
        // row starts from the same view.
        tools().polygonPoints.clear();
        child->undo();
        view().transform->scrollX = x0;
        view().transform->scrollY = y0;
    }
}

TEST_F(CanvasTimerStepsTest, ADraggedSelectionFollowsThePointerOntoTheScrolledInDocument)
{
    useTool(kSelectionTool);
    window->optionBars->selectTypeCombo->setCurrentIndex(0);
    window->applyToolOptions();
    // Zoomed in until the page runs past the view's left edge.
    while (view().transform->zoom < 3.0)
        window->ui->action_ViewZoomIn->trigger();
    const QPoint edge(1, 200);
    // Two scroll steps must not run past the page's left side, and the 3 leaves room for the
    // pixels probed beside the edge. If the step were 30 and the zoom 3, more than 2 * 30 / 3 + 3
    // = 23 document pixels would be needed.
    ASSERT_GT(docPoint(*child, edge).x(), 2 * MainWindow::kAutoScrollStep / view().transform->zoom + 3);
    mouse(child, QEvent::MouseButtonPress, QPointF(160, 120));
    mouse(child, QEvent::MouseMove, edge);
    pointerTo(edge);
    const QPoint before = docPoint(*child, edge);
    window->autoScrollCanvas();
    window->autoScrollCanvas();
    // The same window point as before, converted again after the scroll: the pointer stayed still
    // and the document moved under it.
    const QPoint after = docPoint(*child, edge);
    const double zoom = view().transform->zoom;
    // The scroll is in window pixels, so it is divided by the zoom to get document pixels; the
    // leeway of 1 covers rounding to whole points.
    ASSERT_NEAR(before.x() - after.x(), 2 * MainWindow::kAutoScrollStep / zoom, 1.0);
    // The drag keeps the sum of the scrolling since its start, here two steps, in window pixels.
    EXPECT_EQ(tools().shapeTools->scrollOffsetX, 2.0 * MainWindow::kAutoScrollStep);
    mouse(child, QEvent::MouseButtonRelease, edge);

    // The selection reaches the document point under the pointer now, not
    // the one it was over before the view moved.
    const vorn::CMangaSelection& selection = *child->document()->CurrentSelectionMask();
    // Window height 160 lies between the press at 120 and the release at 200, so this row crosses
    // the box.
    const int row = docPoint(*child, QPointF(100, 160)).y();
    // The box's left side has to lie at the new point: just right of it is selected, just left of
    // it is not. The pixel left of the old point is selected too, which a box that ignored the
    // scroll would miss.
    EXPECT_NE(selection.mask.GetPixel(after.x() + 1, row), 0);
    EXPECT_EQ(selection.mask.GetPixel(after.x() - 2, row), 0);
    EXPECT_NE(selection.mask.GetPixel(before.x() - 2, row), 0);
}

TEST_F(CanvasTimerStepsTest, APressInTheSelectionHeldAtTheEdgeMovesItOnceTheViewScrolled)
{
    useTool(kSelectionTool);
    while (view().transform->zoom < 3.0)
        window->ui->action_ViewZoomIn->trigger();
    window->ui->action_SelectAll->trigger();
    const QPoint edge(1, 150);
    // The pointer never moves: only the view does.
    mouse(child, QEvent::MouseButtonPress, edge);
    pointerTo(edge);
    // With everything selected the press lands inside the selection, and a value other than 0
    // means it started a move instead of a new box.
    ASSERT_NE(tools().shapeTools->selectionDragMove, 0);
    window->autoScrollCanvas();
    mouse(child, QEvent::MouseButtonRelease, edge);

    const vorn::CMangaDocument& doc = *child->document();
    const vorn::CMangaSelection& selection = *doc.CurrentSelectionMask();
    const int row = doc.height / 2;
    EXPECT_NE(selection.mask.GetPixel(doc.width / 2, row), 0) << "the selection was moved, not replaced by a click";
    // The view moved right under a still pointer, so the pointer's document point moved left and
    // the mask went with it, which empties the last column. The centre stays selected because the
    // shift is small.
    EXPECT_EQ(selection.mask.GetPixel(doc.width - 1, row), 0) << "it moved left with the document under the pointer";
}

TEST_F(CanvasTimerStepsTest, TheEightyMillisecondTimerScrollsWhileTheDragIsHeld)
{
    useTool(kSelectionTool);
    const QPoint edge(1, 150);
    mouse(child, QEvent::MouseButtonPress, QPointF(200, 150));
    mouse(child, QEvent::MouseMove, edge);
    pointerTo(edge);
    const double x0 = view().transform->scrollX;
    // Two steps of the 80 ms timer, however late a loaded machine runs it.
    (void)QTest::qWaitFor([&] { return view().transform->scrollX - x0 >= 2.0 * MainWindow::kAutoScrollStep; }, 3000);
    // The result of the wait is ignored because the distance is checked here, where a failure also
    // shows how far the view got.
    const double moved = view().transform->scrollX - x0;
    EXPECT_GE(moved, 2.0 * MainWindow::kAutoScrollStep);
    // The timer may have run more than twice, so only a whole number of steps is required.
    EXPECT_EQ(std::fmod(moved, MainWindow::kAutoScrollStep), 0.0);
    mouse(child, QEvent::MouseButtonRelease, edge);
    const double released = view().transform->scrollX;
    // Three more runs of the scroll timer have to pass before the comparison, or an unchanged view
    // would only mean that the timer had not fired yet.
    EXPECT_TRUE(test_support::waitForTimerSteps(*window, 3, window->scrollTimerId));
    EXPECT_EQ(view().transform->scrollX, released) << "the release ends the scroll";
}

} // namespace canvas_timer_steps_test
