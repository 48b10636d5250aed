/*
 * Reduces the first two pointers of the table to the numbers a pan and pinch gesture needs: their
 * mean position and the change of their distance.
 */
#include "engine/view/pointer_route.h"

#include <algorithm>
#include <cmath>

namespace vorn {

void PointerCentroid(const std::vector<TPointerEntry>& pointers, bool start, double& outX, double& outY)
{
    outX = 0.0;
    outY = 0.0;
    // A third finger changes nothing: it is left out of both sum and divisor.
    const std::size_t n = std::min<std::size_t>(pointers.size(), 2);
    if (n == 0)
        return;
    for (std::size_t i = 0; i < n; ++i) {
        outX += start ? pointers[i].startX : pointers[i].x;
        outY += start ? pointers[i].startY : pointers[i].y;
    }
    outX /= static_cast<double>(n);
    outY /= static_cast<double>(n);
}

double PointerPinchRatio(const std::vector<TPointerEntry>& pointers)
{
    if (pointers.size() < 2)
        return 1.0;
    const TPointerEntry& a = pointers[0];
    const TPointerEntry& b = pointers[1];
    const double before = std::hypot(a.startX - b.startX, a.startY - b.startY);
    const double now = std::hypot(a.x - b.x, a.y - b.y);
    // Fingers 100 apart at the start and 150 now give 1.5.
    return before > 0.0 && now > 0.0 ? now / before : 1.0;
}

} // namespace vorn
