#include "engine/compose/quad_map.h"

#include "engine/blend/blend_kernels.h"
#include "engine/compose/rotated_view_rows.h"
#include "engine/image/bilinear.h"
#include "engine/image/flat_span.h"
#include "engine/image/image32.h"
#include "engine/image/rotated_copy_fixed.h"
#include "engine/image/tiled_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vorn {

bool TMapQuad::AddVertex(double x, double y, double u, double v)
{
    if (count >= kMaxVertices)
        return false;
    vertices[count++] = TMapVertex{x, y, u, v};
    return true;
}

bool TMapEdgeList::Add(const TMapVertex* a, const TMapVertex* b)
{
    if (count >= kMaxEdges)
        return false;
    edges[count++] = TEdge{a, b};
    return true;
}

namespace {

constexpr double kRowNudge = 0.00123456789;

bool CrossEdge(const TMapVertex& a, const TMapVertex& b, double c, double& outX, double& outU, double& outV)
{
    if (a.y == b.y || c < std::min(a.y, b.y) || c > std::max(a.y, b.y))
        return false;
    if (c == a.y || c == b.y) {
        const TMapVertex& end = c == a.y ? a : b;
        outX = end.x;
        outU = end.u;
        outV = end.v;
        return true;
    }
    const TMapVertex& lo = a.y < b.y ? a : b;
    const TMapVertex& hi = a.y < b.y ? b : a;
    const double t = (c - lo.y) / (hi.y - lo.y);
    outX = lo.x + t * (hi.x - lo.x);
    outU = lo.u + t * (hi.u - lo.u);
    outV = lo.v + t * (hi.v - lo.v);
    return true;
}

// Truncation toward zero of a row bound, held inside 0..limit.
int ClampedRow(double y, int limit)
{
    if (!(y > 0.0))  // also NaN
        return 0;
    return y >= limit ? limit : static_cast<int>(y);
}

// One end of a span: destination x and source coordinates.
struct TSpanEnd {
    double x = 0.0;
    double u = 0.0;
    double v = 0.0;
};

// Pixels sampled and blended per chunk: the samples go to a buffer on the
// stack, the blend takes them as one row.
constexpr int kChunk = 256;

// Nearest samples of a chunk; 0 (which the normal blend leaves out) where
// the position lies outside the source.
void SampleNearest(const TRotatedSource& s, TBpp32* out, int count, TFixed64 u, TFixed64 v, TFixed64 du,
                   TFixed64 dv)
{
    std::fill(out, out + count, TBpp32{0});
    NearestRow()(s, out, count, u, v, du, dv);
}

// The bilinear sample at a position, 0 where the position lies outside.
TBpp32 BilinearAt(const CImage32& image, TFixed64 u, TFixed64 v)
{
    // Positions an int cannot hold lie outside any source.
    constexpr TFixed64 kIntMax = std::numeric_limits<int>::max();
    TBpp32 colour = 0;
    if (u >= -65536 && u <= kIntMax && v >= -65536 && v <= kIntMax)
        (void)SampleBilinearImage32(image, static_cast<int>(u), static_cast<int>(v), colour);
    return colour;
}

// Bilinear samples of a chunk. Runs of positions whose four neighbours all
// lie inside go to the flat span sampler, when its int positions hold them
// and eight steps; the others are sampled one by one.
void SampleBilinear(const CImage32& image, const TRotatedSource& s, TBpp32* out, int count, TFixed64 u, TFixed64 v,
                    TFixed64 du, TFixed64 dv)
{
    constexpr TFixed64 kLaneStep = TFixed64{1} << 27;
    constexpr TFixed64 kIntMax = std::numeric_limits<int>::max();
    const TFixed64 innerU = (TFixed64{s.width} - 1) * 65536;
    const TFixed64 innerV = (TFixed64{s.height} - 1) * 65536;
    // The scalar build steps once past a run's last position.
    const bool spans = innerU <= kIntMax - kLaneStep && innerV <= kIntMax - kLaneStep
                    && TFixed64{s.height} * s.stride <= kIntMax
                    && du > -kLaneStep && du < kLaneStep && dv > -kLaneStep && dv < kLaneStep;
    const auto inner = [&](TFixed64 pu, TFixed64 pv) { return pu >= 0 && pu < innerU && pv >= 0 && pv < innerV; };
    // Steps from an inner position p (0 <= p < limit) that stay inner.
    const auto innerSteps = [](TFixed64 p, TFixed64 step, TFixed64 limit) {
        if (step > 0)
            return (limit - 1 - p) / step;
        return step < 0 ? p / -step : std::numeric_limits<TFixed64>::max();
    };
    const TFlatSource32 flat{s.base, s.stride, 0, 0, s.width, s.height};
    int i = 0;
    while (i < count) {
        if (!spans || !inner(u, v)) {
            out[i++] = BilinearAt(image, u, v);
            u += du;
            v += dv;
            continue;
        }
        const TFixed64 steps = std::min(innerSteps(u, du, innerU), innerSteps(v, dv, innerV));
        const int end = i + static_cast<int>(std::min<TFixed64>(count - i, std::min<TFixed64>(steps, count) + 1));
        const TFixed64 endU = u + du * (end - i);
        const TFixed64 endV = v + dv * (end - i);
        BilinearSpan32()(flat, out + i, end - i, static_cast<int>(u), static_cast<int>(v), static_cast<int>(du),
                         static_cast<int>(dv));
        i = end;
        u = endU;
        v = endV;
    }
}

// Four pixels in the lanes of one SSE2 register.
typedef std::uint32_t TPixels4 __attribute__((vector_size(16)));

// The shortcuts of the normal blend (BlendNormal32) on four samples over
// four destination pixels. A sample of weight 0 leaves the pixel; over a
// clear pixel the union is the sample at its weighted alpha, and a
// full-weight sample replaces: the quotients of the general rule are exact
// there, so these give its bytes. Lanes that need the general rule keep the
// destination and are all ones in `mixed`.
inline TPixels4 BlendShortcuts4(TPixels4 s, TPixels4 under, std::uint32_t opacity, TPixels4& mixed)
{
    const TPixels4 weight = (s >> 24) * opacity;
    const TPixels4 none = reinterpret_cast<TPixels4>(weight == 0u);
    const TPixels4 full = reinterpret_cast<TPixels4>(weight == 255u * 255u);
    const TPixels4 clear = reinterpret_cast<TPixels4>((under >> 24) == 0u);
    // Div255 lane by lane.
    const TPixels4 alpha = ((weight + 1) + ((weight + 1) >> 8)) >> 8;
    const TPixels4 alone = (full & s) | (~full & ((s & 0x00ffffffu) | (alpha << 24)));
    const TPixels4 take = ~none & (clear | full);
    mixed = ~none & ~clear & ~full;
    return (take & alone) | (~take & under);
}

// The samples blended over the row with the normal blend: the shortcuts
// four pixels at a time, then the general rule on the pixels that need it.
void BlendSamples(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity)
{
    std::uint32_t mixed[kChunk];
    TPixels4 anyMixed = {0, 0, 0, 0};
    const auto four = [&](int i, int n) {
        // A short group is padded with samples of weight 0.
        TPixels4 samples = {0, 0, 0, 0};
        TPixels4 under = {0, 0, 0, 0};
        std::memcpy(&samples, s + i, sizeof(TBpp32) * static_cast<std::size_t>(n));
        std::memcpy(&under, d + i, sizeof(TBpp32) * static_cast<std::size_t>(n));
        TPixels4 mix;
        const TPixels4 out = BlendShortcuts4(samples, under, opacity, mix);
        std::memcpy(d + i, &out, sizeof(TBpp32) * static_cast<std::size_t>(n));
        std::memcpy(mixed + i, &mix, sizeof(TBpp32) * static_cast<std::size_t>(n));
        anyMixed |= mix;
    };
    int i = 0;
    for (; i + 4 <= count; i += 4)
        four(i, 4);
    if (i < count)
        four(i, count - i);
    if ((anyMixed[0] | anyMixed[1] | anyMixed[2] | anyMixed[3]) == 0)
        return;
    for (i = 0; i < count; ++i)
        if (mixed[i])
            NormalOverWeighted(d[i], s[i], ChA(s[i]) * opacity);
}

// A plain image as the source of spans.
class CPlainSpanSource {
public:
    explicit CPlainSpanSource(const CImage32& image) : image_(image), rotated_(RotatedSourceOf(image)) {}
    bool Readable() const { return rotated_.base != nullptr; }
    void Nearest(TBpp32* out, int count, TFixed64 u, TFixed64 v, TFixed64 du, TFixed64 dv) const
    {
        SampleNearest(rotated_, out, count, u, v, du, dv);
    }
    void Bilinear(TBpp32* out, int count, TFixed64 u, TFixed64 v, TFixed64 du, TFixed64 dv) const
    {
        SampleBilinear(image_, rotated_, out, count, u, v, du, dv);
    }

private:
    const CImage32& image_;
    TRotatedSource rotated_;
};

// Further steps from p, lo <= p < hi, that stay inside [lo, hi).
TFixed64 StepsWithin(TFixed64 p, TFixed64 step, TFixed64 lo, TFixed64 hi)
{
    if (step > 0)
        return (hi - 1 - p) / step;
    return step < 0 ? (p - lo) / -step : std::numeric_limits<TFixed64>::max();
}

// The end of the run from sample i of count whose positions stay inside
// [loU, hiU) x [loV, hiV), the position of sample i lying there.
int RunEnd(int i, int count, TFixed64 u, TFixed64 v, TFixed64 du, TFixed64 dv, TFixed64 loU, TFixed64 hiU,
           TFixed64 loV, TFixed64 hiV)
{
    const TFixed64 steps = std::min(StepsWithin(u, du, loU, hiU), StepsWithin(v, dv, loV, hiV));
    return i + static_cast<int>(std::min<TFixed64>(count - i, std::min<TFixed64>(steps, count) + 1));
}

// A tiled store as the source of spans, read in place: the samples of a
// chunk go in runs, one per source tile they fall in, and each run reads its
// tile through the plain image's row kernels, positions moved onto the tile
// by whole pixels. An absent tile reads as its fill, a bilinear neighbourhood
// across a tile's edge through the store's own sampler: the bytes of the
// plain image the store would copy to.
class CTiledSpanSource {
public:
    explicit CTiledSpanSource(const TiledImage32& store) : store_(store) {}
    bool Readable() const { return store_.width > 0 && store_.height > 0 && store_.tiles; }

    void Nearest(TBpp32* out, int count, TFixed64 u, TFixed64 v, TFixed64 du, TFixed64 dv) const
    {
        std::fill(out, out + count, TBpp32{0});
        int i = 0;
        while (i < count) {
            const TFixed64 col = u >> 16;
            const TFixed64 row = v >> 16;
            if (col < 0 || row < 0 || col >= store_.width || row >= store_.height) {
                ++i;
                u += du;
                v += dv;
                continue;
            }
            const int tileCol = static_cast<int>(col >> kTileShift);
            const int tileRow = static_cast<int>(row >> kTileShift);
            // The tile's pixels inside the store, in positions.
            const TFixed64 left = TFixed64{tileCol} << (16 + kTileShift);
            const TFixed64 top = TFixed64{tileRow} << (16 + kTileShift);
            const int end = RunEnd(i, count, u, v, du, dv, left,
                                   std::min(left + (TFixed64{kTileSize} << 16), TFixed64{store_.width} << 16), top,
                                   std::min(top + (TFixed64{kTileSize} << 16), TFixed64{store_.height} << 16));
            const TFixed64 endU = u + du * (end - i);
            const TFixed64 endV = v + dv * (end - i);
            if (const CImage32* tile = store_.FindTile(tileCol, tileRow)) {
                const TRotatedSource source = TileSource(*tile, tileCol, tileRow);
                NearestRow()(source, out + i, end - i, u - left, v - top, du, dv);
            } else {
                std::fill(out + i, out + end, store_.GetPixel(static_cast<int>(col), static_cast<int>(row)));
            }
            i = end;
            u = endU;
            v = endV;
        }
    }

    void Bilinear(TBpp32* out, int count, TFixed64 u, TFixed64 v, TFixed64 du, TFixed64 dv) const
    {
        // The flat span sampler's limits, as for a plain image.
        constexpr TFixed64 kLaneStep = TFixed64{1} << 27;
        constexpr TFixed64 kIntMax = std::numeric_limits<int>::max();
        const bool spans = (TFixed64{store_.width} << 16) <= kIntMax - kLaneStep
                        && (TFixed64{store_.height} << 16) <= kIntMax - kLaneStep && du > -kLaneStep
                        && du < kLaneStep && dv > -kLaneStep && dv < kLaneStep;
        // Positions whose whole neighbourhood lies inside one tile: the
        // tile's columns (rows) but its last, and none past the store's
        // last but one.
        const auto innerEnd = [](int tile, int side) {
            return std::min((TFixed64{tile} << (16 + kTileShift)) + (TFixed64{kTileSize - 1} << 16),
                            TFixed64{side - 1} << 16);
        };
        int i = 0;
        while (i < count) {
            const bool inStore = spans && u >= 0 && v >= 0 && u < (TFixed64{store_.width - 1} << 16)
                              && v < (TFixed64{store_.height - 1} << 16);
            const int tileCol = inStore ? static_cast<int>(u >> (16 + kTileShift)) : 0;
            const int tileRow = inStore ? static_cast<int>(v >> (16 + kTileShift)) : 0;
            const bool inner =
                inStore && u < innerEnd(tileCol, store_.width) && v < innerEnd(tileRow, store_.height);
            if (!inner) {
                out[i++] = SampleAt(u, v);
                u += du;
                v += dv;
                continue;
            }
            const int end = RunEnd(i, count, u, v, du, dv, TFixed64{tileCol} << (16 + kTileShift),
                                   innerEnd(tileCol, store_.width), TFixed64{tileRow} << (16 + kTileShift),
                                   innerEnd(tileRow, store_.height));
            const TFixed64 endU = u + du * (end - i);
            const TFixed64 endV = v + dv * (end - i);
            const CImage32* tile = store_.FindTile(tileCol, tileRow);
            if (!tile) {
                // Four pixels of the fill: the mean at any weights.
                const TBpp32 fill = store_.GetPixel(tileCol << kTileShift, tileRow << kTileShift);
                const TBpp32 four[4] = {fill, fill, fill, fill};
                std::fill(out + i, out + end, BilinearAlphaMean32(four, TBilinearWeights{}));
                i = end;
                u = endU;
                v = endV;
                continue;
            }
            const TRotatedSource tileRows = TileSource(*tile, tileCol, tileRow);
            const TFlatSource32 flat{tileRows.base, tileRows.stride, tileCol << kTileShift, tileRow << kTileShift,
                                     tileRows.width, tileRows.height};
            BilinearSpan32()(flat, out + i, end - i, static_cast<int>(u), static_cast<int>(v), static_cast<int>(du),
                             static_cast<int>(dv));
            i = end;
            u = endU;
            v = endV;
        }
    }

private:
    // The tile's pixels that lie inside the store.
    TRotatedSource TileSource(const CImage32& tile, int col, int row) const
    {
        TRotatedSource source = RotatedSourceOf(tile);
        source.width = std::min(source.width, store_.width - (col << kTileShift));
        source.height = std::min(source.height, store_.height - (row << kTileShift));
        return source;
    }

    // The bilinear sample at a position, 0 where the position lies outside.
    TBpp32 SampleAt(TFixed64 u, TFixed64 v) const
    {
        constexpr TFixed64 kIntMax = std::numeric_limits<int>::max();
        TBpp32 colour = 0;
        if (u >= -65536 && u <= kIntMax && v >= -65536 && v <= kIntMax)
            (void)SampleBilinear32(store_, static_cast<int>(u), static_cast<int>(v), colour);
        return colour;
    }

    const TiledImage32& store_;
};

template <class TSource>
void DrawSpan(TBpp32* row, const TQuadRowSpan& span, const TSource& src, std::uint8_t opacity, bool smooth)
{
    if (!span.drawn || !src.Readable())
        return;
    TFixed64 u = span.u;
    TFixed64 v = span.v;
    TBpp32 samples[kChunk];
    for (int k = span.first; k < span.end; k += kChunk) {
        const int n = std::min(kChunk, span.end - k);
        if (smooth)
            src.Bilinear(samples, n, u, v, span.du, span.dv);
        else
            src.Nearest(samples, n, u, v, span.du, span.dv);
        BlendSamples(samples, row + k, n, opacity);
        u += span.du * n;
        v += span.dv * n;
    }
}

} // namespace

TQuadRowSpan TQuadRowSpan::Part(int from, int to) const
{
    TQuadRowSpan out = *this;
    out.first = std::max(first, from);
    out.end = std::min(end, to);
    out.u = UAt(out.first);
    out.v = VAt(out.first);
    out.drawn = drawn && out.first < out.end;
    return out;
}

bool TMapEdgeList::IntersectRow(int i, double y, double& outX, double& outU, double& outV) const
{
    return CrossEdge(*edges[i].a, *edges[i].b, y + kRowNudge, outX, outU, outV);
}

bool TMapEdgeList::IntersectRowExact(int i, double y, double& outX, double& outU, double& outV) const
{
    return CrossEdge(*edges[i].a, *edges[i].b, y, outX, outU, outV);
}

CQuadRowScan::CQuadRowScan(const TMapQuad& quad, int width, int height, bool smooth)
    : quad_(quad), width_(width), smooth_(smooth)
{
    double minY = quad_.vertices[0].y;
    double maxY = minY;
    for (int i = 0; i < quad_.count; ++i) {
        minY = std::min(minY, quad_.vertices[i].y);
        maxY = std::max(maxY, quad_.vertices[i].y);
        (void)edges_.Add(&quad_.vertices[i], &quad_.vertices[(i + 1) % quad_.count]);
    }
    top_ = ClampedRow(minY, height - 1);
    bottom_ = ClampedRow(maxY, height - 1);
}

// The row's centre (r + 0.5) meets the first two edges it crosses at the
// span's ends.
TQuadRowSpan CQuadRowScan::Row(int r) const
{
    TQuadRowSpan out;
    if (quad_.count < 3 || r < top_ || r > bottom_)
        return out;
    TSpanEnd hits[2];
    int hitCount = 0;
    for (int i = 0; i < edges_.count && hitCount < 2; ++i) {
        TSpanEnd& h = hits[hitCount];
        if (edges_.IntersectRow(i, r + 0.5, h.x, h.u, h.v))
            ++hitCount;
    }
    if (hitCount < 2 || hits[0].x == hits[1].x)
        return out;
    const bool firstLeft = hits[0].x < hits[1].x;
    TSpanEnd left = firstLeft ? hits[0] : hits[1];
    const TSpanEnd& right = firstLeft ? hits[1] : hits[0];
    const double du = (right.u - left.u) / (right.x - left.x);
    const double dv = (right.v - left.v) / (right.x - left.x);
    if (!(left.x < width_) || !(right.x > 0.0) || !std::isfinite(du) || !std::isfinite(dv))
        return out;
    double offset = 0.5;
    if (left.x < 0.0) {
        left.u += du * -left.x;
        left.v += dv * -left.x;
    } else {
        out.first = static_cast<int>(left.x);
        offset = 0.5 - (left.x - out.first);
    }
    out.end = static_cast<int>(std::min(right.x, static_cast<double>(width_)));
    out.u = FixedPosition((left.u + du * offset) * 65536.0);
    out.v = FixedPosition((left.v + dv * offset) * 65536.0);
    out.du = FixedStep(du * 65536.0);
    out.dv = FixedStep(dv * 65536.0);
    if (smooth_) {
        out.u -= 0x8000;
        out.v -= 0x8000;
    }
    out.drawn = out.first < out.end;
    return out;
}

bool DrawImageQuad32(CImage32& dst, const CImage32& src, const TMapQuad& quad, std::uint8_t opacity, bool smooth)
{
    if (quad.count < 3)
        return false;
    const CQuadRowScan scan(quad, dst.width, dst.height, smooth);
    const CPlainSpanSource source(src);
    for (int r = scan.Top(); r <= scan.Bottom(); ++r)
        DrawSpan(dst.PixelPtr(0, r), scan.Row(r), source, opacity, smooth);
    return true;
}

void DrawImageQuadRow32(TBpp32* row, int width, int height, int r, const CImage32& src, const TMapQuad& quad,
                        std::uint8_t opacity, bool smooth)
{
    const CQuadRowScan scan(quad, width, height, smooth);
    DrawSpan(row, scan.Row(r), CPlainSpanSource(src), opacity, smooth);
}

void DrawTiledSpan32(TBpp32* row, const TQuadRowSpan& span, const TiledImage32& src, std::uint8_t opacity,
                     bool smooth)
{
    DrawSpan(row, span, CTiledSpanSource(src), opacity, smooth);
}

bool DrawImageRect32(CImage32& dst, int dx, int dy, int dw, int dh, const CImage32& src, int sx, int sy, int sw,
                     int sh, std::uint8_t opacity, bool smooth)
{
    const double left = dx;
    const double top = dy;
    const double right = left + dw;
    const double bottom = top + dh;
    const double u0 = sx;
    const double v0 = sy;
    const double u1 = u0 + sw;
    const double v1 = v0 + sh;
    TMapQuad quad;
    (void)quad.AddVertex(left, top, u0, v0);
    (void)quad.AddVertex(right, top, u1, v0);
    (void)quad.AddVertex(right, bottom, u1, v1);
    (void)quad.AddVertex(left, bottom, u0, v1);
    return DrawImageQuad32(dst, src, quad, opacity, smooth);
}

bool DrawImageStretched32(CImage32& dst, int dx, int dy, int dw, int dh, const CImage32& src, std::uint8_t opacity,
                          bool smooth)
{
    return DrawImageRect32(dst, dx, dy, dw, dh, src, 0, 0, src.width, src.height, opacity, smooth);
}

bool DrawImageRectPlaced32(CImage32& dst, const CImage32& src, int sx, int sy, int sw, int sh,
                           const TImagePlacement& p)
{
    const double m = p.mirror ? -1.0 : 1.0;
    // Half sizes in floating point, so an odd-sized rectangle keeps its size.
    const double hw = sw / 2.0 * m;
    const double hh = sh / 2.0;
    const double corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    const double u0 = sx;
    const double v0 = sy;
    const double source[4][2] = {{u0, v0}, {u0 + sw, v0}, {u0 + sw, v0 + sh}, {u0, v0 + sh}};
    const double cs = std::cos(p.angle);
    const double sn = std::sin(p.angle);
    TMapQuad quad;
    for (int i = 0; i < 4; ++i) {
        const double cx = corners[i][0];
        const double cy = corners[i][1];
        (void)quad.AddVertex(p.centreX + cs * (p.scale * cx) - sn * (p.scale * cy),
                             p.centreY + sn * (p.scale * cx) + cs * (p.scale * cy), source[i][0], source[i][1]);
    }
    return DrawImageQuad32(dst, src, quad, p.opacity, p.smooth);
}

bool DrawImagePlaced32(CImage32& dst, const CImage32& src, const TImagePlacement& p)
{
    return DrawImageRectPlaced32(dst, src, 0, 0, src.width, src.height, p);
}

} // namespace vorn
