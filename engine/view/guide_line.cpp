/*
 * Blends a one-pixel line into an image, walking whole steps along the longer axis and working out
 * the other coordinate at each. Clipping narrows the range of steps and never moves the line
 * itself, so a line reaching far outside costs only its visible part.
 */
#include "engine/view/guide_line.h"

#include "engine/image/image32.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorn {

void PlotLine32(CImage32& image, double x0, double y0, double x1, double y1, TBpp32 colour, std::uint8_t opacity,
                const TRect& area)
{
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    const bool xMajor = std::fabs(x1 - x0) > std::fabs(y1 - y0);
    double a0 = xMajor ? x0 : y0;
    double a1 = xMajor ? x1 : y1;
    double b0 = xMajor ? y0 : x0;
    double b1 = xMajor ? y1 : x1;
    // Both coordinates swap together, so the walk always goes upwards.
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    TRect bounds;
    bounds.SetIntersection(area, TRect(0, 0, image.width, image.height));
    if (bounds.width <= 0 || bounds.height <= 0)
        return;
    const double low = xMajor ? bounds.x : bounds.y;
    const double high = low + (xMajor ? bounds.width : bounds.height);
    const double minorLow = xMajor ? bounds.y : bounds.x;
    const double minorHigh = minorLow + (xMajor ? bounds.height : bounds.width);
    const double slope = a1 == a0 ? 0.0 : (b1 - b0) / (a1 - a0);
    // An axis range of 2.3 to 7.8 covers pixels 2 to 7.
    const double first = std::floor(a0 + 0.5);
    const double last = std::floor(a1);
    const double from = std::max(first, low);
    const double to = std::min(last, high - 1.0);
    for (double a = from; a <= to; a += 1.0) {
        // Counting from the unclipped first step keeps the pixel the same whatever area is given.
        const double minor = std::floor(b0 + (a - first) * slope + 0.5);
        if (minor < minorLow || minor >= minorHigh)
            continue;
        if (xMajor)
            image.BlendPixel(static_cast<int>(a), static_cast<int>(minor), colour, opacity);
        else
            image.BlendPixel(static_cast<int>(minor), static_cast<int>(a), colour, opacity);
    }
}

} // namespace vorn
