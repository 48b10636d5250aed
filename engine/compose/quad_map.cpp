#include "engine/compose/quad_map.h"

#include "engine/blend/blend_kernels.h"
#include "engine/compose/rotated_view_rows.h"
#include "engine/image/bilinear.h"
#include "engine/image/flat_span.h"
#include "engine/image/image32.h"
#include "engine/image/rotated_copy_fixed.h"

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

void DrawSpan(TBpp32* row, int dstWidth, const CImage32& image, TSpanEnd left, const TSpanEnd& right,
              std::uint8_t opacity, bool smooth)
{
    const double du = (right.u - left.u) / (right.x - left.x);
    const double dv = (right.v - left.v) / (right.x - left.x);
    const TRotatedSource src = RotatedSourceOf(image);
    if (!(left.x < dstWidth) || !(right.x > 0.0) || !std::isfinite(du) || !std::isfinite(dv) || !src.base)
        return;
    int first = 0;
    double offset = 0.5;
    if (left.x < 0.0) {
        left.u += du * -left.x;
        left.v += dv * -left.x;
    } else {
        first = static_cast<int>(left.x);
        offset = 0.5 - (left.x - first);
    }
    const int end = static_cast<int>(std::min(right.x, static_cast<double>(dstWidth)));
    TFixed64 u = FixedPosition((left.u + du * offset) * 65536.0);
    TFixed64 v = FixedPosition((left.v + dv * offset) * 65536.0);
    const TFixed64 stepU = FixedStep(du * 65536.0);
    const TFixed64 stepV = FixedStep(dv * 65536.0);
    if (smooth) {
        u -= 0x8000;
        v -= 0x8000;
    }
    TBpp32 samples[kChunk];
    for (int k = first; k < end; k += kChunk) {
        const int n = std::min(kChunk, end - k);
        if (smooth)
            SampleBilinear(image, src, samples, n, u, v, stepU, stepV);
        else
            SampleNearest(src, samples, n, u, v, stepU, stepV);
        BlendSamples(samples, row + k, n, opacity);
        u += stepU * n;
        v += stepV * n;
    }
}

} // namespace

bool TMapEdgeList::IntersectRow(int i, double y, double& outX, double& outU, double& outV) const
{
    return CrossEdge(*edges[i].a, *edges[i].b, y + kRowNudge, outX, outU, outV);
}

bool TMapEdgeList::IntersectRowExact(int i, double y, double& outX, double& outU, double& outV) const
{
    return CrossEdge(*edges[i].a, *edges[i].b, y, outX, outU, outV);
}

namespace {

// The span of scan row r (centre r + 0.5): the first two edges the row
// crosses are its ends.
void DrawQuadRow(TBpp32* row, int width, int r, const TMapEdgeList& edges, const CImage32& src,
                 std::uint8_t opacity, bool smooth)
{
    TSpanEnd hits[2];
    int hitCount = 0;
    for (int i = 0; i < edges.count && hitCount < 2; ++i) {
        TSpanEnd& h = hits[hitCount];
        if (edges.IntersectRow(i, r + 0.5, h.x, h.u, h.v))
            ++hitCount;
    }
    if (hitCount < 2 || hits[0].x == hits[1].x)
        return;
    const bool firstLeft = hits[0].x < hits[1].x;
    DrawSpan(row, width, src, firstLeft ? hits[0] : hits[1], firstLeft ? hits[1] : hits[0], opacity, smooth);
}

// The quad's edges and its rows on a destination of the height, clamped.
void ScanOf(const TMapQuad& quad, int height, TMapEdgeList& edges, int& top, int& bottom)
{
    double minY = quad.vertices[0].y;
    double maxY = minY;
    for (int i = 0; i < quad.count; ++i) {
        minY = std::min(minY, quad.vertices[i].y);
        maxY = std::max(maxY, quad.vertices[i].y);
        (void)edges.Add(&quad.vertices[i], &quad.vertices[(i + 1) % quad.count]);
    }
    top = ClampedRow(minY, height - 1);
    bottom = ClampedRow(maxY, height - 1);
}

} // namespace

bool DrawImageQuad32(CImage32& dst, const CImage32& src, const TMapQuad& quad, std::uint8_t opacity, bool smooth)
{
    if (quad.count < 3)
        return false;
    TMapEdgeList edges;
    int top = 0, bottom = 0;
    ScanOf(quad, dst.height, edges, top, bottom);
    for (int r = top; r <= bottom; ++r)
        DrawQuadRow(dst.PixelPtr(0, r), dst.width, r, edges, src, opacity, smooth);
    return true;
}

void DrawImageQuadRow32(TBpp32* row, int width, int height, int r, const CImage32& src, const TMapQuad& quad,
                        std::uint8_t opacity, bool smooth)
{
    if (quad.count < 3)
        return;
    TMapEdgeList edges;
    int top = 0, bottom = 0;
    ScanOf(quad, height, edges, top, bottom);
    if (r >= top && r <= bottom)
        DrawQuadRow(row, width, r, edges, src, opacity, smooth);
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
