// The layer's watercolour-edge result: store32 with its alpha edges widened,
// saturated and darkened, shown by the view and compositor in place of the
// store. Repainting recomputes only the changed rectangle grown by the edge
// width.
#include "engine/document/manga_layer.h"
#include "engine/document/watercolour_edge.h"
#include "engine/image/tile_levels.h"

#include <cstdint>

namespace vorn {

namespace {

constexpr int kEdgeThreshold = 16;

int EdgeMode(int effect)
{
    return effect == 1 ? 0 : (effect == 2 ? 1 : -1);
}

// Tiles the edge planes could not make so far.
std::uint64_t MissedEdgeTiles(const CMangaLayer& layer)
{
    return std::uint64_t{layer.edgeMask.MissedTiles()} + layer.edgeScratch.MissedTiles()
        + layer.edgeResult.MissedTiles();
}

void RenderEdgePlanes(CMangaLayer& l, const TRect* r)
{
    if (l.effect == 0) {
        l.edgeMask.Clear();
        l.edgeScratch.Clear();
        l.edgeResult.Clear();
        ClearLevels32(l.edgeLevels);
        return;
    }
    const int mode = EdgeMode(l.effect);
    const int spread = l.wcEdgePx - 1;
    if (r) {
        TRect grown = *r;
        grown.Inflate(l.wcEdgePx + 1, l.wcEdgePx + 1);
        l.edgeScratch.Clear();
        ExtractAlpha32To8(l.store32, l.edgeScratch, &grown, kEdgeThreshold);
        if (spread > 0)
            SpreadEdgeMask8(l.edgeScratch, spread, true, &grown);
        TPaintOp8 copy8;
        (void)l.edgeMask.BlitRect(copy8, r->x, r->y, l.edgeScratch, r->x, r->y, r->width, r->height);
        TPaintOp32 copy32;
        (void)l.edgeResult.BlitRect(copy32, r->x, r->y, l.store32, r->x, r->y, r->width, r->height);
        ApplyWatercolorEdge(l.edgeMask, l.edgeResult, mode, l.wcEdgeAlpha, r);
        UpdateLevelsInRect32(l.edgeLevels, r->x, r->y, r->width, r->height);
        return;
    }
    l.edgeMask.Clear();
    ExtractAlpha32To8(l.store32, l.edgeMask, nullptr, kEdgeThreshold);
    if (spread > 0)
        SpreadEdgeMask8(l.edgeMask, spread, true, nullptr);
    if (!l.edgeResult.Assign(l.store32)) {
        l.edgeLevels.incomplete = true;
        return;
    }
    ApplyWatercolorEdge(l.edgeMask, l.edgeResult, mode, l.wcEdgeAlpha, nullptr);
    if (!ResizeLevels32(l.edgeLevels)) {
        l.edgeLevels.incomplete = true;
        return;
    }
    (void)RecomputeLevels32(l.edgeLevels);
}

} // namespace

void CMangaLayer::ResizeEdgeImages()
{
    (void)edgeMask.Resize(width, height);
    (void)edgeScratch.Resize(width, height);
    (void)edgeResult.Resize(width, height);
    (void)ResizeLevels32(edgeLevels);
}

// The result is level 0 of the edge levels: a render that could not make a
// tile of it or of its planes leaves the levels incomplete like a level
// that missed one, and only a whole render makes them complete again (a
// rectangle's update recomputes the levels, not the result elsewhere).
void CMangaLayer::RenderEdgeEffect(const TRect* r)
{
    const bool wasIncomplete = edgeLevels.incomplete;
    const std::uint64_t missed = MissedEdgeTiles(*this);
    RenderEdgePlanes(*this, r);
    edgeLevels.incomplete = edgeLevels.incomplete || MissedEdgeTiles(*this) != missed || (r && wasIncomplete);
}

} // namespace vorn
