/*
 * Turns pointer presses, moves, releases and double-clicks on the canvas into view gestures,
 * brush-size drags, stroke samples and edits of shapes, anchors and floating pixels. A press
 * records its position in view, document and snapped coordinates and runs the move path before the
 * tools see it; moves refresh the shared position and feed whichever drag is active; a release
 * finishes the work and then clears the per-press state. pointerDown follows the button itself,
 * while pressed says that the tools took the press. Handlers return update flags, combined with
 * or, that tell the caller what changed.
 */
#include "engine/view/shape_tool.h"

#include "engine/brush/brush_types.h"
#include "engine/brush/current_tool.h"
#include "engine/brush/stroke_sample.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/snap_point.h"
#include "engine/document/snap_settings.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/free_transform.h"
#include "engine/edit/layer_move_commands.h"
#include "engine/edit/selection_commands.h"
#include "engine/history/undo_redo_step.h"
#include "engine/support/clock.h"
#include "engine/support/interface_style.h"
#include "engine/view/canvas_view.h"
#include "engine/view/filter_preview.h"
#include "engine/view/free_transform_tool.h"
#include "engine/view/move_tool.h"
#include "engine/view/snap_guide_edit.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_commands.h"
#include "engine/view/view_transform.h"
#include "platform/wait_cursor.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// A rotation drag waits this long after a double-click reset of the angle.
constexpr std::uint32_t kRotateAfterResetMs = 500;
// The engine settings' zoom-drag style that zooms continuously.
constexpr int kContinuousZoomDrag = 1;

// The value is cut to 32 bits and wraps after about 49.7 days. Compare times by unsigned
// subtraction, as MoveView does, which still gives the right interval across one wrap.
std::uint32_t NowMs()
{
    return static_cast<std::uint32_t>(ElapsedMs());
}

} // namespace

// Forgets what lies under the pointer and also which drags are running. The segment index becomes
// -1 because 0 would be a usable index.
void TAnchorHit::Clear()
{
    anchorHit = segmentHit = objectHit = midpointHit = 0;
    anchorMoving = strokeTransforming = objectsPicked = materialStretching = objectChanged = 0;
    segmentIndex = -1;
    segmentX = 0.0;
    segmentY = 0.0;
}

// No handle is -1, since 0 is a corner handle.
void TTransformHit::Reset()
{
    handle = -1;
    onHandle = inside = outside = 0;
}

// Of the handle numbers 0 to 7 the even ones are corners and the odd ones sides, with opposite
// sides four apart. The value -1 for no handle fails all three tests.
bool IsVerticalSideHandle(int handle)
{
    return handle == 1 || handle == 5;
}

bool IsHorizontalSideHandle(int handle)
{
    return handle == 3 || handle == 7;
}

bool IsCornerHandle(int handle)
{
    return handle == 0 || handle == 2 || handle == 4 || handle == 6;
}

// Drops the press itself but leaves armed gestures, pending moves and size drags alone; Clear
// handles those.
void CShapeTools::Reset(bool full)
{
    (void)full;
    pointerDown = 0;
    pressed = 0;
    selectionDragMove = 0;
    doubleClickSeen = 0;
    button = 1;
}

// Pending moves are forgotten here, neither applied nor undone. To keep or revert them,
// CommitPending or CancelPending has to run first, because both look at these flags.
void CShapeTools::Clear()
{
    scrollArmed = 0;
    rotateArmed = 0;
    pendingLayerMove = 0;
    pendingSelectionMove = 0;
    materialMoving = 0;
    materialRotating = 0;
    sizeDragActive = 0;
    sizeDragMoved = 0;
}

// Needs a view; the pointer handlers test for one before they get here.
void CShapeTools::MapPoint(double x, double y, double& outDocX, double& outDocY) const
{
    controller->view->ViewToDoc(x, y, outDocX, outDocY);
}

void CShapeTools::SnapToGrid(double x, double y, double& outX, double& outY) const
{
    // Start from the unsnapped point, so that without a document the outputs still hold a usable
    // position.
    outX = x;
    outY = y;
    const CMangaDocument* document = controller->Document();
    if (document != nullptr)
        SnapPoint(controller->SnapSettings(), controller->EngineSettings(), controller->view->transform->zoom,
                  document->dpi, x, y, outX, outY);
}

// The pen selection mode of the engine settings wins over the tool, so this can be true even when
// no current tool is set. Otherwise a pen-family tool counts while its stroke shape is freehand.
bool CShapeTools::IsPenStrokeInput() const
{
    const TCurrentTool* tool = controller->currentTool;
    const CEngineSettings* settings = controller->EngineSettings();
    if (settings != nullptr && settings->selectPenMode)
        return true;
    return tool != nullptr && tool->IsPenFamily() && controller->toolSettings != nullptr &&
           controller->toolSettings->strokeShape == kStrokeFreehand;
}

// True when the current tool is a brush whose settings hold a program brush that asks for a base
// point. A press with Ctrl then sets that point, and moves set the second one.
bool CShapeTools::UsesScriptBasePoint() const
{
    const CToolSettings* tools = controller->toolSettings;
    const CBrushInfo* brush = tools != nullptr ? tools->stroke.GetBrush() : nullptr;
    return brush != nullptr && brush->type == kBrushProgram && brush->useBase && controller->currentTool != nullptr &&
           controller->currentTool->IsBrush();
}

// Works out the gesture afresh at each call from flags and keys, so it can change in the middle of
// a drag. Pending moves and Ctrl come first and block it. An armed scroll or rotation also needs
// its modifier mode still in force and a press taken by the tools, which is why pressed must stay
// set until the release has asked.
int CShapeTools::ViewGestureMode() const
{
    if (pendingLayerMove != 0 || pendingSelectionMove != 0 || selectionDragMove != 0 ||
        controller->IsKeyDown(kKeyCtrl))
        return kGestureNone;
    if (scrollArmed != 0 && controller->modifierMode == kModeScroll && pressed != 0)
        return kGestureScroll;
    if (rotateArmed != 0 && controller->modifierMode == kModeRotate && pressed != 0)
        return kGestureRotate;
    // With the hand tool, pressing or letting go of Shift during a drag switches between rotating
    // and scrolling. Floating pixels claim the pointer, so the hand yields to them.
    if (pressed != 0 && controller->currentTool != nullptr && controller->currentTool->IsHand() &&
        !IsTransformFloating(*controller))
        return controller->IsKeyDown(kKeyShift) ? kGestureRotate : kGestureScroll;
    return kGestureNone;
}

// Applies a layer move and a selection move that were dragged but not yet carried out. The flags
// are cleared at the end, so a second call does nothing and returns 0.
int CShapeTools::CommitPending()
{
    int flags = 0;
    if (pendingLayerMove != 0) {
        const CWaitCursorScope wait;
        flags |= CommitLayerMove(controller->EditContext(), true);
    }
    if (pendingSelectionMove != 0 && controller->view != nullptr) {
        const CWaitCursorScope wait;
        flags |= CopyMoveSelected(controller->EditContext(), *controller->view->freeTransform);
    }
    pendingLayerMove = 0;
    pendingSelectionMove = 0;
    return flags;
}

// Undoes pending moves instead of applying them. A layer move is undone by zeroing the layer's
// move offset, a selection move by cancelling the float. Without an active layer it returns early
// and the pending flags stay set.
int CShapeTools::CancelPending()
{
    CMangaLayer* layer = controller->ActiveLayer();
    if (layer == nullptr)
        return 0;
    const bool cancelled = pendingLayerMove != 0 || pendingSelectionMove != 0;
    if (pendingLayerMove != 0)
        layer->SetMoveOffset(0.0, 0.0);
    if (pendingSelectionMove != 0 && controller->view != nullptr && controller->Document() != nullptr)
        controller->view->freeTransform->CancelFloat(*controller->Document());
    pendingLayerMove = 0;
    pendingSelectionMove = 0;
    return cancelled ? UpdateFlags::NAVI_R | UpdateFlags::CHILD_R : 0;
}

int CShapeTools::OnPress(int pressButton, double x, double y, double pressure)
{
    CMangaView* view = controller->view;
    if (view == nullptr)
        return 0;
    // A step still pending from earlier work is finished before the new press can start its own.
    // This needs both a history and a document; its flags are joined to those of the press.
    const int finished = controller->history && controller->Document()
                             ? FinishPendingStep(controller->Document(), view, controller->history)
                             : 0;
    return finished | PressTool(pressButton, x, y, pressure);
}

int CShapeTools::PressTool(int pressButton, double x, double y, double pressure)
{
    CMangaView* view = controller->view;
    // The coordinates are scaled once, here. The calls further down go to MoveScaled rather than
    // OnMove, which would apply the scale a second time.
    ApplyViewScale(x, y);
    pointerDown = 1;
    scrollOffsetX = 0.0;
    scrollOffsetY = 0.0;
    // Remembered for the release: a right click that began with polygon points must not pick a
    // colour, even if the list is empty by then.
    hadPolygonPoints = controller->polygonPoints.empty() ? 0 : 1;
    spaceAtPress = controller->IsKeyDown(kKeySpace) ? 1 : 0;
    // The right and bottom edges are exclusive: in a view 800 wide, x = 799 is inside and x = 800
    // is outside. An outside press returns before pressed is set.
    if (x < 0.0 || y < 0.0 || x >= view->GetWidth() || y >= view->GetHeight())
        return 0;
    if (TViewButton* viewButton = view->HitViewButton(static_cast<int>(x), static_cast<int>(y))) {
        if (viewButton->HasAction()) {
            // The press belongs to the button, not to a tool: a menu the
            // button opens must find no tool operation in progress, and its
            // grab keeps the release from ever reaching the tools.
            pointerDown = 0;
            viewButton->Invoke();
            return 0;
        }
    }
    // The raw and the snapped press positions are both kept, and the snapped one is mapped back to
    // view coordinates as well, so later steps can use either without snapping again.
    MapPoint(x, y, pressDocX, pressDocY);
    SnapToGrid(pressDocX, pressDocY, pressSnapDocX, pressSnapDocY);
    pressViewX = x;
    pressViewY = y;
    view->DocToView(pressSnapDocX, pressSnapDocY, pressSnapViewX, pressSnapViewY);

    TSnapSettings* snap = controller->SnapSettings();
    const CToolSettings* tools = controller->toolSettings;
    const bool floating = IsTransformFloating(*controller);
    view->snapBaseMarked = UsesScriptBasePoint() ? 1 : 0;
    // Ctrl alone places the base point of a program brush, at the raw document position. While
    // pixels float the press belongs to them and the point stays put.
    if (snap != nullptr && UsesScriptBasePoint() && controller->OnlyCtrlHeld() && !floating) {
        snap->basePointX = pressDocX;
        snap->basePointY = pressDocY;
        view->Redraw();
    }
    // While pixels float the status shows their offset, not the pointer.
    if (!floating)
        controller->UpdateStatusText();

    (void)MoveScaled(x, y, pressure);

    // The first press after a double-click uses up the flag. For polygon and pen-curve input it
    // stops here, because the double-click has already committed the points and this press would
    // otherwise go on to the shape tools. With other tools it continues as a normal press.
    if (doubleClickSeen != 0) {
        doubleClickSeen = 0;
        pointerDown = 0;
        pressed = 0;
        const bool pointInput = controller->currentTool != nullptr &&
                                (controller->currentTool->IsPolygonInput(tools) ||
                                 controller->currentTool->IsPenCurve(tools));
        if (pointInput && controller->NoModifierOrShiftCtrl())
            return 0;
    }
    int guideFlags = 0;
    // The guide is asked before pressed is set. If it takes the press, the tools see no drag, and
    // the release goes back to the guide first.
    if (PressSnapGuide(*controller, pressButton, x, y, guideFlags))
        return guideFlags;

    pressed = 1;
    button = pressButton;
    pressTimeMs = NowMs();
    // Floating pixels take the pointer whatever the tool; Space keeps the
    // view gestures.
    if (IsTransformFloating(*controller) && !controller->IsKeyDown(kKeySpace)) {
        dragOriginX = static_cast<int>(x);
        dragOriginY = static_cast<int>(y);
        return PressTransform(*controller, x, y);
    }
    // Distance from the snap centre to the raw press point, with the fraction dropped: centre (0,
    // 0) and press (3, 4.5) give 5.41, stored as 5.
    if (snap != nullptr)
        snap->radius = static_cast<int>(std::hypot(pressDocX - snap->centreX, pressDocY - snap->centreY));
    if (ViewGestureMode() != kGestureNone)
        controller->RedrawQuickOnce();

    if (IsPenStrokeInput() || (controller->currentTool != nullptr && controller->currentTool->IsPenFamily())) {
        const bool dotPen = controller->currentTool != nullptr && controller->currentTool->IsDot();
        // In brush-size mode the press starts a size drag instead of a stroke sample.
        // sizeDragMoved starts at 0 so that the release can tell a plain click from a drag. Dot
        // pens do not take part and fall through to the sample.
        if (controller->modifierMode == kModeBrushSize && !dotPen) {
            sizeDragActive = 1;
            sizeDragMoved = 0;
            sizeDragLastX = static_cast<int>(x);
            controller->UpdateStatusText();
        } else if (IsPenStrokeInput()) {
            controller->AddMouseSample(button, x, y, pressure);
        }
    }
    int result = 0;
    // Both answers are taken before the layer pick and SetActiveLayer below can change the active
    // layer, and the later steps of this press go by them.
    const bool layerEditable = controller->CanEditCurrentLayer();
    const bool selectionEditable = controller->PressMayEdit();
    if (controller->modifierMode == kModeLayerPick && selectionEditable)
        result = controller->PickLayerAtDragStart();
    if (layerEditable)
        (void)PressShiftLine();
    // This record is why MoveScaled ran earlier: with a path tool it tests for anchors at the
    // press position, so the press does not act on an older hover result.
    TAnchorHit& hit = controller->anchorHitRecord;
    if (hit.objectHit != 0 && !controller->IsKeyDown(kKeySpace))
        hit.objectsPicked = 1;
    int textLayer = -1;
    if (controller->FindKind5LayerAt(textLayer)) {
        controller->Document()->SetActiveLayer(textLayer);
        hit.objectsPicked = 1;
        result |= UpdateFlags::LAYER | UpdateFlags::CHILD;
    }
    if (controller->currentTool != nullptr && controller->currentTool->IsPath()) {
        result |= PressAnchors(layerEditable);
        if (controller->NoKeyHeld())
            result |= PressMaterials();
    }
    int objectLayer = -1;
    int objectIndex = -1;
    if (controller->FindKind12ObjectAt(objectLayer, objectIndex, true)) {
        controller->Document()->GetLayer(objectLayer)->objects.SelectOnly(objectIndex);
        hit.objectsPicked = 1;
        result |= UpdateFlags::CHILD | UpdateFlags::LAYER_R;
    }
    dragOriginX = static_cast<int>(x);
    dragOriginY = static_cast<int>(y);
    // The eyedropper tool picks when no key is held, while the colour-pick modifier works with any
    // tool. Both need the left button and a pointer inside the document.
    const bool eyedropper = controller->currentTool != nullptr && controller->currentTool->IsSpoit();
    if (((eyedropper && controller->NoKeyHeld()) || controller->modifierMode == kModeColourPick) && button == 1 &&
        controller->IsPointerInDocument())
        result |= controller->PickColorAtPointer(true);
    result |= PressMoveTool(*controller, button);
    result |= PressShapes(layerEditable, selectionEditable);
    // A second pass at the same position, so that the shape step of the move runs once more after
    // PressShapes. The last position already equals x and y, so dx and dy are 0 and nothing
    // scrolls.
    if (TakesPointsOneByOne() && controller->NoModifierOrShiftCtrl())
        (void)MoveScaled(x, y, pressure);
    return result;
}

// Applies one pointer step to the view and returns 0 when no gesture is active or the rotation is
// held back. dx and dy are the step in view pixels, x and y its end.
int CShapeTools::MoveView(double dx, double dy, double x, double y)
{
    CMangaView* view = controller->view;
    const int mode = ViewGestureMode();
    if (mode == kGestureScroll) {
        view->transform->ScrollByRotated(dx, dy);
        // A quick picture leaves out the frame and handles of floating
        // pixels: while they float every step is drawn whole.
        if (IsTransformFloating(*controller)) {
            view->Redraw();
        } else {
            TRedrawOptions options = MakeRedrawOptions(true, false, false, true, true, true);
            view->RedrawWithOptions(options);
        }
        view->SyncScrollBarsIfPresent();
        return UpdateFlags::NAVI;
    }
    if (mode == kGestureRotate) {
        // 0: no reset yet (the engine clock starts with the process, so a
        // reset time of 0 must not hold back the first half second).
        if (lastViewChangeMs != 0 && NowMs() - lastViewChangeMs < kRotateAfterResetMs)
            return 0;
        const double cx = static_cast<int>(view->GetWidth() / 2);
        const double cy = static_cast<int>(view->GetHeight() / 2);
        // The turn is the angle of the pointer about the view centre now, less its angle before
        // the step. With centre (400, 300), a step from (500, 300) to (500, 400) gives atan2(100,
        // 100) - atan2(0, 100), about 0.785 radians. The sign is flipped unless the view is
        // mirrored.
        const double change =
            std::atan2(y - cy, x - cx) - std::atan2(y - dy - cy, x - dx - cx);
        view->commands->RotateBy(view->transform->IsMirrored() ? change : -change);
        view->SyncScrollBarsIfPresent();
        return UpdateFlags::NAVI;
    }
    return 0;
}

// The button of the move is ignored; stroke samples use the one recorded at the press.
int CShapeTools::OnMove(int moveButton, double x, double y, double pressure)
{
    (void)moveButton;
    if (controller->view == nullptr)
        return 0;
    ApplyViewScale(x, y);
    return MoveScaled(x, y, pressure);
}

// Handles a move whose coordinates are already in view scale. The early returns matter: crosshair,
// double-click, guide and a running stroke each end the move before the hover tests and tool drags
// below.
int CShapeTools::MoveScaled(double x, double y, double pressure)
{
    CMangaView* view = controller->view;
    view->commands->SetCursorPos(static_cast<int>(x), static_cast<int>(y));
    const double dx = x - lastViewX;
    const double dy = y - lastViewY;
    // A fading sum of recent steps: steady moves of 10 give 7, then 11.9, and approach 23.3. A
    // move event without motion shrinks it to 70 percent.
    velocityX = (velocityX + dx) * 0.7;
    velocityY = (velocityY + dy) * 0.7;
    MapPoint(x, y, docX, docY);
    SnapToGrid(docX, docY, snapDocX, snapDocY);
    // Stored only after dx and dy are taken. From here on the previous position is available as x
    // - dx and y - dy, which is how the calls below receive it.
    lastViewX = x;
    lastViewY = y;
    view->DocToView(snapDocX, snapDocY, snapViewX, snapViewY);

    if (UsesScriptBasePoint()) {
        view->snapBaseMarked = 1;
        if (TSnapSettings* snap = controller->SnapSettings()) {
            snap->secondPointX = docX;
            snap->secondPointY = docY;
        }
    }
    // While the crosshair is shown, a move just redraws it, with no hover tests or drags.
    if (controller->crosshairShown != 0) {
        controller->DrawCrosshair();
        return 0;
    }

    // The first move after a double-click ends any press, so the second click does not begin to
    // drag. PressTool sets pressed after its own pass through here, so a new press survives this.
    if (controller->doubleClick != 0) {
        controller->ClearDoubleClick();
        controller->anchorHitRecord.objectsPicked = 0;
        pressed = 0;
        return 0;
    }
    controller->UpdateStatusText();
    if ((controller->currentTool != nullptr && controller->currentTool->IsSpoit()) ||
        controller->modifierMode == kModeColourPick)
        controller->ShowColorText();
    if (TSnapSettings* snap = controller->SnapSettings()) {
        snap->hoverX = docX;
        snap->hoverY = docY;
    }
    int guideFlags = 0;
    if (MoveSnapGuide(*controller, x, y, x - dx, y - dy, guideFlags))
        return guideFlags;

    int result = 0;
    if (IsPenStrokeInput() && controller->CanEditCurrentLayer() && sizeDragActive == 0) {
        double px = x;
        double py = y;
        const int count = controller->toolSettings->stroke.Count();
        // Evens out small jitter when the pointer is within 3 view pixels of the last smoothed
        // point and zoom is below 2; longer steps pass unchanged. Mouse samples average two
        // points, others three. With smoothed points at x = 8 and then 10, a new x of 12 becomes
        // 11 in the first case and 10 in the second. The sample counts keep the start of a stroke
        // from being averaged with points from before it.
        if (!controller->IsSmoothedSubPixel() && std::hypot(px - smoothX, py - smoothY) <= 3.0 &&
            view->transform->zoom < 2.0) {
            if (controller->UseMouseSamples() && count >= 1) {
                px = (px + smoothX) / 2.0;
                py = (py + smoothY) / 2.0;
            } else if (!controller->UseMouseSamples() && count >= 2) {
                px = (px + smoothX + smoothPrevX) / 3.0;
                py = (py + smoothY + smoothPrevY) / 3.0;
            }
        }
        // The smoothed point is what gets stored, so the filter feeds on its own output. It is
        // updated while hovering too, which keeps the distance test current when a press comes.
        smoothPrevX = smoothX;
        smoothPrevY = smoothY;
        smoothX = px;
        smoothY = py;
        if (pressed != 0)
            controller->AddMouseSample(button, px, py, pressure);
        // A running stroke needs none of the steps below, so they are skipped.
        if (controller->strokeTool->strokePending)
            return 0;
    }

    const CEngineSettings* settings = controller->EngineSettings();
    const CToolSettings* tools = controller->toolSettings;
    if (tools != nullptr && ((settings != nullptr && settings->showBrushSize) || sizeDragActive != 0)) {
        const TCurrentTool* tool = controller->currentTool;
        int diameter = 0;
        const bool showsSize = tool != nullptr && (tool->IsBrush() || tool->IsEraser() || tool->IsSelectPen());
        // The brush size in view pixels: size 20 at zoom 1.5 gives 30. It is shown while hovering
        // with a sized tool and throughout a size drag; Space sets it to 0.
        if ((showsSize && pressed == 0) || sizeDragActive != 0)
            diameter = static_cast<int>(tools->currentBrush->size * view->transform->zoom);
        if (controller->modifierQuery->OnlySpace() || controller->modifierQuery->SpaceCombination())
            diameter = 0;
        view->SetBrushCursorSize(diameter);
    }
    result |= MoveView(dx, dy, x, y);
    if (IsTransformFloating(*controller) && !controller->IsKeyDown(kKeySpace))
        result |= MoveTransform(*controller, x, y, x - dx, y - dy, pressed != 0);
    else if (pressed != 0)
        result |= DragMoveTool(*controller, x, y, x - dx, y - dy);

    TAnchorHit& hit = controller->anchorHitRecord;
    // Hit testing stops during a drag, so the grabbed anchor stays the target when the pointer
    // crosses another one.
    if (controller->currentTool != nullptr && controller->currentTool->IsPath() && !hit.IsDragActive() &&
        hit.materialStretching == 0)
        (void)HitTestAnchor(static_cast<int>(x), static_cast<int>(y), hit);
    const bool layerEditable = controller->CanEditCurrentLayer();
    if (pressed != 0 && layerEditable) {
        result |= DragAnchors();
        result |= DragMaterials(dx, dy, x, y);
    }

    if (sizeDragActive != 0 && tools != nullptr) {
        // Just the horizontal motion in whole view pixels counts, to the right for larger.
        const int d = static_cast<int>(x) - sizeDragLastX;
        if (d != 0) {
            sizeDragMoved = 1;
            CBrushInfo* brush = tools->currentBrush;
            const double s = brush->size;
            // A quarter unit per pixel, divided by zoom so that a close view gives finer control,
            // and doubled above size 100. Moving 8 pixels at zoom 2 is a step of 1: size 50
            // becomes 51, size 120 becomes 122.
            const double step = d * 0.25 / view->transform->zoom;
            brush->SetSize(s > 100.0 ? s + 2.0 * step : s + step);
            result |= UpdateFlags::BRUSH;
        }
        sizeDragLastX = static_cast<int>(x);
    }
    if (pressed != 0)
        result |= DragZoom(x, y);
    MoveShapes(layerEditable, controller->PressMayEdit());
    if (!controller->strokeTool->strokePending)
        view->RefreshRulers();
    return result;
}

// Finishes the work of a press in a fixed order: guide, stroke, shapes and selection, view
// gesture, size drag, then floating pixels or pending moves and anchors. These steps read the
// press state and hit records, so the state is cleared last.
int CShapeTools::OnRelease(int releaseButton, double x, double y, double pressure)
{
    CMangaView* view = controller->view;
    if (view == nullptr)
        return 0;
    ApplyViewScale(x, y);
    pointerDown = 0;
    // Ending the guide's drags forgets which point was dragged; the shape
    // steps below still need to know.
    const TSnapSettings* snap = controller->SnapSettings();
    const bool curvePointDragged = snap != nullptr && snap->pointDrag;
    int guideFlags = 0;
    // A guide drag did not set pressed, so it is finished here, ahead of the test for a press the
    // tools took.
    if (ReleaseSnapGuide(*controller, guideFlags))
        return guideFlags;
    if (pressed == 0) {
        controller->Reset(false);
        return 0;
    }
    int result = 0;
    // A release whose command ran out of memory ends the press all the same:
    // the next move or click begins anew instead of going on with the failed
    // shape.
    struct TEndPress {
        CShapeTools& tools;
        // Runs at every return below, after the returned flags are worked out, and also when an
        // exception unwinds the function.
        ~TEndPress() { tools.EndPress(); }
    } const endPress{*this};
    if (controller->CanEditCurrentLayer() && controller->strokeTool->strokePending && IsPenStrokeInput()) {
        double releaseDocX = 0.0;
        double releaseDocY = 0.0;
        MapPoint(x, y, releaseDocX, releaseDocY);
        TStrokeSample sample;
        // The closing sample takes the raw release position, without the averaging that MoveScaled
        // applies to earlier ones.
        sample.Set(releaseDocX, releaseDocY, pressure, releaseButton == 2 ? -1.0 : 0.0, NowMs());
        result |= controller->EndStrokeWith(sample);
    }

    // Floating pixels took the press: no shape, fill or selection drag ends.
    if (!IsTransformFloating(*controller)) {
        result |= ReleaseShapes(curvePointDragged);
        result |= ReleaseEditTools(curvePointDragged);
        result |= ReleaseSelectionDrag();
    }

    const int gesture = ViewGestureMode();
    // While a key is still held the view change is left open, since another gesture may follow
    // with the same key.
    if (gesture != kGestureNone) {
        result |= UpdateFlags::NAVI;
        if (controller->NoKeyHeld())
            controller->FinishViewChange();
    }
    if (controller->keyDuringStroke != 0)
        controller->FinishViewChange();

    if (sizeDragActive != 0) {
        sizeDragActive = 0;
        CToolSettings* tools = controller->toolSettings;
        // A press that did not move sideways acts as a click and sets the size from the brush's R.
        if (sizeDragMoved == 0 && tools != nullptr)
            tools->currentBrush->SetSize(tools->currentBrush->R);
        result |= UpdateFlags::BRUSH | UpdateFlags::BRUSHLIST;
        view->Redraw();
    }

    if (IsTransformFloating(*controller)) {
        result |= ReleaseTransform(*controller, x, y);
    } else {
        // The move tool applies its dragged offset on release, provided the layer can be edited.
        if (controller->currentTool != nullptr && controller->currentTool->IsMove() &&
            controller->CanEditCurrentLayer())
            result |= CommitPending();
        result |= ReleaseAnchors();
        result |= ReleasePickedObjects(*controller);
        result |= ReleaseMaterials();
    }

    const CEngineSettings* settings = controller->EngineSettings();
    // With this setting on, a right click picks a colour unless it belongs to a stroke or a
    // polygon. The points are checked both as they were at the press and as they are now.
    if (settings != nullptr && settings->rightSpoit && hadPolygonPoints == 0 &&
        !controller->strokeTool->strokePending && button == 2 && controller->polygonPoints.empty())
        result |= controller->PickColorAtPointer(true);

    const int mode = controller->modifierMode;
    const bool previewShown = view->filterPreview != nullptr && view->filterPreview->IsActive();
    // Without a zoom step during the drag the press counts as a click and zooms once at the last
    // handled pointer position. An active filter preview blocks that zoom.
    if ((mode == kModeZoomIn || mode == kModeZoomOut) && zoomDragStepped == 0 && !previewShown) {
        {
            const CWaitCursorScope wait;
            const int vx = static_cast<int>(lastViewX);
            const int vy = static_cast<int>(lastViewY);
            if (mode == kModeZoomOut)
                view->commands->ZoomOutAt(vx, vy);
            else
                view->commands->ZoomInAt(vx, vy);
            view->ResetScrollMemory();
            controller->quickViewActive = 0;
            dragOriginX = static_cast<int>(x);
            dragOriginY = static_cast<int>(y);
        }
        result |= kToolUpdateZoom;
    } else if ((mode == kModeZoomIn || mode == kModeZoomOut) && zoomDragStepped != 0 && settings != nullptr &&
               settings->zoomType == kContinuousZoomDrag) {
        // The continuous zoom's pictures leave out the vector layers.
        view->Redraw();
    }

    return result;
}

// Returns the shared records to rest so the next press starts fresh. It uses the view unchecked;
// OnRelease has tested it before setting up this call.
void CShapeTools::EndPress()
{
    CMangaView* view = controller->view;
    controller->anchorHitRecord.Clear();
    controller->transformHitRecord.Reset();
    // A shortcut key still held keeps its modifier mode for the next press.
    if (NoShortcutKeyHeld())
        controller->ResetKeys();
    pressed = 0;
    button = 1;
    view->vectorEditActive = 0;
    view->selectedAnchor = -1;
    controller->keyDuringStroke = 0;
    zoomDragStepped = 0;
}

// Commits point-by-point shapes, clears the selection with the lasso, and resets the view angle
// when rotation is armed or the hand tool is used with Shift. The flag set first tells the next
// press that it follows a double-click.
int CShapeTools::OnDoubleClickRelease()
{
    doubleClickSeen = 1;
    const int guideFlags = DoubleClickSnapGuide(*controller);
    CMangaView* view = controller->view;
    if (view == nullptr)
        return guideFlags;
    int result = guideFlags;
    const bool plainKeys = controller->NoModifierOrShiftCtrl();
    if (TakesPointsOneByOne() && plainKeys)
        result |= controller->CommitPolygon();
    const TCurrentTool* tool = controller->currentTool;
    if (tool != nullptr && tool->IsLasso() && plainKeys && !IsTransformFloating(*controller)) {
        controller->polygonPoints.clear();
        SelectClear(controller->EditContext());
        view->Redraw();
    }
    const bool handWithShift = tool != nullptr && tool->IsHand() && controller->IsKeyDown(kKeyShift);
    if (rotateArmed == 0 && !handWithShift)
        return result;
    const CWaitCursorScope wait;
    view->commands->SetAngle(0.0, true);
    view->SyncScrollBarsIfPresent();
    controller->FinishViewChange();
    // At least 1, because MoveView reads 0 as no reset so far and would skip the waiting time.
    lastViewChangeMs = std::max<std::uint32_t>(NowMs(), 1);
    return result | UpdateFlags::NAVI;
}

} // namespace vorn
