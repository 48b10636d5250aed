#pragma once
// The edge array of the scanline polygon fill. Edges hold the addresses of
// their end points inside the caller's point lists, not copies: those lists
// must stay alive and must not be resized while the array is in use.
//
// Crossing rule: a scanline at y is tested at y + kScanlineShift, so that
// the usual integer and half-integer vertices never lie on it. An edge spans
// the half-open range [upper.y, lower.y): a vertex where one edge ends and the
// next begins is crossed once, a vertex at a peak or a valley zero or two
// times, which keeps the even-odd pairing and the winding sum right even when
// a vertex lies exactly on the shifted scanline. Horizontal edges never cross.
#include "engine/support/point_list.h"

#include <vector>

namespace vorn {

constexpr double kScanlineShift = 0.00123456789;
// Rows the scanline fills select edges for at once (SelectBand).
constexpr int kEdgeBandRows = 16;

struct TPolygonEdge {
    const TPointD* p0 = nullptr;
    const TPointD* p1 = nullptr;
    // dx / dy, 0 for a horizontal edge.
    double slope = 0.0;
    // |dx| > |dy|.
    bool xMajor = false;
    // Runs towards larger y: +1 in the winding sum, otherwise -1.
    bool down = false;
};

class TPolygonEdges {
public:
    int Count() const { return static_cast<int>(edges_.size()); }
    const TPolygonEdge& operator[](int i) const { return edges_[static_cast<std::size_t>(i)]; }

    // Appends an edge between two points that stay where they are while the
    // array is used; slope and flags wait for Prepare.
    void Add(const TPointD* p0, const TPointD* p1);
    // Computes slope, xMajor and down of every edge. Run it after adding and
    // before asking for crossings.
    void Prepare();
    // Where edge i crosses the scanline y (see the crossing rule above);
    // false when it does not, or when i is not an edge.
    bool CrossingX(int i, double y, double& outX) const;
    // Appends to `outBand` (cleared by the caller) every edge whose y range
    // meets [y, y + height], ends included. The copies point at the same
    // points and must be prepared before use.
    void SelectBand(TPolygonEdges& outBand, double y, double height) const;
    // Read one edge back; false (outputs unchanged) when i is not an edge.
    bool Get(int i, const TPointD*& outP0, const TPointD*& outP1, double& outSlope) const;
    bool GetFlags(int i, const TPointD*& outP0, const TPointD*& outP1, bool& outDown) const;
    // Removes every edge; the storage stays for the next polygon.
    void Clear() { edges_.clear(); }

private:
    bool IsEdge(int i) const { return i >= 0 && i < Count(); }

    std::vector<TPolygonEdge> edges_;
};

} // namespace vorn
