#include "engine/image/line_draw.h"

#include "engine/image/image32.h"
#include "engine/support/clip.h"

#include <algorithm>
#include <cmath>

namespace vorn {

bool DrawLine32(CImage32& image, double x0, double y0, double x1, double y1, TBpp32 colour, std::uint8_t opacity)
{
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    bool swapped = false;
    bool xMajor = true;
    if (!ClipLine(x0, y0, x1, y1, TRect(0, 0, image.width, image.height), swapped, xMajor))
        return false;
    // Walk from the start of the major axis; the clipped far end may lie on
    // the right or bottom edge, where BlendPixel skips the pixel.
    const double a0 = xMajor ? x0 : y0;
    const double a1 = xMajor ? x1 : y1;
    const double b0 = xMajor ? y0 : x0;
    const double b1 = xMajor ? y1 : x1;
    const double slope = a1 == a0 ? 0.0 : (b1 - b0) / (a1 - a0);
    const int count = static_cast<int>(a1) - static_cast<int>(a0) + 1;
    const int first = static_cast<int>(a0 + 0.5);
    double b = b0;
    // Clipping shortens the major axis only, so the minor coordinate may lie
    // far outside the image; such points are skipped before conversion.
    const double minorLimit = xMajor ? image.height : image.width;
    for (int k = 0; k < count; ++k, b += slope) {
        if (b + 0.5 < -1.0 || b + 0.5 >= minorLimit + 1.0)
            continue;
        const int minor = static_cast<int>(b + 0.5);
        if (xMajor)
            image.BlendPixel(first + k, minor, colour, opacity);
        else
            image.BlendPixel(minor, first + k, colour, opacity);
    }
    return true;
}

bool DrawRectOutline32(CImage32& image, int x, int y, int w, int h, TBpp32 colour, std::uint8_t opacity)
{
    const double left = x;
    const double top = y;
    const double right = static_cast<double>(x) + std::max(w - 1, 1);
    const double bottom = static_cast<double>(y) + std::max(h - 1, 1);
    DrawLine32(image, left, top, right, top, colour, opacity);
    DrawLine32(image, left, bottom, right, bottom, colour, opacity);
    DrawLine32(image, left, top + 1, left, bottom - 1, colour, opacity);
    return DrawLine32(image, right, top + 1, right, bottom - 1, colour, opacity);
}

} // namespace vorn
