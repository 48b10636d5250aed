// Rows onto 64-bit destinations (16-bit channels, 16-bit opacity, full
// 0xffff). Bytes become 16-bit values by x 257, so 255 means 0xffff and an
// opaque 32-bit pixel stays opaque; the high byte gives the byte back.
#include "engine/blend/blend_kernels64.h"
#include "engine/blend/row_blend.h"

#include <algorithm>
#include <cstring>

namespace vorn {
namespace {

// Channels go to Pack16 blue first and alpha last, so alpha lands in channel 3, where the rest of
// the code reads it with Ch16(d, 3).
inline TBpp64 Widen32(TBpp32 s)
{
    return Pack16(Widen8To16(ChB(s)), Widen8To16(ChG(s)), Widen8To16(ChR(s)), Widen8To16(ChA(s)));
}

// op x a / 65535 rounded down, the alpha of a source laid on a transparent
// pixel at partial opacity.
inline std::uint64_t ScaledAlpha16(std::uint64_t op, std::uint64_t a)
{
    // Both factors are at most 65535. The added x / 65536 + 1 makes the shift by 16 act as a
    // division by 65535: 65535 x 65535 gives 65535, and 32768 x 65535 gives 32768. A plain shift
    // would turn full times full into 65534.
    const std::uint64_t x = op * a;
    return (x + x / 65536 + 1) >> 16;
}

// Lays one source pixel on d in place and picks the cheapest route that fits. A transparent source
// changes nothing. A transparent destination has no colour worth mixing, so it takes the source's
// colour with the scaled alpha. Only a half-transparent destination, or one under a source that is
// not at full strength, goes on to the blend kernels.
inline void Over64Pixel(TBpp64& d, TBpp64 s, std::uint32_t op)
{
    const std::uint32_t sA = Ch16(s, 3);
    if (sA == 0)
        return;
    const std::uint32_t dA = Ch16(d, 3);
    if (dA == 0)
        d = op == 0xffff ? s : WithAlpha16(s, ScaledAlpha16(op, sA));
    else if (sA == 0xffff && op == 0xffff)
        d = s;
    else if (dA == 0xffff)
        BlendColor64(d, s, static_cast<std::uint16_t>(op));
    else
        BlendOver64(d, s, static_cast<std::uint16_t>(op));
}

} // namespace

// sx, dx and count are in pixels, and the caller must have clipped them to both rows. kCopy
// replaces whole pixels and ignores the opacity; a mode other than kCopy and kNormal leaves the
// row as it was.
void BlendRow32To64(const TPaintOp64& rec, const TBpp32* src, int sx, TBpp64* dst, int dx, int count)
{
    if (!src || !dst || count <= 0)
        return;
    const TBpp32* s = src + sx;
    TBpp64* d = dst + dx;
    const std::uint32_t op = rec.opacity;
    switch (rec.mode) {
    case EPaintMode::kCopy:
        for (int i = 0; i < count; ++i)
            d[i] = Widen32(s[i]);
        break;
    case EPaintMode::kNormal:
        for (int i = 0; i < count; ++i) {
            // Tested on the 32-bit pixel, which saves widening pixels that would add nothing.
            if (ChA(s[i]) == 0)
                continue;
            const TBpp64 w = Widen32(s[i]);
            if (Ch16(d[i], 3) != 0)
                BlendOver64(d[i], w, static_cast<std::uint16_t>(op));
            else
                d[i] = op == 0xffff ? w : WithAlpha16(w, ScaledAlpha16(op, Ch16(w, 3)));
        }
        break;
    default:
        break;
    }
}

void BlendRow64To64(const TPaintOp64& rec, const TBpp64* src, int sx, TBpp64* dst, int dx, int count)
{
    if (!src || !dst || count <= 0)
        return;
    const TBpp64* s = src + sx;
    TBpp64* d = dst + dx;
    const std::uint32_t op = rec.opacity;
    switch (rec.mode) {
    case EPaintMode::kCopy:
        // memmove, so source and destination may overlap within one row.
        std::memmove(d, s, static_cast<std::size_t>(count) * sizeof(TBpp64));
        break;
    case EPaintMode::kColourNormal:
        for (int i = 0; i < count; ++i) {
            if (Ch16(s[i], 3) != 0)
                BlendColor64(d[i], s[i], static_cast<std::uint16_t>(op));
        }
        break;
    case EPaintMode::kNormal:
        for (int i = 0; i < count; ++i)
            Over64Pixel(d[i], s[i], op);
        break;
    default:
        break;
    }
}

// The source byte is coverage and the colour painted is always the record's. Coverage 0 leaves the
// pixel alone under kNormal, but clears its alpha under the two alpha modes.
void BlendRow8To64(const TPaintOp64& rec, const std::uint8_t* src, int sx, TBpp64* dst, int dx, int count)
{
    if (!src || !dst || count <= 0)
        return;
    const std::uint8_t* s = src + sx;
    TBpp64* d = dst + dx;
    const std::uint32_t op = rec.opacity;
    const TBpp64 c = rec.coverageColour;
    switch (rec.mode) {
    case EPaintMode::kNormal:
        for (int i = 0; i < count; ++i) {
            const std::uint32_t v = s[i];
            if (v == 0)
                continue;
            const std::uint32_t f = (op * v + ((op * v) >> 8) + 1) >> 8;
            const std::uint32_t dA = Ch16(d[i], 3);
            if (dA == 0)
                d[i] = WithAlpha16(c, f);
            else if (v == 255 && op == 0xffff)
                d[i] = c;
            else if (dA == 0xffff)
                BlendColor64(d[i], c, static_cast<std::uint16_t>(f));
            else
                BlendOver64(d[i], c, static_cast<std::uint16_t>(f));
        }
        break;
    case EPaintMode::kEraseInverse:
    case EPaintMode::kLimitAlpha:
        // Both modes only ever lower alpha and neither uses the opacity. Coverage 255 keeps the
        // pixel and 0 empties it. In between, kEraseInverse subtracts the widened gap: v = 155
        // gives k = 100 x 257 = 25700, so alpha 65535 drops to 39835. kLimitAlpha caps instead: v
        // = 128 lets at most 32896 through.
        for (int i = 0; i < count; ++i) {
            const std::uint32_t v = s[i];
            if (v == 255)
                continue;
            const std::uint32_t a = Ch16(d[i], 3);
            std::uint32_t na = 0;
            if (v != 0) {
                if (rec.mode == EPaintMode::kEraseInverse) {
                    const std::uint32_t k = Widen8To16(255 - v);
                    na = a > k ? a - k : 0;
                } else {
                    na = std::min(a, Widen8To16(v));
                }
            }
            d[i] = WithAlpha16(d[i], na);
        }
        break;
    default:
        break;
    }
}

} // namespace vorn
