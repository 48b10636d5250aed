// Keys of one canvas window: every press and release goes into the key
// history, one modifier mode is derived from the keys held, and the work a
// key change asks for is done at once (quick redraw while Space is held, the
// angle reset of a tapped non-convert key, Escape cancelling a guide drawing).
#include "engine/view/keyboard_modes.h"

#include "engine/brush/brush_info.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/current_tool.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/snap_settings.h"
#include "engine/view/canvas_view.h"
#include "engine/view/overlay_preview.h"
#include "engine/view/rubber_band.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_commands.h"
#include "engine/view/view_transform.h"
#include "platform/wait_cursor.h"

namespace vorn {

namespace {

// A press and release of the non-convert key closer than this resets the
// view angle.
constexpr int kTapMs = 200;

// Missing tool settings or a missing brush count as no.
bool ScriptBrushWithBase(const CToolSettings* tools)
{
    const CBrushInfo* brush = tools != nullptr ? tools->stroke.GetBrush() : nullptr;
    return brush != nullptr && brush->type == kBrushProgram && brush->useBase;
}

} // namespace

// Each later match overwrites the earlier ones, so the order of the tests is their priority. Shift
// is tested last and counts only with the pointer in the view; otherwise the mode found before it
// stands.
int DeriveModifierMode(const CModifierQuery& keys, bool pointerInView)
{
    int m = keys.OnlySpace() ? kModeScroll : kModeNone;
    if (keys.SpaceCombination())
        m = kModeRotate;
    if (keys.OnlyCtrlAlt())
        m = kModeBrushSize;
    if (keys.OnlyA())
        m = kModeLayerPick;
    // Zooming out wins when both combinations match.
    if (keys.OnlySpaceCtrl())
        m = keys.OnlySpaceCtrlAlt() ? kModeZoomOut : kModeZoomIn;
    else if (keys.OnlySpaceCtrlAlt())
        m = kModeZoomOut;
    if (keys.OnlyAlt())
        m = kModeColourPick;
    if (pointerInView && keys.OnlyShift())
        m = kModeStraightLine;
    return m;
}

bool CMangaToolController::IsKeyDown(int key) const
{
    // Key codes index the table directly, so anything outside it is reported as up.
    if (key < 0 || key >= CKeyHistory::kKeys)
        return false;
    return keyHistory.CurrentTable()[key] != 0;
}

void CMangaToolController::UpdateModifierMode()
{
    CShapeTools& shapes = *shapeTools;
    const bool inside = view != nullptr && view->IsPointerInside();
    const int m = DeriveModifierMode(*modifierQuery, inside);
    // This runs before the check for an unchanged mode, so the zoom origin follows the pointer on
    // every update while a zoom mode lasts.
    if (m == kModeZoomIn || m == kModeZoomOut) {
        shapes.dragOriginX = static_cast<int>(shapes.lastViewX);
        shapes.dragOriginY = static_cast<int>(shapes.lastViewY);
    }
    if (m == modifierMode)
        return;
    // Leaving scroll or rotate with the pointer still down renders the view again before the old
    // mode is disarmed.
    if (modifierMode == kModeScroll || modifierMode == kModeRotate) {
        if (shapes.pointerDown != 0 && view != nullptr) {
            const CWaitCursorScope wait;
            view->Redraw();
        }
        if (modifierMode == kModeScroll)
            shapes.scrollArmed = 0;
        else
            shapes.rotateArmed = 0;
    }
    if (m == kModeScroll || m == kModeRotate) {
        if (m == kModeScroll)
            shapes.scrollArmed = 1;
        else
            shapes.rotateArmed = 1;
        // The anchor is taken only on entering the mode and stays put while it lasts.
        modeAnchorX = static_cast<int>(shapes.lastViewX);
        modeAnchorY = static_cast<int>(shapes.lastViewY);
    }
    modifierMode = m;
}

void CMangaToolController::ResetKeys()
{
    // The history is emptied before the mode is derived, and going through UpdateModifierMode
    // disarms a scroll or rotate that ends here.
    keyHistory.Clear();
    UpdateModifierMode();
}

int CMangaToolController::OnKeyDown(int key)
{
    CMangaDocument* document = Document();
    // The document's modifier state is captured even when the key history then turns the key down
    // and the rest is skipped.
    if (document != nullptr)
        document->CaptureModifierKeys();
    if (!keyHistory.KeyDown(key))
        return 0;
    UpdateModifierMode();

    if (ScriptBrushWithBase(toolSettings) && currentTool != nullptr && currentTool->IsBrush() && view != nullptr) {
        // Ctrl alone shows the crosshair; the next accepted key that breaks this redraws the view
        // to remove it.
        if (modifierQuery->OnlyCtrl()) {
            view->snapBaseMarked = 1;
            DrawCrosshair();
            crosshairShown = 1;
        } else if (crosshairShown != 0) {
            view->snapBaseMarked = 1;
            view->Redraw();
            crosshairShown = 0;
        }
    }
    UpdateStatusText();

    int flags = 0;
    // The test is for Escape being held, so another key pressed meanwhile runs this branch too.
    if (IsKeyDown(kKeyEscape)) {
        polygonPoints.clear();
        TSnapSettings* snap = SnapSettings();
        if (snap != nullptr && snap->editing) {
            // The curve goes back to its backup before editing ends, so cancelling leaves the
            // earlier guide.
            snap->curvePoints = snap->curveBackup;
            snap->editing = false;
            flags |= UpdateFlags::SNAP;
        }
        if (view != nullptr)
            view->Redraw();
    }
    // The quick redraw starts once; while it is active further keys do not start it again, and
    // OnKeyUp ends it after Space is released.
    if (IsKeyDown(kKeySpace) && quickViewActive == 0)
        RedrawQuickBusy();
    if (strokeTool->strokePending)
        keyDuringStroke = 1;
    const CMangaLayer* layer = ActiveLayer();
    // The straight-line preview needs a freehand pen stroke on a layer that is not a vector one,
    // and the mode just derived above.
    if (toolSettings != nullptr && toolSettings->strokeShape == kStrokeFreehand && currentTool != nullptr &&
        currentTool->IsPenFamily() && modifierMode == kModeStraightLine && layer != nullptr && !layer->IsVector())
        overlayPreview->PreviewStraightLine();
    PreviewDragAfterKeyChange();
    const TSnapSettings* snap = SnapSettings();
    if (snap != nullptr && snap->snapKind == 4 && snap->editing && view != nullptr)
        view->Redraw();
    if (shapeTools->pointerDown != 0 && currentTool != nullptr && currentTool->IsMove() && view != nullptr)
        view->Redraw();
    else if (anchorHitRecord.objectsPicked != 0 && view != nullptr)
        view->Redraw();
    return flags;
}

int CMangaToolController::OnKeyUp(int key)
{
    CMangaDocument* document = Document();
    if (document != nullptr)
        document->CaptureModifierKeys();
    if (view != nullptr) {
        view->snapBaseMarked = ScriptBrushWithBase(toolSettings) ? 1 : 0;
        if (crosshairShown != 0 && view->snapBaseMarked != 0)
            view->Redraw();
    }
    crosshairShown = 0;
    if (!keyHistory.KeyUp(key))
        return 0;
    auxText.clear();
    // Planes kept for a further edge stroke go once Ctrl is up. During a pending stroke they are
    // still in use, and EndEdgeStrokePlanes clears them instead. The test follows KeyUp so that it
    // sees the key just released.
    if (currentTool != nullptr && currentTool->keepEdgeStroke && !strokeTool->strokePending &&
        !IsKeyDown(kKeyCtrl) && document != nullptr) {
        document->workBuffer.ClearMaskPlanes();
        currentTool->keepEdgeStroke = false;
    }
    int flags = 0;
    int tapMs = 0;
    // A tap of 199 ms resets the angle, one of 200 does not.
    if (keyHistory.LastTapDuration(kKeyNonConvert, tapMs) && tapMs >= 0 && tapMs < kTapMs && view != nullptr) {
        view->commands->SetAngle(0.0, true);
        view->SyncScrollBarsIfPresent();
        flags |= UpdateFlags::NAVI;
    }
    if (quickViewActive != 0 && !IsKeyDown(kKeySpace))
        FinishViewChange();
    // The mode is still the one from before this release, since UpdateModifierMode runs further
    // down; moving that call up would skip the end of a rotation.
    if (modifierMode == kModeRotate)
        FinishViewChange();
    TSnapSettings* snap = SnapSettings();
    if (snap != nullptr && view != nullptr) {
        if (snap->snapKind == 4 && snap->editing)
            view->Redraw();
        // Ctrl let go during the Ctrl drag that draws an ellipse: the drag
        // is dropped. A finished ellipse stays.
        if (snap->snapKind == 6 && snap->ctrlAtCurvePress) {
            snap->curvePoints.Resize(0);
            snap->ctrlAtCurvePress = false;
            view->Redraw();
        }
    }
    if (shapeTools->pointerDown != 0 && currentTool != nullptr && currentTool->IsMove() && view != nullptr)
        view->Redraw();
    else if (anchorHitRecord.objectsPicked != 0 && view != nullptr)
        view->Redraw();
    UpdateModifierMode();
    UpdateStatusText();
    // With no shortcut key held the history is emptied and the mode derived once more, so entries
    // left in it cannot keep a mode alive.
    if (NoShortcutKeyHeld()) {
        keyHistory.Clear();
        UpdateModifierMode();
    }
    if (view != nullptr)
        view->QueueFullDirty();
    PreviewDragAfterKeyChange();
    return flags;
}

void CMangaToolController::PreviewDragAfterKeyChange()
{
    // Shift bends a two-point drag onto 45 degrees: the band follows at once.
    if (currentTool != nullptr && currentTool->IsTwoPointDrag(toolSettings) && shapeTools->pointerDown != 0)
        overlayPreview->PreviewTwoPointDrag();
}

void CMangaToolController::BeginEdgeStrokePlanes(CMangaDocument& document, const CBrushInfo& brush)
{
    if (currentTool == nullptr)
        return;
    // With Ctrl still down the planes of the last edge stroke stay, so the new stroke builds on
    // them; otherwise they are cleared before it starts.
    if (currentTool->keepEdgeStroke && !IsKeyDown(kKeyCtrl))
        document.workBuffer.ClearMaskPlanes();
    currentTool->keepEdgeStroke = false;
    // Keeping is decided afresh for each stroke, and only an edge brush with fixed full opacity
    // qualifies.
    if (brush.type == kBrushEdge && brush.IsFullOpacityFixed())
        currentTool->keepEdgeStroke = IsKeyDown(kKeyCtrl);
}

void CMangaToolController::EndEdgeStrokePlanes(CMangaDocument& document)
{
    const bool keep = currentTool != nullptr && currentTool->keepEdgeStroke;
    // The mask planes survive only if the stroke began with Ctrl and Ctrl is still down at its
    // end; the other planes below are cleared in either case.
    if (!keep || !IsKeyDown(kKeyCtrl)) {
        document.workBuffer.ClearMaskPlanes();
        if (currentTool != nullptr)
            currentTool->keepEdgeStroke = false;
    }
    TTiledWorkBuffer& work = document.workBuffer;
    work.plane8A.Clear();
    work.plane16.Clear();
    work.plane32A.Clear();
    work.plane64.Clear();
}

void CMangaToolController::DrawCrosshair()
{
    if (view == nullptr || view->displayImage == nullptr)
        return;
    // The lines are drawn into the clean copy, so the display image itself is not written to here.
    // The copy is brought up to date first and can still be null afterwards.
    view->UpdateCleanCopy();
    if (view->cleanCopy == nullptr)
        return;
    CImage32& image = *view->cleanCopy;
    const double x = shapeTools->lastViewX;
    const double y = shapeTools->lastViewY;
    constexpr TBpp32 kRed = 0xffff0000u;
    constexpr TBpp32 kWhite = 0xffffffffu;
    DrawGuideLine32(image, 0.0, y, image.width, y, kRed, kWhite, 128);
    DrawGuideLine32(image, x, 0.0, x, image.height, kRed, kWhite, 128);
    view->QueueImagePatch(&image);
}

} // namespace vorn
