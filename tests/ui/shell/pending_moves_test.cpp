// The move tool's pending moves ended from the main window: a layer or a
// selection dragged with the button still down is committed as the one undo
// step the release would record, or dropped so the layer reads as before;
// without a canvas window neither does anything.
#include "canvas_window_fixture.h"

#include "engine/edit/free_transform.h"
#include "engine/history/manga_history.h"
#include "engine/document/selection.h"
#include "engine/view/shape_tool.h"
#include "engine/view/tool_controller.h"

#include <QTest>

namespace pending_moves_test {

using canvas_window_fixture::CanvasWindowTest;

// The alpha byte is 0xff, so a marker pixel can't be confused with 0u, the value the tests expect
// where the block has moved away.
constexpr vorn::TBpp32 kMarker = 0xff3366ccu;

class PendingMovesTest : public CanvasWindowTest {
protected:
    // A canvas whose active layer holds an opaque block at (40, 30), 30 x 20.
    WidgetChild* openBlock()
    {
        // The window is shown and exposed before the canvas is added, because the drag is given in
        // widget coordinates that depend on the laid-out view.
        window->showMaximized();
        (void)QTest::qWaitForWindowExposed(window.get());
        WidgetChild* child = addCanvas(240, 180, 72, L"moves");
        vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
        // The block is written straight into the layer's store, not through a tool, so it leaves
        // no undo step and the tests can expect a history count of 0 before the commit.
        EXPECT_TRUE(layer.store32.FillRect(40, 30, 30, 20, kMarker));
        // A direct write to the store bypasses the editing code, so the levels, composite tiles
        // and repaint are brought up to date by hand here.
        layer.RebuildLevels();
        child->document()->InvalidateAllCompositeTiles();
        child->requestFullRepaint();
        vorn::GetCurrentTool()->SelectMove();
        return child;
    }

    // Takes document coordinates and asks the view for the widget position, so the drag covers the
    // same document pixels whatever the zoom or scroll.
    static QPointF widgetPoint(WidgetChild& child, double x, double y)
    {
        double wx = 0.0, wy = 0.0;
        child.editor().View()->DocToWidget(x, y, wx, wy);
        return QPointF(wx, wy);
    }

    // Pressed at (50, 35) and dragged 20 right and 10 down, not released.
    static void dragWithoutRelease(WidgetChild& child)
    {
        // The halves aim at pixel centres, which keeps rounding from slipping to a neighbour. The
        // press falls inside the block (x 40 to 69, y 30 to 49) and inside the selection used
        // below (x 40 to 54).
        const QPointF from = widgetPoint(child, 50.5, 35.5);
        const QPointF to = widgetPoint(child, 70.5, 45.5);
        mouse(&child, QEvent::MouseButtonPress, from);
        // Each move advances 2 right and 1 down, and the tenth lands exactly on the end point.
        // Dividing by 10.0 matters: integer division would give 0 until the last step.
        for (int i = 1; i <= 10; ++i)
            mouse(&child, QEvent::MouseMove, from + (to - from) * (i / 10.0));
    }

    // Takes document coordinates; the layer's offset is subtracted because the store is indexed
    // from the layer's own origin.
    static vorn::TBpp32 pixelAt(WidgetChild& child, int x, int y)
    {
        const vorn::CMangaLayer& layer = *child.document()->ActiveLayer();
        return layer.store32.GetPixel(x - layer.ofsx, y - layer.ofsy);
    }

    static vorn::CShapeTools& shapes(WidgetChild& child) { return *child.editor().Tools()->shapeTools; }

    // writeIndex is one past the latest step, and Slot turns the index before it into a position
    // in the undo array. At least one step must have been recorded.
    static std::string newestStep(WidgetChild& child)
    {
        const vorn::CMangaHistory& history = *child.editor().History();
        return history.undo[vorn::CMangaHistory::Slot(history.writeIndex - 1)].name;
    }
};

TEST_F(PendingMovesTest, ALayerMoveIsCommittedOrDropped)
{
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "drop");
        WidgetChild* child = openBlock();
        ASSERT_NE(child, nullptr);
        // Taken before the press, so the drop branch compares against the untouched layer.
        const std::vector<vorn::TBpp32> before = layerPixels(*child);
        dragWithoutRelease(*child);
        ASSERT_EQ(shapes(*child).pendingLayerMove, 1);
        EXPECT_EQ(child->editor().History()->count, 0) << "nothing recorded while the move is pending";
        if (commit)
            window->commitPendingMoves();
        else
            window->dropPendingMoves();
        EXPECT_EQ(shapes(*child).pendingLayerMove, 0);
        EXPECT_EQ(child->document()->ActiveLayer()->GetMoveOffsetX(), 0.0);
        if (commit) {
            // The block's corner (40, 30) lands on (60, 40) after moving by (20, 10). The new
            // place starts at x 60, so (45, 32) must be empty.
            EXPECT_EQ(pixelAt(*child, 60, 40), kMarker);
            EXPECT_EQ(pixelAt(*child, 45, 32), 0u) << "the block left its old place";
            EXPECT_EQ(child->editor().History()->count, 1);
            EXPECT_EQ(newestStep(*child), "Move Layer");
        } else {
            EXPECT_EQ(layerPixels(*child), before);
            EXPECT_EQ(child->editor().History()->count, 0);
        }
        // The button is still down as far as the canvas knows; this late release must find nothing
        // left to commit.
        mouse(child, QEvent::MouseButtonRelease, widgetPoint(*child, 70.5, 45.5));
        EXPECT_EQ(child->editor().History()->count, commit ? 1 : 0) << "the release adds no second step";
        // Destroys the window and its canvas, so child must not be used afterwards; the next pass
        // begins with a fresh window and an empty history.
        window.reset();
        startWindow();
    }
}

TEST_F(PendingMovesTest, ASelectionMoveIsCommittedOrDropped)
{
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "drop");
        WidgetChild* child = openBlock();
        ASSERT_NE(child, nullptr);
        // Selects the left 15 of the block's 30 columns, leaving x 55 to 69 unselected.
        child->document()->CurrentSelectionMask()->mask.FillRect(40, 30, 15, 20, 255);
        const std::vector<vorn::TBpp32> before = layerPixels(*child);
        dragWithoutRelease(*child);
        ASSERT_EQ(shapes(*child).pendingSelectionMove, 1);
        ASSERT_TRUE(child->editor().View()->freeTransform->moving);
        if (commit)
            window->commitPendingMoves();
        else
            window->dropPendingMoves();
        EXPECT_FALSE(child->editor().View()->freeTransform->moving);
        if (commit) {
            // (62, 42) receives the pixel from (42, 32). (65, 32) is in the unselected half and
            // above row 40, where the moved part begins, so it shows the original block.
            EXPECT_EQ(pixelAt(*child, 62, 42), kMarker) << "the selected part moved";
            EXPECT_EQ(pixelAt(*child, 42, 32), 0u) << "and left its place";
            EXPECT_EQ(pixelAt(*child, 65, 32), kMarker) << "the unselected part stayed";
            EXPECT_EQ(newestStep(*child), "Move Selected");
        } else {
            EXPECT_EQ(layerPixels(*child), before);
            EXPECT_EQ(child->editor().History()->count, 0);
        }
        mouse(child, QEvent::MouseButtonRelease, widgetPoint(*child, 70.5, 45.5));
        window.reset();
        startWindow();
    }
}

TEST_F(PendingMovesTest, WithoutACanvasWindowNothingHappens)
{
    ASSERT_EQ(window->currentChild(), nullptr);
    window->commitPendingMoves();
    window->dropPendingMoves();
    EXPECT_FALSE(window->hasDocumentWindow());
}

} // namespace pending_moves_test
