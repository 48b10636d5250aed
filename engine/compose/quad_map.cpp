#include "engine/compose/quad_map.h"

#include "engine/blend/blend_kernels.h"
#include "engine/image/bilinear.h"
#include "engine/image/image32.h"
#include "engine/image/rotated_copy_fixed.h"

#include <algorithm>
#include <cmath>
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

void DrawSpan(TBpp32* row, int dstWidth, const CImage32& src, TSpanEnd left, const TSpanEnd& right,
              std::uint8_t opacity, bool smooth)
{
    const double du = (right.u - left.u) / (right.x - left.x);
    const double dv = (right.v - left.v) / (right.x - left.x);
    if (!(left.x < dstWidth) || !(right.x > 0.0) || !std::isfinite(du) || !std::isfinite(dv))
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
    constexpr TFixed64 kIntMax = std::numeric_limits<int>::max();
    for (int k = first; k < end; ++k, u += stepU, v += stepV) {
        if (smooth) {
            // Positions an int cannot hold lie outside any source: 0, which
            // the normal blend leaves out.
            TBpp32 colour = 0;
            if (u >= -65536 && u <= kIntMax && v >= -65536 && v <= kIntMax)
                (void)SampleBilinearImage32(src, static_cast<int>(u), static_cast<int>(v), colour);
            BlendNormal32(row[k], colour, opacity);
        } else {
            const TFixed64 sx = u >> 16;
            const TFixed64 sy = v >> 16;
            if (sx >= 0 && sx < src.width && sy >= 0 && sy < src.height)
                BlendNormal32(row[k], src.GetPixelFast(static_cast<int>(sx), static_cast<int>(sy)), opacity);
        }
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

bool DrawImageQuad32(CImage32& dst, const CImage32& src, const TMapQuad& quad, std::uint8_t opacity, bool smooth)
{
    if (quad.count < 3)
        return false;
    double minY = quad.vertices[0].y;
    double maxY = minY;
    TMapEdgeList edges;
    for (int i = 0; i < quad.count; ++i) {
        minY = std::min(minY, quad.vertices[i].y);
        maxY = std::max(maxY, quad.vertices[i].y);
        (void)edges.Add(&quad.vertices[i], &quad.vertices[(i + 1) % quad.count]);
    }
    const int top = ClampedRow(minY, dst.height - 1);
    const int bottom = ClampedRow(maxY, dst.height - 1);
    for (int r = top; r <= bottom; ++r) {
        TSpanEnd hits[2];
        int hitCount = 0;
        for (int i = 0; i < edges.count && hitCount < 2; ++i) {
            TSpanEnd& h = hits[hitCount];
            if (edges.IntersectRow(i, r + 0.5, h.x, h.u, h.v))
                ++hitCount;
        }
        if (hitCount < 2 || hits[0].x == hits[1].x)
            continue;
        const bool firstLeft = hits[0].x < hits[1].x;
        DrawSpan(dst.PixelPtr(0, r), dst.width, src, firstLeft ? hits[0] : hits[1], firstLeft ? hits[1] : hits[0],
                 opacity, smooth);
    }
    return true;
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
