// Rows of 32-bit and 64-bit sources onto 32-bit destinations. The modes
// with a vector row (separable_rows.h), and normal under a mask (kNormal,
// kColourNormal), run it; the hot modes kColourInverse, kErase and
// kEraseInverse are written out here; the
// other blend-kernel modes run one template loop per kernel, chosen once per
// call.
#include "engine/blend/blend_kernels.h"
#include "engine/blend/blend_kernels64.h"
#include "engine/blend/row_blend.h"
#include "engine/blend/separable_rows.h"

#include <algorithm>
#include <cstring>

namespace vorn {
namespace {

// The callback takes the destination pixel first, by reference, then the source by value, the
// reverse of this function's own argument order. Both pointers must already include their x
// offsets.
template <class Fn>
inline void EachPixel(const TBpp32* s, TBpp32* d, int n, Fn fn)
{
    for (int i = 0; i < n; ++i)
        fn(d[i], s[i]);
}

// Lowers the alpha by k (coverage or source alpha already weighted); full
// strength clears it. Colour bytes stay.
inline void EraseAlphaKeepColour(TBpp32& d, std::uint32_t u, std::uint32_t op)
{
    if (u == 0)
        return;
    // A shortcut only: the general path below would also reach alpha 0 with k = 255.
    if (u == 255 && op == 255) {
        d &= 0x00ffffffu;
        return;
    }
    // Example: u = 128 at op = 128 gives k = 64, so a destination alpha of 200 drops to 136. The
    // comparison below stops at 0, because the unsigned subtraction would otherwise wrap round to
    // a large alpha.
    const std::uint32_t k = op == 255 ? u : Div255(u * op);
    const std::uint32_t a = ChA(d);
    d = WithAlpha(d, a > k ? a - k : 0);
}

// Truncates instead of rounding: 0x80ff gives 0x80, and 0xffff gives 255.
inline std::uint32_t Hi(std::uint32_t v16) { return v16 >> 8; }

inline TBpp32 Narrow64(TBpp64 s)
{
    return PackBgra(Hi(Ch16(s, 0)), Hi(Ch16(s, 1)), Hi(Ch16(s, 2)), Hi(Ch16(s, 3)));
}

} // namespace

// Tries the vector row first, then the switch, then the two kernel visitors; a mode is finished by
// the first stage that knows it. A mode that none of them knows falls through to the end with the
// row unchanged.
void BlendRow32To32(const TPaintOp32& rec, const TBpp32* src, int sx, TBpp32* dst, int dx, int count)
{
    if (!src || !dst || count <= 0)
        return;
    const TBpp32* s = src + sx;
    TBpp32* d = dst + dx;
    const std::uint32_t op = rec.opacity;
    const EPaintMode mode = rec.mode;
    // Null means the mode has no vector row. A mode that has one returns here, so a case added for
    // it in the switch would never run.
    if (const TNormalRowFn vectorRow = VectorRow(mode)) {
        vectorRow(s, d, count, op);
        return;
    }
    switch (mode) {
    case EPaintMode::kCopy:
        // memmove lets source and destination runs overlap. Copying takes the alpha along and
        // ignores the opacity, as do the two bitwise modes below.
        std::memmove(d, s, static_cast<std::size_t>(count) * sizeof(TBpp32));
        return;
    case EPaintMode::kAnd:
        EachPixel(s, d, count, [](TBpp32& dp, TBpp32 sp) { dp &= sp; });
        return;
    case EPaintMode::kOr:
        EachPixel(s, d, count, [](TBpp32& dp, TBpp32 sp) { dp |= sp; });
        return;
    // Skips on the whole pixel being zero, not on its alpha, so a source with alpha 0 but non-zero
    // colour bytes still reaches the kernel, unlike in the visitor loops below.
    case EPaintMode::kColourAdd:
        EachPixel(s, d, count, [op](TBpp32& dp, TBpp32 sp) {
            if (sp != 0)
                ColourOnlyBlend<blend::Add>(dp, sp, op);
        });
        return;
    case EPaintMode::kColourInverse:
        EachPixel(s, d, count, [op](TBpp32& dp, TBpp32 sp) {
            const std::uint32_t sA = ChA(sp);
            if (sA == 0)
                return;
            TBpp32 out = dp & 0xff000000u;
            if (sA == 255 && op == 255) {
                for (int i = 0; i < 3; ++i)
                    out |= InverseChannel(Ch(dp, i), 255 - Ch(sp, i)) << (8 * i);
            } else {
                // The weight stays within 1..255 here. Example: sA = 255 and op = 128 give w =
                // 129, so a source channel of 55 passes (200 * 129) >> 8 = 100 to InverseChannel.
                // At op = 0 the weight is 1 and the amount passed is 0.
                const std::uint32_t w = (((sA + 1) * op) >> 8) + 1;
                for (int i = 0; i < 3; ++i)
                    out |= InverseChannel(Ch(dp, i), ((255 - Ch(sp, i)) * w) >> 8) << (8 * i);
            }
            dp = out;
        });
        return;
    case EPaintMode::kErase:
        EachPixel(s, d, count, [op](TBpp32& dp, TBpp32 sp) { EraseAlphaKeepColour(dp, ChA(sp), op); });
        return;
    // A fully transparent source erases most strongly here, which is why SkipsEmptySource is false
    // for this mode.
    case EPaintMode::kEraseInverse:
        EachPixel(s, d, count, [op](TBpp32& dp, TBpp32 sp) { EraseAlphaKeepColour(dp, 255 - ChA(sp), op); });
        return;
    case EPaintMode::kSkipKeyColour: {
        const TBpp32 key = rec.colour;
        EachPixel(s, d, count, [op, key](TBpp32& dp, TBpp32 sp) {
            // Compares all 32 bits, so a pixel with the key's colour but another alpha is still
            // blended.
            if (sp != key)
                ColourOnlyBlend<blend::Normal>(dp, sp, op);
        });
        return;
    }
    // The source supplies only its alpha; its colour and the record's opacity play no part. The
    // weight is a product of two 8-bit values, so it runs up to 255 * 255 = 65025.
    case EPaintMode::kCoverageBySourceAlpha: {
        const TBpp32 c = rec.coverageColour;
        EachPixel(s, d, count, [c](TBpp32& dp, TBpp32 sp) {
            if (ChA(sp) != 0)
                NormalOverWeighted(dp, c, ChA(c) * ChA(sp));
        });
        return;
    }
    default:
        break;
    }
    // The visitor's argument matters only for its type, which picks the kernel at compile time, so
    // the loop carries no mode test. A true result means the mode was found and the row is done.
    if (VisitColourOnlyMode(mode, [&](auto m) {
            using M = decltype(m);
            EachPixel(s, d, count, [op](TBpp32& dp, TBpp32 sp) {
                if (ChA(sp) != 0)
                    ColourOnlyBlend<M>(dp, sp, op);
            });
        }))
        return;
    VisitFullAlphaMode(mode, [&](auto m) {
        using M = decltype(m);
        EachPixel(s, d, count, [op](TBpp32& dp, TBpp32 sp) {
            const std::uint32_t sA = ChA(sp);
            if (sA == 0)
                return;
            // With nothing visible underneath, the source colour is taken unblended and only its
            // alpha is scaled: sA = 200 at op = 128 becomes 100.
            if (ChA(dp) == 0)
                dp = op == 255 ? sp : WithAlpha(sp, Div255(sA * op));
            else
                FullAlphaBlend<M>(dp, sp, op);
        });
    });
}

void BlendRowScaled32To32(const TPaintOp32& rec, const TBpp32* src, TBpp32* dst, int dx, int count,
                          std::int64_t start, std::int64_t step)
{
    if (!src || !dst || count <= 0)
        return;
    TBpp32* d = dst + dx;
    const std::uint32_t op = rec.opacity;
    // There is no sx here, so start must already contain the source offset. Example: start 0x8000
    // with step 0x18000 visits positions 0.5, 2.0 and 3.5, reading pixels 0, 2 and 3.
    const auto walk = [&](auto fn) {
        std::int64_t p = start;
        for (int i = 0; i < count; ++i, p += step)
            fn(d[i], src[p >> 16]);
    };
    switch (rec.mode) {
    case EPaintMode::kCopy:
        walk([](TBpp32& dp, TBpp32 sp) { dp = sp; });
        break;
    case EPaintMode::kColourNormal:
        walk([op](TBpp32& dp, TBpp32 sp) { ColourOnlyBlend<blend::Normal>(dp, sp, op); });
        break;
    case EPaintMode::kNormal:
        walk([op](TBpp32& dp, TBpp32 sp) {
            const std::uint32_t sA = ChA(sp);
            if (sA == 0)
                return;
            const std::uint32_t dA = ChA(dp);
            // The order of these tests matters: the weighted blend at the end is reached only with
            // a destination alpha of 1..254. Over an opaque destination the alpha stays 255, so
            // the blend that keeps alpha is enough.
            if (dA == 0)
                dp = op == 255 ? sp : WithAlpha(sp, Scale256(sA, op));
            else if (sA == 255 && op == 255)
                dp = sp;
            else if (dA == 255)
                ColourOnlyBlend<blend::Normal>(dp, sp, op);
            else
                NormalOverWeighted(dp, sp, sA * op);
        });
        break;
    default:
        break;
    }
}

void BlendRowMasked32To32(const TPaintOp32& rec, const TBpp32* src, int sx, TBpp32* dst, int dx, int count,
                          const std::uint8_t* mask)
{
    const std::uint32_t op = rec.opacity;
    // Zero opacity stops kCopy too, although any other opacity makes no difference to it.
    if (!src || !dst || !mask || count <= 0 || op == 0)
        return;
    const TBpp32* s = src + sx;
    const std::uint8_t* m = mask + sx;
    TBpp32* d = dst + dx;
    if (rec.mode == EPaintMode::kCopy) {
        for (int i = 0; i < count; ++i) {
            // For copying the mask is a switch, not a weight: a value of 1 replaces the whole
            // pixel just as 255 does.
            if (m[i] != 0)
                d[i] = s[i];
        }
    } else if (const TMaskedRowFn vectorRow = MaskedVectorRow(rec.mode)) {
        vectorRow(s, d, count, op, m);
    }
}

void BlendRow64To32(const TPaintOp32& rec, const TBpp64* src, int sx, TBpp32* dst, int dx, int count)
{
    if (!src || !dst || count <= 0)
        return;
    const TBpp64* s = src + sx;
    TBpp32* d = dst + dx;
    const std::uint32_t op = rec.opacity;
    switch (rec.mode) {
    case EPaintMode::kCopy:
        for (int i = 0; i < count; ++i)
            d[i] = Narrow64(s[i]);
        break;
    case EPaintMode::kColourNormal:
        for (int i = 0; i < count; ++i) {
            // Alpha is tested at 16 bits, so values 1..255, which narrow to 0, are not skipped,
            // and 0xff80, which narrows to 255, does not count as opaque.
            const std::uint32_t sA = Ch16(s[i], 3);
            if (sA == 0)
                continue;
            if (sA == 0xffff && op == 255)
                d[i] = CopyColourKeepAlpha(d[i], Narrow64(s[i]));
            else
                BlendNormalKeepAlpha64To32(d[i], s[i], static_cast<std::uint8_t>(op));
        }
        break;
    case EPaintMode::kNormal:
        for (int i = 0; i < count; ++i) {
            const std::uint32_t sA = Ch16(s[i], 3);
            if (sA == 0)
                continue;
            const std::uint32_t dA = ChA(d[i]);
            // Full opacity needs its own branch: (255 * 0xffff) >> 16 is 254, so an opaque source
            // would lose a step of alpha.
            if (dA == 0)
                d[i] = WithAlpha(Narrow64(s[i]), op == 255 ? Hi(sA) : (op * sA) >> 16);
            else if (sA == 0xffff && op == 255)
                d[i] = WithAlpha(Narrow64(s[i]), 255);
            else if (dA == 255)
                BlendNormalKeepAlpha64To32(d[i], s[i], static_cast<std::uint8_t>(op));
            else
                NormalOverWeighted(d[i], Narrow64(s[i]), Hi(sA) * op);
        }
        break;
    case EPaintMode::kErase:
        for (int i = 0; i < count; ++i) {
            const std::uint32_t sA = Ch16(s[i], 3);
            if (sA == 0)
                continue;
            std::uint32_t k;
            if (op == 255)
                k = sA == 0xffff ? 255 : Hi(sA);
            else
                k = Div255(op * sA) >> 8;
            const std::uint32_t a = ChA(d[i]);
            d[i] = WithAlpha(d[i], a > k ? a - k : 0);
        }
        break;
    default:
        break;
    }
}

} // namespace vorn
