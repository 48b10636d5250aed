#include "engine/view/move_tool.h"

#include "engine/brush/current_tool.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/free_transform.h"
#include "engine/edit/layer_move_commands.h"
#include "engine/edit/layer_property_commands.h"
#include "engine/view/canvas_view.h"
#include "engine/view/free_transform_tool.h"
#include "engine/view/shape_tool.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"
#include "platform/wait_cursor.h"

namespace vorn {

namespace {

// Layers whose pixels can float in the free transform: raster layers, and
// folders through the composite of their members. Vector and text layers
// move as a whole.
bool LiftsPixels(const CMangaLayer& layer)
{
    return layer.IsRaster() || layer.IsFolder();
}

// The pointer's step from (prevX, prevY) to (x, y) in document units: the
// view's own map, so a drag moves by what it shows whatever the zoom, turn
// and mirror.
void DocumentDelta(const CMangaView& view, double x, double y, double prevX, double prevY, double (&delta)[2])
{
    double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0;
    view.ViewToDoc(prevX, prevY, ax, ay);
    view.ViewToDoc(x, y, bx, by);
    delta[0] = bx - ax;
    delta[1] = by - ay;
}

void ShowMovedLayers(CMangaToolController& controller)
{
    controller.Document()->InvalidateAllCompositeTiles();
    controller.view->InvalidateTiles();
    controller.view->RedrawFast();
    controller.ShowMoveOffsetText();
}

} // namespace

int PressMoveTool(CMangaToolController& controller, int button)
{
    CShapeTools& shapes = *controller.shapeTools;
    const TCurrentTool* tool = controller.currentTool;
    CMangaDocument* document = controller.Document();
    if (tool == nullptr || !tool->IsMoveFamily() || document == nullptr || !controller.NoModifierOrShiftCtrl())
        return 0;
    int flags = 0;
    // Auto-select: the layer under the press becomes the one to move.
    const CToolSettings* settings = controller.toolSettings;
    if (settings != nullptr && settings->selectPenOption && controller.PressMayEdit())
        flags |= controller.PickLayerAtDragStart();
    CMangaLayer* layer = controller.ActiveLayer();
    if (layer == nullptr || button != 1 || !controller.CanEditCurrentLayer())
        return flags;
    if (shapes.pendingLayerMove == 0 && shapes.pendingSelectionMove == 0) {
        const bool ctrl = controller.IsKeyDown(kKeyCtrl);
        document->SetDragShift(controller.IsKeyDown(kKeyShift));
        document->SetDragCtrl(ctrl);
        if (tool->IsMove() && !layer->locked) {
            if (!controller.IsPointerInSelection() || !LiftsPixels(*layer)) {
                shapes.pendingLayerMove = 1;
            } else {
                const CWaitCursorScope wait;
                shapes.pendingSelectionMove = 1;
                controller.view->freeTransform->BeginMove(*document, !ctrl);
                document->InvalidateAllCompositeTiles();
                controller.view->InvalidateTiles();
                controller.view->Redraw();
            }
        }
    }
    controller.ShowMoveOffsetText();
    return flags;
}

int DragMoveTool(CMangaToolController& controller, double x, double y, double prevX, double prevY)
{
    CShapeTools& shapes = *controller.shapeTools;
    CMangaView* view = controller.view;
    CMangaDocument* document = controller.Document();
    CMangaLayer* layer = controller.ActiveLayer();
    const TCurrentTool* tool = controller.currentTool;
    if (view == nullptr || document == nullptr || layer == nullptr || tool == nullptr || shapes.pressed == 0 ||
        !controller.CanEditCurrentLayer())
        return 0;
    double delta[2] = {0.0, 0.0};
    DocumentDelta(*view, x, y, prevX, prevY, delta);
    if (delta[0] == 0.0 && delta[1] == 0.0)
        return 0;
    if (tool->IsMove() && (shapes.pendingLayerMove != 0 || shapes.pendingSelectionMove != 0)) {
        if (shapes.pendingLayerMove != 0)
            AddMoveOffsetToMovingLayers(controller.EditContext(), delta);
        if (shapes.pendingSelectionMove != 0)
            view->freeTransform->AddDrag(delta[0], delta[1]);
        ShowMovedLayers(controller);
    }
    // A text layer or vector objects picked at the press follow the
    // pointer; objects only in a plain view, where their handles are
    // where they are drawn.
    if (controller.anchorHitRecord.objectsPicked != 0 && (tool->IsText() || !view->transform->IsTransformed())) {
        layer->AddMoveOffset(delta[0], delta[1]);
        ShowMovedLayers(controller);
    }
    return 0;
}

int ReleasePickedObjects(CMangaToolController& controller)
{
    if (controller.anchorHitRecord.objectsPicked == 0 || controller.Document() == nullptr)
        return 0;
    const CWaitCursorScope wait;
    const int flags = CommitLayerMove(controller.EditContext(), true);
    return flags;
}

} // namespace vorn
