/*
 * Blends round marks into an image: a disc weighted by pixel coverage, a ring made of short line
 * segments, and a cursor that combines two of either kind. The cursor picks rings or discs by
 * radius and relies on drawing order, since the second shape covers part of the first. Nothing is
 * kept between calls.
 */
#include "engine/view/brush_cursor.h"

#include "engine/view/disc_coverage.h"

#include "engine/image/image32.h"
#include "engine/image/line_draw.h"
#include "engine/support/clip.h"
#include "engine/support/numeric.h"

#include <cmath>

namespace vorn {

void DrawAntialiasedDisc(CImage32& image, const TDiscStyle& disc, double cx, double cy, double r)
{
    ForEachDiscPixel(image.width, image.height, cx, cy, r, disc.samples, disc.stepX, disc.stepY, disc.antiAlias,
                     [&](int x, int y, int coverage) {
                         // Coverage scales the opacity: opacity 100 at coverage 128 gives 12800 /
                         // 255, so alpha 50.
                         const auto alpha = static_cast<std::uint8_t>(disc.opacity * coverage / 255);
                         if (disc.blendNormal)
                             image.BlendPixel(x, y, disc.colour, alpha);
                         else
                             image.BlendPixelInside(x, y, disc.colour, alpha);
                     });
}

void DrawCircleOutline(CImage32& image, int cx, int cy, double r, TBpp32 colour, std::uint8_t opacity)
{
    if (r <= 0.0)
        return;
    // Radius 10 gives 94 segments of about 0.67 pixel each; the floor of 8 keeps tiny circles
    // closed and round.
    const int points = std::max(8, static_cast<int>(3.0 * kPi * r));
    const double ox = cx + 0.5;
    const double oy = cy + 0.5;
    double px = ox + r;
    double py = oy;
    for (int i = 1; i <= points; ++i) {
        const double a = 2.0 * kPi * i / points;
        const double qx = ox + r * std::cos(a);
        const double qy = oy + r * std::sin(a);
        (void)DrawLine32(image, px, py, qx, qy, colour, opacity);
        px = qx;
        py = qy;
    }
}

void DrawCursorCircle(CImage32& image, int cx, int cy, double r)
{
    if (r > 4.0) {
        DrawCircleOutline(image, cx, cy, r - 1.0, 0xffffffffu, 255);
        DrawCircleOutline(image, cx, cy, r, 0xff000000u, 255);
        return;
    }
    // The black disc goes first and the white one, a pixel smaller, over it, which leaves the rim.
    // At radius 1 or less only the black disc is drawn.
    TDiscStyle disc;
    if (r > 0.0 && r <= 1000.0)
        DrawAntialiasedDisc(image, disc, cx, cy, r);
    disc.colour = 0xffffffffu;
    if (r - 1.0 > 0.0 && r - 1.0 <= 1000.0)
        DrawAntialiasedDisc(image, disc, cx, cy, r - 1.0);
}

} // namespace vorn
