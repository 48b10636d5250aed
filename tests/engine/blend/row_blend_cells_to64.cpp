// The row blend cells of 64-bit destinations (opacity scaled to 16 bits).
#include "tests/engine/blend/row_blend_cells.h"

namespace vorn {
namespace row_blend_cells {
namespace {

// Gives the expected pixel of the blends onto 64-bit rows, where opacity runs to 0xffff and alpha
// is the top 16 bits. Each factory pairs sample pixels into rows and hands Compare the call and a
// per-pixel rule. Where the destination is empty, the 32-bit and 64-bit sources get their alpha
// from Alpha16Of, whose correction term keeps full values full: 0xffff times 0xffff gives 0xffff,
// while a bare shift would give 0xfffe. The 8-bit source is coverage for a fixed colour and has
// its own scaling.
std::uint64_t Alpha16Of(std::uint64_t op, std::uint64_t a) { return (op * a + (op * a) / 65536 + 1) >> 16; }

} // namespace

RowFunction Row32To64()
{
    RowFunction f{"BlendRow32To64", {0, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        TPaintOp64 rec = OpOf<TPaintOp64>(mode, op);
        std::vector<TBpp32> s2;
        std::vector<TBpp64> dst;
        PairRows(kPix32, kPix64, s2, dst);
        return Compare(
            What("32To64", mode, op), dst, defined,
            [&](TBpp64* d) { BlendRow32To64(rec, s2.data(), 0, d, 0, static_cast<int>(dst.size())); },
            [&](std::size_t i, TBpp64& d) {
                const TBpp64 w = Wide(s2[i]);
                if (mode == 0)
                    d = w;
                else if (ChA(s2[i])) {
                    // An opaque source at full opacity has no shortcut here; it goes through
                    // BlendOver64 whenever the destination has alpha.
                    if (Ch16(d, 3))
                        BlendOver64(d, w, static_cast<std::uint16_t>(op));
                    else
                        d = op == 0xffff ? w : WithAlpha16(w, Alpha16Of(op, Ch16(w, 3)));
                }
            });
    };
    return f;
}

RowFunction Row64To64()
{
    RowFunction f{"BlendRow64To64", {0, 6, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        TPaintOp64 rec = OpOf<TPaintOp64>(mode, op);
        std::vector<TBpp64> src, dst;
        PairRows(kPix64, kPix64, src, dst);
        const auto op16 = static_cast<std::uint16_t>(op);
        return Compare(
            What("64To64", mode, op), dst, defined,
            [&](TBpp64* d) { BlendRow64To64(rec, src.data(), 0, d, 0, static_cast<int>(dst.size())); },
            [&](std::size_t i, TBpp64& d) {
                const TBpp64 s = src[i];
                const std::uint32_t sA = Ch16(s, 3), dA = Ch16(d, 3);
                if (mode == 0) {
                    d = s;
                } else if (sA && mode == 6) {
                    // Both full: take the low 48 colour bits from the source and keep the
                    // destination's top 16 alpha bits.
                    if (sA == 0xffff && op == 0xffff)
                        d = (s & 0xffffffffffffull) | (d & 0xffff000000000000ull);
                    else
                        BlendColor64(d, s, op16);
                } else if (sA) {
                    if (!dA)
                        d = op == 0xffff ? s : WithAlpha16(s, Alpha16Of(op, sA));
                    else if (sA == 0xffff && op == 0xffff)
                        d = s;
                    else if (dA == 0xffff)
                        BlendColor64(d, s, op16);
                    else
                        BlendOver64(d, s, op16);
                }
            });
    };
    return f;
}

RowFunction Row8To64()
{
    RowFunction f{"BlendRow8To64", {31, 38, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        int bad = 0;
        // One opaque and one half-transparent colour, since only a plain store of c lets its own
        // alpha through.
        for (const TBpp64 c : {TBpp64{0xffff336666009999ull}, TBpp64{0x8000ffff00000000ull}}) {
            TPaintOp64 rec = OpOf<TPaintOp64>(mode, op);
            rec.coverageColour = c;
            std::vector<std::uint8_t> src;
            std::vector<TBpp64> dst;
            PairRows(kCov, kPix64, src, dst);
            bad += Compare(
                What("8To64", mode, op, c), dst, defined,
                [&](TBpp64* d) { BlendRow8To64(rec, src.data(), 0, d, 0, static_cast<int>(dst.size())); },
                [&](std::size_t i, TBpp64& d) {
                    const std::uint32_t v = src[i], dA = Ch16(d, 3);
                    if (mode == 39 && v) {
                        // Scales 16-bit opacity by 8-bit coverage: 0xffff with 128 gives 32895.
                        // With 255 it gives 65534, not 65535, so full coverage over a non-empty
                        // destination is stored directly, while an empty one gets 65534 as alpha.
                        const std::uint32_t fw = (op * v + ((op * v) >> 8) + 1) >> 8;
                        if (!dA)
                            d = WithAlpha16(c, fw);
                        else if (v == 255 && op == 0xffff)
                            d = c;
                        else if (dA == 0xffff)
                            BlendColor64(d, c, static_cast<std::uint16_t>(fw));
                        else
                            BlendOver64(d, c, static_cast<std::uint16_t>(fw));
                    } else if (mode == 31 && v != 255) {
                        // 257 stretches 0..255 exactly onto 0..65535. Coverage 200 removes 55 *
                        // 257 = 14135, so alpha 32768 becomes 18633; the dA <= k test stops the
                        // unsigned subtraction from wrapping.
                        const std::uint32_t k = (255 - v) * 257;
                        d = WithAlpha16(d, v == 0 || dA <= k ? 0 : dA - k);
                    } else if (mode == 38 && v != 255) {
                        // Coverage acts as a ceiling on alpha: 128 caps it at 32896, and a lower
                        // alpha stays as it is. Opacity is not used in this mode or in 31.
                        d = WithAlpha16(d, v == 0 ? 0 : std::min(dA, v * 257));
                    }
                });
        }
        return bad;
    };
    return f;
}

} // namespace row_blend_cells
} // namespace vorn
