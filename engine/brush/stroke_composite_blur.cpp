// The blur brush's composite. The blurred saved pixels accumulate in the
// colour plane for the whole stroke: each call blurs only the part of its
// area that the previous call did not cover (widened by the kernel's reach,
// so the piece's edge sees its true neighbours), then mixes the blurred
// plane over the saved pixels by the stroke's coverage.
//
// The blur is the filters' Gaussian family over the widened piece, on a
// store that holds only that piece: the family reads nothing outside its
// work rectangle but the all-zero test of its box passes, which sees zeros
// beside the piece either way.
#include "engine/brush/brush_renderer.h"

#include "engine/brush/stroke_composite_rows.h"
#include "engine/filter/gaussian_blur.h"
#include "engine/image/tiled_work_buffer.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace vorn {

namespace {

bool BlurStore(TiledImage32& store, double radius)
{
    TFilterContext context;
    context.work = TRect(0, 0, store.width, store.height);
    return GaussianBlur32(context, store, radius);
}

bool BlurStore(TiledImage8& store, double radius)
{
    TFilterContext context;
    context.work = TRect(0, 0, store.width, store.height);
    return GaussianBlur8(context, store, radius);
}

// Blurs the widened piece of the saved store and stores its inner piece in
// the colour plane. A piece whose working copy or blur memory ran out for
// counts as a tile the plane missed: the blur then shows the saved pixels there, a
// hole that whoever watches the stroke's planes must learn of.
template <class T>
void BlurPieceInto(const TiledImage<T>& saved, TiledImage<T>& plane, const TRect& piece, int margin, double radius)
{
    using Pixel = typename TiledImage<T>::Pixel;
    TRect wide = piece;
    wide.Inflate(margin, margin);
    wide.ClipToSize(saved.width, saved.height);
    if (wide.width <= 0 || wide.height <= 0)
        return;
    TiledImage<T> work;
    if (!work.Resize(wide.width, wide.height) || !work.rowBuffer || !saved.rowBuffer) {
        plane.NoteMissedTile();
        return;
    }
    bool whole = true;
    std::vector<Pixel> line(static_cast<std::size_t>(saved.tilesAcross) * kTileSize);
    for (int y = 0; y < wide.height; ++y) {
        Pixel* row = saved.ReadRow(line.data(), wide.x, wide.y + y, wide.width)
                         ? work.ReadRow(work.rowBuffer, 0, y, wide.width)
                         : nullptr;
        if (!row) {
            whole = false;
            continue;
        }
        std::memcpy(row, line.data() + wide.x, sizeof(Pixel) * static_cast<std::size_t>(wide.width));
        (void)work.WriteRow(row, 0, y, wide.width);
    }
    if (!BlurStore(work, radius) || !whole || work.MissedTiles() != 0)
        plane.NoteMissedTile();
    ForEachStoreRow(plane, piece, [&](Pixel* row, int x0, int y, int count) {
        for (int i = 0; i < count; ++i) {
            const int px = x0 + i - wide.x;
            const int py = y - wide.y;
            if (px >= 0 && px < wide.width && py >= 0 && py < wide.height)
                row[i] = work.GetPixel(px, py);
        }
    });
}

// The pieces of area that the previous call did not cover; false when there
// is none.
bool NewPieces(const TRect& area, const TRect& previous, std::vector<TRect>& pieces)
{
    if (previous.IsNull()) {
        pieces.push_back(area);
        return true;
    }
    return SubtractRect(area, previous, pieces);
}

// Blurs into the plane the pieces of the stroke's area that earlier calls
// left; false when the area holds nothing new.
template <class T>
bool BlurNewPieces(const TRect& area, const TRect& previousDirty, int margin, double spread,
                   const TiledImage<T>& saved, TiledImage<T>& plane)
{
    std::vector<TRect> pieces;
    if (!NewPieces(area, previousDirty, pieces))
        return false;
    for (const TRect& piece : pieces) {
        if (piece.width > 0 && piece.height > 0)
            BlurPieceInto(saved, plane, piece, margin, spread);
    }
    return true;
}

std::uint32_t MixChannel(std::uint32_t blur, std::uint32_t saved, std::uint32_t m)
{
    const std::uint32_t v = blur * m + saved * (255 - m);
    return (v + 1 + (v >> 8)) >> 8;
}

} // namespace

void CBrushRenderer::CompositeBlur32(const CBrushInfo& brush, const TStrokeDrawParams& params, const TRect& area)
{
    if (!plane32b)
        return;
    double spread = 0.0;
    int margin = 0;
    BlurReach(brush, brush.PressureSizeOf(params.size, 1.0) * 0.5, spread, margin);
    if (!BlurNewPieces(area, previousDirty, margin, spread, *saved32, *plane32b))
        return;
    const TiledImage8& coverage = work32->plane8A;
    ForEachStoreRow(*store32, area, [&](TBpp32* row, int x0, int y, int count) {
        for (int i = 0; i < count; ++i) {
            const int x = x0 + i;
            const std::uint32_t m = coverage.GetPixel(x + layerOffsetX, y + layerOffsetY);
            const TBpp32 s = saved32->GetPixel(x, y);
            const TBpp32 b = plane32b->GetPixel(x, y);
            TBpp32 out = 0;
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t bc = (b >> (8 * c)) & 0xff;
                const std::uint32_t sc = (s >> (8 * c)) & 0xff;
                out |= ((s >> 24) == 0 ? bc : MixChannel(bc, sc, m)) << (8 * c);
            }
            const std::uint32_t alpha = protectAlpha ? s >> 24 : MixChannel(b >> 24, s >> 24, m);
            row[i] = out | alpha << 24;
        }
    });
}

void CBrushRenderer::CompositeBlur8(const CBrushInfo& brush, const TStrokeDrawParams& params, const TRect& area)
{
    if (!plane8c)
        return;
    double spread = 0.0;
    int margin = 0;
    BlurReach(brush, brush.PressureSizeOf(params.size, 1.0) * 0.5, spread, margin);
    if (!BlurNewPieces(area, previousDirty, margin, spread, *saved8, *plane8c))
        return;
    const TiledImage8& coverage = work8->plane8A;
    ForEachStoreRow(*store8, area, [&](TBpp8* row, int x0, int y, int count) {
        for (int i = 0; i < count; ++i) {
            const int x = x0 + i;
            const std::uint32_t m = coverage.GetPixel(x + layerOffsetX, y + layerOffsetY);
            row[i] = static_cast<TBpp8>(MixChannel(plane8c->GetPixel(x, y), saved8->GetPixel(x, y), m));
        }
    });
}

} // namespace vorn
