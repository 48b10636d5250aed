/*
 * Turns outline segments into x crossings for a scanline fill. Add records only the end point
 * addresses, Prepare caches slope and direction from the coordinates, and CrossingX combines that
 * cached slope with the points' current positions. Moving a point therefore requires another
 * Prepare.
 */
#include "engine/support/polygon_edges.h"

#include <algorithm>
#include <cmath>

namespace vorn {

void TPolygonEdges::Add(const TPointD* p0, const TPointD* p1)
{
    TPolygonEdge e;
    e.p0 = p0;
    e.p1 = p1;
    edges_.push_back(e);
}

void TPolygonEdges::Prepare()
{
    for (TPolygonEdge& e : edges_) {
        const double dx = e.p1->x - e.p0->x;
        const double dy = e.p1->y - e.p0->y;
        // Zero only avoids the division; CrossingX rejects horizontal edges before reading the
        // slope.
        e.slope = dy == 0.0 ? 0.0 : dx / dy;
        e.xMajor = std::fabs(dx) > std::fabs(dy);
        e.down = e.p1->y > e.p0->y;
    }
}

bool TPolygonEdges::CrossingX(int i, double y, double& outX) const
{
    if (!IsEdge(i))
        return false;
    const TPolygonEdge& e = edges_[static_cast<std::size_t>(i)];
    const TPointD& upper = e.p0->y < e.p1->y ? *e.p0 : *e.p1;
    const TPointD& lower = e.p0->y < e.p1->y ? *e.p1 : *e.p0;
    const double c = y + kScanlineShift;
    // Also false for a horizontal edge, whose range is empty.
    if (!(upper.y <= c && c < lower.y))
        return false;
    // From (0, 0) to (10, 20) the slope is 0.5, so y = 4 gives about 2.0006.
    outX = e.slope * (c - upper.y) + upper.x;
    return true;
}

void TPolygonEdges::SelectBand(TPolygonEdges& outBand, double y, double height) const
{
    const double bottom = y + height;
    for (const TPolygonEdge& e : edges_) {
        // An edge starting exactly at bottom must stay, since the scanline there is tested
        // slightly lower and can cross it.
        if (std::max(e.p0->y, e.p1->y) >= y && std::min(e.p0->y, e.p1->y) <= bottom)
            outBand.edges_.push_back(e);
    }
}

bool TPolygonEdges::Get(int i, const TPointD*& outP0, const TPointD*& outP1, double& outSlope) const
{
    if (!IsEdge(i))
        return false;
    const TPolygonEdge& e = edges_[static_cast<std::size_t>(i)];
    outP0 = e.p0;
    outP1 = e.p1;
    outSlope = e.slope;
    return true;
}

bool TPolygonEdges::GetFlags(int i, const TPointD*& outP0, const TPointD*& outP1, bool& outDown) const
{
    if (!IsEdge(i))
        return false;
    const TPolygonEdge& e = edges_[static_cast<std::size_t>(i)];
    outP0 = e.p0;
    outP1 = e.p1;
    outDown = e.down;
    return true;
}

} // namespace vorn
