/*
 * Blends the pixels of a round dab with pixels of the same layer taken from a wrapped offset. The
 * 8-bit and 1-bit entry points share one template, which takes the dab's bounds from DabRect and
 * walks them row by row. A pixel's strength comes from the opacity, the soft profile or the noise
 * test; edge coverage and the mask then reduce it, and what is left is the opacity of one
 * BlendPixel. Reads and writes go to the same image, so the scan order is part of the result.
 */
#include "engine/brush/offset_copy.h"

#include "engine/brush/dab_coverage.h"
#include "engine/brush/dab_render.h"

#include <cstdint>
#include <vector>

namespace vorn {

namespace {

// p modulo n in 0..n-1, also for negative p.
int Wrap(int p, int n)
{
    // The remainder takes the sign of p: -3 % 10 is -3, which becomes 7.
    const int m = p % n;
    return m < 0 ? m + n : m;
}

// Edge coverage from the 16 points (4X + i - trunc(4x), 4Y + j - trunc(4y)),
// i, j = 0..3, strictly inside trunc(4r); -1 when the pixel is skipped.
int SixteenPointCoverage(int X, int Y, double x, double y, double r, bool antialias)
{
    const std::int64_t r4 = static_cast<std::int64_t>(4.0 * r);
    const std::int64_t bx = 4LL * X - static_cast<std::int64_t>(4.0 * x);
    const std::int64_t by = 4LL * Y - static_cast<std::int64_t>(4.0 * y);
    int s = 0;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            s += (bx + i) * (bx + i) + (by + j) * (by + j) < r4 * r4;
    if (antialias)
        return (255 * s) >> 4;
    // 255 * 9 = 2295 passes and 255 * 8 = 2040 does not, so without antialiasing at least 9 of the
    // 16 points must be inside.
    return 255 * s >= 2048 ? 255 : -1;
}

template <class TTile>
bool OffsetCopyDab(TiledImage<TTile>& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double x,
                   double y, double r, const TDabParams8& params, int dx, int dy)
{
    TRect rect;
    if (!DabRect(target.width, target.height, x, y, r, rect))
        return false;
    const bool soft = params.softEdge != 0;
    const bool grain = params.grain != 0;
    const int alpha = params.opacity;
    const std::vector<int> profile = soft ? BuildSoftEdgeProfile(r, alpha, 1.0) : std::vector<int>();
    const std::int64_t r32 = static_cast<std::int64_t>(32.0 * r);
    const std::int64_t v = r32 * r32;
    const std::int64_t x32 = static_cast<std::int64_t>(32.0 * x);
    const std::int64_t y32 = static_cast<std::int64_t>(32.0 * y);
    const std::int64_t profileN = static_cast<std::int64_t>(4.0 * r);
    const bool small = r <= 3.0;

    for (int Y = rect.y; Y < rect.y + rect.height; ++Y)
        for (int X = rect.x; X < rect.x + rect.width; ++X) {
            // Small dabs keep k at 1, so they are never whole and always take the sixteen-point
            // test. For larger ones k counts the pixel corners inside the circle, and a hard dab
            // skips the edge test at 4.
            int k = 1;
            if (!small) {
                const std::int64_t ax = 32LL * X - x32, ay = 32LL * Y - y32;
                k = 0;
                for (int cy = 0; cy <= 32; cy += 32)
                    for (int cx = 0; cx <= 32; cx += 32)
                        k += (ax + cx) * (ax + cx) + (ay + cy) * (ay + cy) < v;
                if (k == 0)
                    continue;
            }
            int c = 0;
            bool whole = false;
            if (!soft) {
                // With grain the opacity decides which pixels pass the noise test, and those that
                // pass are drawn at 255.
                if (grain && alpha < NoiseAt(X, Y))
                    continue;
                c = grain ? 255 : alpha;
                whole = k == 4;
            } else {
                const std::int64_t sx = x32 - 32LL * X - 4, sy = y32 - 32LL * Y - 4;
                const std::int64_t d2 = sx * sx + sy * sy;
                // v / 256 is 0 for r below 0.5 and would divide by zero in the index below.
                if (!(d2 < v && v / 256 != 0))
                    continue;
                // The index follows the squared distance: for r = 10 and a point 5 pixels out, 100
                // * 40 / 400 gives entry 10.
                c = profile[static_cast<std::size_t>((d2 / 256) * profileN / (v / 256))];
                if (c == 0)
                    continue;
                if (grain) {
                    if (c < NoiseAt(X, Y))
                        continue;
                    c = 255;
                }
                whole = !small;
            }
            int opacity = c;
            if (!whole) {
                const int coverage = SixteenPointCoverage(X, Y, x, y, r, params.antialias != 0);
                if (coverage < 0)
                    continue;
                opacity = coverage * c / 255;
            }
            if (mask) {
                const int mx = X + maskOffsetX, my = Y + maskOffsetY;
                const bool inside = mx >= 0 && my >= 0 && mx < mask->width && my < mask->height;
                opacity = opacity * (inside ? mask->GetPixel(mx, my) : 0) / 255;
            }
            // c enters a second time: with c = 200 a whole, unmasked pixel gets 200 * 200 / 255 =
            // 156.
            opacity = opacity * c / 255;
            if (opacity == 0)
                continue;
            const auto source = target.GetPixel(Wrap(X + dx, target.width), Wrap(Y + dy, target.height));
            target.BlendPixel(X, Y, source, static_cast<std::uint8_t>(opacity));
        }
    return true;
}

} // namespace

bool OffsetCopyDab8(TiledImage8& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double x,
                    double y, double r, const TDabParams8& params, int dx, int dy)
{
    return OffsetCopyDab(target, mask, maskOffsetX, maskOffsetY, x, y, r, params, dx, dy);
}

bool OffsetCopyDab1(TiledImage1& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double x,
                    double y, double r, const TDabParams8& params, int dx, int dy)
{
    return OffsetCopyDab(target, mask, maskOffsetX, maskOffsetY, x, y, r, params, dx, dy);
}

} // namespace vorn
