// The status line names the view's zoom and flip. A painter changes the
// view with the pointer off the canvas as often as on it (the View menu,
// the navigator, the fit of a page opened larger than the window), and the
// line must follow each of those at once, not only the next pointer move
// over the canvas.
#include "canvas_window_fixture.h"

#include "engine/view/canvas_view.h"
#include "engine/view/view_transform.h"

#include <functional>

namespace status_line_view_test {

using namespace canvas_window_fixture;

// The zoom as the line prints it: whole percent, cut towards zero.
QString zoomText(WidgetChild& canvas)
{
    return QString::number(static_cast<int>(canvas.editor().View()->transform->zoom * 100.0)) +
           QStringLiteral(" %");
}

TEST_F(CanvasWindowTest, TheStatusLineFollowsEveryViewChangeMadeOffTheCanvas)
{
    activateMaximised();
    // Larger than the window: opening it fits the page into the view.
    WidgetChild* canvas = addCanvas(4000, 3000, 350, L"large");
    ASSERT_NE(canvas, nullptr);
    QCoreApplication::processEvents();
    const double fitted = canvas->editor().View()->transform->zoom;
    ASSERT_LT(fitted, 0.5) << "the page was not fitted into the view";
    EXPECT_TRUE(window->statusText.contains(QStringLiteral("   ") + zoomText(*canvas)))
        << window->statusText.toStdString();

    auto& ui = *window->ui;
    const struct {
        const char* name;
        QAction* action;
    } kSteps[] = {
        {"View > Zoom In", ui.action_ViewZoomIn},
        {"View > Zoom In again", ui.action_ViewZoomIn},
        {"View > Zoom Out", ui.action_ViewZoomOut},
        {"View > 100 %", ui.action_ViewZoom100},
        {"View > 200 %", ui.action_ViewZoom200},
        {"View > Fit", ui.action_ViewZoomAdjust},
        {"View > Flip", ui.action_ViewFlip},
        {"View > Rotate Right", ui.action_ViewRight},
        {"View > Reset Flip", ui.action_ViewFlipInit},
    };
    for (const auto& step : kSteps) {
        const QString before = window->statusText;
        step.action->trigger();
        QCoreApplication::processEvents();
        const QString shown = window->statusText;
        // What the line would say if it were built afresh now.
        window->updateStatusBar();
        EXPECT_EQ(shown.toStdString(), window->statusText.toStdString()) << step.name << " (was "
                                                                         << before.toStdString() << ")";
        EXPECT_TRUE(shown.contains(QStringLiteral("   ") + zoomText(*canvas))) << step.name << ": "
                                                                                << shown.toStdString();
    }
    closeDocumentsUnasked();
}

// The line also names the page's size, which a turn of the whole page and
// its undo and redo change from the menus.
TEST_F(CanvasWindowTest, TheStatusLineFollowsThePageSizeThroughTurnsUndoAndRedo)
{
    activateMaximised();
    WidgetChild* canvas = addCanvas(300, 200, 72, L"page");
    ASSERT_NE(canvas, nullptr);
    QCoreApplication::processEvents();
    auto& ui = *window->ui;
    const struct {
        const char* name;
        QAction* action;
        const char* size;
    } kSteps[] = {
        {"Edit > Rotate Right", ui.action_EditRotateRight, "200 * 300 pixel"},
        {"Edit > Undo", ui.action_EditUndo, "300 * 200 pixel"},
        {"Edit > Redo", ui.action_EditRedo, "200 * 300 pixel"},
        {"Edit > Rotate Left", ui.action_EditRotateLeft, "300 * 200 pixel"},
        {"Edit > Undo again", ui.action_EditUndo, "200 * 300 pixel"},
    };
    for (const auto& step : kSteps) {
        step.action->trigger();
        QCoreApplication::processEvents();
        const QString size = QString::number(canvas->document()->width) + QStringLiteral(" * ") +
                             QString::number(canvas->document()->height) + QStringLiteral(" pixel");
        ASSERT_EQ(size.toStdString(), step.size) << step.name << ": the page did not turn";
        EXPECT_TRUE(window->statusText.startsWith(size)) << step.name << ": " << window->statusText.toStdString();
    }
    closeDocumentsUnasked();
}

} // namespace status_line_view_test
