#include "engine/edit/gradient_commands.h"

#include "engine/blend/blend_kernels.h"
#include "engine/brush/tool_settings.h"
#include "engine/compose/tiled_blit.h"
#include "engine/document/change_notify.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/gradient_kernels.h"
#include "engine/edit/ink_values.h"
#include "engine/edit/paint_target.h"
#include "engine/edit/pixel_step.h"
#include "engine/edit/whole_write.h"
#include "engine/history/manga_history.h"
#include "engine/support/parallel.h"

#include <cstdint>
#include <new>
#include <string>

namespace vorn {
namespace {

// What both commands resolve before drawing.
struct TSetup {
    CMangaDocument* document = nullptr;
    CMangaLayer* layer = nullptr;
    TGradientTarget where;
    TGradientLine line;
};

bool Resolve(const TEditContext& context, int x0, int y0, int x1, int y1, TSetup& out)
{
    if (EditingRefused(context) || !context.history || !context.toolSettings || (x0 == x1 && y0 == y1))
        return false;
    CMangaDocument& document = *context.document;
    CMangaLayer* layer = PaintableActiveLayer(document);
    if (!layer || !layer->IsRaster())
        return false;
    out.document = &document;
    out.layer = layer;
    const CMangaSelection* selection = document.CurrentSelectionMask();
    if (SelectionInUse(selection)) {
        const TRect s = selection->mask.TileBounds();
        out.where.mask = &selection->mask;
        out.where.area = TRect(s.x - layer->ofsx, s.y - layer->ofsy, s.width, s.height);
    } else {
        out.where.area = TRect(0, 0, layer->GetWidth(), layer->GetHeight());
    }
    out.where.offsetX = layer->ofsx;
    out.where.offsetY = layer->ofsy;
    out.line.x0 = x0 - layer->ofsx;
    out.line.y0 = y0 - layer->ofsy;
    out.line.x1 = x1 - layer->ofsx;
    out.line.y1 = y1 - layer->ofsy;
    out.line.antialias = false;
    out.line.keepAlpha = layer->protectAlpha != 0;
    return true;
}

// The drawn copy taken into the store over the area (the copy equals the
// store elsewhere), and the uniform tiles there freed; false when a tile of
// the copy could not be taken.
template <class T>
bool TakeDrawing(TiledImage<T>& store, const TiledImage<T>& drawn, const TRect& area)
{
    const bool whole = store.CopyRegion(drawn, &area);
    store.Compact(area);
    return whole;
}

// The tiles the backup of the layer's depth could not make so far.
std::uint32_t BackupMissedTiles(CMangaDocument& document, const CMangaLayer& layer)
{
    if (layer.kind == kLayer32bpp)
        return document.Backup32().MissedTiles();
    if (layer.kind == kLayer8bpp)
        return document.Backup8().MissedTiles();
    return document.Backup1().MissedTiles();
}

// The backup of the layer's depth back to the layer's pixels, as the
// notifications keep it, after a drawing that did not land.
void ResyncBackup(CMangaDocument& document, const CMangaLayer& layer)
{
    bool copied = false;
    TRect whole;
    if (layer.kind == kLayer32bpp) {
        copied = document.Backup32().Assign(layer.store32);
        whole = TRect(0, 0, layer.store32.width, layer.store32.height);
    } else if (layer.kind == kLayer8bpp) {
        copied = document.Backup8().Assign(layer.store8);
        whole = TRect(0, 0, layer.store8.width, layer.store8.height);
    } else {
        copied = document.Backup1().Assign(layer.store1);
        whole = TRect(0, 0, layer.store1.width, layer.store1.height);
    }
    // A backup left with holes would be the next stroke's undo step and
    // cancel source: the whole area marks it to be copied again before
    // anything reads it.
    if (!copied)
        document.SnapshotActiveLayerRect(whole.x, whole.y, whole.width, whole.height);
}

} // namespace

void DrawGradation(const TEditContext& context, int x0, int y0, int x1, int y1, TProgressCallback progress)
{
    TSetup s;
    if (!Resolve(context, x0, y0, x1, y1, s))
        return;
    CEngineBusyScope busy;
    CWaitCursorScope wait;
    const CToolSettings& settings = *context.toolSettings;
    s.line.shape = settings.gradientThird;
    s.line.repeat = settings.gradientEdge;
    const int colourMode = settings.gradientType;
    const TBpp32 fore = settings.ForeColor();
    const TBpp32 back = settings.BackColor();
    const bool tiles = IsMultithreadingEnabled();
    CMangaDocument& document = *s.document;
    CMangaLayer& layer = *s.layer;
    // The drawing goes into the backup of the layer's depth, refreshed from
    // the layer first: a failed or stopped drawing never reaches the layer.
    const std::uint32_t missed = BackupMissedTiles(document, layer);
    bool drawn = false;
    switch (layer.kind) {
    case kLayer32bpp:
        if (document.Backup32().Assign(layer.store32))
            drawn = tiles ? GradationTiles32(document.Backup32(), s.where, s.line, fore, back, colourMode, progress)
                          : GradationRows32(document.Backup32(), s.where, s.line, fore, back, colourMode, progress);
        break;
    case kLayer8bpp:
        if (document.Backup8().Assign(layer.store8))
            drawn = tiles ? GradationTiles8(document.Backup8(), s.where, s.line, InkOfLuminance(fore),
                                            InkOfLuminance(back), colourMode, progress)
                          : GradationRows8(document.Backup8(), s.where, s.line, InkOfLuminance(fore),
                                           InkOfLuminance(back), colourMode, progress);
        break;
    default:
        if (document.Backup1().Assign(layer.store1))
            drawn = GradationRows1(document.Backup1(), s.where, s.line, InkOfLuminance(fore), InkOfLuminance(back),
                                   colourMode, &DitherOf(document), progress);
        break;
    }
    // A drawing with tiles the backup could not make has holes.
    const bool holes = BackupMissedTiles(document, layer) != missed;
    if (!drawn || holes) {
        ResyncBackup(document, layer);
        if (holes)
            throw std::bad_alloc();
        return;
    }
    // A gradation that draws what the area holds already (one colour over
    // itself) leaves the backup equal to the layer: no step.
    const bool same = layer.kind == kLayer32bpp ? SameTiledPixels(document.Backup32(), layer.store32, s.where.area)
                    : layer.kind == kLayer8bpp  ? SameTiledPixels(document.Backup8(), layer.store8, s.where.area)
                                                : SameTiledPixels(document.Backup1(), layer.store1, s.where.area);
    if (same)
        return;
    const bool landed = WrittenWholeOrTakenBack(context, [&] {
        if (!RecordedOrWithdrawn(*context.history, [&] {
                return RecordLayerPixels(*context.history, layer, s.where.area, document.ActiveIndex(), "Gradation");
            }))
            return false;
        if (layer.kind == kLayer32bpp)
            return TakeDrawing(layer.store32, document.Backup32(), s.where.area);
        if (layer.kind == kLayer8bpp)
            return TakeDrawing(layer.store8, document.Backup8(), s.where.area);
        return TakeDrawing(layer.store1, document.Backup1(), s.where.area);
    });
    // A take-back puts the layer back, while the backup still holds the
    // drawing.
    if (!landed) {
        ResyncBackup(document, layer);
        throw std::bad_alloc();
    }
    NotifyLayerRectChanged(document, layer, s.where.area);
}

void DrawGradation2(const TEditContext& context, int x0, int y0, int x1, int y1, TProgressCallback progress)
{
    TSetup s;
    if (!Resolve(context, x0, y0, x1, y1, s))
        return;
    const CToolSettings& settings = *context.toolSettings;
    const TBpp32* table = settings.gradientTable.entries;
    // No table was built: nothing to draw with.
    if (!table)
        return;
    CEngineBusyScope busy;
    CWaitCursorScope wait;
    s.line.shape = settings.gradientTableType;
    s.line.repeat = settings.gradientTableParam;
    s.line.antialias = settings.gradientOption;
    CMangaDocument& document = *s.document;
    CMangaLayer& layer = *s.layer;
    const TRect& area = s.where.area;
    const std::string name = "Gradation2";
    if (layer.kind == kLayer32bpp) {
        const std::uint32_t missed = document.Backup32().MissedTiles();
        const bool drawn = document.Backup32().Assign(layer.store32) &&
                           GradationTableTiles32(document.Backup32(), s.where, s.line, table, progress);
        const bool holes = document.Backup32().MissedTiles() != missed;
        if (!drawn || holes) {
            ResyncBackup(document, layer);
            if (holes)
                throw std::bad_alloc();
            return;
        }
        if (SameTiledPixels(document.Backup32(), layer.store32, area))
            return;
        const bool landed = WrittenWholeOrTakenBack(context, [&] {
            if (!RecordedOrWithdrawn(*context.history, [&] {
                    return RecordLayerPixels(*context.history, layer, area, document.ActiveIndex(), name);
                }))
                return false;
            return TakeDrawing(layer.store32, document.Backup32(), area);
        });
        if (!landed) {
            ResyncBackup(document, layer);
            throw std::bad_alloc();
        }
        NotifyLayerRectChanged(document, layer, area);
        return;
    }
    TiledImage32 colours;
    if (!colours.Resize(layer.GetWidth(), layer.GetHeight()))
        return;
    if (!GradationTableTiles32(colours, s.where, s.line, table, progress))
        return;
    if (colours.MissedTiles() != 0)
        throw std::bad_alloc();
    WriteWholeOrTakeBack(context, [&] {
        if (!RecordedOrWithdrawn(*context.history, [&] {
                return RecordLayerPixels(*context.history, layer, area, document.ActiveIndex(), name);
            }))
            return false;
        const CLayerTileWatch watch(layer);
        if (layer.kind == kLayer8bpp) {
            TPaintOp8 op;
            op.mode = EPaintMode::kNormal;
            (void)BlitTiled32To8(op, layer.store8, area.x, area.y, colours, area.x, area.y, area.width,
                                 area.height);
            layer.store8.Compact(area);
            return watch.Whole();
        }
        // Each drawn colour laid over the pixel as it looks (black ink or
        // white paper), then back to a bit through the dither.
        const TDabDither& dither = DitherOf(document);
        TRect r = area;
        r.ClipToSize(layer.store1.width, layer.store1.height);
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) {
                const TBpp32 c = colours.GetPixel(x, y);
                if ((c >> 24) == 0)
                    continue;
                TBpp32 base = layer.store1.GetPixel(x, y) ? 0xff000000u : 0xffffffffu;
                BlendNormal32(base, c, 255);
                layer.store1.SetPixel(x, y, dither.Test(x, y, InkOfLuminance(base)) ? 1 : 0);
            }
        layer.store1.Compact(area);
        return watch.Whole();
    });
    NotifyLayerRectChanged(document, layer, area);
}

} // namespace vorn
