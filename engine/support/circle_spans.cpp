/*
 * Derives the half-width of each circle row from the radius by Pythagoras. The builders append to
 * the caller's list without clearing it, and the point test applies the same rounding as the
 * integer spans.
 */
#include "engine/support/circle_spans.h"

#include <cmath>

namespace vorn {

void AppendIntPoint(std::vector<TIntPoint>& points, int x, int y)
{
    points.push_back({x, y});
}

void AppendIntPointWithFlag(std::vector<TIntPoint>& points, int x, int y, std::vector<std::uint32_t>& bits,
                            bool flag)
{
    const std::size_t index = points.size();
    points.push_back({x, y});
    // The bit list grows even for a false flag, so it keeps covering every point. Index 32 opens
    // word 1 at bit 0.
    if (bits.size() < index / 32 + 1)
        bits.resize(index / 32 + 1, 0);
    if (flag)
        bits[index / 32] |= 1u << (index % 32);
}

void BuildCircleSpans(std::vector<TIntPoint>& spans, int r)
{
    for (int i = -r; i <= r; ++i) {
        // For r = 5 and i = 3 the root of 16 gives the ends -4 and 4. The first and last rows have
        // both ends at 0.
        const int w = static_cast<int>(std::floor(std::sqrt(static_cast<double>(r) * r - static_cast<double>(i) * i)));
        spans.push_back({-w, i});
        spans.push_back({w, i});
    }
}

void BuildCircleSpansD(std::vector<TPointD>& spans, int r)
{
    for (int i = -r; i <= r; ++i) {
        const double w = std::sqrt(static_cast<double>(r) * r - static_cast<double>(i) * i);
        spans.push_back({-w, static_cast<double>(i)});
        spans.push_back({w, static_cast<double>(i)});
    }
}

bool IsInCircle(int cx, int cy, int r, int x, int y)
{
    const long long dy = static_cast<long long>(y) - cy;
    // Also rejects every point when r is negative.
    if (dy < -r || dy > r)
        return false;
    const long long rest = static_cast<long long>(r) * r - dy * dy;
    if (rest <= 0)
        return false;
    const long long w = static_cast<long long>(std::floor(std::sqrt(static_cast<double>(rest))));
    return cx - w <= x && x <= cx + w;
}

} // namespace vorn
