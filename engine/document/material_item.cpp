/*
 * Geometry and pixel lookup for one placed item, worked out on demand from its type and state
 * fields. For a bitmap, Place maps image positions into the document, and the corners, handles,
 * outline and hit test are built on it; PixelAt runs the same mapping backwards. Frames skip Place
 * and read their own corners or points. The setters only store values: they leave type alone and
 * redraw nothing, so the caller has to render afterwards. The reduced levels follow the image only
 * when RebuildLevels is called.
 */
#include "engine/document/material_item.h"

#include "engine/image/tile_memory.h"
#include "engine/support/point_queries.h"

#include <cmath>
#include <limits>

namespace vorn {

namespace {

std::int64_t TileBytes(const TiledImage32& image)
{
    return AllocatedTiles(image) * kTileSize * kTileSize * static_cast<std::int64_t>(sizeof(TBpp32));
}

// Whole-number corners, halves away from zero.
double RoundAway(double v)
{
    return std::round(v);
}

} // namespace

// The reduced levels are allocated here but get no size yet; RebuildLevels sizes them once the
// image has content.
CMangaMaterial::CMangaMaterial()
{
    for (TiledImage32*& level : levels.levels)
        level = new TiledImage32();
}

CMangaMaterial::~CMangaMaterial()
{
    DeleteLevels32(levels);
}

void CMangaMaterial::SetPlacement(double x, double y, double mulx, double muly, double rot)
{
    state.x = x;
    state.y = y;
    state.mulx = mulx;
    state.muly = muly;
    state.rot = rot;
}

void CMangaMaterial::SetFrameRect(double x0, double y0, double x1, double y1, int fw)
{
    state.x0 = x0;
    state.y0 = y0;
    state.x1 = x1;
    state.y1 = y1;
    state.fw = fw;
}

void CMangaMaterial::SetFramePolygon(const TPointList& points, int fw)
{
    state.points = points;
    state.fw = fw;
}

// Scales about the image centre, then rotates, then moves to (x, y). For a 100 x 50 image at (200,
// 100) with mulx 2, muly 1 and a quarter turn, (0, 0) becomes (-100, -25) after scaling and lands
// on (225, 0).
TPointD CMangaMaterial::Place(double u, double v) const
{
    const double lx = state.mulx * (u - image.width / 2.0);
    const double ly = state.muly * (v - image.height / 2.0);
    const double c = std::cos(state.rot);
    const double s = std::sin(state.rot);
    return TPointD{state.x + c * lx - s * ly, state.y + s * lx + c * ly};
}

void CMangaMaterial::GetCorners(TPointD out[4]) const
{
    if (type == kMaterialBitmap) {
        const double w = image.width;
        const double h = image.height;
        out[0] = Place(0, 0);
        out[1] = Place(w, 0);
        out[2] = Place(w, h);
        out[3] = Place(0, h);
    } else if (type == kMaterialFrameRect) {
        out[0] = TPointD{state.x0, state.y0};
        out[1] = TPointD{state.x1, state.y0};
        out[2] = TPointD{state.x1, state.y1};
        out[3] = TPointD{state.x0, state.y1};
    } else {
        for (int i = 0; i < 4; ++i)
            out[i] = TPointD{};
    }
}

TPointD CMangaMaterial::GetCenter() const
{
    TPointD sum;
    if (type == kMaterialBitmap || type == kMaterialFrameRect) {
        TPointD corners[4];
        GetCorners(corners);
        for (const TPointD& p : corners) {
            sum.x += p.x / 4;
            sum.y += p.y / 4;
        }
    } else if (type == kMaterialFramePoly && !state.points.Empty()) {
        // The mean of the vertices, not the centre of the area: several points close together pull
        // it towards them. A polygon without points skips this branch and gives the default point.
        for (const TPointD& p : state.points) {
            sum.x += p.x;
            sum.y += p.y;
        }
        sum.x /= static_cast<double>(state.points.Size());
        sum.y /= static_cast<double>(state.points.Size());
    }
    return sum;
}

TPointD CMangaMaterial::GetHandlePoint() const
{
    TPointList candidates;
    if (type == kMaterialFramePoly) {
        candidates = state.points;
    } else {
        TPointD corners[4];
        GetCorners(corners);
        for (const TPointD& p : corners)
            candidates.Push(p);
    }
    TPointD best;
    bool first = true;
    for (const TPointD& p : candidates) {
        // Since y grows downward, the greatest y is the lowest point on the page. The strict
        // comparison keeps the first of equals, and the flag lets the first candidate in even when
        // its y is negative.
        if (first || p.y > best.y)
            best = p;
        first = false;
    }
    return best;
}

TPointList CMangaMaterial::GetHandles() const
{
    TPointList handles;
    if (type == kMaterialBitmap) {
        const double w = image.width;
        const double h = image.height;
        // Even indexes are corners and odd ones edge midpoints, the same order as the rectangle
        // branch below.
        const double uv[8][2] = {{0, 0}, {w / 2, 0}, {w, 0}, {w, h / 2}, {w, h}, {w / 2, h}, {0, h}, {0, h / 2}};
        for (const auto& p : uv)
            handles.Push(Place(p[0], p[1]));
    } else if (type == kMaterialFrameRect) {
        const double mx = (state.x0 + state.x1) / 2;
        const double my = (state.y0 + state.y1) / 2;
        handles.Push(state.x0, state.y0);
        handles.Push(mx, state.y0);
        handles.Push(state.x1, state.y0);
        handles.Push(state.x1, my);
        handles.Push(state.x1, state.y1);
        handles.Push(mx, state.y1);
        handles.Push(state.x0, state.y1);
        handles.Push(state.x0, my);
    }
    return handles;
}

void CMangaMaterial::RelativeExtent(double px, double py, double& rx, double& ry) const
{
    rx = std::abs(px - state.x) / (image.width / 2.0);
    ry = std::abs(py - state.y) / (image.height / 2.0);
}

void CMangaMaterial::NormalizeFrame()
{
    // Corners are ordered first, then rounded: x0 = 80.4 and x1 = 20.6 become 21 and 80. Polygon
    // points are rounded where they stand and keep their order.
    if (type == kMaterialFrameRect) {
        if (state.x0 > state.x1)
            std::swap(state.x0, state.x1);
        if (state.y0 > state.y1)
            std::swap(state.y0, state.y1);
        state.x0 = RoundAway(state.x0);
        state.y0 = RoundAway(state.y0);
        state.x1 = RoundAway(state.x1);
        state.y1 = RoundAway(state.y1);
    } else if (type == kMaterialFramePoly) {
        for (TPointD& p : state.points) {
            p.x = RoundAway(p.x);
            p.y = RoundAway(p.y);
        }
    }
}

// Compared exactly, so a rotation of a full turn does not count as identity although it looks the
// same.
bool CMangaMaterial::HasIdentityPlacement() const
{
    return state.mulx == 1.0 && state.muly == 1.0 && state.rot == 0.0;
}

TPointList CMangaMaterial::Outline() const
{
    if (type == kMaterialFramePoly)
        return state.points;
    TPointList outline;
    if (type == kMaterialBitmap || type == kMaterialFrameRect) {
        TPointD corners[4];
        GetCorners(corners);
        for (const TPointD& p : corners)
            outline.Push(p);
    }
    return outline;
}

// Fewer than three points enclose nothing, so they are refused before the polygon test is asked.
bool CMangaMaterial::HitTest(int px, int py) const
{
    const TPointList outline = Outline();
    return outline.Size() >= 3 && IsInsideConvexPolygon(outline, px, py) == 1;
}

// Undoes Place: moves the centre to the origin, rotates by -rot, then divides by the scale. The
// order matters, as the scale applies along the image's own axes.
TBpp32 CMangaMaterial::PixelAt(int px, int py) const
{
    const double dx = px - state.x;
    const double dy = py - state.y;
    const double c = std::cos(-state.rot);
    const double s = std::sin(-state.rot);
    const double lx = (c * dx - s * dy) / state.mulx;
    const double ly = (s * dx + c * dy) / state.muly;
    // Positions an int cannot hold lie outside any image.
    constexpr double kLimit = std::numeric_limits<int>::max() / 2;
    // Written as a negated "less than" so that NaN, which a zero scale can produce, is refused
    // along with infinity. Half the int range leaves room to add half the image size below without
    // overflow.
    if (!(std::abs(lx) < kLimit) || !(std::abs(ly) < kLimit))
        return 0;
    const int column = static_cast<int>(lx) + image.width / 2;
    const int row = static_cast<int>(ly) + image.height / 2;
    if (column < 0 || column >= image.width || row < 0 || row >= image.height)
        return 0;
    return image.GetPixel(column, row);
}

void CMangaMaterial::RebuildLevels()
{
    levels.base = &image;
    (void)RebuildLevels32(levels);
}

// Summed in 64 bits and capped on return: 3,000,000,000 bytes are reported as 2,147,483,647
// instead of wrapping to a negative number.
int CMangaMaterial::MemoryUse() const
{
    const std::int64_t bytes = TileBytes(image) + LevelsMemory32(levels);
    return bytes > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(bytes);
}

} // namespace vorn
