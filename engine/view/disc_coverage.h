#pragma once
// The coverage of an anti-aliased disc, pixel by pixel, shared by the discs
// drawn into 32-bit images (cursors, picker markers) and into 8-bit masks
// (the colour wheel's ring). Pixels whose four corners lie inside are fully
// covered without sampling once the radius exceeds 3; the others are
// sampled on an n x n grid.
#include "engine/support/clip.h"
#include "engine/support/rect.h"

#include <cmath>
#include <cstdint>

namespace vorn {

// Calls visit(x, y, coverage 1..255) for each touched pixel of an image of
// the given size. False when the disc's box misses the image (or r <= 0).
template <class Visit>
bool ForEachDiscPixel(int imageWidth, int imageHeight, double cx, double cy, double r, int samples, int stepX,
                      int stepY, bool antiAlias, Visit&& visit)
{
    if (r <= 0.0 || samples < 1)
        return false;
    TRect area(static_cast<int>(cx - r), static_cast<int>(cy - r), static_cast<int>(2 * r + 2),
               static_cast<int>(2 * r + 2));
    if (!ClipRectToSize(TSize{imageWidth, imageHeight}, area))
        return false;
    const int n = samples;
    const auto limit = static_cast<std::int64_t>(r * n);
    const std::int64_t limit2 = limit * limit;
    const auto corner = static_cast<std::int64_t>(32 * r);
    const std::int64_t corner2 = corner * corner;
    const int total = n * n;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            if (r > 3.0) {
                int inside = 0;
                for (int c = 0; c < 4; ++c) {
                    const auto px = static_cast<std::int64_t>(std::floor((x + (c & 1) - cx) * 32));
                    const auto py = static_cast<std::int64_t>(std::floor((y + (c >> 1) - cy) * 32));
                    inside += px * px + py * py < corner2 ? 1 : 0;
                }
                if (inside == 0)
                    continue;
                if (inside == 4) {
                    visit(x, y, 255);
                    continue;
                }
            }
            int hits = 0;
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    const auto px = static_cast<std::int64_t>(std::floor((x - cx) * n)) + i * stepX;
                    const auto py = static_cast<std::int64_t>(std::floor((y - cy) * n)) + j * stepY;
                    hits += px * px + py * py < limit2 ? 1 : 0;
                }
            }
            int coverage = hits * 255 / total;
            if (!antiAlias) {
                if (coverage < 128)
                    continue;
                coverage = 255;
            }
            if (coverage > 0)
                visit(x, y, coverage);
        }
    }
    return true;
}

} // namespace vorn
