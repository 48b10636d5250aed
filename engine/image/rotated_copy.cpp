/*
 * Paints a rotated and scaled copy into a rectangle of the destination by walking the destination
 * pixels and looking each one up in the source, so none is skipped or visited twice. The public
 * functions pass a sampling function to RotateRows, the tiled ones through RotateTiled, which adds
 * the writer. RotateRows clips the rectangle, computes where each row starts in the source, then
 * only adds a constant 16.16 step per pixel. Nothing is kept between calls.
 */
#include "engine/image/rotated_copy.h"

#include "engine/image/bilinear.h"
#include "engine/image/image32.h"
#include "engine/image/rotated_copy_fixed.h"
#include "engine/image/rotated_copy_rect.h"
#include "engine/image/tiled_image.h"

#include <cmath>
#include <limits>

namespace vorn {
namespace {

using Fixed = TFixed64;

constexpr Fixed kOne = 65536;

bool InsideFixed(Fixed pos, int size)
{
    // For size 10 the last position inside is 655359, which shifts down to pixel 9.
    return pos >= 0 && (pos >> 16) < size;
}

// The samplers take 16.16 ints; a position they would refuse anyway, or one
// an int cannot hold, gives 0 without a call.
bool SamplerReaches(Fixed pos, int size)
{
    // Positions up to one whole pixel before the source still go to the sampler.
    return pos >= -kOne && pos <= std::numeric_limits<int>::max() && (pos >> 16) < size;
}

template <class TSrc>
auto NearestValue(const TSrc& src, Fixed u, Fixed v)
{
    using Pixel = decltype(src.GetPixel(0, 0));
    // Tested before the narrowing to int below: a position far outside may not fit one even after
    // the shift.
    if (!InsideFixed(u, src.width) || !InsideFixed(v, src.height))
        return Pixel{};
    return src.GetPixel(static_cast<int>(u >> 16), static_cast<int>(v >> 16));
}

// TPixel appears only in the return type, so callers have to name it.
template <class TSrc, class TPixel, class TSampler>
TPixel BilinearValue(const TSrc& src, Fixed u, Fixed v, TSampler sampler)
{
    TPixel out{};
    // The sampler's answer is dropped because out starts as zero, which the walk treats as nothing
    // to write.
    if (SamplerReaches(u, src.width) && SamplerReaches(v, src.height))
        (void)sampler(src, static_cast<int>(u), static_cast<int>(v), out);
    return out;
}

// Walks the destination rectangle row by row; sample(u, v) gives the source
// value at a 16.16 position, write(xx, yy, value) stores a non-zero one.
template <class TSample, class TWrite>
void RotateRows(int dstWidth, int dstHeight, double angle, double scale, const double* aspect, int x, int y,
                int w, int h, int cx, int cy, TProgressCallback progress, TSample sample, TWrite write)
{
    // Keeps the division below defined. A negative scale passes and turns the picture by a further
    // half turn.
    if (scale == 0.0 || !NormalizeClipRect(dstWidth, dstHeight, x, y, w, h))
        return;
    const double inv = 1.0 / scale;
    const double ax = aspect ? aspect[0] : 1.0;
    const double ay = aspect ? aspect[1] : 1.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // At angle 0 and scale 2 stepX is 32768, half a source pixel, so each source pixel is shown
    // twice across.
    const Fixed stepX = FixedStep(c * ax * inv * 65536.0);
    const Fixed stepY = FixedStep(s * ax * inv * 65536.0);
    // Taken from the clipped x, so clipping cuts the picture without shifting it. The halving is
    // in whole pixels: width 5 has its centre at 2.
    const double u = static_cast<double>(x - dstWidth / 2) * ax;
    for (int row = 0; row < h; ++row) {
        const int yy = y + row;
        const double v = static_cast<double>(yy - dstHeight / 2) * ay;
        // Starting each row afresh keeps the steps' truncation error from building up over rows.
        // The 0.5 aims at the pixel's middle: with u and v 0 and cx 20 the position is 20.5, read
        // as pixel 20.
        Fixed srcX = FixedPosition((c * u * inv - s * v * inv + cx + 0.5) * 65536.0);
        Fixed srcY = FixedPosition((s * u * inv + c * v * inv + cy + 0.5) * 65536.0);
        for (int xx = x; xx < x + w; ++xx) {
            const auto value = sample(srcX, srcY);
            // The whole word is compared, so a 32-bit pixel with zero alpha but some colour still
            // reaches write.
            if (value != 0)
                write(xx, yy, value);
            srcX += stepX;
            srcY += stepY;
        }
        ReportProgress(progress, row, h);
    }
}

template <class TTile, class TSample>
void RotateTiled(TiledImage<TTile>& dst, double angle, double scale, const double* aspect, int x, int y, int w,
                 int h, int cx, int cy, TProgressCallback progress, TSample sample)
{
    using Pixel = typename TiledImage<TTile>::Pixel;
    // The store's BlendPixel at full opacity is a plain store for 1- and
    // 8-bit tiles and the straight-alpha paint for 32-bit ones; it makes a
    // tile only when the value differs from the tile's fill.
    RotateRows(dst.width, dst.height, angle, scale, aspect, x, y, w, h, cx, cy, progress, sample,
               [&dst](int xx, int yy, Pixel value) { dst.BlendPixel(xx, yy, value, 255); });
}

} // namespace

// Only set bits are written, so the result is the union of both images; the unnamed flag is
// ignored.
void RotateCopy1(TiledImage<CImage1>& dst, const TiledImage<CImage1>& src, double angle, double scale, bool,
                 const double* aspect, int x, int y, int w, int h, int cx, int cy, TProgressCallback progress)
{
    RotateTiled(dst, angle, scale, aspect, x, y, w, h, cx, cy, progress,
                [&src](Fixed u, Fixed v) { return NearestValue(src, u, v); });
}

// A non-zero value replaces what is there: 50 over 200 leaves 50, while 0 leaves 200.
void RotateCopy8(TiledImage<CImage8>& dst, const TiledImage<CImage8>& src, double angle, double scale,
                 bool bilinear, const double* aspect, int x, int y, int w, int h, int cx, int cy,
                 TProgressCallback progress)
{
    RotateTiled(dst, angle, scale, aspect, x, y, w, h, cx, cy, progress, [&src, bilinear](Fixed u, Fixed v) {
        return bilinear ? BilinearValue<TiledImage8, TBpp8>(src, u, v, SampleBilinear8) : NearestValue(src, u, v);
    });
}

void RotateCopy32(TiledImage<CImage32>& dst, const TiledImage<CImage32>& src, double angle, double scale,
                  bool bilinear, const double* aspect, int x, int y, int w, int h, int cx, int cy,
                  TProgressCallback progress)
{
    RotateTiled(dst, angle, scale, aspect, x, y, w, h, cx, cy, progress, [&src, bilinear](Fixed u, Fixed v) {
        return bilinear ? BilinearValue<TiledImage32, TBpp32>(src, u, v, SampleBilinear32)
                        : NearestValue(src, u, v);
    });
}

// The source is read while the destination is being written, so the two must be different images,
// or later pixels would sample ones already painted.
void RotateCopy32Image(CImage32& dst, const CImage32& src, double angle, double scale, bool bilinear,
                       const double* aspect, int x, int y, int w, int h, int cx, int cy,
                       TProgressCallback progress)
{
    RotateRows(
        dst.width, dst.height, angle, scale, aspect, x, y, w, h, cx, cy, progress,
        [&src, bilinear](Fixed u, Fixed v) {
            return bilinear ? BilinearValue<CImage32, TBpp32>(src, u, v, SampleBilinearImage32)
                            : NearestValue(src, u, v);
        },
        [&dst](int xx, int yy, TBpp32 value) { dst.BlendPixel(xx, yy, value, 255); });
}

} // namespace vorn
