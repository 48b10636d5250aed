// Per-pixel bit and alpha operations and whole-image tests of the 32-bit
// image.
#include "engine/image/image32.h"

#include "engine/blend/blend_kernels.h"
#include "engine/blend/blend_math.h"
#include "engine/image/image_rows.h"
#include "engine/support/pixel_values.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vorn {
namespace {

// Calls fn with a reference to each pixel, so fn changes the image by assigning to its argument
// and leaves a pixel alone by returning early.
template <class TFn>
void ForEachRowRun(CImage32& image, TFn&& fn)
{
    for (int y = 0; y < image.height; ++y) {
        TBpp32* row = image.PixelPtrFast(0, y);
        for (int x = 0; x < image.width; ++x)
            fn(row[x]);
    }
}

} // namespace

bool CImage32::BitOpRect(int x, int y, int w, int h, int kind, TBpp32 colour)
{
    // The kind is decided once, outside the pixel loops: each case passes its own function, and
    // apply returns whether the clipped rectangle held anything.
    auto apply = [this, x, y, w, h](auto op) {
        return ForEachClippedRow(*this, x, y, w, h, [&op](TBpp32* row, int x0, int count, int) {
            for (int i = x0; i < x0 + count; ++i)
                row[i] = op(row[i]);
        });
    };
    switch (kind) {
    case 0:
        return apply([colour](TBpp32 p) { return p & colour; });
    case 1:
        return apply([colour](TBpp32 p) { return p | colour; });
    case 2:
        return apply([colour](TBpp32 p) { return p ^ colour; });
    case 3:
        return apply([](TBpp32 p) { return ~p; });
    case 4:
        return apply([colour](TBpp32 p) {
            // The blend starts from the colour and lays p over it by p's alpha, so the result
            // carries the colour's alpha and not that of p.
            TBpp32 result = colour;
            BlendNormalKeepAlpha32(result, p, 255);
            return result;
        });
    case 5:
        // The + 1 lets the shift by 8 stand in for a division by 255: alpha 255 with luminance 0
        // gives 256 * 255 >> 8 = 255, and alpha 0 gives 255 >> 8 = 0.
        return apply([colour](TBpp32 p) { return WithAlpha(colour, ((ChA(p) + 1) * (255 - LuminanceOf(p))) >> 8); });
    case 6:
        return apply([](TBpp32 p) {
            const std::uint32_t l = LuminanceOf(p);
            return PackBgra(l, l, l, ChA(p));
        });
    default:
        // Unknown kinds change nothing but still report whether the
        // rectangle met the image.
        return apply([](TBpp32 p) { return p; });
    }
}

bool CImage32::BitOp(int kind, TBpp32 colour)
{
    return BitOpRect(0, 0, width, height, kind, colour);
}

void CImage32::Premultiply()
{
    ForEachRowRun(*this, [](TBpp32& p) {
        const std::uint32_t a = ChA(p);
        // Alpha 255 would change nothing, and at alpha 0 the hidden colour is kept instead of
        // being cleared.
        if (a == 0 || a == 255)
            return;
        // The division truncates, so Unpremultiply may not restore the exact value: 200 at alpha
        // 128 becomes 100, which comes back as 199.
        p = PackBgra(ChB(p) * a / 255, ChG(p) * a / 255, ChR(p) * a / 255, a);
    });
}

void CImage32::Unpremultiply()
{
    ForEachRowRun(*this, [](TBpp32& p) {
        const std::uint32_t a = ChA(p);
        // Alpha 0 must leave here, since the scale below would be 0 and is divided by.
        if (a == 0 || a == 255)
            return;
        const double scale = a / 255.0;
        // A channel larger than its alpha would pass 255, for example 200 at alpha 100 gives 510,
        // so it is capped before packing.
        auto channel = [scale](std::uint32_t c) { return std::min(255u, static_cast<std::uint32_t>(c / scale)); };
        p = PackBgra(channel(ChB(p)), channel(ChG(p)), channel(ChR(p)), a);
    });
}

bool CImage32::IsTransparent() const
{
    const std::int64_t count = PixelCount();
    // The pixels are walked as one run of PixelCount words, which relies on rows following each
    // other without padding. An empty image counts as transparent here, while HasTransparency
    // gives false for it.
    const TBpp32* p = count > 0 ? ConstPixelPtrFast(0, 0) : nullptr;
    for (std::int64_t i = 0; i < count; ++i)
        if (ChA(p[i]) != 0)
            return false;
    return true;
}

bool CImage32::HasTransparency() const
{
    const std::int64_t count = PixelCount();
    const TBpp32* p = count > 0 ? ConstPixelPtrFast(0, 0) : nullptr;
    for (std::int64_t i = 0; i < count; ++i)
        if (ChA(p[i]) != 255)
            return true;
    return false;
}

bool CImage32::Equals(const CImage32& other) const
{
    if (width != other.width || height != other.height)
        return false;
    const std::int64_t count = PixelCount();
    // Whole words are compared, so two pixels of alpha 0 with different hidden colours make the
    // images unequal.
    return count <= 0 || std::memcmp(Data(), other.Data(), static_cast<std::size_t>(count) * sizeof(TBpp32)) == 0;
}

} // namespace vorn
