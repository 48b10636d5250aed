#include "engine/view/brush_cursor.h"

#include "engine/image/image32.h"
#include "engine/image/line_draw.h"
#include "engine/support/clip.h"
#include "engine/support/numeric.h"

#include <cmath>

namespace vorn {

void DrawAntialiasedDisc(CImage32& image, const TDiscStyle& disc, double cx, double cy, double r)
{
    if (r <= 0.0 || disc.samples < 1)
        return;
    TRect area(static_cast<int>(cx - r), static_cast<int>(cy - r), static_cast<int>(2 * r + 2),
               static_cast<int>(2 * r + 2));
    if (!ClipRectToSize(TSize{image.width, image.height}, area))
        return;
    const int n = disc.samples;
    const auto limit = static_cast<std::int64_t>(r * n);
    const std::int64_t limit2 = limit * limit;
    const auto corner = static_cast<std::int64_t>(32 * r);
    const std::int64_t corner2 = corner * corner;
    const int total = n * n;
    auto blend = [&](int x, int y, int alpha) {
        if (disc.blendNormal)
            image.BlendPixel(x, y, disc.colour, static_cast<std::uint8_t>(alpha));
        else
            image.BlendPixelInside(x, y, disc.colour, static_cast<std::uint8_t>(alpha));
    };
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
                    blend(x, y, disc.opacity);
                    continue;
                }
            }
            int hits = 0;
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    const auto px = static_cast<std::int64_t>(std::floor((x - cx) * n)) + i * disc.stepX;
                    const auto py = static_cast<std::int64_t>(std::floor((y - cy) * n)) + j * disc.stepY;
                    hits += px * px + py * py < limit2 ? 1 : 0;
                }
            }
            int coverage = hits * 255 / total;
            if (!disc.antiAlias) {
                if (coverage < 128)
                    continue;
                coverage = 255;
            }
            if (coverage > 0)
                blend(x, y, disc.opacity * coverage / 255);
        }
    }
}

void DrawCircleOutline(CImage32& image, int cx, int cy, double r, TBpp32 colour, std::uint8_t opacity)
{
    if (r <= 0.0)
        return;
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
    TDiscStyle disc;
    if (r > 0.0 && r <= 1000.0)
        DrawAntialiasedDisc(image, disc, cx, cy, r);
    disc.colour = 0xffffffffu;
    if (r - 1.0 > 0.0 && r - 1.0 <= 1000.0)
        DrawAntialiasedDisc(image, disc, cx, cy, r - 1.0);
}

} // namespace vorn
