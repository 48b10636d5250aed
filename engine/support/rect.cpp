#include "engine/support/rect.h"

#include "engine/support/numeric.h"
#include <algorithm>
#include <cmath>

namespace vorn {

using rect_detail::End;
using rect_detail::Saturate;

namespace {

// One axis of AlignToGrid: the start rounded down toward minus infinity to a
// multiple of g, the length grown by what the start moved and then rounded
// up to a multiple of g (with a truncating division, which the cell grid's
// column loops are written against).
void AlignSpan(int& pos, int& length, int g)
{
    const std::int64_t p = pos;
    std::int64_t aligned = (p / g) * g;
    if (p < 0 && p % g != 0)
        aligned -= g;
    std::int64_t len = std::int64_t{length} + (p - aligned);
    if (len % g != 0)
        len = (len / g + 1) * g;
    pos = Saturate(aligned);
    length = Saturate(len);
}

// One axis of an intersection: the start and size of the overlap, size 0
// when the spans lie apart.
void IntersectSpan(int aPos, int aLen, int bPos, int bLen, std::int64_t& pos, std::int64_t& len)
{
    const bool aFirst = aPos < bPos;
    const int loPos = aFirst ? aPos : bPos;
    const int loLen = aFirst ? aLen : bLen;
    const int hiPos = aFirst ? bPos : aPos;
    const int hiLen = aFirst ? bLen : aLen;
    pos = 0;
    len = 0;
    if (hiPos > End(loPos, loLen))
        return;
    pos = hiPos;
    len = std::min(End(loPos, loLen), End(hiPos, hiLen)) - hiPos;
}

} // namespace

void TRect::SetInset(int x_, int y_, int width_, int height_, int m)
{
    const std::int64_t m2 = 2 * std::int64_t{m};
    x = Saturate(std::int64_t{x_} + m);
    y = Saturate(std::int64_t{y_} + m);
    width = Saturate(width_ - m2);
    height = Saturate(height_ - m2);
}

void TRect::SetIntersection(const TRect& a, const TRect& b)
{
    std::int64_t nx = 0, nw = 0, ny = 0, nh = 0;
    IntersectSpan(a.x, a.width, b.x, b.width, nx, nw);
    IntersectSpan(a.y, a.height, b.y, b.height, ny, nh);
    // Touching and disjoint rectangles (and operands of negative size) share
    // no pixel.
    if (nw <= 0 || nh <= 0) {
        Clear();
        return;
    }
    Set(Saturate(nx), Saturate(ny), Saturate(nw), Saturate(nh));
}

void TRect::ClipToSize(int w, int h)
{
    std::int64_t nx = x, ny = y, nw = width, nh = height;
    if (nx < 0) {
        nw += nx;
        nx = 0;
    }
    if (ny < 0) {
        nh += ny;
        ny = 0;
    }
    if (nx >= w)
        nw = 0;
    if (ny >= h)
        nh = 0;
    if (nx + nw > w)
        nw = w - nx;
    if (ny + nh > h)
        nh = h - ny;
    x = Saturate(nx);
    y = Saturate(ny);
    width = Saturate(std::max<std::int64_t>(nw, 0));
    height = Saturate(std::max<std::int64_t>(nh, 0));
}

void TRect::AlignToGrid(int gx, int gy)
{
    if (IsNull() || gx <= 0 || gy <= 0)
        return;
    AlignSpan(x, width, gx);
    AlignSpan(y, height, gy);
}

void TRect::Inflate(int dx, int dy)
{
    if (IsNull())
        return;
    x = Saturate(std::int64_t{x} - dx);
    y = Saturate(std::int64_t{y} - dy);
    width = Saturate(std::int64_t{width} + 2 * std::int64_t{dx});
    height = Saturate(std::int64_t{height} + 2 * std::int64_t{dy});
}

void TRect::Divide(int n)
{
    if (n == 0)
        return;
    // 64-bit so that INT_MIN / -1 cannot trap.
    x = Saturate(std::int64_t{x} / n);
    y = Saturate(std::int64_t{y} / n);
    width = Saturate(std::int64_t{width} / n);
    height = Saturate(std::int64_t{height} / n);
}

void TRect::Unite(const TRect& o)
{
    if (o.IsNull())
        return;
    if (IsNull()) {
        *this = o;
        return;
    }
    std::int64_t nx = x, ny = y, nw = width, nh = height;
    if (o.x < nx) {
        nw += nx - o.x;
        nx = o.x;
    }
    if (o.y < ny) {
        nh += ny - o.y;
        ny = o.y;
    }
    if (End(o.x, o.width) > nx + nw)
        nw = End(o.x, o.width) - nx;
    if (End(o.y, o.height) > ny + nh)
        nh = End(o.y, o.height) - ny;
    Set(Saturate(nx), Saturate(ny), Saturate(nw), Saturate(nh));
}

void TRectD::AddPoint(double px, double py)
{
    if (IsEmpty()) {
        Set(px, py, 0.0, 0.0);
        return;
    }
    if (px < x) {
        width += x - px;
        x = px;
    }
    if (py < y) {
        height += y - py;
        y = py;
    }
    if (px > x + width)
        width = px - x;
    if (py > y + height)
        height = py - y;
}

void FitAspect(int boxW, int boxH, int w, int h, TRect& out)
{
    const double e = h == 0 ? 1.0 : static_cast<double>(w) / h;
    const double f = boxH == 0 ? 1.0 : static_cast<double>(boxW) / boxH;
    if (f > e)
        out.Set(0, 0, SaturatingTruncToInt(boxH * e), boxH);
    else
        out.Set(0, 0, boxW, SaturatingTruncToInt(boxW / e));
}

void RotatedBounds(const TRect& r, double angle, double& outW, double& outH)
{
    const double hw = r.width / 2.0;
    const double hh = r.height / 2.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double corners[4][2] = {{hw, hh}, {hw, -hh}, {-hw, -hh}, {-hw, hh}};
    double maxX = 0.0;
    double maxY = 0.0;
    for (const auto& p : corners) {
        maxX = std::max(maxX, std::fabs(c * p[0] - s * p[1]));
        maxY = std::max(maxY, std::fabs(s * p[0] + c * p[1]));
    }
    outW = 2.0 * maxX;
    outH = 2.0 * maxY;
}

bool SubtractRect(const TRect& a, const TRect& b, std::vector<TRect>& out)
{
    if (b.IsNull()) {
        out.push_back(a);
        return true;
    }
    // Nothing is left when b covers a, whether or not they share edges.
    if (b.ContainsRect(a))
        return false;

    const std::int64_t ax = a.x, ay = a.y, bx = b.x, by = b.y;
    const std::int64_t aR = End(a.x, a.width), aB = End(a.y, a.height);
    const std::int64_t bR = End(b.x, b.width), bB = End(b.y, b.height);
    if (by > aB || bR < ax || bB < ay || bx > aR) {
        out.push_back(a);
        return true;
    }

    auto piece = [&out](std::int64_t px, std::int64_t py, std::int64_t pw, std::int64_t ph) {
        out.push_back(TRect(Saturate(px), Saturate(py), Saturate(pw), Saturate(ph)));
    };
    auto inside = [&](std::int64_t px, std::int64_t py) { return ax <= px && px < aR && ay <= py && py < aB; };
    const bool tl = inside(bx, by);
    const bool tr = inside(bR, by);
    const bool bl = inside(bx, bB);
    const bool br = inside(bR, bB);

    if (tl && tr && bl && br) {
        out.push_back(a);
    } else if (tl && tr) {
        piece(ax, ay, a.width, by - ay);        // top
        piece(ax, by, bx - ax, aB - by);        // left
        piece(bR, by, aR - bR, aB - by);        // right
    } else if (bl && br) {
        piece(ax, bB, a.width, aB - bB);        // bottom
        piece(ax, ay, bx - ax, bB - ay);        // upper left
        piece(bR, ay, aR - bR, bB - ay);        // upper right
    } else if (tl && bl) {
        piece(ax, ay, bx - ax, a.height);       // full left
        piece(bx, ay, aR - bx, by - ay);        // top from b
        piece(bx, bB, aR - bx, aB - bB);        // bottom from b
    } else if (tr && br) {
        piece(bR, ay, aR - bR, a.height);       // full right
        piece(ax, ay, bR - ax, by - ay);        // top to b
        piece(ax, bB, bR - ax, aB - bB);        // bottom to b
    } else if (tl) {
        piece(ax, ay, a.width, by - ay);
        piece(ax, by, bx - ax, aB - by);
    } else if (bl) {
        piece(ax, bB, a.width, aB - bB);
        piece(ax, ay, bx - ax, bB - ay);
    } else if (tr) {
        piece(ax, ay, a.width, by - ay);
        piece(bR, by, aR - bR, aB - by);
    } else if (br) {
        piece(ax, bB, a.width, aB - bB);
        piece(bR, ay, aR - bR, bB - ay);
    } else {
        // No corner of b inside a (and b does not cover a). Either b misses
        // a, only touching an edge, or it crosses a as a band on one axis,
        // and then both sides of the band remain.
        const bool overlaps = b.width > 0 && b.height > 0 && bx < aR && bR > ax && by < aB && bB > ay;
        const bool spansX = bx <= ax && bR >= aR;
        const bool spansY = by <= ay && bB >= aB;
        if (!overlaps || (!spansX && !spansY)) {
            out.push_back(a);
        } else if (spansX) {
            if (ay < by)
                piece(ax, ay, a.width, by - ay);
            if (bB < aB)
                piece(ax, bB, a.width, aB - bB);
        } else {
            if (ax < bx)
                piece(ax, ay, bx - ax, a.height);
            if (bR < aR)
                piece(bR, ay, aR - bR, a.height);
        }
    }
    return true;
}

} // namespace vorn
