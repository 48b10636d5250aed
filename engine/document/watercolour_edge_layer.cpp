// The layer's watercolour-edge result: store32 with its alpha edges widened,
// saturated and darkened, shown by the view and compositor in place of the
// store. Repainting recomputes only the changed rectangle grown by the edge
// width.
#include "engine/document/manga_layer.h"
#include "engine/document/watercolour_edge.h"
#include "engine/image/tile_levels.h"

namespace vorn {

namespace {

constexpr int kEdgeThreshold = 16;

int EdgeMode(int effect)
{
    return effect == 1 ? 0 : (effect == 2 ? 1 : -1);
}

} // namespace

void CMangaLayer::ResizeEdgeImages()
{
    (void)edgeMask.Resize(width, height);
    (void)edgeScratch.Resize(width, height);
    (void)edgeResult.Resize(width, height);
    (void)ResizeLevels32(edgeLevels);
}

void CMangaLayer::RenderEdgeEffect(const TRect* r)
{
    if (effect == 0) {
        edgeMask.Clear();
        edgeScratch.Clear();
        edgeResult.Clear();
        ClearLevels32(edgeLevels);
        return;
    }
    const int mode = EdgeMode(effect);
    const int spread = wcEdgePx - 1;
    if (r) {
        TRect grown = *r;
        grown.Inflate(wcEdgePx + 1, wcEdgePx + 1);
        edgeScratch.Clear();
        ExtractAlpha32To8(store32, edgeScratch, &grown, kEdgeThreshold);
        if (spread > 0)
            SpreadEdgeMask8(edgeScratch, spread, true, &grown);
        TPaintOp8 copy8;
        (void)edgeMask.BlitRect(copy8, r->x, r->y, edgeScratch, r->x, r->y, r->width, r->height);
        TPaintOp32 copy32;
        (void)edgeResult.BlitRect(copy32, r->x, r->y, store32, r->x, r->y, r->width, r->height);
        ApplyWatercolorEdge(edgeMask, edgeResult, mode, wcEdgeAlpha, r);
        UpdateLevelsInRect32(edgeLevels, r->x, r->y, r->width, r->height);
        return;
    }
    edgeMask.Clear();
    ExtractAlpha32To8(store32, edgeMask, nullptr, kEdgeThreshold);
    if (spread > 0)
        SpreadEdgeMask8(edgeMask, spread, true, nullptr);
    if (!edgeResult.Assign(store32))
        return;
    ApplyWatercolorEdge(edgeMask, edgeResult, mode, wcEdgeAlpha, nullptr);
    if (ResizeLevels32(edgeLevels))
        (void)RecomputeLevels32(edgeLevels);
}

} // namespace vorn
