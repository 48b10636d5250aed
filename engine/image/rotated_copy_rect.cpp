/*
 * Works on the rectangle's edges instead of its sizes, so flipping is a swap and clipping a min or
 * max.
 */
#include "engine/image/rotated_copy_rect.h"

#include <algorithm>
#include <cstdint>

namespace vorn {

bool NormalizeClipRect(int width, int height, int& x, int& y, int& w, int& h)
{
    // In 64 bits, so flipping the most negative size cannot overflow.
    std::int64_t left = x;
    std::int64_t top = y;
    std::int64_t right = left + w;
    std::int64_t bottom = top + h;
    // x = 20 with w = -30 gives edges 20 and -10; swapped and clipped they become x = 0, w = 20.
    if (w < 0)
        std::swap(left, right);
    if (h < 0)
        std::swap(top, bottom);
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(right, width);
    bottom = std::min<std::int64_t>(bottom, height);
    if (left >= right || top >= bottom)
        return false;
    x = static_cast<int>(left);
    y = static_cast<int>(top);
    w = static_cast<int>(right - left);
    h = static_cast<int>(bottom - top);
    return true;
}

} // namespace vorn
