#include "engine/view/filter_preview.h"

#include "engine/document/manga_document.h"
#include "engine/document/selection.h"
#include "engine/image/tile_levels.h"
#include "engine/image/tile_memory.h"
#include "engine/support/clip.h"
#include "engine/view/canvas_view.h"
#include "engine/view/view_transform.h"

#include <cmath>

namespace vorn {
namespace {

template <class T>
void EmptyTiles(TiledImage<T>& image)
{
    for (int r = 0; r < image.tilesDown; ++r) {
        for (int c = 0; c < image.tilesAcross; ++c)
            image.ClearTile(c, r);
    }
}

// The destination emptied (re-made at the source's size when it differs),
// then the rectangle copied with OR into its zeros.
template <class T>
void CopyPreview(TiledImage<T>& dst, const TiledImage<T>& src, const TRect& rect)
{
    if (dst.width != src.width || dst.height != src.height || !dst.tiles) {
        if (!dst.Resize(src.width, src.height))
            return;
    }
    EmptyTiles(dst);
    TRect r = rect;
    if (!ClipRectToSize(TSize{src.width, src.height}, r))
        return;
    typename TiledImage<T>::PaintOp op;
    op.mode = EPaintMode::kOr;
    (void)dst.BlitRect(op, r.x, r.y, src, r.x, r.y, r.width, r.height);
}

} // namespace

int CFilterPreview::LevelForZoom(double zoom, double& outScale)
{
    const TDisplayLevel level = TDisplayLevel::FromZoom(zoom);
    if (level.level <= 0) {
        outScale = 1.0;
        return 0;
    }
    outScale = level.factor;
    return level.level;
}

CMangaLayer* CFilterPreview::CurrentLayer() const
{
    if (!view || !view->document)
        return nullptr;
    return view->document->ActiveLayer();
}

TRect CFilterPreview::ComputeVisibleRect()
{
    CMangaLayer* layer = CurrentLayer();
    if (!layer)
        return TRect();
    double c = 1.0;
    const int level = LevelForZoom(view->transform->zoom, c);
    const TRect v = GetVisibleDocRect(*view);
    const TRect r(static_cast<int>(c * (v.x - layer->ofsx)), static_cast<int>(c * (v.y - layer->ofsy)),
                  static_cast<int>(c * (v.width + 128)), static_cast<int>(c * (v.height + 128)));
    maskLevel = nullptr;
    CMangaSelection* selection = view->document->CurrentSelectionMask();
    // A stale mask level would filter the preview where nothing is selected
    // now, or spare what is.
    if (SelectionInUse(selection) && level > 0 && selection->levels.incomplete)
        (void)MendLevels8(selection->levels);
    if (SelectionInUse(selection))
        maskLevel = level == 0 ? &selection->mask : selection->levels.levels[level - 1];
    scale = c;
    return r;
}

TRect CFilterPreview::ComputeSelectionRect()
{
    TRect r = ComputeVisibleRect();
    if (!maskLevel || r.IsNull())
        return r;
    const CMangaSelection* selection = view->document->CurrentSelectionMask();
    TRect bounds = selection->mask.TileBounds();
    // The mask lies in document coordinates, the rectangle in the layer's.
    const CMangaLayer* layer = CurrentLayer();
    bounds.x -= layer->ofsx;
    bounds.y -= layer->ofsy;
    const TRect scaled(static_cast<int>(bounds.x * scale), static_cast<int>(bounds.y * scale),
                       static_cast<int>(std::ceil(bounds.width * scale)),
                       static_cast<int>(std::ceil(bounds.height * scale)));
    r.SetIntersection(r, scaled);
    return r;
}

void CFilterPreview::GetLayerOffset(int& outX, int& outY) const
{
    outX = 0;
    outY = 0;
    CMangaLayer* layer = CurrentLayer();
    if (!layer)
        return;
    double c = 1.0;
    (void)LevelForZoom(view->transform->zoom, c);
    outX = static_cast<int>(c * layer->ofsx);
    outY = static_cast<int>(c * layer->ofsy);
}

bool CFilterPreview::MendLayerLevels()
{
    CMangaLayer* layer = CurrentLayer();
    if (!layer)
        return false;
    // Through the layer's own rebuild, as the canvas mends them, so that the
    // thumbnail, edge result and halftone dots it derives from the levels
    // are drawn again with them.
    if (layer->levels32.incomplete || layer->levels8.incomplete || layer->levels1.incomplete)
        layer->RebuildLevels();
    if (layer->effect != 0 && layer->edgeLevels.incomplete)
        layer->RenderEdgeEffect(nullptr);
    return !layer->levels32.incomplete && !layer->levels8.incomplete && !layer->levels1.incomplete
        && (layer->effect == 0 || !layer->edgeLevels.incomplete);
}

void CFilterPreview::Refresh(int margin)
{
    CMangaLayer* layer = CurrentLayer();
    if (!layer)
        return;
    active = 1;
    // A level left incomplete still shows the pixels from before a change;
    // the copy would keep them for as long as the dialog stays open. What
    // memory still cannot mend is copied as the canvas shows it, and mended
    // with the canvas later.
    (void)MendLayerLevels();
    TRect rect = ComputeVisibleRect();
    rect.Inflate(margin, margin);
    double c = 1.0;
    const int level = LevelForZoom(view->transform->zoom, c);
    switch (layer->kind) {
    case kLayer32bpp: {
        const TiledImage32* src = level == 0 ? &layer->store32 : layer->levels32.levels[level - 1];
        if (src)
            CopyPreview(preview32, *src, rect);
        break;
    }
    case kLayer8bpp: {
        const TiledImage8* src = level == 0 ? &layer->store8 : layer->levels8.levels[level - 1];
        if (src)
            CopyPreview(preview8, *src, rect);
        break;
    }
    case kLayer1bpp: {
        const TiledImage8* coverage = level == 0 ? nullptr : layer->levels1.levels[level - 1];
        if (coverage)
            CopyPreview(preview8, *coverage, rect);
        else
            CopyPreview(preview1, layer->store1, rect);
        break;
    }
    default:
        break;
    }
}

void CFilterPreview::Clear()
{
    active = 0;
    EmptyTiles(preview32);
    EmptyTiles(preview8);
    EmptyTiles(preview1);
}

std::int64_t CFilterPreview::MemoryUse() const
{
    std::int64_t bytes = AllocatedTiles(preview32) * 65536 + AllocatedTiles(preview8) * 16384
        + AllocatedTiles(preview1) * 2048;
    if (maskLevel)
        bytes += AllocatedTiles(*maskLevel) * 16384;
    return bytes;
}

} // namespace vorn
