// The dot pen's line walk: five steps per pixel of length, a width x width
// square at each step, the strength the opacity or, with a mask, the mask
// value times it.
#include "engine/brush/segment_render.h"

#include "engine/support/clip.h"
#include <cmath>
namespace vorn {
namespace {
// Clips a line to the plane and stamps squares along what is left of it; the two functions below
// only fix the pixel type. The result is false when clipping leaves nothing, and true otherwise,
// even if the mask held back every pixel.
template <class T>
bool Walk(TiledImage<T>& plane, double x1, double y1, double x2, double y2, int width, int value, int opacity,
          const TiledImage8* mask, int mox, int moy)
{
    bool swapped = false;
    bool xMajor = false;
    if (!ClipLine(x1, y1, x2, y2, TRect(0, 0, plane.width, plane.height), swapped, xMajor))
        return false;
    double len = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // A single point would divide by zero. With 0.1 both steps become 0, and the loop stamps one
    // square and stops.
    if (len == 0.0)
        len = 0.1;
    const double sx = (x2 - x1) / len / 5.0;
    const double sy = (y2 - y1) / len / 5.0;
    double x = x1;
    double y = y1;
    for (;;) {
        if (width > 0) {
            const int bx = static_cast<int>(x);
            const int by = static_cast<int>(y);
            for (int j = 0; j < width; ++j)
                for (int i = 0; i < width; ++i) {
                    int s = opacity;
                    if (mask) {
                        const int mx = bx + i + mox, my = by + j + moy;
                        // Pixels outside the mask count as unselected and are skipped.
                        if (mx < 0 || my < 0 || mx >= mask->width || my >= mask->height)
                            continue;
                        // Integer division rounds down: a mask value of 100 at opacity 200 gives
                        // 78.
                        s = mask->GetPixel(mx, my) * opacity / 255;
                    }
                    if (s > 0)
                        plane.BlendPixel(bx + i, by + j, static_cast<typename TiledImage<T>::Pixel>(value),
                                         static_cast<std::uint8_t>(s));
                }
        }
        x += sx;
        y += sy;
        const double p = xMajor ? x : y, a = xMajor ? x1 : y1, b = xMajor ? x2 : y2;
        // Tested after stamping, so the start always gets a square, while the walk stops on
        // reaching the end coordinate of the longer axis. The two halves serve rising and falling
        // lines.
        if (!((p > a && p < b) || (p < a && p > b)))
            break;
    }
    return true;
}
}
bool DotLineSquares8(TiledImage8& plane, double x1, double y1, double x2, double y2, int width, int value,
                         int opacity, const TiledImage8* mask, int mox, int moy)
{
    return Walk(plane, x1, y1, x2, y2, width, value, opacity, mask, mox, moy);
}
bool DotLineSquares1(TiledImage1& plane, double x1, double y1, double x2, double y2, int width, int value,
                         int opacity, const TiledImage8* mask, int mox, int moy)
{
    return Walk(plane, x1, y1, x2, y2, width, value, opacity, mask, mox, moy);
}
}
