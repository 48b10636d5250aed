#pragma once
// Integer point lists and the spans of a filled circle: the outline that
// round dabs, round dilations and circular means are walked along. Plain
// computation on the calling thread.
#include "engine/support/point_list.h"

#include <cstdint>
#include <vector>

namespace vorn {

struct TIntPoint {
    int x = 0;
    int y = 0;
};

void AppendIntPoint(std::vector<TIntPoint>& points, int x, int y);
// Appends the point and one bit to a parallel bit list, 32 to a word, the
// first point in the lowest bit.
void AppendIntPointWithFlag(std::vector<TIntPoint>& points, int x, int y, std::vector<std::uint32_t>& bits,
                            bool flag);

// Appends, for every row i from -r to r of a filled circle of radius r
// around (0, 0), its left end (-w, i) and right end (w, i) with
// w = floor(sqrt(r^2 - i^2)). Nothing for r < 0.
void BuildCircleSpans(std::vector<TIntPoint>& spans, int r);
// The same with w unrounded.
void BuildCircleSpansD(std::vector<TPointD>& spans, int r);
// Whether (x, y) lies on a row strictly inside the circle (top and bottom
// rows, where r^2 - dy^2 is 0, excluded) within its half-width.
bool IsInCircle(int cx, int cy, int r, int x, int y);

} // namespace vorn
