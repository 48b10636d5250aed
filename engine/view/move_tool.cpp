#include "engine/view/move_tool.h"

#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/free_transform.h"
#include "engine/edit/layer_property_commands.h"
#include "engine/support/current_tool.h"
#include "engine/view/canvas_view.h"
#include "engine/view/shape_tool.h"
#include "engine/view/tool_controller.h"
#include "platform/wait_cursor.h"

namespace vorn {

int PressMoveTool(CMangaToolController& controller, int button)
{
    CShapeTools& shapes = *controller.shapeTools;
    const TCurrentTool* tool = controller.currentTool;
    CMangaDocument* document = controller.Document();
    CMangaLayer* layer = controller.ActiveLayer();
    if (tool == nullptr || !tool->IsMoveFamily() || document == nullptr || layer == nullptr || button != 1 ||
        !controller.NoModifierOrShiftCtrl() || !controller.CanEditCurrentLayer())
        return 0;
    if (shapes.pendingLayerMove == 0 && shapes.pendingSelectionMove == 0) {
        const bool ctrl = controller.IsKeyDown(kKeyCtrl);
        document->SetDragShift(controller.IsKeyDown(kKeyShift));
        document->SetDragCtrl(ctrl);
        if (tool->IsMove() && !layer->locked) {
            if (!controller.IsPointerInSelection() || layer->kind == kLayerVector || !layer->IsRaster()) {
                shapes.pendingLayerMove = 1;
            } else {
                const TCursorHandle cursor = BeginWaitCursor();
                shapes.pendingSelectionMove = 1;
                controller.view->freeTransform->BeginMove(*document, !ctrl);
                controller.view->InvalidateTiles();
                controller.view->Redraw();
                RestoreCursor(cursor);
            }
        }
    }
    controller.ShowMoveOffsetText();
    return 0;
}

int DragMoveTool(CMangaToolController& controller, double x, double y, double prevX, double prevY)
{
    CShapeTools& shapes = *controller.shapeTools;
    CMangaView* view = controller.view;
    CMangaDocument* document = controller.Document();
    const TCurrentTool* tool = controller.currentTool;
    if (view == nullptr || document == nullptr || tool == nullptr || !tool->IsMove() || shapes.pressed == 0 ||
        !controller.CanEditCurrentLayer())
        return 0;
    if (shapes.pendingLayerMove == 0 && shapes.pendingSelectionMove == 0)
        return 0;
    // The view's own map, so a drag moves by what it shows whatever the
    // zoom, turn and mirror.
    double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0;
    view->ViewToDoc(prevX, prevY, ax, ay);
    view->ViewToDoc(x, y, bx, by);
    const double delta[2] = {bx - ax, by - ay};
    if (delta[0] == 0.0 && delta[1] == 0.0)
        return 0;
    if (shapes.pendingLayerMove != 0)
        AddMoveOffsetToMovingLayers(controller.EditContext(), delta);
    if (shapes.pendingSelectionMove != 0)
        view->freeTransform->AddDrag(delta[0], delta[1]);
    document->InvalidateAllCompositeTiles();
    view->InvalidateTiles();
    view->RedrawFast();
    controller.ShowMoveOffsetText();
    return 0;
}

} // namespace vorn
