// Tip transform, bilinear samplers and stamp blits. The transform computes
// each row's start in floating point once and steps across the row in 16.16
// integers; positions are held in 64 bits so that tiny scales cannot wrap.
#include "engine/brush/tip_transform.h"

#include "engine/image/bilinear.h"
#include "engine/image/tiled_blit_rows.h"
#include "engine/support/box_corners.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

constexpr std::int64_t kOne = 65536;

// Normalises a rectangle with negative sides and clips it to the image.
bool ClipToImage(int& x, int& y, int& w, int& h, int width, int height)
{
    // An x of -5 with w 20 becomes 0 with 15.
    OrderBoxCorners(x, y, w, h);
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width);
    const int y1 = std::min(y + h, height);
    if (x1 <= x0 || y1 <= y0)
        return false;
    x = x0;
    y = y0;
    w = x1 - x0;
    h = y1 - y0;
    return true;
}

std::int64_t Fixed(double v)
{
    // NaN has no integer value, and converting a double outside the 64-bit range is undefined;
    // 4e18 lies inside it.
    if (!(v == v))
        return 0;
    return static_cast<std::int64_t>(std::clamp(v, -4.0e18, 4.0e18));
}

template <class TImage, class TPixel, class TSample>
void RotateScale(TImage& dst, const TImage& src, double angle, double scale, bool antiAlias, int x, int y, int w,
                 int h, int cx, int cy, TSample&& sample)
{
    if (scale == 0.0 || !(scale == scale))
        return;
    // Works backwards, from each destination pixel to a source position. Clipping does not shift
    // the picture, because D and E are measured from the destination's centre, not from the
    // clipped corner.
    if (!ClipToImage(x, y, w, h, dst.width, dst.height))
        return;
    const double g = 1.0 / scale;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The source step for one destination column: scale 0.5 at angle 0 gives g = 2, du = 131072
    // and dv = 0, two source pixels per column.
    const std::int64_t du = Fixed(c * g * 65536.0);
    const std::int64_t dv = Fixed(s * g * 65536.0);
    const int halfW = dst.width / -2;
    const int halfH = dst.height / -2;
    for (int row = y; row < y + h; ++row) {
        const double D = row + halfH;
        const double E = x + halfW;
        // The destination's centre pixel, where D and E are 0, lands on the middle of source pixel
        // cx, cy. A fresh start for each row keeps step rounding from building up down the image.
        std::int64_t u = Fixed((c * g * E - g * D * s + (cx + 0.5)) * 65536.0);
        std::int64_t v = Fixed((g * E * s + c * g * D + (cy + 0.5)) * 65536.0);
        TPixel* out = dst.PixelPtr(x, row);
        for (int col = 0; col < w; ++col, u += du, v += dv) {
            // This branch writes every pixel of the rectangle, 0 where the source ends; the other
            // leaves pixels outside the source as they were, so the caller must clear the
            // destination first.
            if (antiAlias) {
                TPixel p{};
                sample(src, u, v, p);
                out[col] = p;
            } else {
                // The shift rounds down, so -0.25 becomes pixel -1 and is rejected. The range is
                // tested in 64 bits before the cast, as a far position could otherwise wrap into
                // the image.
                const std::int64_t px = u >> 16;
                const std::int64_t py = v >> 16;
                if (px >= 0 && py >= 0 && px < src.width && py < src.height)
                    out[col] = *src.ConstPixelPtr(static_cast<int>(px), static_cast<int>(py));
            }
        }
    }
}

// The four neighbours and their weights for a position inside the range.
struct TTap {
    int x = 0;
    int y = 0;
    TBilinearWeights w;
};

TTap TapOf(std::int64_t x16, std::int64_t y16)
{
    TTap t;
    t.x = static_cast<int>(x16 >> 16);
    t.y = static_cast<int>(y16 >> 16);
    // The top 8 bits of the fraction set the weights: 2.25 is 147456, pixel 2 with fraction 64,
    // and -0.25 is pixel -1 with fraction 192.
    t.w = TBilinearWeights::Of(static_cast<int>((x16 >> 8) & 255), static_cast<int>((y16 >> 8) & 255));
    return t;
}

int Wrap(std::int64_t v, int n)
{
    // The remainder keeps the sign of v: -1 % 8 is -1, moved up to 7. n must be above 0, which the
    // wrapping samplers check.
    const std::int64_t r = v % n;
    return static_cast<int>(r < 0 ? r + n : r);
}

// The four pixels of src around a tap (top left, top right, bottom left,
// bottom right), wrapping at its edges.
template <class TImage, class TPixel>
void WrappedQuad(const TImage& src, std::int64_t x16, std::int64_t y16, TPixel (&p)[4])
{
    const int x0 = Wrap(x16 >> 16, src.width);
    const int y0 = Wrap(y16 >> 16, src.height);
    const int x1 = x0 + 1 == src.width ? 0 : x0 + 1;
    const int y1 = y0 + 1 == src.height ? 0 : y0 + 1;
    p[0] = *src.ConstPixelPtr(x0, y0);
    p[1] = *src.ConstPixelPtr(x1, y0);
    p[2] = *src.ConstPixelPtr(x0, y1);
    p[3] = *src.ConstPixelPtr(x1, y1);
}

// Colours are weighted by alpha so that a transparent pixel lends no colour. Opaque red at weight
// 128 beside a transparent pixel at 127 gives a = 32640: alpha 128, red still 255. Dividing by 255
// relies on weights that sum to 255.
TBpp32 Mix32(const TBpp32 (&p)[4], const int (&w)[4])
{
    std::uint64_t a = 0;
    std::uint64_t ch[3] = {};
    for (int k = 0; k < 4; ++k) {
        const std::uint64_t wa = static_cast<std::uint64_t>(w[k]) * (p[k] >> 24);
        a += wa;
        for (int c = 0; c < 3; ++c)
            ch[c] += wa * ((p[k] >> (8 * c)) & 255);
    }
    if (a == 0)
        return 0;
    TBpp32 out = static_cast<TBpp32>(a / 255) << 24;
    for (int c = 0; c < 3; ++c)
        out |= static_cast<TBpp32>(ch[c] / a) << (8 * c);
    return out;
}

} // namespace

void RotateScaleImage8(CImage8& dst, const CImage8& src, double angle, double scale, bool antiAlias, int x, int y,
                       int w, int h, int cx, int cy)
{
    // The sampler's result can be ignored, as it sets p to 0 for a position outside the image.
    RotateScale<CImage8, TBpp8>(dst, src, angle, scale, antiAlias, x, y, w, h, cx, cy,
                                [](const CImage8& s, std::int64_t u, std::int64_t v, TBpp8& p) {
                                    SampleBilinearImage8(s, u, v, p);
                                });
}

void RotateScaleImage32(CImage32& dst, const CImage32& src, double angle, double scale, bool antiAlias, int x,
                        int y, int w, int h, int cx, int cy)
{
    RotateScale<CImage32, TBpp32>(dst, src, angle, scale, antiAlias, x, y, w, h, cx, cy,
                                  [](const CImage32& s, std::int64_t u, std::int64_t v, TBpp32& p) {
                                      SampleBilinearImage32At(s, u, v, p);
                                  });
}

bool SampleBilinearImage8(const CImage8& src, std::int64_t x16, std::int64_t y16, TBpp8& out)
{
    out = 0;
    // A position up to one pixel left of or above the image still touches its first column or row,
    // so the edge fades out instead of stopping hard.
    if (x16 < -kOne || y16 < -kOne || (x16 >> 16) >= src.width || (y16 >> 16) >= src.height)
        return false;
    const TTap t = TapOf(x16, y16);
    if (t.x >= 0 && t.y >= 0 && t.x + 1 < src.width && t.y + 1 < src.height) {
        const TBpp8* p = src.ConstPixelPtr(t.x, t.y);
        // The next row is found by adding the width, which needs rows stored without padding.
        const TBpp8* q = p + src.width;
        out = static_cast<TBpp8>((t.w.w00 * p[0] + t.w.w10 * p[1] + t.w.w01 * q[0] + t.w.w11 * q[1]) / 255);
        return true;
    }
    auto at = [&](int px, int py) -> int {
        const TBpp8* p = src.ConstPixelPtr(px, py);
        return p ? *p : 0;
    };
    out = static_cast<TBpp8>((t.w.w00 * at(t.x, t.y) + t.w.w10 * at(t.x + 1, t.y) + t.w.w01 * at(t.x, t.y + 1)
                              + t.w.w11 * at(t.x + 1, t.y + 1))
                             / 255);
    return true;
}

bool SampleBilinearImage32At(const CImage32& src, std::int64_t x16, std::int64_t y16, TBpp32& out)
{
    out = 0;
    if (x16 < -kOne || y16 < -kOne || (x16 >> 16) >= src.width || (y16 >> 16) >= src.height)
        return false;
    const TTap t = TapOf(x16, y16);
    const int w[4] = {t.w.w00, t.w.w10, t.w.w01, t.w.w11};
    if (t.x >= 0 && t.y >= 0 && t.x + 1 < src.width && t.y + 1 < src.height) {
        const TBpp32* r0 = src.ConstPixelPtr(t.x, t.y);
        const TBpp32* r1 = r0 + src.width;
        const TBpp32 p[4] = {r0[0], r0[1], r1[0], r1[1]};
        out = Mix32(p, w);
        return true;
    }
    // A neighbour outside the image is fully transparent: it lowers the alpha in Mix32 but does
    // not darken the colour.
    auto at = [&](int px, int py) -> TBpp32 {
        const TBpp32* p = src.ConstPixelPtr(px, py);
        return p ? *p : 0;
    };
    const TBpp32 p[4] = {at(t.x, t.y), at(t.x + 1, t.y), at(t.x, t.y + 1), at(t.x + 1, t.y + 1)};
    out = Mix32(p, w);
    return true;
}

TBpp8 SampleBilinearWrapImage8(const CImage8& src, std::int64_t x16, std::int64_t y16)
{
    // An empty image would make the wrap divide by zero.
    if (src.width <= 0 || src.height <= 0)
        return 0;
    const TTap t = TapOf(x16, y16);
    TBpp8 p[4];
    WrappedQuad(src, x16, y16, p);
    const int sum = t.w.w00 * p[0] + t.w.w10 * p[1] + t.w.w01 * p[2] + t.w.w11 * p[3];
    return static_cast<TBpp8>(sum / 255);
}

TBpp32 SampleBilinearWrapImage32(const CImage32& src, std::int64_t x16, std::int64_t y16)
{
    if (src.width <= 0 || src.height <= 0)
        return 0;
    // Only the weights of this tap are used; the pixel positions come from WrappedQuad, which
    // wraps the full 64-bit values.
    const TTap t = TapOf(x16, y16);
    TBpp32 p[4];
    WrappedQuad(src, x16, y16, p);
    const int w[4] = {t.w.w00, t.w.w10, t.w.w01, t.w.w11};
    return Mix32(p, w);
}

// x, y is where the source's corner lands in the destination and may be negative, as when
// PaintStamp lines a selection up with a stamp.
bool BlitTiledAll8ToImage8(const TPaintOp8& op, CImage8& dst, int x, int y, const TiledImage8& src)
{
    return BlitStores<EChangedRect::kKeep>(op, dst, x, y, src, 0, 0, src.width, src.height);
}

bool BlitImage8ToTiled1All(const TPaintOp8& op, TiledImage1& dst, int x, int y, const CImage8& src)
{
    return BlitStores<EChangedRect::kKeep>(op, dst, x, y, src, 0, 0, src.width, src.height);
}

bool BlitImage32ToTiled1All(const TPaintOp8& op, TiledImage1& dst, int x, int y, const CImage32& src)
{
    return BlitStores<EChangedRect::kKeep>(op, dst, x, y, src, 0, 0, src.width, src.height);
}

bool BlitImage32ToTiled8All(const TPaintOp8& op, TiledImage8& dst, int x, int y, const CImage32& src)
{
    return BlitStores<EChangedRect::kKeep>(op, dst, x, y, src, 0, 0, src.width, src.height);
}

} // namespace vorn
