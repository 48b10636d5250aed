/*
 * Draws a direction picker: a mark built around the origin by needle() or arrow() is turned, moved
 * to the picture's centre and filled by draw().
 */
#include "ui/dialogs/direction_dial.h"

#include "engine/image/image32.h"
#include "engine/image/polygon_fill_points.h"
#include "engine/support/polygon_fill.h"
#include "engine/view/brush_cursor.h"

#include <cmath>

namespace direction_dial {

void draw(vorn::CImage32& image, const vorn::TPointList& mark, double angle)
{
    image.Fill(0xffffffffu);
    // Integer division puts the centre on a whole pixel: a width of 65 gives 32.
    const double cx = image.width / 2;
    const double cy = image.height / 2;
    const double r = 0.45 * image.width;
    if (r > 0.0 && r <= 1000.0) {
        vorn::TDiscStyle disc;
        disc.colour = 0xffc0c0c0u;
        vorn::DrawAntialiasedDisc(image, disc, cx, cy, r);
    }
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    vorn::TPointList turned;
    // Rotates, then shifts. In a 100 x 100 picture the arrow's tip (35, 0) at a quarter turn lands
    // on (50, 85), below the centre, as y grows downwards.
    for (std::size_t i = 0; i < mark.Size(); ++i)
        turned.Push(mark[i].x * c - mark[i].y * s + cx, mark[i].x * s + mark[i].y * c + cy);
    vorn::TPolygonFill options;
    options.antialias = true;
    options.supersample = true;
    // Fewer than three points or a mark off the picture: nothing to draw.
    (void)vorn::FillPolygonPoints32(image, turned, 0xffffffffu, 255, options);
}

// Symmetric about the origin, so a half turn looks the same.
vorn::TPointList needle(int width)
{
    vorn::TPointList points;
    points.Push(0.0, -0.05 * width);
    points.Push(0.35 * width, 0.0);
    points.Push(0.0, 0.05 * width);
    points.Push(-0.35 * width, 0.0);
    return points;
}

vorn::TPointList arrow(int width)
{
    const double length = 0.35 * width;
    const double half = 0.05 * width;
    vorn::TPointList points;
    // The back edge at half the tip's distance puts the triangle's centroid on the turning centre.
    points.Push(-length / 2, -half);
    points.Push(length, 0.0);
    points.Push(-length / 2, half);
    return points;
}

} // namespace direction_dial
