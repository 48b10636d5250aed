// The blur brush's composite. The blurred saved pixels accumulate in the
// colour plane for the whole stroke: each call blurs only the part of its
// area that the previous call did not cover (widened by the kernel's reach,
// so the piece's edge sees its true neighbours), then mixes the blurred
// plane over the saved pixels by the stroke's coverage.
//
// The blur is the sampled Gaussian of the filters (standard deviation the
// radius, half-width trunc(3 s), weights trunc(64 exp(-i^2 / 2 s^2)),
// colour weighted by alpha), applied to a plain copy of the widened piece.
#include "engine/brush/brush_renderer.h"

#include "engine/brush/stroke_composite_rows.h"
#include "engine/image/tiled_work_buffer.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace vorn {

namespace {

std::vector<std::uint32_t> GaussianWeights(double s)
{
    const int h = s > 0.0 ? static_cast<int>(3.0 * s) : 0;
    std::vector<std::uint32_t> w(static_cast<std::size_t>(h) + 1);
    w[0] = 64;
    for (int i = 1; i <= h; ++i)
        w[i] = static_cast<std::uint32_t>(64.0 * std::exp(-static_cast<double>(i) * i / (2.0 * s * s)));
    return w;
}

// One pass along lines of `count` pixels `stride` apart; the line range is
// the whole line of the copy.
void BlurLine32(const TBpp32* in, TBpp32* out, int count, int stride, const std::vector<std::uint32_t>& w)
{
    const int h = static_cast<int>(w.size()) - 1;
    for (int k = 0; k < count; ++k) {
        std::uint64_t W = 0;
        std::uint64_t SA = 0;
        std::uint64_t SR = 0;
        std::uint64_t SG = 0;
        std::uint64_t SB = 0;
        const int lo = k - h < 0 ? -k : -h;
        const int hi = k + h >= count ? count - 1 - k : h;
        for (int i = lo; i <= hi; ++i) {
            const std::uint64_t wi = w[static_cast<std::size_t>(i < 0 ? -i : i)];
            const TBpp32 p = in[static_cast<std::ptrdiff_t>(k + i) * stride];
            const std::uint64_t a = wi * (p >> 24);
            W += wi;
            SA += a;
            SR += a * ((p >> 16) & 0xff);
            SG += a * ((p >> 8) & 0xff);
            SB += a * (p & 0xff);
        }
        out[static_cast<std::ptrdiff_t>(k) * stride] =
            SA == 0 ? 0
                    : static_cast<TBpp32>((SA / W) << 24 | (SR / SA) << 16 | (SG / SA) << 8 | (SB / SA));
    }
}

void BlurLine8(const TBpp8* in, TBpp8* out, int count, int stride, const std::vector<std::uint32_t>& w)
{
    const int h = static_cast<int>(w.size()) - 1;
    for (int k = 0; k < count; ++k) {
        std::uint64_t W = 0;
        std::uint64_t S = 0;
        const int lo = k - h < 0 ? -k : -h;
        const int hi = k + h >= count ? count - 1 - k : h;
        for (int i = lo; i <= hi; ++i) {
            const std::uint64_t wi = w[static_cast<std::size_t>(i < 0 ? -i : i)];
            W += wi;
            S += wi * in[static_cast<std::ptrdiff_t>(k + i) * stride];
        }
        out[static_cast<std::ptrdiff_t>(k) * stride] = static_cast<TBpp8>(S / W);
    }
}

// Blurs the widened piece of the saved store and stores its inner piece in
// the colour plane.
template <class T, class TLine>
void BlurPieceInto(const TiledImage<T>& saved, TiledImage<T>& plane, const TRect& piece, int margin, double s,
                   TLine&& blurLine)
{
    using Pixel = typename TiledImage<T>::Pixel;
    TRect wide = piece;
    wide.Inflate(margin, margin);
    wide.ClipToSize(saved.width, saved.height);
    if (wide.width <= 0 || wide.height <= 0)
        return;
    const int W = wide.width;
    const int H = wide.height;
    std::vector<Pixel> a(static_cast<std::size_t>(W) * H);
    std::vector<Pixel> b(a.size());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            a[static_cast<std::size_t>(y) * W + x] = saved.GetPixel(wide.x + x, wide.y + y);
    const std::vector<std::uint32_t> w = GaussianWeights(s);
    for (int y = 0; y < H; ++y)
        blurLine(&a[static_cast<std::size_t>(y) * W], &b[static_cast<std::size_t>(y) * W], W, 1, w);
    for (int x = 0; x < W; ++x)
        blurLine(&b[x], &a[x], H, W, w);
    ForEachStoreRow(plane, piece, [&](Pixel* row, int x0, int y, int count) {
        for (int i = 0; i < count; ++i) {
            const int px = x0 + i - wide.x;
            const int py = y - wide.y;
            if (px >= 0 && px < W && py >= 0 && py < H)
                row[i] = a[static_cast<std::size_t>(py) * W + px];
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
    bool cover = false;
    bool erase = false;
    BlurSpread(brush, brush.PressureSizeOf(params.size, 1.0) * 0.5, spread, margin, cover, erase);
    std::vector<TRect> pieces;
    if (!NewPieces(area, previousDirty, pieces))
        return;
    for (const TRect& piece : pieces) {
        if (piece.width > 0 && piece.height > 0)
            BlurPieceInto(*saved32, *plane32b, piece, margin, spread, BlurLine32);
    }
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
    bool cover = false;
    bool erase = false;
    BlurSpread(brush, brush.PressureSizeOf(params.size, 1.0) * 0.5, spread, margin, cover, erase);
    std::vector<TRect> pieces;
    if (!NewPieces(area, previousDirty, pieces))
        return;
    for (const TRect& piece : pieces) {
        if (piece.width > 0 && piece.height > 0)
            BlurPieceInto(*saved8, *plane8c, piece, margin, spread, BlurLine8);
    }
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
