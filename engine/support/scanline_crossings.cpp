#include "engine/support/scanline_crossings.h"

namespace vorn {

bool CollectCrossings(const TPolygonEdges& edges, double y, TScanlineCrossings& out)
{
    out.count = 0;
    const int n = edges.Count();
    for (int i = 0; i < n; ++i) {
        double x;
        if (!edges.CrossingX(i, y, x))
            continue;
        if (out.count == kMaxScanlineCrossings)
            return false;
        out.x[out.count] = x;
        out.down[out.count] = edges[i].down;
        ++out.count;
    }
    return true;
}

void SortCrossings(TScanlineCrossings& c)
{
    // Insertion sort: at most 255 values, mostly in order already, and the
    // flags must travel with them.
    for (int i = 1; i < c.count; ++i) {
        const double x = c.x[i];
        const bool d = c.down[i];
        int j = i;
        for (; j > 0 && c.x[j - 1] > x; --j) {
            c.x[j] = c.x[j - 1];
            c.down[j] = c.down[j - 1];
        }
        c.x[j] = x;
        c.down[j] = d;
    }
}

} // namespace vorn
