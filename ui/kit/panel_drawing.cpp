/*
 * Draws discs, gradients, scaled icons and 8-bit coverage images straight into the pixels of
 * 32-bit images. The fills and the blit clip to the target before their loops start, and unusable
 * input is refused with false before any pixel changes. Both gradient functions go through
 * TGradientGeometry: Prepare must succeed before Position turns a point into a place along the
 * line and Index turns that into a table slot. Besides the image, the one thing that outlives a
 * call is the colour table FillGradientTable32 can hand to its caller.
 */
#include "ui/kit/panel_drawing.h"

#include "engine/blend/row_blend.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/support/clip.h"
#include "engine/support/interface_style.h"
#include "engine/support/memory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace vorn {

namespace {

// Coordinates beyond this magnitude are refused: they could not reach an
// image, and their products must stay inside 64-bit integers.
constexpr double kCoordinateLimit = 1073741824.0;
constexpr int kTableEntries = 65536;

bool Finite(double a, double b, double c, double d)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

} // namespace

// --- Disc -------------------------------------------------------------------------------------

bool FillDiscOp32(CImage32& image, const TDiscStyle& style, double cx, double cy, double radius)
{
    // NaN and infinity have to stop here, since converting them to integers further down is
    // undefined in C++. A radius of 0 passes, yet no sample can lie strictly inside it, so its
    // coverage is 0.
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius) || radius < 0.0)
        return false;
    if (std::fabs(cx) > kCoordinateLimit || std::fabs(cy) > kCoordinateLimit || radius > kCoordinateLimit)
        return false;
    // At least one sample and steps of at least 1 make the sampling loops end and keep the later
    // division by the samples taken away from zero.
    const int n = std::max(1, style.samples);
    const int stepX = std::max(1, style.stepX);
    const int stepY = std::max(1, style.stepY);

    // The 2 extra pixels make up for fractions lost to truncation: centre 10.5 and radius 4 give
    // columns 6 to 15, while the disc spans 6.5 to 14.5.
    TRect box(static_cast<int>(cx - radius), static_cast<int>(cy - radius), static_cast<int>(2.0 * radius + 2.0),
              static_cast<int>(2.0 * radius + 2.0));
    if (!ClipRectToSize(TSize{image.width, image.height}, box))
        return false;

    // Corner test in 1/32 pixel units, for discs large enough to have an
    // inside that needs no sub-sampling.
    const bool classify = radius > 3.0;
    const std::int64_t ex = static_cast<std::int64_t>(cx * 32.0);
    const std::int64_t ey = static_cast<std::int64_t>(cy * 32.0);
    const std::int64_t r32 = static_cast<std::int64_t>(radius * 32.0);
    const std::int64_t q32 = r32 * r32;
    // From here one unit is 1/n pixel. With n = 4 and cx = 10.3 the centre becomes 41, so pixel 12
    // starts at 48 - 41 = 7 and, with a step of 1, is sampled at 7, 8, 9 and 10.
    const std::int64_t cxn = static_cast<std::int64_t>(cx * n);
    const std::int64_t cyn = static_cast<std::int64_t>(cy * n);
    const std::int64_t rn = static_cast<std::int64_t>(radius * n);
    const std::int64_t qn = rn * rn;
    auto inside32 = [q32](std::int64_t dx, std::int64_t dy) { return dx * dx + dy * dy < q32; };

    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            int coverage = -1;
            if (classify) {
                const std::int64_t left = 32 * std::int64_t{x} - ex;
                const std::int64_t right = left + 32;
                const std::int64_t top = 32 * std::int64_t{y} - ey;
                const std::int64_t bottom = top + 32;
                const int corners = inside32(left, top) + inside32(right, top) + inside32(left, bottom)
                                    + inside32(right, bottom);
                // A disc is convex, so four corners inside put the whole pixel inside. With none
                // inside, at most the rim's slight bulge between two corners can enter the pixel,
                // about 0.04 pixel at radius 3 and less for larger discs. One to three corners
                // leave coverage at -1, which sends the pixel to sampling.
                if (corners == 4)
                    coverage = 255;
                else if (corners == 0)
                    continue;
            }
            if (coverage < 0) {
                const std::int64_t dx0 = std::int64_t{n} * x - cxn;
                const std::int64_t dy0 = std::int64_t{n} * y - cyn;
                int inside = 0;
                int taken = 0;
                for (int b = 0; b < n; b += stepY) {
                    const std::int64_t dy = dy0 + b;
                    for (int a = 0; a < n; a += stepX) {
                        const std::int64_t dx = dx0 + a;
                        inside += dx * dx + dy * dy < qn ? 1 : 0;
                        ++taken;
                    }
                }
                // Dividing by the samples taken, not n * n, lets full coverage reach 255 when the
                // steps skip some. With 16 taken, 8 inside give 127, which drops the pixel when
                // anti-aliasing is off, while 9 give 143, which is raised to 255.
                coverage = inside * 255 / taken;
                if (!style.antiAlias) {
                    if (coverage < 128)
                        continue;
                    coverage = 255;
                }
            }
            const auto opacity = static_cast<std::uint8_t>(style.opacity * coverage / 255);
            if (style.blendNormal)
                image.BlendPixel(x, y, style.colour, opacity);
            else
                image.BlendPixelInside(x, y, style.colour, opacity);
        }
    }
    return true;
}

// --- Gradient fill ------------------------------------------------------------------------------

namespace {

// The line's parameters, prepared once per fill.
struct TGradientGeometry {
    long double x0 = 0;
    long double y0 = 0;
    long double length = 0;
    // Linear: Q = (K + px F + py G) x 65535.
    long double F = 0;
    long double G = 0;
    long double K = 0;
    int kind = 0;
    int mode = 0;

    bool Prepare(const TGradientLine& line)
    {
        if (!Finite(line.x0, line.y0, line.x1, line.y1))
            return false;
        for (double v : {line.x0, line.y0, line.x1, line.y1})
            if (std::fabs(v) > kCoordinateLimit)
                return false;
        // End points lose their fractions first, so a line from x = 10.2 to 10.9 at one height has
        // length 0 and is refused, which also keeps the divisions below valid.
        const auto X0 = static_cast<std::int64_t>(line.x0);
        const auto Y0 = static_cast<std::int64_t>(line.y0);
        const std::int64_t dx = static_cast<std::int64_t>(line.x1) - X0;
        const std::int64_t dy = static_cast<std::int64_t>(line.y1) - Y0;
        const std::int64_t squared = dx * dx + dy * dy;
        if (squared == 0)
            return false;
        x0 = static_cast<long double>(X0);
        y0 = static_cast<long double>(Y0);
        length = std::sqrt(static_cast<long double>(squared));
        const long double theta = std::atan2(static_cast<long double>(dy), static_cast<long double>(dx));
        const long double c = std::cos(-theta);
        const long double s = std::sin(-theta);
        // These project a point onto the line, giving 0 at its start and 1 at its end. From (10,
        // 0) to (110, 0), F is 0.01, G is 0 and K is -0.1, so x = 60 gives 0.5 and table position
        // 32767.
        F = c / length;
        G = -s / length;
        K = (-x0 * c + y0 * s) / length;
        kind = line.shape;
        mode = line.repeat;
        return true;
    }

    // The table position before the mode is applied.
    long double Position(long double px, long double py) const
    {
        if (kind == 0)
            return (K + px * F + py * G) * 65535.0L;
        const long double ddx = px - x0;
        const long double ddy = py - y0;
        if (ddx == 0 && ddy == 0)
            return 0;
        // The line's length is the radius at which the last entry is reached; its direction has no
        // effect.
        return std::sqrt(ddx * ddx + ddy * ddy) * 65535.0L / length;
    }

    int Index(long double q) const
    {
        if (kind != 0 && kind != 1)
            return 0;
        // Positions are bounded by the coordinate limit: no overflow here.
        const auto Q = static_cast<std::int64_t>(q);
        switch (mode) {
        case 1:
            // Repeats every 65536 positions, also below zero: 65636 gives 100 and -1 gives 65535.
            return static_cast<int>(Q & 0xffff);
        case 2: {
            const std::int64_t v = Q < 0 ? -Q : Q;
            // Odd periods run backwards: 70000 lies 4464 into the second one and gives 65535 -
            // 4464 = 61071.
            return static_cast<int>((v & 0x10000) ? 65535 - (v & 0xffff) : (v & 0xffff));
        }
        default:
            return Q < 0 ? 0 : Q > 65534 ? 65535 : static_cast<int>(Q);
        }
    }
};

// The mask value of a pixel of the mask; 0 outside it.
bool MaskAllows(const TiledImage8* mask, int x, int y)
{
    if (!mask)
        return true;
    if (x < 0 || y < 0 || x >= mask->width || y >= mask->height)
        return false;
    // The mask is a plain yes or no: a value of 1 lets the pixel through as fully as 255.
    return mask->GetPixel(x, y) != 0;
}

} // namespace

int GradientTableIndex(const TGradientLine& line, double px, double py)
{
    TGradientGeometry g;
    // A refused line gives 0, the same index as a point at the start.
    if (!g.Prepare(line))
        return 0;
    return g.Index(g.Position(px, py));
}

bool FillGradientTable32(CImage32& image, const TiledImage8* mask, const TRect& rect, int offsetX, int offsetY,
                         const TGradientLine& line, TBpp32** table)
{
    TGradientGeometry g;
    if (!table || !g.Prepare(line))
        return false;
    TBpp32* colours = *table;
    // A null *table is filled with 65536 zeroed entries that stay with the caller, even when the
    // area then misses the image. A table passed in needs that many entries too, as indexes reach
    // 65535.
    if (!colours) {
        colours = static_cast<TBpp32*>(Malloc(std::int64_t{kTableEntries} * sizeof(TBpp32)));
        if (!colours)
            return false;
        std::fill(colours, colours + kTableEntries, TBpp32{0});
        *table = colours;
    }
    // Pixels outside the image would be skipped one by one by the blend; the
    // loop visits only the part inside.
    TRect area = rect;
    if (!ClipRectToSize(TSize{image.width, image.height}, area))
        return true;
    for (int py = area.y; py < area.y + area.height; ++py) {
        const long double ey = static_cast<long double>(py) + offsetY;
        for (int px = area.x; px < area.x + area.width; ++px) {
            if (!MaskAllows(mask, px, py))
                continue;
            // Only the gradient position is shifted by the offsets; mask and image are both
            // addressed by the unshifted px and py.
            const TBpp32 c = colours[g.Index(g.Position(static_cast<long double>(px) + offsetX, ey))];
            if (line.keepAlpha)
                image.BlendPixelOpaque(px, py, c, 255);
            else
                image.BlendPixel(px, py, c, 255);
        }
    }
    return true;
}

// --- Icons and coverage blits --------------------------------------------------------------------

bool RescaleIcon32(CImage32& image, int width, int height)
{
    // One missing size replaces both: at a scale of 1.5 a 16 x 16 icon becomes 24 x 24, whatever
    // the other argument was.
    if (width <= 0 || height <= 0) {
        const double s = UiScale();
        width = std::max(1, static_cast<int>(s * image.width));
        height = std::max(1, static_cast<int>(s * image.height));
    }
    if (width == image.width && height == image.height)
        return true;
    CImage32 copy;
    if (!copy.Assign(image))
        return false;
    if (!image.Resize(width, height)) {
        // Taken back without a second allocation, which could leave 1 x 1.
        image.SwapPixels(copy);
        return false;
    }
    // Steps are source pixels per target pixel in 1/65536 units. Going from 16 to 32 gives 32768,
    // so column 5 reads source column 2; rounding down keeps the last column inside the source.
    const auto stepX = static_cast<std::uint32_t>(static_cast<std::uint64_t>(copy.width) * 65536 / width);
    const auto stepY = static_cast<std::uint32_t>(static_cast<std::uint64_t>(copy.height) * 65536 / height);
    // Doubling either side is enough to choose plain pixel copies for both directions.
    const bool nearest = copy.width * 2 <= width || copy.height * 2 <= height;
    for (int row = 0; row < height; ++row) {
        TBpp32* out = image.PixelPtr(0, row);
        if (!out)
            continue;
        for (int col = 0; col < width; ++col) {
            if (nearest) {
                const auto sx = static_cast<int>((std::uint64_t{static_cast<std::uint32_t>(col)} * stepX) >> 16);
                const auto sy = static_cast<int>((std::uint64_t{static_cast<std::uint32_t>(row)} * stepY) >> 16);
                out[col] = copy.GetPixel(sx, sy);
            } else {
                out[col] = AreaAverageSample32(copy, stepX, stepY, static_cast<std::uint32_t>(col),
                                               static_cast<std::uint32_t>(row));
            }
        }
    }
    return true;
}

bool BlitImage8To32(const TPaintOp32& op, CImage32& target, int x, int y, const CImage8& source)
{
    TBlitRect r;
    r.width = source.width;
    r.height = source.height;
    r.dstX = x;
    r.dstY = y;
    if (!ClipBlit(TSize{source.width, source.height}, TSize{target.width, target.height}, r))
        return false;
    if (r.width <= 0 || r.height <= 0)
        return false;
    for (int row = 0; row < r.height; ++row) {
        const std::uint8_t* src = source.ConstPixelPtr(r.srcX, r.srcY + row);
        TBpp32* dst = target.PixelPtr(r.dstX, r.dstY + row);
        // A row without a pointer on either side is passed over and the result stays true; false
        // means that clipping left nothing to draw.
        if (src && dst)
            BlendRow8To32(op, src, 0, dst, 0, r.width);
    }
    return true;
}

} // namespace vorn
