#include "engine/view/brush_shape_command.h"

#include "engine/brush/brush_renderer.h"
#include "engine/brush/current_tool.h"
#include "engine/brush/stroke_sample.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/document/snap_settings.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/paint_target.h"
#include "engine/edit/pixel_step.h"
#include "engine/edit/whole_write.h"
#include "engine/history/manga_history.h"
#include "engine/support/catmull_rom.h"
#include "engine/view/canvas_view.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <string>

namespace vorn {
namespace {

const char* const kUndoName = "Brush (Shape)";

// c = trunc(2 x length) points between a and b (when c > 1), about half a
// pixel apart, appended after a.
void AppendInBetween(TPointList& out, const TPointD& a, const TPointD& b)
{
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double c = std::trunc(2.0 * length);
    if (!(c > 1.0) || c > 1.0e7)
        return;
    const int n = static_cast<int>(c);
    for (int k = 1; k <= n; ++k)
        out.Push(a.x + k * (b.x - a.x) / (n + 1), a.y + k * (b.y - a.y) / (n + 1));
}

// The samples to offer; empty when the two ends are offered directly.
TPointList SamplePoints(const std::vector<TPointD>& points, bool fade, bool smooth)
{
    TPointList p;
    if (points.size() == 2) {
        const TPointD& a = points[0];
        const TPointD& b = points[1];
        if ((a.x == b.x && a.y == b.y) || !fade)
            return p;
        p.Push(a);
        AppendInBetween(p, a, b);
        p.Push(b);
        return p;
    }
    if (smooth) {
        TPointList source;
        for (const TPointD& q : points)
            source.Push(q);
        SmoothPointList(source, p);
        return p;
    }
    if (fade) {
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            p.Push(points[i]);
            AppendInBetween(p, points[i], points[i + 1]);
        }
        p.Push(points.back());
        return p;
    }
    for (const TPointD& q : points)
        p.Push(q);
    return p;
}

TStrokeDrawParams DrawParams(const CMangaToolController& tools, const CBrushInfo& brush)
{
    const CToolSettings& settings = *tools.toolSettings;
    const TCurrentTool* tool = tools.currentTool;
    TStrokeDrawParams params;
    params.size = brush.PressureSize(1.0);
    params.colour = settings.ForeColor() | 0xff000000u;
    params.colour2 = settings.BackColor() | 0xff000000u;
    params.opacity = brush.alpha;
    params.pressureGamma = 1.0;
    params.dabBounds = false;
    params.antiAlias = settings.brushAA;
    params.option = settings.brushDrawOption;
    if (tool && tool->IsEraser())
        params.option = settings.eraserDrawOption;
    else if (tool && tool->IsPenSub2())
        params.option = settings.penSub2Option == 2;
    params.fineSpacing = false;
    return params;
}

// The stroke drawn into a store beside its saved copy (the backup, which
// takes the layer as it is before the stroke), recorded from that copy over
// the dirty rectangle, the store compacted there. A stroke the layer could
// not make a tile for, or whose step could not be had, is taken back: no
// step is left and the store gets the copy's tiles back, an exchange that
// needs no memory (the copy then holds the stroke and is taken again on its
// next use). False then, and when the copy cannot be had.
template <class TStore, class TAttach, class TRecord>
bool DrawInto(CBrushRenderer& renderer, TStrokePath& path, const TStrokeDrawParams& params, int last, bool draw,
              CMangaHistory& history, const CMangaLayer& layer, const TTiledWorkBuffer& work, TStore& store,
              TStore& backup, TAttach attach, TRecord record, TRect& dirty)
{
    if (!backup.Assign(store))
        return false;
    const CLayerTileWatch tiles(layer);
    const std::uint64_t planesMissed = work.MissedTiles();
    attach(renderer, &store, &backup);
    bool drawn = true;
    try {
        if (draw)
            (void)renderer.DrawShapeSegment(path, dirty, params, 0, last);
    } catch (const std::bad_alloc&) {
        drawn = false;
    }
    if (drawn && tiles.Whole() && work.MissedTiles() == planesMissed && RecordedOrWithdrawn(history, [&] { return record(backup, dirty); })) {
        store.Compact(dirty);
        return true;
    }
    // The stroke may have stopped partway, beyond what dirty says.
    ExchangeTiles(store, backup, TRect(0, 0, store.width, store.height));
    dirty.Clear();
    return false;
}

} // namespace

void BrushShapeSamples(const std::vector<TPointD>& points, bool fade, bool smooth, std::vector<TPointD>& outPoints,
                       std::vector<double>& outPressures)
{
    outPoints.clear();
    outPressures.clear();
    if (points.size() < 2)
        return;
    const TPointList p = SamplePoints(points, fade, smooth);
    if (p.Empty()) {
        outPoints = {points[0], points[1]};
        outPressures = {1.0, 1.0};
        return;
    }
    // The pressure rises over the first 40 % of the samples and falls over
    // the last 40 %.
    const int n = static_cast<int>(p.Size());
    const int h = fade ? static_cast<int>(n * 0.4) : 0;
    for (int i = 0; i < n; ++i) {
        double pressure = 1.0;
        if (h > 0 && i < h)
            pressure = static_cast<double>(i) / h;
        else if (h > 0 && i > n - h)
            pressure = static_cast<double>(n - 1 - i) / h;
        outPoints.push_back(p[static_cast<std::size_t>(i)]);
        outPressures.push_back(pressure);
    }
}

void DrawBrushShape(CMangaToolController& tools, const std::vector<TPointD>& points, bool fade, bool smooth)
{
    CMangaDocument* document = tools.Document();
    if (EditingRefused(tools.EditContext()) || points.size() < 2 || !tools.toolSettings || !tools.history
        || !tools.strokeTool)
        return;
    CMangaLayer* layer = PaintableActiveLayer(*document);
    TStrokePath& path = tools.toolSettings->stroke;
    CBrushInfo* brush = path.GetBrush();
    if (!layer || !layer->IsRaster() || !brush)
        return;

    path.windowLength = 0;
    path.Clear();
    path.spline = false;
    CStrokeTool& strokeTool = *tools.strokeTool;
    CBrushRenderer& renderer = strokeTool.renderer;
    renderer.SetLayerOffset(layer->ofsx, layer->ofsy);
    renderer.SetProtectAlpha(layer->protectAlpha != 0);
    if (const TSnapSettings* snap = tools.SnapSettings()) {
        renderer.baseX = snap->basePointX;
        renderer.baseY = snap->basePointY;
    }
    const double angle = tools.view ? tools.view->transform->angle : 0.0;
    renderer.SetCanvasInfo(document->width, document->height, document->dpi, angle);

    std::vector<TPointD> samples;
    std::vector<double> pressures;
    BrushShapeSamples(points, fade, smooth, samples, pressures);
    TStrokeSample lastSample;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        TStrokeSample sample;
        sample.x = samples[i].x - layer->ofsx;
        sample.y = samples[i].y - layer->ofsy;
        sample.pressure = pressures[i];
        lastSample = sample;
        (void)path.AddSample(sample, 1.0, true, false);
    }
    const int last = static_cast<int>(samples.size()) - 1;

    const TStrokeDrawParams params = DrawParams(tools, *brush);
    tools.BeginEdgeStrokePlanes(*document, *brush);
    const CMangaSelection* selection = document->CurrentSelectionMask();
    TiledImage8* clip = SelectionInUse(selection) ? &document->CurrentSelectionMask()->mask : nullptr;
    // Whether the current tool paints this stroke at all (the renderer type
    // follows the tool).
    const bool draw = strokeTool.ChooseRenderer(lastSample);
    CMangaHistory& history = *tools.history;
    const int index = document->ActiveIndex();
    TRect dirty;
    bool whole = false;
    switch (layer->kind) {
    case kLayer32bpp:
        whole = DrawInto(
            renderer, path, params, last, draw, history, *layer, document->workBuffer, layer->store32, document->Backup32(),
            [&](CBrushRenderer& r, TiledImage32* s, TiledImage32* b) {
                r.SetTarget32(s, b, &document->workBuffer, clip);
            },
            [&](const TiledImage32& b, const TRect& d) { return history.RecordPixels32(b, d, index, kUndoName); },
            dirty);
        break;
    case kLayer8bpp:
        whole = DrawInto(
            renderer, path, params, last, draw, history, *layer, document->workBuffer, layer->store8, document->Backup8(),
            [&](CBrushRenderer& r, TiledImage8* s, TiledImage8* b) { r.SetTarget8(s, b, &document->workBuffer, clip); },
            [&](const TiledImage8& b, const TRect& d) { return history.RecordPixels8(b, d, index, kUndoName); },
            dirty);
        break;
    default:
        whole = DrawInto(
            renderer, path, params, last, draw, history, *layer, document->workBuffer, layer->store1, document->Backup1(),
            [&](CBrushRenderer& r, TiledImage1* s, TiledImage1* b) { r.SetTarget1(s, b, &document->workBuffer, clip); },
            [&](const TiledImage1& b, const TRect& d) { return history.RecordPixels1(b, d, index, kUndoName); },
            dirty);
        break;
    }
    if (whole) {
        NotifyLayerRectChanged(*document, *layer, dirty);
        if (!dirty.IsNull())
            document->MarkDirty(dirty.x + layer->ofsx, dirty.y + layer->ofsy, dirty.width, dirty.height);
    }
    tools.EndEdgeStrokePlanes(*document);
    path.Clear();
    if (!whole) {
        // The backup no longer holds the layer as it is.
        document->SnapshotActiveLayerRect(0, 0, layer->GetWidth(), layer->GetHeight());
        throw std::bad_alloc();
    }
    document->MarkModified();
}

} // namespace vorn
