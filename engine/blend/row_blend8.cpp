// Rows onto 8-bit destinations (grey layers, masks, selections) and the
// 16-bit copies. cv is the record's coverageColour byte, painted where a
// coverage source is set.
#include "engine/blend/blend_kernels.h"
#include "engine/blend/colour_tolerance.h"
#include "engine/blend/row_blend.h"
#include "engine/blend/value_kernels.h"
#include "engine/support/pixel_values.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vorn {
namespace {

// Hands fn the destination byte by reference and the source byte by value, so a callback that
// returns without assigning leaves that pixel as it was.
template <class Fn>
inline void EachByte(const std::uint8_t* s, std::uint8_t* d, int n, Fn fn)
{
    for (int i = 0; i < n; ++i)
        fn(d[i], s[i]);
}

// Keeps the low 8 bits only. Callers must bring the value into 0..255 first, since 256 would wrap
// to 0.
inline std::uint8_t Byte(std::uint32_t v) { return static_cast<std::uint8_t>(v); }

// Turns a colour into an amount of ink: the darker the pixel, the higher the result, with black at
// 255. Alpha is not looked at here; BlendRow32To8 brings it in separately.
inline std::uint32_t InvertedLuminance(TBpp32 s)
{
    std::uint8_t bgr[3] = {Byte(ChB(s)), Byte(ChG(s)), Byte(ChR(s))};
    return 255 - static_cast<std::uint32_t>(Luminance(bgr));
}

} // namespace

// Each mode is a small per-byte function run through EachByte, chosen once per row. Source and
// destination are indexed by pixel from sx and dx, and a mode not listed writes nothing.
void BlendRow8To8(const TPaintOp8& rec, const std::uint8_t* src, int sx, std::uint8_t* dst, int dx, int count)
{
    if (!src || !dst || count <= 0)
        return;
    const std::uint8_t* s = src + sx;
    std::uint8_t* d = dst + dx;
    const std::uint8_t op = rec.opacity;
    const std::uint32_t cv = rec.coverageColour;
    switch (rec.mode) {
    case EPaintMode::kCopy:
        std::memmove(d, s, static_cast<std::size_t>(count));
        break;
    // kAnd and kOr work on bits and ignore the opacity. On masks holding just 0 and 255 they give
    // the intersection and the union.
    case EPaintMode::kAnd:
        EachByte(s, d, count, [](std::uint8_t& dv, std::uint8_t v) { dv &= v; });
        break;
    case EPaintMode::kOr:
        EachByte(s, d, count, [](std::uint8_t& dv, std::uint8_t v) { dv |= v; });
        break;
    case EPaintMode::kSubtract:
        EachByte(s, d, count, [op](std::uint8_t& dv, std::uint8_t v) { SubtractValue8(dv, v, op); });
        break;
    // The same subtraction with the source turned round, so a source byte of 255 passes 0 and a
    // byte of 0 passes 255.
    case EPaintMode::kSubtractInverse:
        EachByte(s, d, count, [op](std::uint8_t& dv, std::uint8_t v) { SubtractValue8(dv, Byte(255 - v), op); });
        break;
    case EPaintMode::kColourNormal:
        EachByte(s, d, count, [op](std::uint8_t& dv, std::uint8_t v) { BlendValue8(dv, v, op); });
        break;
    case EPaintMode::kColourAdd:
        EachByte(s, d, count, [op](std::uint8_t& dv, std::uint8_t v) { AddValue8(dv, v, op); });
        break;
    // Rounds down and ignores the opacity. 255 is neutral and 0 clears: 200 x 128 / 255 gives 100.
    case EPaintMode::kColourMultiply:
        EachByte(s, d, count, [](std::uint8_t& dv, std::uint8_t v) { dv = Byte(dv * v / 255); });
        break;
    // Moves the destination towards cv by the coverage. The two weights add up to 255, so the sum
    // stays within 255 x 255 and the result within a byte: cv 200, coverage 64 over 100 gives
    // (12800 + 19100) / 255 = 125.
    case EPaintMode::kCoverageValue:
        EachByte(s, d, count, [op, cv](std::uint8_t& dv, std::uint8_t v) {
            if (v == 0)
                return;
            if (op == 255)
                dv = v == 255 ? Byte(cv) : Byte(Div255(cv * v + dv * (255u - v)));
            else {
                // Opacity is folded into the coverage first, so g takes the part v plays in the
                // branch above.
                const std::uint32_t g = Div255(std::uint32_t{v} * op);
                dv = Byte(Div255(cv * g + dv * (255 - g)));
            }
        });
        break;
    // Source bytes equal to the record's colour count as transparent and leave the destination
    // untouched; the others are blended at the record's opacity.
    case EPaintMode::kSkipKeyColour: {
        const std::uint8_t key = rec.colour;
        EachByte(s, d, count, [op, key](std::uint8_t& dv, std::uint8_t v) {
            if (v != key)
                BlendValue8(dv, v, op);
        });
        break;
    }
    // The blend is worked out on a copy and then compared with the old value, so kMax can never
    // lower a pixel and kMin can never raise one, whatever the opacity.
    case EPaintMode::kMax:
    case EPaintMode::kMin: {
        const bool keepMax = rec.mode == EPaintMode::kMax;
        EachByte(s, d, count, [op, keepMax](std::uint8_t& dv, std::uint8_t v) {
            std::uint8_t b = dv;
            BlendValue8(b, v, op);
            dv = keepMax ? std::max(dv, b) : std::min(dv, b);
        });
        break;
    }
    default:
        break;
    }
}

// Paints through a selection: a pixel changes only where both source and mask are non-zero. Just
// three modes are accepted. kColourNormal and kCoverageValue share one path here, and both paint
// cv with the source byte as coverage.
void BlendRowMasked8To8(const TPaintOp8& rec, const std::uint8_t* src, int sx, std::uint8_t* dst, int dx, int count,
                        const std::uint8_t* mask)
{
    if (!src || !dst || !mask || count <= 0 ||
        (rec.mode != EPaintMode::kSubtract && rec.mode != EPaintMode::kColourNormal &&
         rec.mode != EPaintMode::kCoverageValue))
        return;
    const std::uint8_t* s = src + sx;
    // The mask is offset by sx, not dx, so it has to line up with the source row.
    const std::uint8_t* m = mask + sx;
    std::uint8_t* d = dst + dx;
    const std::uint32_t op = rec.opacity, cv = rec.coverageColour;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t v = s[i], mv = m[i];
        if (v == 0 || mv == 0)
            continue;
        // Opacity and then mask scale the coverage, rounding down each time. With op 128, v 200
        // and mask 128, w goes 200, 100, 50: a destination of 70 becomes 20 and one of 30 stops at
        // 0, because the comparison comes before the unsigned subtraction.
        if (rec.mode == EPaintMode::kSubtract) {
            // The value lowered by the selected coverage, not below 0.
            std::uint32_t w = op == 255 ? v : v * op / 255;
            if (mv != 255)
                w = mv * w / 255;
            d[i] = Byte(d[i] > w ? d[i] - w : 0);
            continue;
        }
        // Gives what the general formula below would give at w = 255, without its divisions.
        if (op == 255 && mv == 255 && v == 255) {
            d[i] = Byte(cv);
            continue;
        }
        std::uint32_t w = op == 255 ? v : v * op / 255;
        if (mv != 255)
            w = mv * w / 255;
        d[i] = Byte((cv * w + d[i] * (255 - w)) / 255);
    }
}

// Here 16-bit coverage is brought down to an 8-bit weight. kCopy keeps the high byte and drops the
// low one, without using opacity or cv.
void BlendRow16To8(const TPaintOp8& rec, const std::uint16_t* src, int sx, std::uint8_t* dst, int dx, int count)
{
    if (!src || !dst || count <= 0)
        return;
    const std::uint16_t* s = src + sx;
    std::uint8_t* d = dst + dx;
    const std::uint32_t op = rec.opacity, cv = rec.coverageColour;
    switch (rec.mode) {
    case EPaintMode::kCopy:
        for (int i = 0; i < count; ++i)
            d[i] = Byte(s[i] >> 8u);
        break;
    case EPaintMode::kCoverageValue:
    case EPaintMode::kNormal:
        for (int i = 0; i < count; ++i) {
            const std::uint32_t q = s[i];
            if (q == 0)
                continue;
            if (q == 0xffff && op == 255) {
                d[i] = Byte(cv);
                continue;
            }
            // Full opacity has its own branch because (255 x 65535) >> 16 is 254, which would
            // leave a trace of the destination under full coverage. Coverage below 256 ends up as
            // weight 0 and changes nothing.
            const std::uint32_t w = op == 255 ? q >> 8 : (op * q) >> 16;
            d[i] = Byte(Div255(w * cv + d[i] * (255 - w)));
        }
        break;
    case EPaintMode::kSubtract:
        for (int i = 0; i < count; ++i)
            SubtractValue8(d[i], Byte((op * s[i]) >> 16), Byte(op));
        break;
    default:
        break;
    }
}

void BlendRow32To8(const TPaintOp8& rec, const TBpp32* src, int sx, std::uint8_t* dst, int dx, int count)
{
    if (!src || !dst || count <= 0)
        return;
    const TBpp32* s = src + sx;
    std::uint8_t* d = dst + dx;
    const std::uint32_t op = rec.opacity;
    // Weight of one source pixel: its alpha, scaled by the opacity when that is below 255.
    const auto weight = [op](TBpp32 p) { return Byte(op == 255 ? ChA(p) : Div255(ChA(p) * op)); };
    switch (rec.mode) {
    // Ink amount times alpha, with the opacity unused. A black pixel at alpha 128 stores 128, and
    // a fully transparent one stores 0 whatever its colour.
    case EPaintMode::kCopy:
    case EPaintMode::kDarkness:
        for (int i = 0; i < count; ++i)
            d[i] = Byte(InvertedLuminance(s[i]) * ChA(s[i]) / 255);
        break;
    case EPaintMode::kSourceAlpha:
        for (int i = 0; i < count; ++i)
            d[i] = Byte(ChA(s[i]));
        break;
    // Ink amount is the value and alpha times opacity the weight, so transparent source pixels
    // carry weight 0.
    case EPaintMode::kColourNormal:
    case EPaintMode::kNormal:
        for (int i = 0; i < count; ++i)
            BlendValue8(d[i], Byte(InvertedLuminance(s[i])), weight(s[i]));
        break;
    case EPaintMode::kSubtract:
        for (int i = 0; i < count; ++i)
            SubtractValue8(d[i], Byte(InvertedLuminance(s[i])), weight(s[i]));
        break;
    case EPaintMode::kSelectByColour: {
        const TBpp32 key = rec.selectColour;
        const int t = rec.selectTolerance;
        for (int i = 0; i < count; ++i) {
            d[i] = ColorDiffers32(s[i], key, t) ? 255 : 0;
        }
        break;
    }
    default:
        break;
    }
}

// Expands bits to 0 or 255. Under kCopy a clear bit writes 0; under kOr it leaves the destination,
// so shapes can be gathered in one mask. Other modes return at once.
void BlendRow1To8(EPaintMode mode, const std::uint8_t* src, int sx, std::uint8_t* dst, int dx, int count)
{
    if (!src || !dst || count <= 0 || (mode != EPaintMode::kCopy && mode != EPaintMode::kOr))
        return;
    std::uint8_t* d = dst + dx;
    for (int i = 0; i < count; ++i) {
        // sx counts bits, not bytes, with the lowest bit of a byte as its leftmost pixel: x = 10
        // is bit 2 of byte 1. The sum is made in 64 bits so that a large sx cannot overflow.
        const std::int64_t x = std::int64_t{sx} + i;
        const bool set = (src[x >> 3] >> (x & 7)) & 1;
        if (set)
            d[i] = 255;
        else if (mode == EPaintMode::kCopy)
            d[i] = 0;
    }
}

// The byte becomes the high half and the low half is 0, so 255 is stored as 65280. Taking the high
// byte again, as BlendRow16To8 does under kCopy, returns the same value.
void CopyRow8To16(EPaintMode mode, const std::uint8_t* src, int sx, std::uint16_t* dst, int dx, int count)
{
    if (!src || !dst || count <= 0 || mode != EPaintMode::kCopy)
        return;
    for (int i = 0; i < count; ++i)
        dst[dx + i] = static_cast<std::uint16_t>(src[sx + i] << 8);
}

void CopyRow16(EPaintMode mode, const std::uint16_t* src, int sx, std::uint16_t* dst, int dx, int count)
{
    if (!src || !dst || count <= 0 || mode != EPaintMode::kCopy)
        return;
    // count is in 16-bit pixels, hence the multiplication; overlapping rows are fine with memmove.
    std::memmove(dst + dx, src + sx, static_cast<std::size_t>(count) * sizeof(std::uint16_t));
}

} // namespace vorn
