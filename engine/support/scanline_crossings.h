#pragma once
// One scanline's crossings with a polygon's edges and the spans they give
// under the even-odd and the non-zero winding rules. The buffer is a plain
// record meant for the stack: the fills allocate nothing per row.
#include "engine/support/polygon_edges.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vorn {

// A scanline meeting more edges than this is not filled.
constexpr int kMaxScanlineCrossings = 255;

struct TScanlineCrossings {
    int count = 0;
    double x[kMaxScanlineCrossings];
    // The crossing edge's direction, for the winding sum.
    bool down[kMaxScanlineCrossings];
};

// Replaces the buffer with the crossings of scanline y with every edge, in
// edge order. False when a 256th crossing turns up; the buffer then holds the
// first 255 and must not be painted.
[[nodiscard]] bool CollectCrossings(const TPolygonEdges& edges, double y, TScanlineCrossings& out);

// Pixels first..last of a row that a fill's coverage scratch holds values for.
struct TTouchedSpan {
    int first = INT_MAX;
    int last = -1;
    bool Any() const { return first <= last; }
    void Add(int a, int b)
    {
        first = std::min(first, a);
        last = std::max(last, b);
    }
};

// Ascending by x; the direction flags move with their crossings.
void SortCrossings(TScanlineCrossings& crossings);

// Calls span(x0, x1) for the pairs (x0, x1), (x2, x3), ... of sorted
// crossings. An odd count or none gives no span; zero-width spans are skipped.
template <class Span>
void ForEachEvenOddSpan(const TScanlineCrossings& c, Span&& span)
{
    if (c.count == 0 || c.count % 2 != 0)
        return;
    for (int k = 0; k + 1 < c.count; k += 2) {
        if (c.x[k] != c.x[k + 1])
            span(c.x[k], c.x[k + 1]);
    }
}

// Calls span(x0, x1) for consecutive sorted crossings with a non-zero
// winding number between them. A span that starts exactly where the previous
// one ended starts at the whole pixel instead, so that the shared pixel is
// covered in full rather than twice in part.
template <class Span>
void ForEachNonZeroSpan(const TScanlineCrossings& c, Span&& span)
{
    int winding = 0;
    double previousEnd = -999.9;
    for (int k = 0; k < c.count; ++k) {
        if (k > 0 && winding != 0 && c.x[k - 1] != c.x[k]) {
            double x0 = c.x[k - 1];
            if (x0 == previousEnd)
                x0 = std::trunc(x0);
            span(x0, c.x[k]);
            previousEnd = c.x[k];
        }
        winding += c.down[k] ? 1 : -1;
    }
}

// A span end brought into [-2, width + 2] (NaN to -2): every painting and
// rounding rule gives the same pixels for it as for the far-away value, and
// it converts to int safely.
inline double ClampSpanEnd(double x, int width)
{
    if (!(x > -2.0))
        return -2.0;
    return std::min(x, width + 2.0);
}

// The whole pixels a span covers without anti-aliasing: its ends rounded
// half up, pixels a..b-1, or the single pixel a when that is empty. Both ends
// must already be clamped with ClampSpanEnd.
struct TPixelSpan {
    int first = 0;
    int last = 0;
};

inline TPixelSpan RoundSpan(double x0, double x1)
{
    const int a = static_cast<int>(x0 + 0.5);
    const int b = static_cast<int>(x1 + 0.5);
    return b > a ? TPixelSpan{a, b - 1} : TPixelSpan{a, a};
}

} // namespace vorn
