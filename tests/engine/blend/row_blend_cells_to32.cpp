// The row blend cells of 32-bit destinations from 32-bit and 64-bit sources.
#include "tests/engine/blend/row_blend_cells.h"

namespace vorn {
namespace row_blend_cells {
namespace {

// Gives the expected pixel of the blends from 32-bit and 64-bit sources onto 32-bit rows. Each
// factory pairs sample pixels into rows, then hands Compare a call of the function and a rule that
// updates one destination pixel in place. Rule32To32 serves the plain blend alone; the scaled,
// masked and 64-bit blends carry their own rules because their arithmetic differs, and the match
// is byte for byte. Most rules test the source alpha first, then an empty destination, then the
// fully opaque shortcuts.
void Rule32To32(int mode, const TPaintOp32& rec, TBpp32 s, TBpp32& d)
{
    const std::uint32_t op = rec.opacity, sA = ChA(s), dA = ChA(d);
    const std::uint8_t op8 = rec.opacity;
    switch (mode) {
    case 0: d = s; return;
    case 1: d &= s; return;
    case 2: d |= s; return;
    case 6: if (sA) BlendNormalKeepAlpha32(d, s, op8); return;
    // Tests the whole pixel, not its alpha, so colour bits under zero alpha still reach the
    // kernel.
    case 7: if (s) BlendAddKeepAlpha32(d, s, op8); return;
    case 12: {
        if (!sA)
            return;
        const bool full = sA == 255 && op == 255;
        // Weight out of 256 from alpha and opacity: 128 and 128 give (129 * 128 >> 8) + 1 = 65, so
        // an inverted channel of 200 becomes 200 * 65 >> 8 = 50.
        const std::uint32_t w = (((sA + 1) * op) >> 8) + 1;
        TBpp32 out = d & 0xff000000u;
        for (int i = 0; i < 3; ++i)
            out |= InvRef(Ch(d, i), full ? 255 - Ch(s, i) : ((255 - Ch(s, i)) * w) >> 8) << (8 * i);
        d = out;
        return;
    }
    case 30:
    case 31: {
        // Mode 30 takes away alpha where the source is opaque, mode 31 where it is transparent;
        // the colour bits take no part in the choice.
        const std::uint32_t u = mode == 30 ? sA : 255 - sA;
        if (!u)
            return;
        d = u == 255 && op == 255 ? SetA(d, 0) : SubA(d, op == 255 ? u : F(u * op));
        return;
    }
    // The key comparison covers all 32 bits, so a pixel with the key's colour but another alpha is
    // still blended.
    case 33: if (s != rec.colour) BlendNormalKeepAlpha32(d, s, op8); return;
    // The source alpha stands in for the opacity here; rec.opacity is not used.
    case 36: if (sA) BlendNormal32(d, rec.coverageColour, U8(sA)); return;
    case 39:
        if (!sA)
            return;
        // The empty destination comes first: there is nothing to mix with, so the source colour
        // goes in whole and opacity only scales its alpha.
        if (!dA)
            d = op == 255 ? s : SetA(s, F(sA * op));
        else if (sA == 255 && op == 255)
            d = s;
        else if (dA == 255)
            d = MixRef(d, s, F(sA * op));
        else
            BlendNormal32(d, s, op8);
        return;
    default:
        break;
    }
    // Modes 7 and 12 lie in this range but have already returned from the switch, as mode 39 has
    // for the range below.
    if (mode >= 7 && mode <= 24) {
        if (sA)
            ColourOnlyKernel(mode)(d, s, op8);
    } else if (mode >= 40 && mode <= 57 && sA) {
        if (!dA)
            d = op == 255 ? s : SetA(s, F(sA * op));
        else
            FullAlphaKernel(mode)(d, s, op8);
    }
}

} // namespace

RowFunction Row32To32()
{
    RowFunction f{"BlendRow32To32", Range(6, 24, {0, 1, 2, 30, 31, 33, 36}), {}};
    // Passing the first set back in keeps modes 6 to 24 and the single ones beside 39 to 57.
    f.modes = Range(39, 57, f.modes);
    f.check = [](int mode, std::uint32_t op, bool defined) {
        TPaintOp32 rec = OpOf<TPaintOp32>(mode, op);
        rec.colour = 0x80ff4020u;
        rec.coverageColour = 0xc0a0b0c0u;
        std::vector<TBpp32> src, dst;
        PairRows(kPix32, kPix32, src, dst);
        // A marker ahead of the row: the call starts at source index 1 and the rule reads i + 1,
        // so a function that ignored its offset would blend the marker.
        src.insert(src.begin(), 0xdeadbeefu);
        return Compare(
            What("32To32", mode, op), dst, defined,
            [&](TBpp32* d) { BlendRow32To32(rec, src.data(), 1, d, 0, static_cast<int>(dst.size())); },
            [&](std::size_t i, TBpp32& d) { Rule32To32(mode, rec, src[i + 1], d); });
    };
    return f;
}

RowFunction RowScaled32To32()
{
    RowFunction f{"BlendRowScaled32To32", {0, 6, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        TPaintOp32 rec = OpOf<TPaintOp32>(mode, op);
        std::vector<TBpp32> src(std::begin(kPix32), std::end(kPix32));
        std::vector<TBpp32> dst = RepeatedPix32(4);
        // Step 0.23: every source pixel meets several destinations.
        const int start = 0x2000, step = 0x3a00;
        // Positions are 16.16 fixed point. Destinations 0 to 3 read source 0, and destination 4 is
        // at 0x2000 + 4 * 0x3a00 = 67584, just past 65536, so it reads source 1. Nothing clamps
        // the index, so dst must not outgrow the source span.
        const auto sourceOf = [&](std::size_t i) { return src[(start + static_cast<std::int64_t>(i) * step) >> 16]; };
        return Compare(
            What("Scaled32To32", mode, op), dst, defined,
            [&](TBpp32* d) { BlendRowScaled32To32(rec, src.data(), d, 0, static_cast<int>(dst.size()), start, step); },
            [&](std::size_t i, TBpp32& d) {
                const TBpp32 s = sourceOf(i);
                const std::uint32_t sA = ChA(s), dA = ChA(d);
                if (mode == 0)
                    d = s;
                else if (mode == 6 && sA)
                    BlendNormalKeepAlpha32(d, s, U8(op));
                else if (mode == 39 && sA) {
                    // Same cases as mode 39 of Rule32To32, but with W and the keep-alpha kernel in
                    // place of F and MixRef; the two are not interchangeable here.
                    if (!dA)
                        d = op == 255 ? s : SetA(s, W(sA, op));
                    else if (sA == 255 && op == 255)
                        d = s;
                    else if (dA == 255)
                        BlendNormalKeepAlpha32(d, s, U8(op));
                    else
                        BlendNormal32(d, s, U8(op));
                }
            });
    };
    return f;
}

RowFunction RowMasked32To32()
{
    RowFunction f{"BlendRowMasked32To32", {0, 6, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        int bad = 0;
        for (const std::uint8_t mv : kMask) {
            TPaintOp32 rec = OpOf<TPaintOp32>(mode, op);
            std::vector<TBpp32> src, dst;
            PairRows(kPix32, kPix32, src, dst);
            std::vector<std::uint8_t> mask(src.size(), mv);
            bad += Compare(
                What("Masked32To32", mode, op, mv), dst, defined,
                [&](TBpp32* d) {
                    BlendRowMasked32To32(rec, src.data(), 0, d, 0, static_cast<int>(dst.size()), mask.data());
                },
                [&](std::size_t i, TBpp32& d) {
                    const TBpp32 s = src[i];
                    const std::uint32_t sA = ChA(s), dA = ChA(d);
                    // Zero opacity stops even the plain copy of mode 0, which otherwise ignores
                    // opacity and copies under any nonzero mask.
                    if (op == 0)
                        return;
                    if (mode == 0) {
                        if (mv)
                            d = s;
                        return;
                    }
                    // Mask and opacity merge into one weight first, and a product that comes out
                    // as zero leaves the pixel alone.
                    const std::uint32_t e = F(mv * op);
                    if (!mv || !sA || !e)
                        return;
                    if (mode == 6) {
                        d = e == 255 && sA == 255 ? ColourOf(d, s) : MixRef(d, s, F(e * sA));
                    } else {
                        // NormalOverRef takes the unreduced product g, while the other branches
                        // use h.
                        const std::uint32_t g = sA * e, h = F(g);
                        if (!dA)
                            d = SetA(s, h);
                        else if (e == 255 && sA == 255)
                            d = s;
                        else if (dA == 255)
                            d = MixRef(d, s, h);
                        else
                            d = NormalOverRef(d, s, g);
                    }
                });
        }
        return bad;
    };
    return f;
}


RowFunction Row64To32()
{
    RowFunction f{"BlendRow64To32", {0, 6, 30, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        TPaintOp32 rec = OpOf<TPaintOp32>(mode, op);
        std::vector<TBpp64> src;
        std::vector<TBpp32> dst;
        PairRows(kPix64, kPix32, src, dst);
        return Compare(
            What("64To32", mode, op), dst, defined,
            [&](TBpp32* d) { BlendRow64To32(rec, src.data(), 0, d, 0, static_cast<int>(dst.size())); },
            [&](std::size_t i, TBpp32& d) {
                const TBpp64 s = src[i];
                const std::uint32_t sA = Ch16(s, 3), dA = ChA(d);
                if (mode == 0) {
                    d = Narrow(s);
                    return;
                }
                if (!sA)
                    return;
                if (mode == 6) {
                    if (sA == 0xffff && op == 255)
                        d = ColourOf(d, Narrow(s));
                    else
                        BlendNormalKeepAlpha64To32(d, s, U8(op));
                } else if (mode == 39) {
                    // Brings a 16-bit alpha down to 8 bits. Full opacity needs its own path: 255 *
                    // 0xffff >> 16 is 254, whereas 0xffff >> 8 keeps 255.
                    if (!dA)
                        d = SetA(Narrow(s), op == 255 ? sA >> 8 : (op * sA) >> 16);
                    else if (sA == 0xffff && op == 255)
                        d = SetA(Narrow(s), 255);
                    else if (dA == 255)
                        BlendNormalKeepAlpha64To32(d, s, U8(op));
                    else
                        BlendNormal32(d, Narrow(s), U8(op));
                } else {
                    const std::uint32_t x = op * sA;
                    const std::uint32_t k = op == 255 ? (sA == 0xffff ? 255 : sA >> 8) : F(x) >> 8;
                    d = SubA(d, k);
                }
            });
    };
    return f;
}

} // namespace row_blend_cells
} // namespace vorn
