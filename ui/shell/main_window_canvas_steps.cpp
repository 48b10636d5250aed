// The two timer steps that belong to the canvas rather than to a menu: the
// 100 ms step (status text, marching ants, auto-save) and the 80 ms edge
// scroll of a drag.
#include "ui/shell/main_window.h"

#include "app/app_context.h"
#include "app/update_flags.h"
#include "ui/kit/document_window.h"
#include "ui/canvas/widget_central.h"
#include "ui/panels/widget_brush_control.h"
#include "ui/canvas/widget_material_paste.h"
#include "ui/kit/widget_trackbar_simple2.h"
#include "ui/panels/panel_registry.h"

#include "engine/brush/current_tool.h"
#include "engine/document/manga_document.h"
#include "engine/support/clock.h"
#include "engine/support/overlay_queue.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/pointer_route.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_commands.h"
#include "engine/view/view_transform.h"

#include <QStatusBar>

#include <cmath>
#include <utility>

int MainWindow::outlinePhase = 0;

namespace {

// How long the next outline step waits after one whose drawing and repaint
// took `costMs`: a slow outline must not make the window sluggish.
int outlineIntervalAfter(std::int64_t costMs)
{
    if (costMs <= 100)
        return MainWindow::kOutlineFastMs;
    if (costMs <= 200)
        return 500;
    if (costMs <= 300)
        return 1000;
    return 1500;
}

bool brushSizeBarDragged()
{
    const WidgetBrushControl* control = panelRegistry().brushControlPanel;
    return control && control->sizeTrackbar && control->sizeTrackbar->isDragging();
}

// The tools and view a timer step works through; both null while the editor
// lacks one of them or its document, or a long operation holds it locked.
std::pair<vorn::CMangaToolController*, vorn::CMangaView*> stepTargets(const vorn::CMangaEditor& editor)
{
    const vorn::CMangaDocument* document = editor.Document();
    if (!document || document->documentLock || !editor.Tools() || !editor.View())
        return {nullptr, nullptr};
    return {editor.Tools(), editor.View()};
}

// The view edge the pointer touches along one axis: -step at the low
// edge, +step at the high one (which wins in a view under 5 pixels).
int edgeStep(int position, int extent)
{
    int step = 0;
    if (position <= 2)
        step = -MainWindow::kAutoScrollStep;
    if (position >= extent - 2)
        step = MainWindow::kAutoScrollStep;
    return step;
}

} // namespace

void MainWindow::stepSelectionOutline()
{
    if (vorn::GetEngineBusy())
        return;
    if (statusDirty) {
        // A text that arrives while the bar is hidden is dropped, not kept
        // for when it shows again.
        if (statusBar()->isVisible())
            statusBar()->showMessage(statusText, 0);
        statusDirty = false;
    }
    const auto clock = [this] { return outlineClock ? outlineClock() : vorn::ElapsedMs(); };
    const std::int64_t now = clock();
    if (static_cast<std::uint64_t>(now - outlineLastTick) < static_cast<std::uint64_t>(outlineInterval))
        return;
    outlineLastTick = now;

    DocumentWindow* window = currentChild();
    if (!window || !window->isReady())
        return;
    const auto [tools, view] = stepTargets(window->editor());
    if (!tools)
        return;
    const vorn::CShapeTools& shapes = *tools->shapeTools;
    const bool inStroke = tools->strokeTool && tools->strokeTool->strokePending;
    const bool mayMove = !inStroke && (shapes.pointerDown == 0 || shapes.selectionDragMove != 0);
    if (shapes.ViewGestureMode() != vorn::kGestureNone || brushSizeBarDragged() || !mayMove)
        return;

    const int dx = static_cast<int>(std::floor(tools->GetDragDeltaX() + 0.5));
    const int dy = static_cast<int>(std::floor(tools->GetDragDeltaY() + 0.5));
    vorn::GetOverlayQueue().Clear();
    const std::int64_t start = clock();
    if (view->commands->DrawSelectionOutline(nullptr, outlinePhase++, dx, dy, shapes.selectionDragMove != 0)) {
        window->requestPartialRepaint();
        outlineInterval = outlineIntervalAfter(clock() - start);
    }
    autoSaveTick();
}

void MainWindow::autoScrollCanvas()
{
    DocumentWindow* window = currentChild();
    if (!window || !window->isReady() || vorn::GetEngineBusy() || window->isTransformFloating())
        return;
    if (central && central->materialPasteBar && central->materialPasteBar->isPasting())
        return;
    vorn::CMangaEditor& editor = window->editor();
    const auto [tools, view] = stepTargets(editor);
    if (!tools)
        return;

    const vorn::TCurrentTool& tool = *vorn::GetCurrentTool();
    vorn::CShapeTools& shapes = *tools->shapeTools;
    const bool pressed = shapes.pointerDown != 0;
    const bool boxDrag = tool.IsBoxShape() && pressed && tools->NoModifierOrShiftCtrl();
    const bool pointByPoint =
        tool.IsPolygonInput(tools->toolSettings) && tools->NoKeyHeld() && !tools->polygonPoints.empty();
    const bool gradientDrag = tool.IsGradient() && pressed;
    if (!boxDrag && !pointByPoint && !gradientDrag)
        return;

    window->updateCursor();
    const QPoint cursor = window->cursorPosition();
    const int dx = edgeStep(cursor.x(), view->GetWidth());
    const int dy = edgeStep(cursor.y(), view->GetHeight());
    if (dx == 0 && dy == 0)
        return;
    view->transform->ScrollByRotated(-dx, -dy);
    shapes.scrollOffsetX -= dx;
    shapes.scrollOffsetY -= dy;
    view->SyncScrollBarsIfPresent();
    window->invalidateView();
    // The tools hold the drag in document points: the pointer stands still
    // over newly shown document, so the dragged end (or the rubber band of
    // the next point) follows it there.
    const int flags =
        editor.OnPointerMove(cursor.x(), cursor.y(), 1.0, vorn::kMousePointerId);
    window->repaintDirtyArea();
    updatePanels(flags | UpdateFlags::NAVI);
}
