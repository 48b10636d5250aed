/*
 * Draws two-tone guide lines and thin circles into a 32-bit image and works out the box of a shape
 * drag. The functions keep no state between calls and do not call each other.
 */
#include "engine/view/rubber_band.h"

#include "engine/image/image32.h"
#include "engine/image/line_draw.h"
#include "engine/support/numeric.h"

#include <cmath>
#include <cstdlib>

namespace vorn {

void DrawGuideLine32(CImage32& image, double x0, double y0, double x1, double y1, TBpp32 colour1, TBpp32 colour2,
                     std::uint8_t opacity)
{
    (void)DrawLine32(image, x0, y0, x1, y1, colour1, opacity);
    if (std::abs(x0 - x1) > std::abs(y0 - y1))
        (void)DrawLine32(image, x0, y0 + 1.0, x1, y1 + 1.0, colour2, opacity);
    else
        (void)DrawLine32(image, x0 + 1.0, y0, x1 + 1.0, y1, colour2, opacity);
}

int DrawCircleOutline32(CImage32& image, double cx, double cy, double radius, TBpp32 colour, std::uint8_t opacity)
{
    // The factor is 3π, or 1.5 samples per pixel of circumference, so neighbouring samples lie
    // about two thirds of a pixel apart and skip no row or column. Radius 10 gives 94 samples;
    // radius 0.1 truncates to 0.
    const int n = static_cast<int>(radius * 9.42477796076938);
    if (n <= 0)
        return 0;
    const double step = 6.283185307179586 / n;
    double prevX = 0.0;
    double prevY = 0.0;
    bool prevVertical = true;
    int firstX = 0;
    int firstY = 0;
    int plotted = 0;
    for (int i = 0; i <= n; ++i) {
        const double t = i * step;
        const double px = cx + 0.5 + std::cos(t) * radius;
        const double py = cy + 0.5 + std::sin(t) * radius;
        const int ix = static_cast<int>(px);
        const int iy = static_cast<int>(py);
        const bool vertical = std::abs(py - prevY) > std::abs(px - prevX);
        bool plot = false;
        if (i == 0) {
            firstX = ix;
            firstY = iy;
            plot = true;
        } else if (ix == firstX && iy == firstY) {
            // The walk closes on its starting pixel; blending there twice would show at partial
            // opacity.
            continue;
        } else if (!vertical) {
            plot = prevVertical || ix != static_cast<int>(prevX);
        } else {
            plot = !prevVertical || iy != static_cast<int>(prevY);
        }
        if (plot) {
            image.BlendPixel(ix, iy, colour, opacity);
            ++plotted;
        }
        prevX = px;
        prevY = py;
        prevVertical = vertical;
    }
    return plotted;
}

TDragBox MakeDragBox(double ax, double ay, double bx, double by, bool square, bool fromCentre)
{
    TDragBox box{ax, ay, bx - ax, by - ay};
    if (square)
        SignedMaxAbs(box.w, box.h);
    // This must follow the square step, so the doubled sides stay equal. Without square, a drag
    // from (10, 10) to (14, 7) gives corner (6, 13) and size (8, -6).
    if (fromCentre) {
        box.x -= box.w;
        box.y -= box.h;
        box.w *= 2.0;
        box.h *= 2.0;
    }
    return box;
}

} // namespace vorn
