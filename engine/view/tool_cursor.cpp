// The cursor over the canvas: an id the canvas window turns into one of its
// cursor images or a standard shape. Built rule by rule from the tool, the
// keys held, the layer under edit and what lies under the pointer; a later
// rule overrides an earlier one.
#include "engine/view/tool_cursor.h"

#include "engine/blend/colour_models.h"
#include "engine/brush/current_tool.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/material_list.h"
#include "engine/document/snap_settings.h"
#include "engine/document/vector_object.h"
#include "engine/edit/free_transform.h"
#include "engine/view/canvas_view.h"
#include "engine/view/filter_preview.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"

namespace vorn {

namespace {

// Works out one cursor id from state gathered beforehand: shapeTools holds the pointer,
// anchorHitRecord and transformHitRecord hold what the hover found, and modifierQuery answers for
// the keys. ChooseCursor carries a running id through the tool rules, then edit permission,
// floating transform, snap curve, view keys and busy state. It leaves the path and selection tools
// to AnchorCursor, MaterialCursor and SelectionCursor. Some painting rules test the running id
// itself, so that a refusal already made is not painted over.
bool IsVectorTextOrFolder(const CMangaLayer& layer)
{
    return layer.kind == kLayerVector || layer.kind == kLayerText || layer.kind == kLayerFolder;
}

// No key, exactly Shift, exactly Ctrl: the three ids of a selection tool.
int SelectionCursor(const CModifierQuery& keys, int plain)
{
    // Needs the two ids after each plain one kept free for these variants: the rectangle is 12, so
    // Shift gives 13 and Ctrl 14, and the wand starts at 15.
    if (keys.OnlyShift())
        return plain + 1;
    if (keys.OnlyCtrl())
        return plain + 2;
    // Other combinations, such as Ctrl and Shift together, also end up with the plain id.
    return plain;
}

// The path tool on a vector layer, from what the hover found.
int AnchorCursor(const CMangaLayer& layer, const TAnchorHit& hit, const TCurrentTool& tool,
                 const CModifierQuery& keys, bool turned)
{
    const CMangaVectorObject* object = layer.objects.GetCurrent();
    int c = kCursorPathIdle;
    // With no current object the hit flags are not consulted; only the keys and the turned view
    // decide.
    if (object == nullptr) {
        if (keys.OnlyShift())
            c = kCursorPathAdd;
        if (keys.OnlyCtrl())
            c = kCursorPathRemove;
        return turned ? kCursorForbidden : c;
    }
    if (hit.segmentHit != 0) {
        // Sub-mode 1 and a lone Shift are equivalent over a segment, but the box check that
        // follows refuses either.
        c = tool.pathSub == 1 || keys.OnlyShift() ? kCursorSegmentAdd : kCursorPathIdle;
        if (object->IsBoxKind())
            c = kCursorForbidden;
    }
    // Runs after the segment rule, so where both were hit the anchor can replace its cursor.
    // Inside, the last matching test wins.
    if (hit.anchorHit != 0) {
        if (tool.pathSub == 0 || tool.pathSub == 3)
            c = kCursorResizeByAnchor;
        if (tool.pathSub == 2) {
            // A midpoint hit keeps whatever cursor was chosen before, as only a real vertex gets
            // the removal cursor.
            if (hit.midpointHit == 0)
                c = kCursorVertexRemove;
            if (!object->IsPathKind())
                c = kCursorForbidden;
        }
        // Narrows the resize cursor set for sub-mode 3 just above: strokes and lines keep it,
        // other kinds are refused.
        if (tool.pathSub == 3)
            c = object->kind == kVectorStroke || object->kind == kVectorLine ? kCursorResizeByAnchor : kCursorForbidden;
        // A lone Ctrl asks for vertex removal in whatever sub-mode is set, so it overrides the
        // choices above.
        if (keys.OnlyCtrl())
            c = object->IsBoxKind() ? kCursorForbidden : kCursorVertexRemove;
        if (keys.OnlyCtrlAlt() && object->kind == kVectorStroke)
            c = kCursorStrokeWidth;
        // Box kinds are left with the resize cursor only in sub-mode 0.
        if (tool.pathSub >= 1 && tool.pathSub <= 3 && object->IsBoxKind())
            c = kCursorForbidden;
        if (object->kind == kVectorText || object->kind == kVectorImage)
            c = kCursorForbidden;
        // Comes last on purpose of order: an object hit shows the move cursor even for the text
        // and image kinds refused just above.
        if (hit.objectHit != 0)
            c = kCursorMove;
    } else if (hit.objectHit != 0) {
        c = kCursorMove;
    } else if (hit.segmentHit == 0) {
        // Nothing was hit, so the keys mean the same as they do without a current object.
        if (keys.OnlyShift())
            c = kCursorPathAdd;
        if (keys.OnlyCtrl())
            c = kCursorPathRemove;
    }
    // A turned view refuses the path tool whatever was hit.
    return turned ? kCursorForbidden : c;
}

// A material handle: the resize shape of its side, the size-all shape for
// corners and for every handle of a polygon frame.
int MaterialHandleCursor(const CMangaMaterial& item, int handle)
{
    if (item.type != kMaterialFramePoly) {
        if (IsHorizontalSideHandle(handle))
            return kCursorResizeHorizontal;
        if (IsVerticalSideHandle(handle))
            return kCursorResizeVertical;
    }
    return kCursorSizeAll;
}

} // namespace

// A handle of the current item outranks any item under the pointer, and that outranks the arrow.
// The item under the pointer need not be the current one.
int CMangaToolController::MaterialCursor() const
{
    const CMangaLayer* layer = ActiveLayer();
    const CMangaMaterial* item = layer != nullptr ? layer->materials.GetCurrent() : nullptr;
    int c = MaterialItemAtPointer() >= 0 ? kCursorMove : kCursorArrow;
    if (item == nullptr)
        return c;
    // Handles are tested in view pixels, while MaterialItemAtPointer works in document pixels; the
    // two positions must not be swapped.
    int handle = shapeTools->HitTestMaterialHandle(static_cast<int>(shapeTools->lastViewX),
                                                   static_cast<int>(shapeTools->lastViewY));
    // During a stretch the grabbed handle stays in charge, so the cursor holds even when the
    // pointer slips off it.
    if (anchorHitRecord.materialStretching != 0)
        handle = anchorHitRecord.materialHandle;
    return handle >= 0 ? MaterialHandleCursor(*item, handle) : c;
}

// The modifier query, shape tools and stroke tool must exist before this is called, as they are
// used without a test. Settings, snap, tablet state and view may be null, and each use checks for
// that.
int CMangaToolController::ChooseCursor() const
{
    const CMangaDocument* document = Document();
    const CMangaLayer* layer = ActiveLayer();
    // Leaves before every later rule, so the busy cursor is not shown in this case either.
    if (document == nullptr || layer == nullptr || currentTool == nullptr)
        return kCursorArrow;
    const TCurrentTool& tool = *currentTool;
    const CEngineSettings* settings = EngineSettings();
    const TSnapSettings* snap = SnapSettings();
    const CModifierQuery& keys = *modifierQuery;
    // In this mode the stroke goes to the selection, so the rules about layer kind, protected
    // alpha and the selection under the pointer are skipped.
    const bool selectionPaint = settings != nullptr && settings->selectPenMode;

    int c = kCursorArrow;
    bool painting = false;
    if (tool.IsBrush() || tool.IsDot()) {
        painting = true;
        c = tabletState != nullptr && tabletState->valid != 0 && tabletState->penSign < 0.0 ? kCursorEraser
                                                                                             : kCursorBrush;
    }
    if (tool.IsEraser()) {
        c = kCursorEraser;
        painting = true;
    }
    if (selectionPaint) {
        painting = true;
        c = settings->selectPenErase == 1 ? kCursorEraser : kCursorBrush;
    }
    if (tool.IsPenFamily() || selectionPaint) {
        if (keys.OnlyZ() || (toolSettings != nullptr && toolSettings->penEraserActive))
            c = kCursorStraightBrush;
        // Follows the straight brush rule so that an unpaintable layer kind wins over the Z key.
        if (IsVectorTextOrFolder(*layer) && !selectionPaint)
            c = kCursorForbidden;
    }
    // While a snap guide is being edited the pointer is not painting, so the block of painting
    // rules is passed over.
    const bool guideDrawing = snap != nullptr && snap->editing;
    if (painting && !guideDrawing) {
        if (shapeTools->pressed != 0 && shapeTools->button == 2 && c != kCursorForbidden)
            c = kCursorEraser;
        // Replaces even the eraser cursor set just above, but not a refusal.
        if (snap != nullptr && snap->snapKind != 0 && c != kCursorForbidden)
            c = kCursorSnapBrush;
        if (!selectionPaint) {
            const bool shapeStroke = toolSettings != nullptr && toolSettings->strokeShape != kStrokeFreehand;
            if ((modifierMode == kModeStraightLine || shapeStroke) && c != kCursorForbidden)
                c = layer->IsVector() ? kCursorForbidden : kCursorStraightBrush;
            // Has no test for a refusal, so it can replace one; CanPaint at the end of the block
            // has the last word.
            if (SelectionValueAtPointer() == 0)
                c = kCursorBrushDisabled;
            if (layer->kind == kLayer32bpp && layer->protectAlpha != 0) {
                // Moves the pointer into the layer's own pixels: document x 120 on a layer offset
                // by 100 is column 20.
                const int lx = static_cast<int>(shapeTools->docX) - layer->ofsx;
                const int ly = static_cast<int>(shapeTools->docY) - layer->ofsy;
                const bool outside = lx < 0 || ly < 0 || lx >= layer->store32.width || ly >= layer->store32.height;
                // The outside test must stay first, since it keeps GetPixel from being asked for a
                // pixel beyond the store. The top byte is alpha, so 0x00ffffff counts as empty.
                if (outside || (layer->store32.GetPixel(lx, ly) >> 24) == 0)
                    c = kCursorBrushDisabled;
            }
        }
        if (!strokeTool->CanPaint())
            c = kCursorForbidden;
    }
    if (tool.IsHand())
        c = kCursorHand;
    if (shapeTools->scrollArmed != 0 && tool.IsHand())
        c = kCursorHand;
    // Tested after the scroll rule, so when both are armed rotation shows.
    if (shapeTools->rotateArmed != 0 && tool.IsHand())
        c = kCursorRotate;
    if (tool.IsSpoit())
        c = IsPointerInDocument() ? kCursorPick : kCursorForbidden;
    if (tool.IsMove()) {
        // A folder, or a layer with a parent, gets the linked cursor.
        if (layer->HasEditableContent())
            c = layer->IsFolder() || layer->parentId != -1 ? kCursorMoveLinked : kCursorMove;
        else
            c = kCursorForbidden;
        // Overrides the layer cursor, a refusal included, because here a drag would take the
        // selection instead of the layer.
        if (!layer->IsVector() && IsPointerInSelection())
            c = IsKeyDown(kKeyCtrl) ? kCursorMoveSelectionCopy : kCursorMoveSelection;
    }
    if (tool.IsFillFamily()) {
        c = kCursorCross;
        if (tool.IsBucket())
            c = layer->IsVector() ? kCursorForbidden : kCursorBucket;
        // Where a click would fill nothing (black under the pointer while the
        // bucket checks the composite), the cursor says so.
        if (tool.IsBucket() && toolSettings != nullptr && toolSettings->bucketPointCheck && !IsKeyDown(kKeyCtrl) &&
            !layer->IsVector() && IsPointerInDocument() &&
            IsBlackRgb(Document()->PickCompositeColor(static_cast<int>(shapeTools->docX),
                                                      static_cast<int>(shapeTools->docY))))
            c = kCursorForbidden;
        // Applies to the whole fill family, so it comes after the bucket's own choices.
        if (!CanUseFillShapeHere() || layer->kind == kLayerText || layer->IsFolder())
            c = kCursorForbidden;
    }
    if (tool.IsGradient())
        c = IsVectorTextOrFolder(*layer) ? kCursorForbidden : kCursorGradient;
    // Declared outside the block because the permission rule further down passes both to
    // CanEditLayer.
    bool newText = false;
    int textLayer = -1;
    if (tool.IsText()) {
        newText = !FindKind5LayerAt(textLayer);
        c = newText ? kCursorText : kCursorMove;
    }
    if ((tool.IsPenFamily() || tool.IsFillFamily()) && keys.OnlyAlt())
        c = kCursorPick;
    if (tool.IsPath()) {
        c = layer->IsVector() ? AnchorCursor(*layer, anchorHitRecord, tool, keys, view != nullptr &&
                                                                                     view->transform->IsTransformed())
                              : kCursorForbidden;
        // Brings a raster layer back from the refusal just above when it holds materials the path
        // tool can handle.
        if (layer->IsRaster() && layer->materials.HasItems())
            c = MaterialCursor();
    }
    if (tool.IsDivide()) {
        const CMangaVectorObject* object = layer->IsVector() ? layer->objects.GetCurrent() : nullptr;
        // A vector layer needs its current object to be a frame, while another layer only needs
        // some frame among its materials.
        const bool frames = layer->IsVector()
                                ? object != nullptr && (object->kind == kVectorFrame || object->kind == kVectorRectFrame)
                                : layer->materials.HasFrames();
        c = frames ? kCursorDivide : kCursorForbidden;
    }
    if (tool.IsSelectFamily() && !tool.IsSelectPen()) {
        // Indexed by selectSub, so the order is fixed and the value must be 0 to 4. With selectSub
        // 3 and a lone Shift the result is the lasso's 37 + 1 = 38.
        static const int kPlain[] = {kCursorSelectRect, kCursorSelectEllipse, kCursorSelectPolygon,
                                     kCursorLasso, kCursorWand};
        c = SelectionCursor(keys, kPlain[tool.selectSub]);
        if (tool.IsWand() && !IsPointerInDocument())
            c = kCursorForbidden;
        // With Shift, Ctrl or both held the tool's own cursor stays, since those keys change the
        // selection and do not move it.
        if (!selectionPaint && IsPointerInSelection() && !keys.OnlyShift() && !keys.OnlyCtrl() &&
            !keys.OnlyCtrlShift())
            c = kCursorSelectionMove;
    }
    // The text tool is judged by the layer found under the pointer, or as new text, while other
    // editing tools are judged by the current layer.
    if (tool.IsText() && !CanEditLayer(newText, textLayer))
        c = kCursorForbidden;
    else if (tool.IsLayerEditingKind() && !tool.IsText() && !CanEditCurrentLayer())
        c = kCursorForbidden;
    // A floating transform replaces every tool cursor, refusals included. Results 0 to 2 index the
    // table; anything else is forbidden.
    if (view != nullptr && view->freeTransform->IsFloating()) {
        const TTransformHit& hit = transformHitRecord;
        const bool idle = view->freeTransform->IsIdle();
        static const int kByResult[] = {kCursorSizeAll, kCursorMove, kCursorTurn};
        c = hit.result < 0 || hit.result > 2 ? kCursorForbidden : kByResult[hit.result];
        // The side arrows need an idle transform; otherwise a side handle keeps the size-all
        // shape.
        if (hit.result == 0 && idle && IsHorizontalSideHandle(hit.handle))
            c = kCursorResizeHorizontal;
        else if (hit.result == 0 && idle && IsVerticalSideHandle(hit.handle))
            c = kCursorResizeVertical;
    }
    // The path tool is left out because AnchorCursor uses Ctrl+Alt for the stroke width.
    if (!tool.IsPath() && keys.OnlyCtrlAlt())
        c = kCursorCross;
    if (keys.OnlyA())
        c = kCursorLayerPick;
    // Applies to all tools, and being this late it also overrides the forbidden and transform
    // cursors.
    if (keys.OnlyAlt())
        c = kCursorPick;
    if (snap != nullptr && !guideDrawing && snap->snapKind == 6) {
        double distance = 0.0;
        if (painting && strokeTool->HitCurvePoint(distance) == -1)
            c = kCursorBrushDisabled;
        // The curve's on-canvas controls, in view pixels.
        const int px = static_cast<int>(shapeTools->lastViewX);
        const int py = static_cast<int>(shapeTools->lastViewY);
        if (snap->curvePanelRect.Contains(px, py)) {
            // With button 2 at x 60 and 20 wide, the panel from x 80 on shows the move cursor. The
            // button tests come later so that a button lying in that part still wins.
            if (px >= snap->curveButtons[2].rect.x + snap->curveButtons[2].rect.width)
                c = kCursorMove;
            for (int i = 0; i < 3; ++i)
                if (snap->curveButtons[i].rect.Contains(px, py))
                    c = kCursorArrow;
            if (snap->curveButtons[3].rect.Contains(px, py))
                c = kCursorTurn;
        }
        for (const TRect* handle : {&snap->scaleHandleH, &snap->scaleHandleV, &snap->scaleHandleHV})
            if (handle->Contains(px, py))
                c = kCursorArrow;
        // Last of the curve rules, so a nearby curve point outranks the panel and the scale
        // handles.
        if (FindCurvePointNearPointer() != -1)
            c = kCursorResizeByAnchor;
    }
    const bool previewShown = view != nullptr && view->filterPreview != nullptr && view->filterPreview->IsActive();
    if (keys.OnlySpace())
        c = kCursorHand;
    if (keys.SpaceCombination())
        c = kCursorRotate;
    // The zoom tests follow the rotation test so that zoom wins where both match. An active filter
    // preview withholds the zoom cursors but not the hand or rotation.
    if (keys.OnlySpaceCtrl() && !previewShown)
        c = kCursorZoomIn;
    if (keys.OnlySpaceCtrlAlt() && !previewShown)
        c = kCursorZoomOut;
    // Skipped while polygon points are being collected. Otherwise it replaces the eraser cursor
    // that button 2 was given earlier.
    if (shapeTools->pointerDown != 0 && shapeTools->button == 2 && polygonPoints.empty() && settings != nullptr &&
        settings->rightSpoit)
        c = kCursorPick;
    if (GetEngineBusy())
        c = kCursorBusy;
    return c;
}

} // namespace vorn
