/*
 * Fills a quadrilateral on a tiled plane with a resampled image, one row span at a time. MapQuad
 * does the geometry and clipping, then hands each selected pixel's 16.16 source position to a
 * sampling callback and the result to a blending callback. The two public functions differ only in
 * those callbacks: one blends the sampled colour, the other uses the sample as the opacity of the
 * value 255. Nothing is kept between calls.
 */
#include "engine/brush/roller_map.h"

#include "engine/brush/tip_transform.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

constexpr double kMaxSlope = 1000.0;

template <class TPlane, class TSample, class TBlend>
bool MapQuad(TPlane& plane, const TiledImage8* selection, int offsetX, int offsetY, const TMapQuad& quad,
             TSample&& sample, TBlend&& blend)
{
    if (quad.count < 3)
        return false;
    TMapEdgeList edges;
    double minY = quad.vertices[0].y;
    double maxY = quad.vertices[0].y;
    for (int i = 0; i < quad.count; ++i) {
        edges.Add(&quad.vertices[i], &quad.vertices[(i + 1) % quad.count]);
        minY = std::min(minY, quad.vertices[i].y);
        maxY = std::max(maxY, quad.vertices[i].y);
    }
    // A NaN in the first vertex survives min and max, and casting it to int would be undefined.
    if (!(minY == minY) || !(maxY == maxY))
        return true;
    const int firstRow = static_cast<int>(std::clamp(minY, 0.0, plane.height - 1.0));
    const int lastRow = static_cast<int>(std::clamp(maxY, 0.0, plane.height - 1.0));
    for (int y = firstRow; y <= lastRow; ++y) {
        double xs[2];
        double us[2];
        double vs[2];
        int found = 0;
        for (int e = 0; e < edges.count && found < 2; ++e) {
            if (edges.IntersectRowExact(e, y + 0.5, xs[found], us[found], vs[found]))
                ++found;
        }
        // Equal crossings would make the slopes below divide by zero.
        if (found < 2 || xs[0] == xs[1])
            continue;
        int lo = xs[0] < xs[1] ? 0 : 1;
        double xl = xs[lo];
        double ul = us[lo];
        double vl = vs[lo];
        const double xr = xs[1 - lo];
        if ((xl <= 0.0 && xr <= 0.0) || (xl >= plane.width && xr >= plane.width))
            continue;
        const double dudx = (us[1 - lo] - ul) / (xr - xl);
        const double dvdx = (vs[1 - lo] - vl) / (xr - xl);
        // Written as a negation so that a NaN slope skips the row as well.
        if (!(std::fabs(dudx) <= kMaxSlope) || !(std::fabs(dvdx) <= kMaxSlope))
            continue;
        if (xl < 0.0) {
            // With xl = -4 and dudx = 0.5, ul moves on by 2, so clipping at the left edge does not
            // shift the image.
            ul += -xl * dudx;
            vl += -xl * dvdx;
            xl = 0.0;
        }
        const double fracL = xl - std::trunc(xl);
        const int start = static_cast<int>(xl) + (fracL > 0.5 ? 1 : 0);
        const double right = std::min(xr, static_cast<double>(plane.width));
        const int end = static_cast<int>(right) + (right - std::trunc(right) >= 0.5 ? 1 : 0);
        // Distance from xl to the centre of pixel start: 3.25 starts at pixel 3, 0.25 away; 3.75
        // starts at pixel 4, 0.75 away.
        const double centre = fracL > 0.5 ? 1.5 - fracL : 0.5 - fracL;
        // Subtracting half a pixel turns an edge-based position into one counted from pixel
        // centres: u = 0.5 becomes 0.
        std::int64_t u = static_cast<std::int64_t>((ul + centre * dudx) * 65536.0) - 0x8000;
        std::int64_t v = static_cast<std::int64_t>((vl + centre * dvdx) * 65536.0) - 0x8000;
        const std::int64_t du = static_cast<std::int64_t>(dudx * 65536.0);
        const std::int64_t dv = static_cast<std::int64_t>(dvdx * 65536.0);
        // u and v step in the loop header, so pixels skipped by the selection still advance them.
        for (int x = start; x < std::min(end, plane.width); ++x, u += du, v += dv) {
            int weight = 255;
            if (selection) {
                const int s = selection->GetPixel(x + offsetX, y + offsetY);
                if (s == 0)
                    continue;
                weight = s;
            }
            blend(x, y, sample(u, v), weight);
        }
    }
    return true;
}

} // namespace

bool MapQuadToTiled32(TiledImage32& plane, const CImage32& source, const TiledImage8* selection, int offsetX,
                      int offsetY, const TMapQuad& quad, const TMapQuadParams& params)
{
    return MapQuad(
        plane, selection, offsetX, offsetY, quad,
        [&](std::int64_t u, std::int64_t v) {
            if (params.wrap)
                return SampleBilinearWrapImage32(source, u, v);
            // Starting from 0 makes a position for which the sampler writes nothing count as
            // transparent, and the blend step drops it.
            TBpp32 p = 0;
            SampleBilinearImage32At(source, u, v, p);
            return p;
        },
        [&](int x, int y, TBpp32 colour, int weight) {
            const int op = params.opacity * weight / 255;
            if (op > 0 && (colour >> 24) != 0)
                plane.BlendPixel(x, y, colour, static_cast<std::uint8_t>(op));
        });
}

bool MapQuadToTiled8(TiledImage8& plane, const CImage8& source, const TiledImage8* selection, int offsetX,
                     int offsetY, const TMapQuad& quad, const TMapQuadParams& params)
{
    return MapQuad(
        plane, selection, offsetX, offsetY, quad,
        [&](std::int64_t u, std::int64_t v) -> int {
            if (params.wrap)
                return SampleBilinearWrapImage8(source, u, v);
            TBpp8 p = 0;
            SampleBilinearImage8(source, u, v, p);
            return p;
        },
        [&](int x, int y, int sample, int weight) {
            // Each division truncates: sample 200 at opacity 128 gives 100, and a weight of 128
            // then gives 50.
            const int op = sample * params.opacity / 255 * weight / 255;
            if (op > 0)
                plane.BlendPixel(x, y, 255, static_cast<std::uint8_t>(op));
        });
}

} // namespace vorn
