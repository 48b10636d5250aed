// A layer move that goes less far than the painter asked, because a layer's
// store holds content only so far out, is told in the status line's hint
// place: after a move tool drag, a pending move committed from the main
// window, or an alignment. The notice stays while the pointer hovers and
// goes with the next press; a move that went whole tells nothing. The layer
// ends exactly where the step says.
#include "canvas_window_fixture.h"

#include "engine/edit/edit_context.h"
#include "engine/edit/layer_move_commands.h"
#include "engine/history/manga_history.h"
#include "engine/view/shape_tool.h"
#include "engine/view/tool_controller.h"
#include "l10n/uitext.h"
#include "tests/support/layer_content.h"

#include <QTest>

namespace move_notice_test {

using canvas_window_fixture::CanvasWindowTest;

constexpr vorn::TBpp32 kMarker = 0xff3366ccu;
constexpr int kFar = 1 << 24;
constexpr int kPartWay = 147;
constexpr int kNotMoved = 148;

// Where the active layer's content lies on the picture, and its pixels.
using vorn::test::ContentOf;
using Content = vorn::test::LayerContent;

QString notice(int id)
{
    return UiText::documentWindow(AppContext::instance(), id);
}

class MoveNoticeTest : public CanvasWindowTest {
protected:
    // A canvas with the move tool whose active layer holds a block at
    // (40, 30), 30 x 20; with `farRight`, moved right as far as a store
    // takes it (one step).
    WidgetChild* openBlock(bool farRight)
    {
        window->showMaximized();
        (void)QTest::qWaitForWindowExposed(window.get());
        WidgetChild* child = addCanvas(240, 180, 72, L"moves");
        vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
        EXPECT_TRUE(layer.store32.FillRect(40, 30, 30, 20, kMarker));
        layer.RebuildLevels();
        if (farRight)
            (void)vorn::MoveLayersBy(child->editor().Tools()->EditContext(), kFar, 0);
        child->document()->InvalidateAllCompositeTiles();
        child->requestFullRepaint();
        vorn::GetCurrentTool()->SelectMove();
        return child;
    }

    static QPointF widgetPoint(WidgetChild& child, double x, double y)
    {
        double wx = 0.0, wy = 0.0;
        child.editor().View()->DocToWidget(x, y, wx, wy);
        return QPointF(wx, wy);
    }

    // Pressed on an empty part of the canvas and dragged by (dx, dy)
    // document pixels; released unless `release` is false.
    static void dragBy(WidgetChild& child, double dx, double dy, bool release = true)
    {
        const QPointF from = widgetPoint(child, 120.5, 120.5);
        const QPointF to = widgetPoint(child, 120.5 + dx, 120.5 + dy);
        mouse(&child, QEvent::MouseButtonPress, from);
        for (int i = 1; i <= 10; ++i)
            mouse(&child, QEvent::MouseMove, from + (to - from) * (i / 10.0));
        if (release)
            mouse(&child, QEvent::MouseButtonRelease, to);
    }

    static void hover(WidgetChild& child, QPointF p)
    {
        QMouseEvent e(QEvent::MouseMove, p, child.mapToGlobal(p.toPoint()), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(&child, &e);
    }

    bool statusShows(int id) const { return window->statusText.contains(notice(id)); }
    bool statusShowsAnyNotice() const { return statusShows(kPartWay) || statusShows(kNotMoved); }
};

TEST_F(MoveNoticeTest, ADragThatGoesShortIsToldAndTheLayerEndsWhereTheStepSays)
{
    struct Case {
        const char* what;
        bool farRight;
        int dx, dy;
        int notice; // 0: none
        int movedX, movedY;
    };
    const Case cases[] = {
        {"a drag on the canvas goes whole", false, 20, 10, 0, 20, 10},
        {"a drag on from the far edge goes nowhere", true, 20, 0, kNotMoved, 0, 0},
        {"a drag on from the far edge goes only down", true, 20, 10, kPartWay, 0, 10},
        {"a drag back from the far edge goes whole", true, -20, 10, 0, -20, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WidgetChild* child = openBlock(c.farRight);
        ASSERT_NE(child, nullptr);
        const vorn::CMangaHistory& history = *child->editor().History();
        const int stepsBefore = history.count;
        const Content before = ContentOf(*child->document()->ActiveLayer());

        dragBy(*child, c.dx, c.dy);
        const Content after = ContentOf(*child->document()->ActiveLayer());
        EXPECT_EQ(after.at, before.at.translated(c.movedX, c.movedY));
        EXPECT_EQ(after.pixels, before.pixels);
        EXPECT_EQ(history.count - stepsBefore, c.movedX != 0 || c.movedY != 0 ? 1 : 0);
        if (c.notice == 0) {
            EXPECT_FALSE(statusShowsAnyNotice()) << window->statusText.toStdString();
        } else {
            EXPECT_TRUE(statusShows(c.notice)) << window->statusText.toStdString();
            hover(*child, widgetPoint(*child, 10.5, 10.5));
            EXPECT_TRUE(statusShows(c.notice)) << "kept while the pointer hovers";
            mouse(child, QEvent::MouseButtonPress, widgetPoint(*child, 10.5, 10.5));
            EXPECT_FALSE(statusShowsAnyNotice()) << "gone with the next press";
            mouse(child, QEvent::MouseButtonRelease, widgetPoint(*child, 10.5, 10.5));
        }
        closeDocumentsUnasked();
    }
}

// The main window ends a pending move, as it does when another command
// comes while the button is still down.
TEST_F(MoveNoticeTest, APendingMoveCommittedFromTheWindowIsTold)
{
    WidgetChild* child = openBlock(true);
    ASSERT_NE(child, nullptr);
    const Content before = ContentOf(*child->document()->ActiveLayer());
    const int stepsBefore = child->editor().History()->count;
    dragBy(*child, 20, 0, false);
    ASSERT_EQ(child->editor().Tools()->shapeTools->pendingLayerMove, 1);
    EXPECT_FALSE(statusShowsAnyNotice()) << "nothing told while the drag goes on";

    window->commitPendingMoves();
    EXPECT_TRUE(statusShows(kNotMoved)) << window->statusText.toStdString();
    EXPECT_TRUE(ContentOf(*child->document()->ActiveLayer()) == before);
    EXPECT_EQ(child->editor().History()->count, stepsBefore);
    mouse(child, QEvent::MouseButtonRelease, widgetPoint(*child, 140.5, 120.5));
}

// A folder aligned moves its layers alike: with one layer at the far right
// edge of what a store takes and another left of the canvas, aligning the
// folder to the right brings the far one back, which the other cannot
// follow all the way. The menu command tells it in the status line,
// without a box.
TEST_F(MoveNoticeTest, AFolderAlignedPartWayIsTold)
{
    WidgetChild* child = openBlock(false);
    ASSERT_NE(child, nullptr);
    vorn::CMangaDocument& doc = *child->document();
    ASSERT_NE(doc.layers.AppendNew(), nullptr);
    ASSERT_NE(doc.layers.AppendNew(), nullptr);
    vorn::CMangaLayer& far = *doc.GetLayer(1);
    vorn::CMangaLayer& folder = *doc.GetLayer(2);
    far.document = folder.document = &doc;
    far.kind = vorn::kLayer32bpp;
    folder.kind = vorn::kLayerFolder;
    far.id = 101;
    folder.id = 102;
    ASSERT_TRUE(far.Resize(doc.width, doc.height) && folder.Resize(doc.width, doc.height));
    ASSERT_TRUE(far.store32.FillRect(0, 0, 10, 10, kMarker));
    far.RebuildLevels();
    const vorn::TEditContext context = child->editor().Tools()->EditContext();
    doc.SetActiveLayer(0);
    (void)vorn::MoveLayersBy(context, -600, 0);
    doc.SetActiveLayer(1);
    (void)vorn::MoveLayersBy(context, kFar, 0);
    doc.GetLayer(0)->parentId = folder.id;
    far.parentId = folder.id;
    doc.SetActiveLayer(2);
    const int stepsBefore = child->editor().History()->count;
    const Content nearBefore = ContentOf(*doc.GetLayer(0));
    const Content farBefore = ContentOf(far);
    ASSERT_EQ(nearBefore.at.left(), 40 - 600) << "the near layer lies left of the canvas";
    ASSERT_GT(farBefore.at.left(), kFar / 2) << "the far layer lies far right";

    window->onLayerAlign5();
    ASSERT_EQ(child->editor().History()->count, stepsBefore + 1);
    EXPECT_TRUE(statusShows(kPartWay)) << window->statusText.toStdString();
    const QPoint moved = ContentOf(*doc.GetLayer(0)).at.topLeft() - nearBefore.at.topLeft();
    EXPECT_LT(moved.x(), 0);
    EXPECT_EQ(ContentOf(far).at, farBefore.at.translated(moved)) << "both layers moved alike";
    EXPECT_GT(farBefore.at.right() + moved.x(), doc.width - 1) << "the far layer could not come all the way";
}

} // namespace move_notice_test
