// The display's layer walk. It follows the document compositor's grouping
// rules (clipping groups gathered in their base's clip buffer, composited
// folders in their own slot buffer, both drawn at the group's end), but reads
// every store at the reduced level of the zoom, places the area at any
// document position, and shows the display-only pieces: onion-skin inks,
// halftone dots, the filter preview, vector display rasters, the
// checkerboard and the selection overlay.
#include "engine/view/display_compositor.h"

#include "engine/compose/colour_manager.h"
#include "engine/document/compositor.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/onion_skin.h"
#include "engine/document/top_image_list.h"
#include "engine/edit/free_transform.h"
#include "engine/image/image_band.h"
#include "engine/image/tiled_draw.h"
#include "engine/support/parallel.h"
#include "engine/support/parallel_indices.h"
#include "engine/view/canvas_view.h"
#include "engine/view/display_cells.h"
#include "engine/view/filter_preview.h"
#include "engine/view/transformed_pixel_display.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <type_traits>

namespace vorn {
namespace {

constexpr EPaintMode kModeSelectionPaint = EPaintMode::kColourNormal;
constexpr EPaintMode kModeSelectionHighlight = EPaintMode::kLowCoverage;
constexpr std::uint8_t kOnionTintAmount = 64;
constexpr TBpp32 kOnionTintRed = 0xffff0000u;
constexpr TBpp32 kOnionTintGreen = 0xff00ff00u;

enum EDestination { kDestNormal = 0, kDestClipped = 1, kDestMask = 2, kDestGroupBase = 3 };

// While memory stays short a try to mend the shown stores fails again, and
// each try recomputes whole stores: for a large page with an edge effect
// that takes seconds. A canvas composes on every move of the pointer, so
// after a try that left something incomplete it tries again only after
// this pause, and shows what the stores hold meanwhile. An area the canvas
// composed short is drawn again at the same pace.
constexpr std::chrono::milliseconds kMendRetryPause{1000};

// Rows of one band of ComposeParallel: half a tile, so that a band holds
// whole cells of one tile row and a view gives the workers several bands
// each to share out.
constexpr int kBandRows = 64;

int FloorInt(double v)
{
    return static_cast<int>(std::floor(v));
}

template <class TLevelImage, class TBase, class TLevel>
const TLevelImage* PyramidLevel(const TTilePyramid<TBase, TLevel>& pyramid, const TLevelImage* level0,
                                unsigned level)
{
    if (level == 0)
        return level0;
    if (level > static_cast<unsigned>(kReducedLevelCount))
        return nullptr;
    return pyramid.levels[level - 1];
}

const TiledImage8* Level8(const TTilePyramid8& pyramid, const TiledImage8& base, unsigned level)
{
    return PyramidLevel<TiledImage8>(pyramid, &base, level);
}

// A whole store into the image: through its held cells when it has them.
template <class TStore>
void DrawStore(CDisplayCells* cells, TPaintOp32& op, CImage32& dest, int x, int y, const TStore& src)
{
    if (cells)
        cells->BlitTiled(op, x, y, src);
    else if constexpr (std::is_same_v<TStore, TiledImage32>)
        (void)BlitTiledAll32ToImage32(op, dest, x, y, src);
    else if constexpr (std::is_same_v<TStore, TiledImage8>)
        (void)BlitTiledAll8ToImage32(op, dest, x, y, src);
    else
        (void)BlitTiledAll1ToImage32(op, dest, x, y, src);
}

bool CompositeCacheComplete(const CMangaDocument& doc)
{
    if (!doc.compositeCacheEnabled || doc.compositeValid.empty())
        return false;
    return std::all_of(doc.compositeValid.begin(), doc.compositeValid.end(), [](bool v) { return v; });
}

// False when the buffer could not take the size: it stays at its 1 x 1
// fallback, which clips every later draw into it to nothing, and the layers
// it gathers are left out of the composition.
bool ClearToSize(CImage32& buffer, const CImage32& like)
{
    const bool sized = buffer.Resize(like.width, like.height);
    buffer.Fill(0);
    return sized;
}

using TClock = std::chrono::steady_clock;

// Whether a paced try may run now: not within the pause after a try that
// left something undone.
bool PaceAllows(const CMangaCompositor::TMendPace& pace)
{
    return !pace.lastTryFailed || TClock::now() - pace.lastTry >= kMendRetryPause;
}

void NoteTry(CMangaCompositor::TMendPace& pace, bool failed)
{
    pace.lastTryFailed = failed;
    pace.lastTry = TClock::now();
}

// liftedOnLayer: the free transform holds pixels lifted from this layer; a
// mask layer then shows its own pixels plainly, as they will be after the
// commit, instead of cutting the stack.
TPaintOp32 DestinationOp(const CMangaLayer& layer, int dest, int alpha, int slot, bool liftedOnLayer = false)
{
    TPaintOp32 op;
    op.workerSlot = slot;
    switch (dest) {
    case kDestNormal:
        op.mode = layer.CompositeMode();
        op.opacity = static_cast<std::uint8_t>(alpha);
        op.coverageColour = layer.color;
        break;
    case kDestClipped:
        op.mode = layer.ClippedCompositeMode();
        op.opacity = static_cast<std::uint8_t>(alpha);
        op.coverageColour = layer.color;
        break;
    case kDestMask:
        op.mode = liftedOnLayer && layer.maskingType == 1 ? EPaintMode::kNormal
            : layer.maskingType == 1                   ? EPaintMode::kEraseInverse
                                                       : EPaintMode::kErase;
        op.opacity = static_cast<std::uint8_t>(layer.alpha);
        break;
    default:
        op.mode = EPaintMode::kNormal;
        op.opacity = static_cast<std::uint8_t>(alpha);
        op.coverageColour = layer.color;
        break;
    }
    return op;
}

} // namespace

namespace {

// The stores MendShownLevels looks after that are incomplete, each
// recomputed first when mend is set; whether there was one.
bool VisitIncomplete(CMangaDocument& document, bool mend)
{
    bool found = false;
    const auto visit = [&](bool incomplete, auto&& recompute) {
        if (!incomplete)
            return;
        found = true;
        if (mend)
            recompute();
    };
    for (int i = 0; i < document.LayerCount(); ++i) {
        CMangaLayer& layer = *document.GetLayer(i);
        // The layer's own rebuild also redraws what it derives from the
        // levels (thumbnail, edge effect, halftone dots).
        visit(layer.levels32.incomplete || layer.levels8.incomplete || layer.levels1.incomplete,
              [&] { layer.RebuildLevels(); });
        // The edge result shows in place of the layer's store, and its
        // levels in place of the layer's.
        visit(layer.effect != 0 && layer.edgeLevels.incomplete, [&] { layer.RenderEdgeEffect(nullptr); });
        visit(layer.materials.overlayIncomplete || layer.materials.levels.incomplete,
              [&] { (void)layer.materials.MendOverlay(); });
    }
    CMangaSelection* selection = document.CurrentSelectionMask();
    visit(selection && selection->levels.incomplete, [&] { (void)MendLevels8(selection->levels); });
    COnionSkin* onion = document.onionSkin.get();
    visit(onion && (onion->previousLevels.incomplete || onion->nextLevels.incomplete),
          [&] { (void)onion->MendInks(); });
    for (int k = 0; document.topImages && k < document.topImages->Count(); ++k) {
        TTopImage& entry = *document.topImages->GetImage(k);
        visit(entry.levels.incomplete, [&] { (void)MendLevels32(entry.levels); });
    }
    return found;
}

} // namespace

bool MendShownLevels(CMangaDocument& document, bool paced)
{
    // A document without a compositor is mended on every call.
    CMangaCompositor::TMendPace unpaced;
    CMangaCompositor::TMendPace& pace = document.compositor ? document.compositor->mendPace : unpaced;
    if (paced && !PaceAllows(pace))
        return false;
    const bool mended = VisitIncomplete(document, true);
    if (mended)
        NoteTry(pace, VisitIncomplete(document, false));
    return mended;
}

void CViewCompositor::NoteComposed(const TRect& area, bool whole, bool everyShown)
{
    if (!whole)
        pendingArea_.Unite(area);
    else if (everyShown || area.ContainsRect(pendingArea_))
        pendingArea_.Clear();
}

bool CViewCompositor::PendingRedrawDue() const
{
    return !pendingArea_.IsNull() && PaceAllows(retryPace_);
}

void CViewCompositor::NoteRetried()
{
    NoteTry(retryPace_, !pendingArea_.IsNull());
}

void ComposeStripTask(void* param)
{
    int slot = 0;
    int slotCount = 0;
    int serial = 0;
    auto* task = static_cast<TComposeTask*>(static_cast<TParallelFuncParam*>(param)->Get(slot, slotCount, serial));
    if (!task || !task->target || !task->view)
        return;
    task->view->compositor->Compose(*task->target, task->area, static_cast<unsigned>(task->level), task->scale,
                                    task->skipVectorLayers != 0, slot, 0);
}

void CViewCompositor::Compose(CImage32& target, const TRect& area, unsigned level, double scale,
                              bool skipVectorLayers, int slot, int yOffset)
{
    CMangaDocument* doc = view ? view->document : nullptr;
    if (!doc) {
        target.Fill(0);
        return;
    }
    // The ground and every uniform draw stay one colour per cell until the
    // cell meets real pixels.
    CDisplayCells cells(target, FloorInt(-area.x * scale), FloorInt(-area.y * scale) + yOffset);
    CDisplayCells* held = holdCells ? &cells : nullptr;
    const TBpp32 ground = doc->checkerBG ? 0u : doc->bgColor;
    if (held)
        cells.Clear(ground);
    else
        target.Fill(ground);

    // Lifted pixels are not in the composite cache: the layers are walked.
    const CFreeTransform* lifted = view->freeTransform.get();
    const bool liftedActive = lifted && (lifted->moving || lifted->IsFloating());
    if (CompositeCacheComplete(*doc) && !liftedActive) {
        const TiledImage32* cache = PyramidLevel<TiledImage32>(doc->compositeCacheLevels, &doc->compositeCache, level);
        if (cache) {
            TPaintOp32 op;
            op.mode = EPaintMode::kNormal;
            op.workerSlot = slot;
            DrawStore(held, op, target, FloorInt(-area.x * scale), FloorInt(-area.y * scale) + yOffset, *cache);
        }
    } else {
        ComposeTile(target, area, level, scale, skipVectorLayers, slot, yOffset, held);
    }
    // Colour management applies on both paths: the cache holds the layers'
    // own colours, not converted ones.
    if (doc->colorManager && doc->colorManager->IsEnabled()) {
        cells.Flush();
        doc->colorManager->ApplyToImage(target);
    }

    const CEngineSettings& settings = view->Settings();
    const int checkerX = static_cast<int>(-area.x * scale);
    const int checkerY = static_cast<int>(yOffset - area.y * scale);
    if (doc->checkerBG && held) {
        cells.FlushOnChecker(settings.checkerColor1, settings.checkerColor2, settings.checkerCell, checkerX,
                             checkerY);
    } else if (doc->checkerBG) {
        (void)target.FlattenOnCheckerOffset(settings.checkerColor1, settings.checkerColor2, settings.checkerCell,
                                            checkerX, checkerY);
    } else {
        cells.Flush();
    }

    // The selection's outline is not where the floating pixels are.
    if (lifted && lifted->IsFloating())
        return;
    CMangaSelection* selection = doc->CurrentSelectionMask();
    if (!selection)
        return;
    TPaintOp32 op;
    op.workerSlot = slot;
    if (settings.selectPenMode) {
        op.mode = kModeSelectionPaint;
        op.coverageColour = settings.selectPenTintColor;
        op.opacity = settings.selectPenTintOpacity;
    } else if (settings.highlightMode == 2 || settings.highlightMode == 3) {
        op.mode = kModeSelectionHighlight;
        op.coverageColour = settings.highlightColor;
        op.opacity = settings.highlightOpacity;
    } else {
        return;
    }
    if (!SelectionInUse(selection))
        return;
    const TiledImage8* mask = Level8(selection->levels, selection->mask, level);
    if (mask)
        (void)BlitTiledAll8ToImage32(op, target, FloorInt(-area.x * scale), FloorInt(-area.y * scale) + yOffset,
                                     *mask);
}

void CViewCompositor::ComposeTile(CImage32& target, const TRect& area, unsigned level, double scale,
                                  bool skipVectorLayers, int slot, int yOffset, CDisplayCells* cells)
{
    CMangaDocument& doc = *view->document;
    const int originX = FloorInt(-area.x * scale);
    const int originY = FloorInt(-area.y * scale) + yOffset;

    COnionSkin* onion = doc.onionSkin.get();
    if (onion && onion->enabled && onion->showNeighbours) {
        const int reference = doc.LayerCount() > 0 ? doc.ActiveIndex() : -1;
        TPaintOp32 ink;
        ink.mode = EPaintMode::kNormal;
        ink.opacity = kOnionTintAmount;
        ink.workerSlot = slot;
        if (onion->ShowsPreviousInk(reference)) {
            ink.coverageColour = kOnionTintRed;
            if (const TiledImage8* image = Level8(onion->previousLevels, onion->previousInk, level))
                DrawStore(cells, ink, target, originX, originY, *image);
        }
        if (onion->ShowsNextInk(reference)) {
            ink.coverageColour = kOnionTintGreen;
            if (const TiledImage8* image = Level8(onion->nextLevels, onion->nextInk, level))
                DrawStore(cells, ink, target, originX, originY, *image);
        }
    }

    TLayerWalk walk;
    walk.skipVectorLayers = skipVectorLayers;
    walk.cells = cells;
    WalkLayers(target, area, level, scale, walk, slot, yOffset);
}

void CViewCompositor::WalkLayers(CImage32& target, const TRect& area, unsigned level, double scale,
                                 const TLayerWalk& walk, int slot, int yOffset)
{
    CMangaDocument& doc = *view->document;
    COnionSkin* onion = doc.onionSkin.get();
    doc.MarkSlotBuffersDirty(slot);
    const CFilterPreview* preview = walk.displayExtras ? view->filterPreview.get() : nullptr;
    const bool previewActive = preview && preview->IsActive();
    const int current = doc.ActiveIndex();
    const CFreeTransform* lifted = walk.displayExtras ? view->freeTransform.get() : nullptr;
    if (lifted && !lifted->moving && !lifted->IsFloating())
        lifted = nullptr;

    for (int i = 0; i < doc.LayerCount(); ++i) {
        CMangaLayer& layer = *doc.GetLayer(i);
        bool visible = layer.visible != 0;
        int alpha = layer.alpha;

        TRect* clipRect = nullptr;
        CImage32* clipBuffer = doc.GetClipBaseBuffer(i, &clipRect, slot);
        if (!clipBuffer && !layer.IsClippingBase())
            continue;

        CImage32* compositeTarget = &target;
        const int folderIndex = doc.FindCompositeFolder(i, &visible, &alpha);
        if (folderIndex >= 0) {
            CMangaLayer& folder = *doc.GetLayer(folderIndex);
            compositeTarget = folder.GetFolderBuffer(slot);
            if (folder.IsFolderSlotDirty(slot)) {
                if (!ClearToSize(*compositeTarget, target))
                    NoteShortCompose();
                folder.SetFolderSlotDirty(false, slot);
            }
        }

        int x = layer.ofsx + FloorInt(layer.GetMoveOffsetX() + 0.5);
        int y = layer.ofsy + FloorInt(layer.GetMoveOffsetY() + 0.5);
        if (layer.kind == kLayerText) {
            x += layer.tofsx;
            y += layer.tofsy;
        }

        if (onion && onion->enabled && !onion->IsCurrentFrameLayer(i))
            visible = false;

        const bool groupBase = layer.IsClippingBase() && doc.HasClippedLayersAbove(i);
        if (groupBase && clipBuffer) {
            if (!ClearToSize(*clipBuffer, target))
                NoteShortCompose();
            clipRect->Clear();
        }

        std::uint32_t kind = layer.kind;
        const bool liftedHere = lifted && i == current;
        // Floating pixels are grey values; the layer shows grey beside them.
        if (kind == kLayer8bpp && layer.halftoneType != 0 && !previewActive && !(liftedHere && lifted->IsFloating()))
            kind = kLayer1bpp;
        const bool usePreview = previewActive && i == current;

        const int px = FloorInt((x - area.x) * scale);
        const int py = FloorInt((y - area.y) * scale) + yOffset;

        const int dest = groupBase         ? kDestGroupBase
            : layer.IsClippingBase() ? kDestNormal
            : layer.masking          ? kDestMask
                                     : kDestClipped;
        CImage32* destImage = dest == kDestNormal ? compositeTarget : clipBuffer;
        // Draws straight into the target go through its held cells; any
        // other draw into it needs its pixels first.
        CDisplayCells* destCells = walk.cells && destImage == &target ? walk.cells : nullptr;
        const auto pixelsFirst = [destCells] {
            if (destCells)
                destCells->Flush();
        };
        if (destImage && visible) {
            TPaintOp32 op = DestinationOp(layer, dest, alpha, slot, liftedHere);
            if (dest == kDestGroupBase)
                op.changedRect.Clear();
            bool wholeClip = false;
            const bool raster = walk.drawRaster;
            if (raster && layer.HasPixels32()) {
                const TiledImage32* source = usePreview ? &preview->preview32 : layer.GetLevel32(level);
                if (source)
                    DrawStore(destCells, op, *destImage, px, py, *source);
            } else if (raster && kind == kLayer8bpp) {
                const TiledImage8* source =
                    usePreview ? &preview->preview8 : Level8(layer.levels8, layer.store8, level);
                if (source)
                    DrawStore(destCells, op, *destImage, px, py, *source);
            } else if (raster && kind == kLayer1bpp) {
                const TiledImage8* coverage =
                    level >= 1 && level <= static_cast<unsigned>(kReducedLevelCount) ? layer.levels1.levels[level - 1]
                                                                                     : nullptr;
                if (coverage)
                    DrawStore(destCells, op, *destImage, px, py, usePreview ? preview->preview8 : *coverage);
                else if (level == 0)
                    DrawStore(destCells, op, *destImage, px, py, usePreview ? preview->preview1 : layer.store1);
            } else if (kind == kLayerVector && walk.vectorPreviews) {
                pixelsFirst();
                (void)destImage->Blit(op, FloorInt(x * scale), FloorInt(y * scale) + yOffset, layer.vectorPreview);
                wholeClip = true;
            } else if (kind == kLayerVector && walk.displayExtras && !walk.skipVectorLayers) {
                pixelsFirst();
                (void)destImage->Blit(op, FloorInt((view->vectorOriginX - area.x) * scale),
                                      FloorInt((view->vectorOriginY - area.y) * scale) + yOffset,
                                      layer.vectorViewImage);
                wholeClip = true;
            }
            if (liftedHere) {
                pixelsFirst();
                DrawLifted(*lifted, kind, area, level, scale, yOffset, *destImage, op);
            }
            if (layer.materials.HasItems()) {
                const TiledImage32* overlay =
                    PyramidLevel<TiledImage32>(layer.materials.levels, &layer.materials.overlay, level);
                if (overlay)
                    DrawStore(destCells, op, *destImage, FloorInt(-area.x * scale),
                              FloorInt(-area.y * scale) + yOffset, *overlay);
            }
            if (kind == kLayerFolder && !layer.IsFolderSlotDirty(slot)) {
                pixelsFirst();
                (void)destImage->Blit(op, 0, 0, *layer.GetFolderBuffer(slot));
                wholeClip = true;
            }
            if (dest == kDestGroupBase && clipRect) {
                if (wholeClip || liftedHere)
                    *clipRect = TRect(0, 0, clipBuffer->width, clipBuffer->height);
                else
                    clipRect->Unite(op.changedRect);
            }
        } else if (destImage && liftedHere) {
            // A hidden layer still shows what floats above it.
            pixelsFirst();
            TPaintOp32 op = DestinationOp(layer, dest, alpha, slot, true);
            DrawLifted(*lifted, kind, area, level, scale, yOffset, *destImage, op);
            if (dest == kDestGroupBase && clipRect)
                *clipRect = TRect(0, 0, clipBuffer->width, clipBuffer->height);
        }

        const int base = doc.FindClipGroupBase(&layer, i);
        if (base >= 0 && clipBuffer && clipRect) {
            if (walk.cells && compositeTarget == &target)
                walk.cells->Flush();
            TPaintOp32 end;
            end.mode = doc.GetLayer(base)->CompositeMode();
            end.workerSlot = slot;
            const TRect r = *clipRect;
            (void)compositeTarget->BlitRect(end, r.x, r.y, *clipBuffer, r.x, r.y, r.width, r.height);
        }
    }
}

void CViewCompositor::DrawLifted(const CFreeTransform& lifted, std::uint32_t kind, const TRect& area, unsigned level,
                                  double scale, int yOffset, CImage32& dest, TPaintOp32& op) const
{
    // The layer's offset without its pending move: lifted pixels are not
    // part of a layer move.
    const CMangaDocument& doc = *view->document;
    const CMangaLayer& layer = *doc.ActiveLayer();
    const TComposePlace place{area, level, scale, yOffset};
    if (lifted.moving)
        DrawMovingPixels(lifted, static_cast<int>(kind), layer.ofsx, layer.ofsy, doc.IsShiftDown(), place, dest, op);
    if (lifted.IsFloating())
        DrawTransformedPixels(lifted, static_cast<int>(kind), interpolation, place, dest, op);
}

void CViewCompositor::ComposeParallel(CImage32& target, const TRect& area, unsigned level, double scale,
                                      bool skipVectorLayers,
                                      const std::function<bool(int top, int rows, int& x0, int& x1)>* columns)
{
    if (!CImageBand::CanBand(target)) {
        Compose(target, area, level, scale, skipVectorLayers, -1, 0);
        return;
    }
    // Band edges on the tile grid of the stores, which crosses the target
    // at rows originY + 128 k.
    const int originY = FloorInt(-area.y * scale);
    const int firstRows = kBandRows - (((-originY) % kBandRows) + kBandRows) % kBandRows;
    const int count = target.height <= firstRows ? 1 : 1 + (target.height - firstRows + kBandRows - 1) / kBandRows;
    if (columns)
        bandParts_.resize(TParallelFuncParam::kSlotCount);
    ParallelForIndices(count, TParallelFuncParam::kSlotCount, [&](int worker, int index) {
        const int top = index == 0 ? 0 : firstRows + (index - 1) * kBandRows;
        CImageBand band(target, top, index == 0 ? firstRows : kBandRows);
        int x0 = 0;
        int x1 = band.width;
        if (columns) {
            if (!(*columns)(top, band.height, x0, x1))
                x0 = x1 = 0;
            // Whole steps of columns, so that neighbouring bands mostly ask
            // for parts of one size and the part keeps its memory.
            constexpr int kStep = 64;
            x0 = std::clamp(x0 - ((x0 % kStep) + kStep) % kStep, 0, band.width);
            x1 = std::clamp(x1 + (kStep - ((x1 % kStep) + kStep) % kStep) % kStep, x0, band.width);
        }
        if (x0 == 0 && x1 == band.width) {
            Compose(band, area, level, scale, skipVectorLayers, worker, -top);
            return;
        }
        CImage32& part = bandParts_[static_cast<std::size_t>(worker)];
        if (x1 > x0 && !part.Resize(x1 - x0, band.height)) {
            Compose(band, area, level, scale, skipVectorLayers, worker, -top);
            return;
        }
        (void)band.FillRect(0, 0, x0, band.height, kViewSurroundColour);
        (void)band.FillRect(x1, 0, band.width - x1, band.height, kViewSurroundColour);
        if (x1 <= x0)
            return;
        // The part starts x0 target pixels in: its area starts that many
        // level pixels further right, a whole number of document pixels at
        // a power-of-two scale, so every store lands on the part's pixels
        // exactly as on the band's.
        TRect shifted = area;
        shifted.x += static_cast<int>(std::lround(x0 / scale));
        Compose(part, shifted, level, scale, skipVectorLayers, worker, -top);
        (void)band.CopyRect(x0, 0, part, 0, 0, part.width, part.height);
    });
}

int CViewCompositor::Finish(CImage32& target, const TRect& area, unsigned level, double scale)
{
    CMangaDocument* doc = view ? view->document : nullptr;
    if (!doc || !doc->topImages)
        return 0;
    TPaintOp32 op;
    op.mode = EPaintMode::kNormal;
    const int count = doc->topImages->Count();
    for (int k = 0; k < count; ++k) {
        const TTopImage& entry = *doc->topImages->GetImage(k);
        const TiledImage32* image = PyramidLevel<TiledImage32>(entry.levels, &entry.image, level);
        if (image)
            (void)BlitTiledAll32ToImage32(op, target, FloorInt((entry.x - area.x) * scale),
                                          FloorInt((entry.y - area.y) * scale), *image);
    }
    return count;
}

void CViewCompositor::FillBeyondEdges(CImage32& target, const TRect& area, double scale) const
{
    const CMangaDocument* doc = view ? view->document : nullptr;
    if (!doc)
        return;
    constexpr int kTile = 128;
    if (area.x + area.width > doc->width) {
        const int from = static_cast<int>(scale * doc->width) % kTile;
        (void)target.FillRect(from, 0, kTile - from, kTile, kViewSurroundColour);
    }
    if (area.y + area.height > doc->height) {
        const int from = static_cast<int>(scale * doc->height) % kTile;
        (void)target.FillRect(0, from, kTile, kTile - from, kViewSurroundColour);
    }
}

void CViewCompositor::ComposeWithEdgeFill(CImage32& target, const TRect& area, unsigned level, double scale,
                                          bool skipVectorLayers, int slot, int yOffset)
{
    Compose(target, area, level, scale, skipVectorLayers, slot, yOffset);
    FillBeyondEdges(target, area, scale);
}

} // namespace vorn
