/*
 * Turns pen samples into paint on the active layer or the selection mask while the pen is down.
 * AddSample drives the work: it checks that painting is allowed, sets up the stroke path, shifts
 * and bends the sample, stores it, draws the newest segment and refreshes the changed area. The
 * first sample of a path fixes what later ones rely on: the clip mask, the renderer type, the
 * erase mode and the pending flag that CancelStroke tests. The path and its dirty rectangle live
 * in the shared tool settings and use the target's coordinates, so a layer's offset is added back
 * before the view is redrawn.
 */
#include "engine/view/stroke_tool.h"

#include "engine/brush/brush_types.h"
#include "engine/brush/current_tool.h"
#include "engine/brush/stroke_sample.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/selection.h"
#include "engine/document/snap_settings.h"
#include "engine/edit/edit_frame.h"
#include "engine/support/clock.h"
#include "engine/view/canvas_view.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"

#include <cmath>
#include <new>

namespace vorn {

namespace {

constexpr int kScriptBrushType = 9;
// View pixels the pen must travel before the direction picks a guide.
constexpr double kGuideChoiceDistance = 15.0;

// Forces the top byte to full, whatever it held: 0x00123456 becomes 0xff123456.
TBpp32 Opaque(TBpp32 c)
{
    return c | 0xff000000u;
}

// The selection mask that clips a stroke: the current mask while something
// is selected (a selection compacted into fill values included), else none.
TiledImage8* ClipMask(CMangaDocument& document)
{
    // The result points into the document's own selection and is not a copy, so it is good only
    // while that selection stays in place.
    CMangaSelection* mask = document.CurrentSelectionMask();
    return SelectionInUse(mask) ? &mask->mask : nullptr;
}

} // namespace

// The controller is borrowed, not owned. The methods use it without a null check, so it must be
// non-null and outlive the tool.
CStrokeTool::CStrokeTool(CMangaToolController* owner) : controller(owner) {}

CStrokeTool::~CStrokeTool()
{
    renderer.CloseScript();
}

bool CStrokeTool::PaintsSelection() const
{
    // Missing settings count as false, so code that got true here may use the settings pointer
    // without testing it, as DrawParams and ChooseRenderer do.
    const CEngineSettings* settings = controller->EngineSettings();
    return settings != nullptr && settings->selectPenMode;
}

CBrushInfo* CStrokeTool::StrokeBrush() const
{
    CToolSettings* settings = controller->toolSettings;
    if (settings == nullptr)
        return nullptr;
    // The eraser has its own brush outside the stroke path. Both returns point into the tool
    // settings, so a change made through the pointer changes the settings.
    if (controller->currentTool != nullptr && controller->currentTool->IsEraser())
        return &settings->brushEraser;
    return settings->stroke.GetBrush();
}

TStrokeDrawParams CStrokeTool::DrawParams(const CBrushInfo& brush, bool forEnd) const
{
    const CToolSettings& tools = *controller->toolSettings;
    const CEngineSettings* settings = controller->EngineSettings();
    TStrokeDrawParams params;
    // The size is taken at full pressure, 1.0, not at the pressure of a sample.
    params.size = brush.PressureSize(1.0);
    params.colour = Opaque(tools.ForeColor());
    params.colour2 = Opaque(tools.BackColor());
    params.opacity = brush.alpha;
    params.pressureGamma = tools.pressureGamma;
    params.dabBounds = !forEnd && settings != nullptr && settings->showBrushSize;
    params.antiAlias = tools.brushAA;
    params.option = tools.brushDrawOption;
    params.fineSpacing = false;
    // On the mask the two tool colours do not matter for the main colour: erasing draws with
    // 0xffffffff and selecting with 0xff000000. This branch comes first, so the eraser's own draw
    // option is not used while the selection is painted.
    if (PaintsSelection()) {
        const bool erase = settings->selectPenErase == 1 || controller->modifierQuery->OnlyZ();
        params.colour = erase ? 0xffffffffu : 0xff000000u;
        if (!forEnd)
            params.antiAlias = tools.selectPenAA;
    } else if (!forEnd && controller->currentTool != nullptr && controller->currentTool->IsEraser()) {
        params.option = tools.eraserDrawOption;
    }
    return params;
}

// Takes document pixels, so callers add the layer offset first. A null rectangle or a missing view
// makes it do nothing.
void CStrokeTool::RedrawDocRect(const TRect& r) const
{
    if (controller->view == nullptr || r.IsNull())
        return;
    TRedrawOptions options = MakeRedrawOptions(false, false, false, true, true, true);
    controller->view->RedrawRect(r.x, r.y, r.width, r.height, options);
}

void CStrokeTool::SetStrokeTarget(CMangaDocument& document, CMangaLayer* layer, TiledImage8* clip)
{
    // A null layer selects the mask as target. The mask lies in document pixels, hence the zero
    // offset, and it gets no clip because it is itself the selection. With no mask the old target
    // stays set, so AddSample tests for one before calling.
    if (layer == nullptr) {
        CMangaSelection* mask = document.CurrentSelectionMask();
        renderer.SetLayerOffset(0, 0);
        renderer.SetProtectAlpha(false);
        if (mask != nullptr)
            renderer.SetTarget8(&mask->mask, &document.savedSelection, &document.workBuffer, nullptr);
        return;
    }
    renderer.SetLayerOffset(layer->ofsx, layer->ofsy);
    renderer.SetProtectAlpha(layer->protectAlpha != 0);
    switch (layer->kind) {
    case kLayer32bpp:
        renderer.SetTarget32(&layer->store32, &document.Backup32(), &document.workBuffer, clip);
        break;
    case kLayer8bpp:
        renderer.SetTarget8(&layer->store8, &document.Backup8(), &document.workBuffer, clip);
        break;
    // Any remaining kind is drawn through its 1-bit store. AddSample has already turned away
    // vector, text and folder layers.
    default:
        renderer.SetTarget1(&layer->store1, &document.Backup1(), &document.workBuffer, clip);
        break;
    }
}

bool CStrokeTool::CanPaint() const
{
    const CToolSettings* tools = controller->toolSettings;
    if (tools == nullptr || tools->stroke.GetBrush() == nullptr)
        return false;
    int depth = 32;
    if (PaintsSelection()) {
        depth = 8;
    } else {
        // Only the brush tool is matched against the layer's depth; the other tools pass here
        // whatever the layer is. When the selection is painted the depth is 8, as the mask is an
        // 8-bit image.
        if (controller->currentTool == nullptr || !controller->currentTool->IsBrush())
            return true;
        const CMangaLayer* layer = controller->ActiveLayer();
        if (layer == nullptr)
            return false;
        if (layer->kind == kLayer1bpp)
            depth = 1;
        else if (layer->kind == kLayer8bpp)
            depth = 8;
    }
    return CBrushRenderer::TypeWorksOnDepth(tools->stroke.GetBrush()->type, depth);
}

// AddSample asks this for every sample, so a key pressed partway drops the samples that arrive
// while it is held but does not cancel the stroke.
bool CStrokeTool::MayPaint() const
{
    const TSnapSettings* snap = controller->SnapSettings();
    if (snap != nullptr && snap->snapKind == 6) {
        if (controller->IsKeyDown(kKeyCtrl) || !snap->curveUsable)
            return false;
        // Unsigned subtraction keeps the 300 ms wait right when the 32-bit clock wraps: a change
        // at 0xffffff00 and a sample at 0x00000010 give 272, which still refuses.
        if (static_cast<std::uint32_t>(ElapsedMs()) - static_cast<std::uint32_t>(snap->curveChangeMs) < 300u)
            return false;
    }
    if (controller->IsKeyDown(kKeyA))
        return false;
    if (controller->IsKeyDown(kKeySpace) || controller->IsKeyDown(kKeyAlt) ||
        controller->IsKeyDown(kKeyNonConvert))
        return false;
    if (controller->toolSettings != nullptr && controller->toolSettings->strokeShape == kStrokeFreehand &&
        controller->IsKeyDown(kKeyShift))
        return false;
    return true;
}

// Runs again for every sample, before the path sees it, so changed settings take effect within a
// stroke. It needs non-null tool settings.
void CStrokeTool::ConfigurePath(bool subpixelInput)
{
    CToolSettings& tools = *controller->toolSettings;
    TStrokePath& path = tools.stroke;
    const bool dotPen = controller->currentTool != nullptr && controller->currentTool->IsDot();
    path.allowRepeats = !dotPen;
    // Sub-pixel input turns both thresholds off. The dot pen drops only the time one and keeps the
    // distance of 1.0; other input uses 25 and 1.0.
    path.minIntervalMs = subpixelInput || dotPen ? 0 : 25;
    path.minDistance = subpixelInput ? 0.0 : 1.0;
    path.smoothNewest = !IsSnapActive();
    const CBrushInfo* brush = path.GetBrush();
    // A brush correction of 0 or more wins over the tool-wide value, so 0 in the brush means no
    // window, while -1 falls back to brushCorrection. Snapping forces 0. A negative result is
    // clamped before the cast, which would otherwise turn -1 into a huge window.
    int window = 0;
    if (!IsSnapActive())
        window = brush != nullptr && brush->correction >= 0 ? brush->correction : tools.brushCorrection;
    path.windowLength = static_cast<unsigned int>(window < 0 ? 0 : window);
    // Other values of strokeSpline leave the path's setting as it was.
    if (tools.strokeSpline == 0 || tools.strokeSpline == 1)
        path.spline = tools.strokeSpline == 1;
    const bool taper = controller->currentTool != nullptr && controller->currentTool->IsBrush() &&
                       brush != nullptr && brush->SupportsIriNuki() && brush->iriNuki &&
                       !controller->currentTool->keepEdgeStroke;
    // AddSample reads this flag right after ConfigurePath to start the stroke at zero pressure.
    tools.taperActive = taper ? 1 : 0;
}

// Called for the first sample only, so the type and erase mode hold for the whole stroke. The
// current tool must be non-null. Returns false when neither the tool nor the selection mode picked
// a type.
bool CStrokeTool::ChooseRenderer(const TStrokeSample& sample)
{
    const TCurrentTool* tool = controller->currentTool;
    const CToolSettings& tools = *controller->toolSettings;
    const CEngineSettings* settings = controller->EngineSettings();
    CBrushInfo* brush = tools.stroke.GetBrush();
    // The renderer outlives the stroke, so an erase mode left from the previous one has to be
    // cleared first.
    renderer.SetEraseMode(false);
    bool chosen = false;
    if (tool->IsEraser()) {
        renderer.SetRendererType(kBrushEraser);
        chosen = true;
    } else {
        if (tool->IsBrush() && brush != nullptr) {
            renderer.SetRendererType(brush->type);
            chosen = true;
        } else if (tool->IsDot() && brush != nullptr) {
            renderer.SetRendererType(kRendererDotPen);
            // This writes into the path's brush itself, so the width remains set there after the
            // stroke.
            brush->lineWidth = tools.dotPixel;
            chosen = true;
        }
        const bool rightErases = (settings == nullptr || !settings->rightSpoit) && controller->shapeTools->button == 2;
        // Any one of these causes turns a brush or dot pen stroke into erasing. The type must
        // already be set, because blur and finger brushes are swapped for the eraser type in this
        // mode.
        if (controller->modifierQuery->OnlyZ() || sample.aux2 < 0.0 || tools.transparentColor ||
            tools.penEraserActive || rightErases) {
            renderer.SetEraseMode(true);
            if (renderer.RendererType() == kBrushBlur || renderer.RendererType() == kBrushFinger)
                renderer.SetRendererType(kBrushEraser);
        }
    }
    // Comes last so that the brush's type replaces the one chosen for the tool, the eraser
    // included. An erase mode set above is kept.
    if (PaintsSelection() && brush != nullptr) {
        renderer.SetRendererType(brush->type);
        if (settings->selectPenErase == 1)
            renderer.SetEraseMode(true);
        chosen = true;
    }
    return chosen;
}

void CStrokeTool::AddSample(TStrokeSample& sample, bool forced)
{
    CShapeTools& shapes = *controller->shapeTools;
    // A forced sample may arrive with the pointer already up, but button 4 is refused even then.
    if ((!forced && shapes.pointerDown == 0) || shapes.button == 4)
        return;
    CToolSettings* tools = controller->toolSettings;
    CMangaDocument* document = controller->Document();
    const CEngineSettings* settings = controller->EngineSettings();
    if (tools == nullptr || document == nullptr || controller->currentTool == nullptr)
        return;
    const bool selection = PaintsSelection();
    if (!selection && !controller->currentTool->IsPenFamily())
        return;
    if (settings != nullptr && settings->rightSpoit && shapes.button == 2)
        return;
    if (!MayPaint() || !controller->CanEditCurrentLayer())
        return;
    // The layer is tested even when the selection is painted, so the mask cannot be painted while
    // a vector, text or folder layer is active.
    CMangaLayer* layer = document->ActiveLayer();
    if (layer == nullptr || layer->kind == kLayerVector || layer->kind == kLayerText || layer->kind == kLayerFolder)
        return;
    CBrushInfo* brush = StrokeBrush();
    if (brush == nullptr || !CanPaint())
        return;
    if (brush->type == kScriptBrushType && brush->useBase && controller->IsKeyDown(kKeyCtrl))
        return;

    TStrokePath& path = tools->stroke;
    ConfigurePath(controller->IsSmoothedSubPixel());
    // The stroke's end repeats the last sample to draw the segments the
    // path still holds back; the dot pen, which drops repeats, keeps these.
    if (forced)
        path.allowRepeats = true;
    // Must be read before the sample is stored, since the path's count changes then.
    const bool first = path.Count() == 0;
    // A stroke draws beside the backup of the layer (or the saved copy of
    // the mask) and records its step from it: without a whole copy it does
    // not start.
    if (first && !(selection ? document->SavedSelectionUpToDate() : document->BackupUpToDate()))
        throw std::bad_alloc();
    if (first) {
        // Set only after the backup check, so a stroke that fails to start leaves nothing for
        // CancelStroke to take back.
        strokePending = true;
        snapped = false;
        strokeClip = ClipMask(*document);
        missedAtStart = TargetMissedTiles(*document);
        controller->BeginEdgeStrokePlanes(*document, *brush);
        renderer.strokeStartMs = static_cast<int>(ElapsedMs());
    }
    // Covers the first two samples, at counts 0 and 1. It precedes the pen rule below, which then
    // scales zero and changes nothing.
    if (path.Count() <= 1 && tools->taperActive == 1)
        sample.pressure = 0.0;
    // Softens the first contact of a native pen: a pressure of 0.8 is stored as 0.28.
    if (tools->nativePenActive && path.Count() == 0)
        sample.pressure *= 0.35;

    // Recorded before the offset is taken off, so these stay in document pixels.
    shapes.lastStrokeX = sample.x;
    shapes.lastStrokeY = sample.y;
    shapes.lastStrokeKnown = 1;
    if (!selection) {
        // Into layer coordinates: x 120 on a layer with offset 20 becomes 100. Mask strokes skip
        // this.
        sample.x -= layer->ofsx;
        sample.y -= layer->ofsy;
    }
    const TSnapSettings* snap = controller->SnapSettings();
    const bool snapping = IsSnapActive();
    if (snapping && path.Count() > 2 && !snapped && controller->view != nullptr &&
        (snap->snapKind == kSnapParallel || snap->snapKind == kSnapCrisscross || snap->snapKind == kSnap3D)) {
        // The direction drawn so far picks the guide once the pen is far
        // enough from the first sample to tell.
        double ox = 0.0;
        double oy = 0.0;
        SampleOffset(ox, oy);
        double fx = 0.0;
        double fy = 0.0;
        double cx = 0.0;
        double cy = 0.0;
        controller->view->DocToView(path.samples.front().x + ox, path.samples.front().y + oy, fx, fy);
        controller->view->DocToView(sample.x + ox, sample.y + oy, cx, cy);
        // The distance is measured in view pixels, so it does not depend on document scale. A move
        // of 9 by 12 gives exactly 15 and is enough. The snapped flag then keeps the choice from
        // being made twice in a stroke.
        if (std::hypot(cx - fx, cy - fy) >= kGuideChoiceDistance) {
            SnapStroke();
            snapped = true;
        }
    }
    // BendPoint works in document pixels, so the offset is added before and removed after. It runs
    // after the guide choice, so the sample that triggered the choice is bent onto that guide too.
    if (snapping) {
        double ox = 0.0;
        double oy = 0.0;
        SampleOffset(ox, oy);
        double x = sample.x + ox;
        double y = sample.y + oy;
        BendPoint(x, y);
        sample.x = x - ox;
        sample.y = y - oy;
    }
    TiledImage8* clip = strokeClip;
    TStrokeDrawParams params = DrawParams(*brush, false);
    if (first)
        ChooseRenderer(sample);
    if (snap != nullptr) {
        renderer.baseX = snap->basePointX;
        renderer.baseY = snap->basePointY;
    }
    const double angle = controller->view != nullptr ? controller->view->transform->angle : 0.0;
    renderer.SetCanvasInfo(document->width, document->height, document->dpi, angle);
    const double zoom = controller->view != nullptr ? controller->view->transform->zoom : 1.0;
    const bool dotPen = controller->currentTool->IsDot();
    // The path may turn the sample down; then there is no new segment and nothing is drawn.
    if (!path.AddSample(sample, zoom, forced || dotPen, dotPen))
        return;

    TRect dirty;
    if (selection) {
        CMangaSelection* mask = document->CurrentSelectionMask();
        if (mask == nullptr)
            return;
        SetStrokeTarget(*document, nullptr, nullptr);
        if (!renderer.DrawNewestSegment(path, dirty, params, true))
            return;
        if (zoom < 1.0)
            mask->UpdateLevelsInRect(dirty.x, dirty.y, dirty.width, dirty.height);
        RedrawDocRect(dirty);
        return;
    }
    SetStrokeTarget(*document, layer, clip);
    if (!renderer.DrawNewestSegment(path, dirty, params, true))
        return;
    // Paint on a layer with an effect can change pixels around it, so the area grows by the edge
    // width before the refreshes below use it.
    if (!dirty.IsNull() && layer->kind == kLayer32bpp && layer->effect > 0)
        dirty.Inflate(layer->wcEdgePx, layer->wcEdgePx);
    layer->UpdatePyramidRect(dirty.x, dirty.y, dirty.width, dirty.height);
    // A screened 8-bit layer shows its dots, not its grey values.
    layer->UpdateHalftoneRect(dirty);
    if (dirty.IsNull())
        return;
    // Back to document pixels: a dirty x of 100 with offset 20 becomes 120. The composite tiles
    // are invalidated before the redraw so that the view does not show their old content.
    TRect docRect(dirty.x + layer->ofsx, dirty.y + layer->ofsy, dirty.width, dirty.height);
    document->InvalidateCompositeTiles(docRect.x, docRect.y, docRect.width, docRect.height);
    RedrawDocRect(docRect);
}

int CStrokeTool::CancelStroke()
{
    const TCurrentTool* tool = controller->currentTool;
    if (tool != nullptr && tool->IsMove()) {
        // The move tool has no stroke: a move dragged but not committed is
        // dropped instead.
        CMangaLayer* layer = controller->ActiveLayer();
        CShapeTools& shapes = *controller->shapeTools;
        shapes.pendingLayerMove = 0;
        shapes.selectionDragMove = 0;
        if (layer == nullptr)
            return 0;
        // The offset must be read before it is reset, or the redraw would never happen.
        const bool moved = layer->GetMoveOffsetX() != 0.0 || layer->GetMoveOffsetY() != 0.0;
        layer->SetMoveOffset(0.0, 0.0);
        if (moved && controller->view != nullptr)
            controller->view->Redraw();
        return 0;
    }
    if (!strokePending)
        return 0;
    // Cleared before the early returns, so a second call finds nothing to cancel.
    strokePending = false;
    CMangaDocument* document = controller->Document();
    CToolSettings* tools = controller->toolSettings;
    if (document == nullptr || tools == nullptr)
        return 0;
    // A copy, taken before Clear empties the path, because it tells which pixels to put back.
    const TRect dirty = tools->stroke.dirty;
    tools->stroke.Clear();
    if (dirty.IsNull())
        return 0;
    if (PaintsSelection()) {
        // The mask has no offset, so the same rectangle serves both the restore and the redraw.
        document->RestoreSelectionRect(dirty);
        RedrawDocRect(dirty);
    } else {
        // The restore takes layer coordinates; only the copy used for the composite and the view
        // is shifted by the offset.
        document->RestoreActiveLayerRect(dirty);
        const CMangaLayer* layer = document->ActiveLayer();
        TRect docRect = dirty;
        if (layer != nullptr) {
            docRect.x += layer->ofsx;
            docRect.y += layer->ofsy;
            document->InvalidateCompositeTiles(docRect.x, docRect.y, docRect.width, docRect.height);
        }
        RedrawDocRect(docRect);
    }
    // The stroke was drawn through these planes, so they are emptied to keep its remains out of
    // the next one.
    document->workBuffer.ClearScratchPlanes();
    document->workBuffer.ClearColorPlanes();
    return 0;
}

} // namespace vorn
