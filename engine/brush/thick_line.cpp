/*
 * Draws a straight line as a run of overlapping squares, with one template behind the entry points
 * for both stores. The end points are checked for range, then clipped to the store, and the walk
 * from the clipped start stamps a square at each step. Each stamp tests its pixels against the
 * store and the optional mask, so squares may hang over either edge.
 */
#include "engine/brush/thick_line.h"

#include "engine/support/clip.h"
#include "engine/support/numeric.h"

#include <cmath>

namespace vorn {

namespace {

// Five stamps per pixel of length: the squares overlap heavily, trading
// repeated writes for a loop without gaps at any angle.
constexpr double kStepsPerPixel = 5.0;
// Far inside the int range, which leaves room to add a width. The negated comparison in
// DrawThickLine rejects NaN as well.
constexpr double kCoordinateLimit = 1e8;

template <class TTile>
void StampSquare(TiledImage<TTile>& plane, int left, int top, int width, int value, int opacity,
                 const TiledImage8* mask, int maskOffsetX, int maskOffsetY)
{
    for (int y = top; y < top + width; ++y)
        for (int x = left; x < left + width; ++x) {
            if (x < 0 || y < 0 || x >= plane.width || y >= plane.height)
                continue;
            int strength = opacity;
            if (mask) {
                const int mx = x + maskOffsetX, my = y + maskOffsetY;
                if (mx < 0 || my < 0 || mx >= mask->width || my >= mask->height)
                    continue;
                // A mask value of 128 at opacity 200 gives 25600 / 255 = 100. A pixel is blended
                // once for each square that covers it.
                strength = mask->GetPixel(mx, my) * opacity / 255;
            }
            if (strength <= 0)
                continue;
            plane.BlendPixel(x, y, static_cast<typename TiledImage<TTile>::Pixel>(value),
                             static_cast<std::uint8_t>(strength > 255 ? 255 : strength));
        }
}

template <class TTile>
bool DrawThickLine(TiledImage<TTile>& plane, double x1, double y1, double x2, double y2, int width, int value,
                   int opacity, const TiledImage8* mask, int maskOffsetX, int maskOffsetY)
{
    // The minor axis is not clipped: coordinates this far out could not be
    // truncated to a pixel position.
    for (double v : {x1, y1, x2, y2})
        if (!(std::fabs(v) < kCoordinateLimit))
            return false;
    bool swapped = false, xMajor = true;
    if (!ClipLine(x1, y1, x2, y2, TRect(0, 0, plane.width, plane.height), swapped, xMajor))
        return false;
    double len = Length(x2 - x1, y2 - y1);
    // Avoids dividing by zero: both steps become 0 and the strict test below ends the walk after
    // one square.
    if (len == 0.0)
        len = 0.1;
    const double stepX = (x2 - x1) / len / kStepsPerPixel;
    const double stepY = (y2 - y1) / len / kStepsPerPixel;
    double x = x1, y = y1;
    for (;;) {
        if (width > 0)
            StampSquare(plane, static_cast<int>(x), static_cast<int>(y), width, value, opacity, mask, maskOffsetX,
                        maskOffsetY);
        x += stepX;
        y += stepY;
        // Needs the clipped ends in ascending order on the major axis; otherwise the first step
        // would end the walk. From x 0 to 1 the step is 0.2, with squares at 0, 0.2, 0.4, 0.6 and
        // 0.8.
        const bool inside = xMajor ? (x1 < x && x < x2) : (y1 < y && y < y2);
        if (!inside)
            break;
    }
    return true;
}

} // namespace

bool DrawThickLineTiled8(TiledImage8& plane, double x1, double y1, double x2, double y2, int width, int value,
                         int opacity, const TiledImage8* mask, int maskOffsetX, int maskOffsetY)
{
    return DrawThickLine(plane, x1, y1, x2, y2, width, value, opacity, mask, maskOffsetX, maskOffsetY);
}

bool DrawThickLineTiled1(TiledImage1& plane, double x1, double y1, double x2, double y2, int width, int value,
                         int opacity, const TiledImage8* mask, int maskOffsetX, int maskOffsetY)
{
    return DrawThickLine(plane, x1, y1, x2, y2, width, value, opacity, mask, maskOffsetX, maskOffsetY);
}

} // namespace vorn
