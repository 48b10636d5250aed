// The end of a freehand stroke: the tail that pushes the smoothed path up to
// the pen's last position, the optional redraw with the in/out taper, the
// one undo record taken from the document's saved copy, and the saved copy
// brought up to date over the stroke's area. A stroke that left a hole or
// whose record could not be had is taken back whole instead.
#include "engine/brush/dab_coverage.h"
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
#include "engine/edit/pixel_step.h"
#include "engine/edit/whole_write.h"
#include "engine/history/manga_history.h"
#include "engine/image/tiled_image_traits.h"
#include "engine/image/tiled_work_buffer.h"
#include "engine/support/numeric.h"
#include "engine/view/canvas_view.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"

#include <cstdint>
#include <new>
#include <string>

namespace vorn {

namespace {

// Undo names of strokes into the selection; a layer stroke has none.
const char* const kSelectPenName = "SelectPen";
const char* const kSelectEraseName = "SelectErase";

// Over r aligned to tiles: the mask's uniform tiles freed (their value kept
// as the fill), then the saved copy takes the mask's tiles and fills there.
void CommitSelectionTiles(TiledImage8& mask, TiledImage8& saved, const TRect& r)
{
    TRect aligned = r;
    aligned.AlignToGridSquare(kTileSize);
    mask.Compact(aligned);
    if (r.IsNull() || mask.width != saved.width || mask.height != saved.height)
        return;
    saved.CopyRegion(mask, &aligned);
}

// What differs between the pixel depths when a stroke is committed: the
// layer's store, the document's copy of it saved at the stroke's start, the
// renderer's target and the undo record.
template <class TStore>
struct TCommitDepth;

template <>
struct TCommitDepth<TiledImage32> {
    static TiledImage32& Store(CMangaLayer& layer) { return layer.store32; }
    static TiledImage32& Saved(CMangaDocument& document) { return document.Backup32(); }
    static constexpr auto kSetTarget = &CBrushRenderer::SetTarget32;
    static constexpr auto kRecord = &CMangaHistory::RecordPixels32;
};

template <>
struct TCommitDepth<TiledImage8> {
    static TiledImage8& Store(CMangaLayer& layer) { return layer.store8; }
    static TiledImage8& Saved(CMangaDocument& document) { return document.Backup8(); }
    static constexpr auto kSetTarget = &CBrushRenderer::SetTarget8;
    static constexpr auto kRecord = &CMangaHistory::RecordPixels8;
};

template <>
struct TCommitDepth<TiledImage1> {
    static TiledImage1& Store(CMangaLayer& layer) { return layer.store1; }
    static TiledImage1& Saved(CMangaDocument& document) { return document.Backup1(); }
    static constexpr auto kSetTarget = &CBrushRenderer::SetTarget1;
    static constexpr auto kRecord = &CMangaHistory::RecordPixels1;
};

// The undo step of the stroke's area r recorded from the saved copy; then,
// the store's uniform tiles freed there when asked, the saved copy brought up
// to date over r. False, nothing recorded and nothing else done, when the
// step could not take the pixels.
template <class TStore>
bool RecordAndCommit(CMangaHistory& history, CMangaDocument& document, CMangaLayer& layer, const TRect& r,
                     int layerIndex, const std::string& name, bool compact)
{
    using Depth = TCommitDepth<TStore>;
    TStore& store = Depth::Store(layer);
    TStore& saved = Depth::Saved(document);
    if (!RecordedOrWithdrawn(history, [&] { return (history.*Depth::kRecord)(saved, r, layerIndex, name); }))
        return false;
    if (compact)
        store.Compact(r);
    // A saved copy that missed a tile would be the next stroke's base and
    // the source of its undo step: it is taken whole on its next use instead.
    if (!saved.CopyRegion(store, &r))
        document.SnapshotActiveLayerRect(0, 0, store.width, store.height);
    return true;
}

// The layer's depth committed as RecordAndCommit does.
bool RecordAndCommitLayer(CMangaHistory& history, CMangaDocument& document, CMangaLayer& layer, const TRect& r,
                          int layerIndex, const std::string& name, bool compact)
{
    switch (layer.kind) {
    case kLayer32bpp:
        return RecordAndCommit<TiledImage32>(history, document, layer, r, layerIndex, name, compact);
    case kLayer8bpp:
        return RecordAndCommit<TiledImage8>(history, document, layer, r, layerIndex, name, compact);
    default:
        return RecordAndCommit<TiledImage1>(history, document, layer, r, layerIndex, name, compact);
    }
}

// The tapered stroke drawn again over `area` restored from the saved copy;
// dirty receives what the redraw covered. False when it drew nothing.
template <class TStore>
bool RedrawTapered(CBrushRenderer& renderer, CMangaDocument& document, CMangaLayer& layer, TiledImage8* clip,
                   TStrokePath& path, const TStrokeDrawParams& params, const TRect& area, TRect& dirty)
{
    using Depth = TCommitDepth<TStore>;
    TStore& store = Depth::Store(layer);
    TStore& saved = Depth::Saved(document);
    RestoreFromSaved(store, saved, area);
    (renderer.*Depth::kSetTarget)(&store, &saved, &document.workBuffer, clip);
    return renderer.DrawSegment(path, dirty, params, 0, path.Count());
}

// How far around the redrawn stroke the composite and the view are refreshed
// after the taper, before aligning to tiles.
constexpr int kTaperShownMargin = 64;

// Copies of the pen's last sample the tail adds beyond the smoothing
// window's length.
constexpr int kTailCopiesBeyondWindow = 3;
// A pushed-on tail stops once the drawn stroke ends this near the pen...
constexpr double kTailReachPx = 0.5;
// ... or after this many further copies (each brings the end about three
// times nearer, so they are never all needed).
constexpr int kTailFurtherCopies = 32;

// Whether the pen left the stroke's first position.
bool StrokeLeftStart(const TStrokePath& path)
{
    for (const TStrokeSample& s : path.samples)
        if (s.x != path.samples.front().x || s.y != path.samples.front().y)
            return true;
    return false;
}

// Whether the part drawn so far reaches the last sample offered.
bool TailReachesPen(const TStrokePath& path)
{
    const TStrokeSample end = path.GetSample(CBrushRenderer::NewestSegmentEnd(path));
    return Length(end.x - path.lastRaw.x, end.y - path.lastRaw.y) <= kTailReachPx;
}

} // namespace

int CStrokeTool::EndStroke(const TStrokeSample& releaseSample)
{
    try {
        return CommitStroke(releaseSample);
    } catch (const std::bad_alloc&) {
        // Stopped before its step stood: the stroke goes, with what the tail
        // or the taper drew around it. Once the step stands the saved copy
        // holds the stroke, and restoring from it changes nothing.
        if (strokePending) {
            CMangaDocument* document = controller->Document();
            if (document != nullptr && controller->toolSettings != nullptr) {
                controller->toolSettings->stroke.dirty.Inflate(kStrokeDirtyMargin, kStrokeDirtyMargin);
                (void)CancelStroke();
                controller->EndEdgeStrokePlanes(*document);
            }
            strokePending = false;
            controller->tabletInput = 0;
            renderer.MarkStrokeStart();
        }
        throw;
    }
}

int CStrokeTool::CommitStroke(const TStrokeSample& releaseSample)
{
    const bool selection = PaintsSelection();
    const TCurrentTool* tool = controller->currentTool;
    CToolSettings* tools = controller->toolSettings;
    CMangaDocument* document = controller->Document();
    if (tool == nullptr || tools == nullptr || document == nullptr)
        return 0;
    if ((!selection && !tool->IsPenFamily()) || !strokePending || !CanPaint())
        return 0;
    const int layerIndex = document->ActiveIndex();
    CMangaLayer* layer = document->ActiveLayer();
    if (!selection && (layer == nullptr || !layer->visible || layer->locked))
        return 0;
    const CEngineSettings* settings = controller->EngineSettings();
    CMangaHistory* hist = controller->history;
    CMangaSelection* mask = document->CurrentSelectionMask();
    TiledImage8* clip = SelectionInUse(mask) ? &mask->mask : nullptr;

    bool taper = tools->taperActive == 1;
    std::string name;
    bool record = true;
    if (selection) {
        name = settings->selectPenErase == 1 ? kSelectEraseName : kSelectPenName;
        taper = false;
    } else {
        record = layer->kind != kLayerVector;
    }
    TStrokePath& path = tools->stroke;
    CBrushInfo* brush = StrokeBrush();
    if (brush == nullptr)
        return 0;
    TStrokeDrawParams params = DrawParams(*brush, true);

    // The release position in the samples' coordinates, for the test whether
    // the stroke ends exactly where it began.
    double releaseX = releaseSample.x;
    double releaseY = releaseSample.y;
    if (!selection) {
        releaseX -= layer->ofsx;
        releaseY -= layer->ofsy;
    }
    const bool endsAtStart =
        path.Count() > 0 && path.samples.front().x == releaseX && path.samples.front().y == releaseY;
    // The part drawn while the pen moved trails it by a few samples: copies
    // of the last sample push the smoothed path on toward the pen. A long
    // stroke that ends away from its start keeps the push it always had, so
    // its pixels stay as they were. A short stroke, one that closes on its
    // start, and a dot-pen stroke (whose copies used to be dropped as
    // repeats) are pushed on until they meet the pen: their last samples may
    // lie far apart (a quick flick), the dot pen's thin line shows any gap,
    // and a loop left open lets a fill through. A click that never left its
    // first position gets no push.
    const bool longOpen = path.Count() >= 5 && !endsAtStart;
    const bool keepsOldPush = longOpen && !tool->IsDot();
    const bool pushTail = longOpen || StrokeLeftStart(path);
    if (!endsAtStart || pushTail) {
        // A pen lifting off ends its stroke at no pressure, so a brush that
        // follows pressure tapers there. Only the pen that is drawing this
        // stroke counts: a pen used earlier, still hovering or put away,
        // leaves a mouse stroke ending at the pressure its release carries.
        const TTabletState* pen = controller->tabletState;
        const bool penLifts =
            (pen != nullptr && pen->IsDown()) || controller->tabletInput != 0 || tools->nativePenActive;
        double pressure = 1.0;
        if (penLifts)
            pressure = 0.0;
        else if (releaseSample.pressure > 0.0 && releaseSample.pressure < 1.0)
            pressure = releaseSample.pressure;
        if (pushTail) {
            const TStrokeSample last = path.lastRaw;
            const auto addCopy = [&] {
                TStrokeSample copy = last;
                copy.pressure = pressure;
                if (!selection) {
                    copy.x += layer->ofsx;
                    copy.y += layer->ofsy;
                }
                AddSample(copy, true);
            };
            const int copies = static_cast<int>(path.windowLength) + kTailCopiesBeyondWindow;
            for (int i = 0; i < copies; ++i)
                addCopy();
            for (int i = 0; !keepsOldPush && i < kTailFurtherCopies && !TailReachesPen(path); ++i) {
                const int before = path.Count();
                addCopy();
                if (path.Count() == before)
                    break;
            }
        }
    }

    // A stroke shorter than the guide-choice distance is bent onto its
    // guide now.
    const TSnapSettings* snap = controller->SnapSettings();
    if (!snapped && IsSnapActive() &&
        (snap->snapKind == kSnapParallel || snap->snapKind == kSnapCrisscross || snap->snapKind == kSnap3D)) {
        SnapStroke();
        snapped = true;
    }

    // A script brush's "last" step draws before the undo record is taken, so
    // one undo removes the whole stroke.
    if ((tool->IsBrush() || selection) && brush->type == kBrushProgram && path.Count() > 0) {
        const TStrokeSample last = path.lastRaw;
        renderer.RunScriptLast(path, params, last.x, last.y, last.pressure);
        const TRect drawn = renderer.scriptDirty;
        if (!drawn.IsNull()) {
            path.dirty.Unite(drawn);
            if (selection && mask != nullptr) {
                mask->UpdateLevelsInRect(drawn.x, drawn.y, drawn.width, drawn.height);
                RedrawDocRect(drawn);
            } else if (!selection) {
                layer->UpdateLevelsInRect(drawn.x, drawn.y, drawn.width, drawn.height);
                RedrawDocRect(TRect(drawn.x + layer->ofsx, drawn.y + layer->ofsy, drawn.width, drawn.height));
            }
        }
    }

    TRect dirty = path.dirty;
    dirty.Inflate(kStrokeDirtyMargin, kStrokeDirtyMargin);
    const TRect oldDirty = dirty;
    const bool recorded = record && hist != nullptr && !dirty.IsNull();
    // A stroke whose target could not make a tile it drew into has a hole,
    // and a step recorded for it would claim it whole: it is taken back as
    // a cancelled stroke is, and ends as a command that ran out of memory.
    bool whole = !recorded || TargetMissedTiles(*document) == missedAtStart;
    if (recorded && whole && taper && !selection) {
        path.ApplyTaper(tools->taper);
        path.spline = true;
        params.fineSpacing = true;
        document->workBuffer.ClearScratchPlanes();
        document->workBuffer.ClearColorPlanes();
        const TRect area = dirty;
        dirty.Clear();
        const auto redraw = [&](auto redrawDepth) {
            return redrawDepth(renderer, *document, *layer, clip, path, params, area, dirty);
        };
        bool drew = false;
        if (layer->kind == kLayer1bpp)
            drew = redraw(RedrawTapered<TiledImage1>);
        else if (layer->kind == kLayer8bpp)
            drew = redraw(RedrawTapered<TiledImage8>);
        else
            drew = redraw(RedrawTapered<TiledImage32>);
        whole = TargetMissedTiles(*document) == missedAtStart &&
                (!drew || RecordAndCommitLayer(*hist, *document, *layer, dirty, layerIndex, name, false));
        // The redraw stays within the stroke's area, which a take-back
        // restores whole.
        if (drew || !whole)
            dirty.Unite(oldDirty);
        if (drew && whole) {
            layer->UpdateLevelsInRect(dirty.x, dirty.y, dirty.width, dirty.height);
            TRect shown = dirty;
            shown.Inflate(kTaperShownMargin, kTaperShownMargin);
            shown.AlignToGridSquare(kTileSize);
            shown.x += layer->ofsx;
            shown.y += layer->ofsy;
            document->InvalidateCompositeTiles(shown.x, shown.y, shown.width, shown.height);
            RedrawDocRect(shown);
        }
    } else if (recorded && whole && selection) {
        if (mask != nullptr) {
            whole = RecordedOrWithdrawn(*hist, [&] {
                return hist->RecordSelection(document->savedSelection, dirty, document->masks.CurrentIndex(),
                                             kSelectionOther, name);
            });
        }
        if (mask != nullptr && whole) {
            CommitSelectionTiles(mask->mask, document->savedSelection, dirty);
            mask->UpdateLevelsInRect(dirty.x, dirty.y, dirty.width, dirty.height);
            mask->shape = kSelectionOther;
            mask->MarkModified();
        }
    } else if (recorded && whole) {
        whole = RecordAndCommitLayer(*hist, *document, *layer, dirty, layerIndex, name, true);
        if (whole && layer->kind == kLayer8bpp)
            layer->UpdateHalftoneRect(dirty);
        if (whole)
            layer->UpdateThumbnailRect(dirty.x, dirty.y, dirty.width, dirty.height);
    }

    if (!whole) {
        path.dirty = dirty;
        (void)CancelStroke();
        controller->EndEdgeStrokePlanes(*document);
    } else if (recorded) {
        const int ox = selection ? 0 : layer->ofsx;
        const int oy = selection ? 0 : layer->ofsy;
        document->MarkDirty(dirty.x + ox, dirty.y + oy, dirty.width, dirty.height);
        controller->EndEdgeStrokePlanes(*document);
        document->MarkModified();
        if (layer != nullptr)
            layer->MarkModified();
        const bool reseed = (tool->IsBrush() && tools->brushDrawOption) ||
                            (tool->IsBrush() && !selection && layer->kind == kLayer1bpp &&
                             (brush->type == kBrushAir || brush->type == kBrushWatercolor)) ||
                            (tool->IsEraser() && tools->eraserDrawOption);
        if (reseed)
            InitNoiseTable();
    }
    path.Clear();
    strokePending = false;
    controller->tabletInput = 0;
    renderer.MarkStrokeStart();
    if (TSnapSettings* snap = controller->SnapSettings())
        snap->curveIndex = -1;
    if (!whole)
        throw std::bad_alloc();
    return 0;
}

std::uint64_t CStrokeTool::TargetMissedTiles(const CMangaDocument& document) const
{
    const std::uint64_t missed = document.workBuffer.MissedTiles();
    if (PaintsSelection()) {
        const CMangaSelection* mask = document.CurrentSelectionMask();
        return missed + (mask != nullptr ? mask->mask.MissedTiles() : 0);
    }
    const CMangaLayer* layer = document.ActiveLayer();
    return missed + (layer != nullptr ? MissedLayerTiles(*layer) : 0);
}

} // namespace vorn
