#include "engine/compose/tiled_blit.h"
#include "engine/document/manga_document.h"
#include "engine/document/material_list.h"
#include "engine/image/polygon_fill_points.h"
#include "engine/support/polygon.h"
#include "engine/support/polygon_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vorn {

namespace {

// Frames sit on the inner side of their outline.
constexpr int kOffsetInside = 1;

// A page of comics holds a few panel frames and tones over parts of it;
// dozens of full pages of them on top of each other are far beyond that. At
// the ceiling a drawing takes about a minute.
constexpr std::int64_t kDrawOverlays = 32;
constexpr std::int64_t kMinDrawPixels = std::int64_t{1} << 24;
constexpr std::int64_t kMaxDrawPixels = std::int64_t{1} << 32;

// Level n whose scale range (2^-(n+1), 2^-n] holds s, level 0 above 1/2.
int LevelForScale(double s)
{
    if (s > 0.5)
        return 0;
    for (int n = 1; n < kReducedLevelCount; ++n)
        if (s > std::ldexp(1.0, -(n + 1)))
            return n;
    return kReducedLevelCount;
}

TiledImage32* LevelOf(TTilePyramid32& pyramid, int n)
{
    return n == 0 ? pyramid.base : pyramid.levels[n - 1];
}

const TiledImage32* LevelOf(const TTilePyramid32& pyramid, int n)
{
    return n == 0 ? pyramid.base : pyramid.levels[n - 1];
}

bool DrawFrame(TiledImage32& target, const TPointList& outline, const TMaterialState& state)
{
    if (outline.Size() < 3)
        return true;
    std::vector<TPointList> lists;
    MakeOffsetOutlines(lists, outline, state.fw, kOffsetInside);
    TPolygonFill options;
    return FillPointsTiled32(target, lists, state.color, 255, options);
}

} // namespace

std::int64_t MaterialDrawAllowance(int width, int height)
{
    const std::int64_t area = std::int64_t{std::max(width, 0)} * std::max(height, 0);
    return std::clamp(kDrawOverlays * area, kMinDrawPixels, kMaxDrawPixels);
}

void CMangaMaterialList::Render()
{
    (void)RenderCharged(OverlayAllowance());
}

bool CMangaMaterialList::RenderWhole()
{
    Render();
    return !overlayIncomplete;
}

TMaterialDrawCharge CMangaMaterialList::OverlayAllowance() const
{
    return [allowance = TMaterialDrawAllowance{MaterialDrawAllowance(overlay.width, overlay.height)}](
               std::int64_t pixels) mutable { return allowance.Take(pixels); };
}

bool CMangaMaterialList::RenderCharged(const TMaterialDrawCharge& charge)
{
    bool drawnWhole = true;
    const bool all = DrawItems(charge, drawnWhole);
    overlayIncomplete = !drawnWhole;
    if (levels.base)
        (void)RecomputeLevels32(levels);
    return all;
}

bool CMangaMaterialList::DrawItems(const TMaterialDrawCharge& charge, bool& outDrawnWhole)
{
    outDrawnWhole = true;
    overlay.Clear();
    const std::uint32_t missed = overlay.MissedTiles();
    bool all = true;
    for (int i = 0; i < Count(); ++i) {
        CMangaMaterial& item = *Get(i);
        if (charge && !charge(DrawnArea(item))) {
            all = false;
            continue;
        }
        // A scaled picture is drawn from its levels, which must not have
        // holes.
        if (item.type == kMaterialBitmap && !item.HasIdentityPlacement()) {
            if (item.levels.incomplete)
                item.RebuildLevels();
            outDrawnWhole = !item.levels.incomplete && outDrawnWhole;
        }
        switch (item.type) {
        case kMaterialBitmap:
            outDrawnWhole = DrawBitmap(overlay, item) && outDrawnWhole;
            break;
        case kMaterialFrameRect:
            outDrawnWhole = DrawRectFrame(overlay, item) && outDrawnWhole;
            break;
        case kMaterialFramePoly:
            outDrawnWhole = DrawPolyFrame(overlay, item) && outDrawnWhole;
            break;
        default:
            break;
        }
    }
    outDrawnWhole = outDrawnWhole && overlay.MissedTiles() == missed;
    return all;
}

bool CMangaMaterialList::MendOverlay()
{
    if (overlayIncomplete)
        Render();
    else if (levels.base)
        (void)MendLevels32(levels);
    return !overlayIncomplete && !levels.incomplete;
}

bool MendMaterialOverlays(CMangaDocument& document)
{
    bool whole = true;
    for (int i = 0; i < document.LayerCount(); ++i)
        whole = document.GetLayer(i)->materials.MendOverlay() && whole;
    return whole;
}

std::int64_t CMangaMaterialList::DrawnArea(const CMangaMaterial& item) const
{
    const TPointList outline = item.Outline();
    if (outline.Empty())
        return 0;
    double minX = outline[0].x, maxX = minX;
    double minY = outline[0].y, maxY = minY;
    for (const TPointD& p : outline) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Pictures are sampled a pixel past their edge; a frame's width bounds
    // its drawing on either side of the outline.
    const double grow = 1.0 + (item.type == kMaterialBitmap ? 0.0 : std::max(item.state.fw, 0));
    const double x0 = std::max(std::floor(minX - grow), 0.0);
    const double y0 = std::max(std::floor(minY - grow), 0.0);
    const double x1 = std::min(std::ceil(maxX + grow), static_cast<double>(overlay.width));
    const double y1 = std::min(std::ceil(maxY + grow), static_cast<double>(overlay.height));
    if (!(x0 < x1) || !(y0 < y1))
        return 0;
    return static_cast<std::int64_t>(x1 - x0) * static_cast<std::int64_t>(y1 - y0);
}

void CMangaMaterialList::RenderForZoom(double zoom)
{
    const int n = LevelForScale(zoom);
    const double b = std::ldexp(1.0, -n);
    TiledImage32* level = LevelOf(levels, n);
    if (!level)
        return;
    // A level that memory leaves half drawn or half halved would show as it
    // is until the next full render: the overlay stays marked, so that
    // whatever shows it renders it whole first (MendOverlay), unless the
    // levels come out whole. Marked from the start, as a bad_alloc may
    // leave the drawing anywhere.
    const bool wasIncomplete = overlayIncomplete;
    overlayIncomplete = true;
    // The level is either the overlay or one of its levels.
    const auto missed = [this] { return overlay.MissedTiles() + MissedLevelTiles(levels); };
    const std::uint64_t missedBefore = missed();
    bool drawnWhole = true;
    level->Clear();
    const TQuadDrawOp op{0xff000000, 255, 0, false};
    // Every item is charged as Render charges it, so that the same ones show.
    const TMaterialDrawCharge charge = OverlayAllowance();
    for (int i = 0; i < Count(); ++i) {
        const CMangaMaterial& item = *Get(i);
        if (!charge(DrawnArea(item)) || item.type != kMaterialBitmap)
            continue;
        const TMaterialState& s = item.state;
        drawnWhole = DrawMaterialBitmapTiled32(*level, std::trunc(b * s.x), std::trunc(b * s.y), s.rot, b * s.mulx,
                                               b * s.muly, item.image, op)
                     && drawnWhole;
    }
    if (n < kReducedLevelCount && levels.base) {
        TiledImage32* next = levels.levels[n];
        next->Clear();
        HalveTiled32(next, level);
    }
    overlayIncomplete = wasIncomplete || !drawnWhole || missed() != missedBefore;
}

bool CMangaMaterialList::DrawBitmap(TiledImage32& target, const CMangaMaterial& item)
{
    const TMaterialState& s = item.state;
    const double cx = std::floor(s.x);
    const double cy = std::floor(s.y);
    if (item.HasIdentityPlacement()) {
        TPaintOp32 op;
        op.mode = EPaintMode::kNormal;
        const int left = static_cast<int>(cx) - item.image.width / 2;
        const int top = static_cast<int>(cy) - item.image.height / 2;
        // The blit says false when nothing is left to draw: an item wholly
        // off the page is drawn whole.
        if (left >= target.width || top >= target.height || left + item.image.width <= 0
            || top + item.image.height <= 0)
            return true;
        return BlitTiledAll32To32(op, target, left, top, item.image);
    }
    // Mirrored items have negative factors; their size is what counts.
    const int n = LevelForScale((std::abs(s.mulx) + std::abs(s.muly)) / 2);
    const TiledImage32* source = LevelOf(item.levels, n);
    if (!source)
        return false;
    const double factor = std::ldexp(1.0, n);
    const TQuadDrawOp op{0xff000000, 255, 1, false};
    return DrawMaterialBitmapTiled32(target, cx, cy, s.rot, s.mulx * factor, s.muly * factor, *source, op);
}

bool CMangaMaterialList::DrawRectFrame(TiledImage32& target, const CMangaMaterial& item)
{
    const TMaterialState& s = item.state;
    TPointList outline;
    outline.Push(s.x0, s.y0);
    outline.Push(s.x1, s.y0);
    outline.Push(s.x1, s.y1);
    outline.Push(s.x0, s.y1);
    return DrawFrame(target, outline, s);
}

bool CMangaMaterialList::DrawPolyFrame(TiledImage32& target, const CMangaMaterial& item)
{
    return DrawFrame(target, item.state.points, item.state);
}

} // namespace vorn
