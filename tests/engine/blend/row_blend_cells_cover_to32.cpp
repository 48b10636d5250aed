// The row blend cells of 32-bit destinations from coverage sources (8-bit, 1-bit and 16-bit) in the coverage colour.
#include "tests/engine/blend/row_blend_cells.h"

namespace vorn {
namespace row_blend_cells {
namespace {

// The expected result for one pixel d under coverage v in colour c, written as plain arithmetic.
// Modes 27 and 31 work on 255 - v and so come before the exit for zero coverage, which is where
// they act most strongly. A mode with no branch here leaves d as it is, but Compare calls the rule
// just for defined modes.
void Rule8To32(int mode, std::uint32_t op, TBpp32 c, std::uint32_t v, TBpp32& d)
{
    const std::uint32_t dA = ChA(d);
    if (mode == 27) {
        if (v == 255)
            return;
        // Reaches 255 only with v = 0 at opacity 255. The pixel then becomes c with its alpha,
        // whereas the kernel keeps the destination's alpha.
        const std::uint32_t k = (255 - v) * op / 255;
        if (k == 255)
            d = c;
        else
            BlendNormalKeepAlpha32(d, c, U8(k));
        return;
    }
    if (mode == 31) {
        const std::uint32_t u = 255 - v;
        if (!u)
            return;
        // With v = 127 at full opacity u is 128, so an alpha of 192 drops to 64. Once k reaches
        // the alpha the whole pixel becomes 0, colour included.
        const std::uint32_t k = op == 255 ? u : F(u * op);
        d = (u == 255 && op == 255) || k >= dA ? 0 : SetA(d, dA - k);
        return;
    }
    if (!v)
        return;
    switch (mode) {
    // Keeps the destination's alpha on each path, also at full strength, where ColourOf swaps the
    // colour channels alone.
    case 6:
        if (op != 255)
            BlendNormalKeepAlpha32(d, c, U8(F(v * op)));
        else if (v == 255)
            d = ColourOf(d, c);
        else
            BlendNormalKeepAlpha32(d, c, U8(v));
        return;
    case 12: {
        TBpp32 out = d & 0xff000000u;
        for (int i = 0; i < 3; ++i) {
            // t moves a channel towards its inverse: black at full strength gives t = 255 and
            // turns d into 255 - d, white gives 0 and changes nothing. Opacity enters both t and
            // q: black at opacity 128 and full coverage gives t = 128, q = 129 and a shift of 64,
            // so a channel of 0 becomes 64.
            const std::uint32_t t = (255 - Ch(c, i)) * op / 255;
            const std::uint32_t q = (v * op) / 255 + 1;
            out |= InvRef(Ch(d, i), v == 255 && op == 255 ? t : (t * q) >> 8) << (8 * i);
        }
        d = out;
        return;
    }
    case 30: {
        // Coverage 200 at opacity 128 gives k = 100, so an alpha of 192 becomes 92. As in mode 31,
        // reaching the alpha clears the colour too.
        const std::uint32_t k = op == 255 ? v : F(v * op);
        d = (v == 255 && op == 255) || k >= dA ? 0 : SetA(d, dA - k);
        return;
    }
    case 32: {
        // t is at most 127, so a channel of 128 or more cannot fall below 1 and a lower one cannot
        // pass 254; nothing carries into the next byte. Alpha moves with the colours. At full
        // strength 200 becomes 73 and 0 becomes 127.
        const std::uint32_t t = F(F(v * op) * 127);
        TBpp32 out = 0;
        for (int i = 0; i < 4; ++i)
            out |= (Ch(d, i) >= 128 ? Ch(d, i) - t : Ch(d, i) + t) << (8 * i);
        d = out;
        return;
    }
    case 39:
        // The order matters: a clear destination has no colour to mix with and takes c, with the
        // weight as its alpha in place of c's own. A translucent c at full strength falls through
        // to the mixing branches below.
        if (!dA)
            d = SetA(c, op == 255 ? v : W(v, op));
        else if (ChA(c) == 255 && op == 255 && v == 255)
            d = c;
        else if (dA == 255)
            d = MixOpaqueRef(d, c, W(v, op));
        else
            BlendNormal32(d, c, U8(W(v, op)));
        return;
    default:
        break;
    }
    // Mode 12 has returned above, and its slot in the kernel table is null. These modes weigh by F
    // and the full alpha ones by W, which can differ: coverage 200 at opacity 1 gives 0 by F but 1
    // by W.
    if (mode >= 7 && mode <= 24)
        ColourOnlyKernel(mode)(d, c, U8(op == 255 ? v : F(v * op)));
    else if (mode >= 40 && mode <= 57) {
        // A clear destination bypasses the kernel and takes the colour at the weight as alpha.
        if (!dA)
            d = SetA(c, op == 255 ? v : W(v, op));
        else
            FullAlphaKernel(mode)(d, c, U8(W(v, op)));
    }
}

} // namespace

// Pairs each coverage value with each representative pixel, 70 pixels a row, once per coverage
// colour. The check also runs for modes outside the set, where the row must come back unchanged.
RowFunction Row8To32()
{
    RowFunction f{"BlendRow8To32", Range(6, 24, {27, 30, 31, 32}), {}};
    f.modes = Range(39, 57, f.modes);
    f.check = [](int mode, std::uint32_t op, bool defined) {
        int bad = 0;
        for (const TBpp32 cc : kCoverColours) {
            TPaintOp32 rec = OpOf<TPaintOp32>(mode, op);
            rec.coverageColour = cc;
            // A coverage colour of 0 means opaque black in this row function, so the rule gets
            // that while the record keeps the 0. The other functions here pass the colour to their
            // rule as it is.
            const TBpp32 c = cc ? cc : 0xff000000u;
            std::vector<std::uint8_t> src;
            std::vector<TBpp32> dst;
            PairRows(kCov, kPix32, src, dst);
            bad += Compare(
                What("8To32", mode, op, cc), dst, defined,
                [&](TBpp32* d) { BlendRow8To32(rec, src.data(), 0, d, 0, static_cast<int>(dst.size())); },
                [&](std::size_t i, TBpp32& d) { Rule8To32(mode, op, c, src[i], d); });
        }
        return bad;
    };
    return f;
}

RowFunction RowScaled8To32()
{
    RowFunction f{"BlendRowScaled8To32", {0, 6, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        int bad = 0;
        for (const TBpp32 c : kCoverColours) {
            TPaintOp32 rec = OpOf<TPaintOp32>(mode, op);
            rec.coverageColour = c;
            std::vector<std::uint8_t> src(std::begin(kCov), std::end(kCov));
            std::vector<TBpp32> dst = RepeatedPix32(3);
            // Source positions in 16.16 fixed point, starting at 0.5 and stepping by 0.21875. The
            // last of the 30 pixels lands at 6.84, inside the 7 source values; a longer row or a
            // larger step needs more source.
            const int start = 0x8000, step = 0x3800;
            bad += Compare(
                What("Scaled8To32", mode, op, c), dst, defined,
                [&](TBpp32* d) { BlendRowScaled8To32(rec, src.data(), d, 0, static_cast<int>(dst.size()), start, step); },
                [&](std::size_t i, TBpp32& d) {
                    const std::uint32_t v = src[(start + static_cast<std::int64_t>(i) * step) >> 16];
                    // Writes at zero coverage too, leaving the colour at alpha 0.
                    if (mode == 0)
                        d = SetA(c, v);
                    else if (mode == 6) {
                        // At full weight the whole pixel becomes c, alpha included, unlike mode 6
                        // of the unscaled row, which keeps the destination's alpha.
                        const std::uint32_t g = F(v * op);
                        if (g == 255)
                            d = c;
                        else
                            BlendNormalKeepAlpha32(d, c, U8(g));
                    } else
                        BlendNormal32(d, c, U8(F(v * op)));
                });
        }
        return bad;
    };
    return f;
}

RowFunction RowMasked8To32()
{
    RowFunction f{"BlendRowMasked8To32", {6, 30, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        int bad = 0;
        for (const TBpp32 c : kCoverColours)
            for (const std::uint8_t mv : kMask) {
                TPaintOp32 rec = OpOf<TPaintOp32>(mode, op);
                rec.coverageColour = c;
                std::vector<std::uint8_t> src;
                std::vector<TBpp32> dst;
                PairRows(kCov, kPix32, src, dst);
                // One mask value fills the whole row, so each call tests a single mask strength
                // against all the pairs.
                std::vector<std::uint8_t> mask(src.size(), mv);
                // The label packs the colour above the mask value's 8 bits, in 64 bits so that the
                // colour's top byte is not lost.
                bad += Compare(
                    What("Masked8To32", mode, op, c * 256ull + mv), dst, defined,
                    [&](TBpp32* d) {
                        BlendRowMasked8To32(rec, src.data(), 0, d, 0, static_cast<int>(dst.size()), mask.data());
                    },
                    [&](std::size_t i, TBpp32& d) {
                        const std::uint32_t v = src[i], cA = ChA(c), dA = ChA(d);
                        if (!v || !mv)
                            return;
                        // Each step truncates in turn: coverage 200 at opacity 128 gives 100, and
                        // mask 77 then brings it to 30.
                        const std::uint32_t w = MaskedWeight(v, op, mv);
                        const bool full = op == 255 && mv == 255 && v == 255;
                        if (mode == 6) {
                            if (full) {
                                d = ColourOf(d, c);
                            } else {
                                // The colour's alpha scales the weight here: alpha 128 with w = 30
                                // gives b = 15. The full branch above does not look at it, so a
                                // translucent colour replaces the destination's colour outright.
                                const std::uint32_t b = cA * w / 255;
                                TBpp32 out = d & 0xff000000u;
                                for (int k = 0; k < 3; ++k)
                                    out |= ((Ch(d, k) * (255 - b) + Ch(c, k) * b) / 255) << (8 * k);
                                d = out;
                            }
                        } else if (mode == 39) {
                            // A translucent colour at full strength goes on to the branches below,
                            // where a clear destination gets the product of the colour's alpha and
                            // w as its alpha.
                            if (full && cA == 255)
                                d = c;
                            else if (!dA)
                                d = SetA(c, cA * w / 255);
                            else if (dA == 255)
                                BlendNormalKeepAlpha32(d, c, U8(w));
                            else
                                BlendNormal32(d, c, U8(w));
                        } else {
                            // Mode 30. An alpha that runs out stops at 0 and the colour bits stay,
                            // whereas the unmasked rule clears the whole pixel.
                            d = SubA(d, w);
                        }
                    });
            }
        return bad;
    };
    return f;
}

RowFunction Row1To32()
{
    RowFunction f{"BlendRow1To32", Range(6, 24, {0, 2, 3, 30, 31}), {}};
    f.modes = Range(39, 57, f.modes);
    f.check = [](int mode, std::uint32_t op, bool defined) {
        int bad = 0;
        for (const TBpp32 c : kCoverColours) {
            TPaintOp32 rec = OpOf<TPaintOp32>(mode, op);
            rec.coverageColour = c;
            std::vector<TBpp32> dst = RepeatedPix32(4);
            // 40 pixels read from bit 3 need 43 bits, which is 6 bytes. Bits count from the low
            // end of each byte, so pixel 0 reads bit 3 of 0xb2, which is clear, and pixel 1 reads
            // bit 4, which is set.
            std::vector<std::uint8_t> bits((dst.size() + 3) / 8 + 1, 0xb2);
            // A byte unlike its neighbours makes a read from the wrong byte show.
            bits[1] = 0x5c;
            const int sx = 3;
            const std::uint32_t cA = ChA(c);
            bad += Compare(
                What("1To32", mode, op, c), dst, defined,
                [&](TBpp32* d) { BlendRow1To32(rec, bits.data(), sx, d, 0, static_cast<int>(dst.size())); },
                [&](std::size_t i, TBpp32& d) {
                    const bool set = BitOf(bits, sx + static_cast<std::int64_t>(i));
                    const std::uint32_t dA = ChA(d);
                    // Writes for clear bits as well, black for set and white for clear, and uses
                    // neither the colour nor the opacity.
                    if (mode == 0) {
                        d = set ? 0xff000000u : 0xffffffffu;
                        return;
                    }
                    // Acts on the clear bits, so it has to come before the return for them. The
                    // colour bits stay even when alpha reaches 0.
                    if (mode == 31) {
                        if (!set)
                            d = SetA(d, op == 255 || dA <= op ? 0 : dA - op);
                        return;
                    }
                    if (!set)
                        return;
                    switch (mode) {
                    case 2: d = 0xff000000u; return;
                    case 3:
                        // At full opacity the alpha is inverted as well, 0x80ff4020 becoming
                        // 0x7f00bfdf; below full the kernel keeps the alpha.
                        if (op == 255)
                            d = ~d;
                        else
                            BlendNormalKeepAlpha32(d, ~d, U8(op));
                        return;
                    case 6:
                        // A clear destination is left alone. Otherwise the colour's alpha joins
                        // the weight: 128 at opacity 128 gives 64.
                        if (dA)
                            d = cA == 255 && op == 255 ? ColourOf(d, c) : MixOpaqueRef(d, c, W(cA, op));
                        return;
                    case 12: {
                        TBpp32 out = d & 0xff000000u;
                        for (int k = 0; k < 3; ++k) {
                            // The 8-bit rule at full coverage, where q comes to op + 1.
                            const std::uint32_t t = (255 - Ch(c, k)) * op / 255;
                            out |= InvRef(Ch(d, k), op == 255 ? t : (t * (op + 1)) >> 8) << (8 * k);
                        }
                        d = out;
                        return;
                    }
                    case 30: d = SetA(d, op == 255 || dA <= op ? 0 : dA - op); return;
                    case 39:
                        // At full opacity a clear destination takes c with its own alpha; at
                        // opacity 128 an alpha of 128 becomes 64.
                        if (!dA)
                            d = op == 255 ? c : SetA(c, W(cA, op));
                        else if (cA == 255 && op == 255)
                            d = c;
                        else if (dA == 255)
                            d = MixOpaqueRef(d, c, W(cA, op));
                        else
                            BlendNormal32(d, c, U8(op));
                        return;
                    default: break;
                    }
                    // Only modes from 54 up skip the kernel on a clear destination; 40 to 53 go
                    // through it there too, unlike in the 8-bit rule.
                    if (mode >= 7 && mode <= 24)
                        ColourOnlyKernel(mode)(d, c, U8(op));
                    else if (mode >= 54 && !dA)
                        d = SetA(c, op);
                    else
                        FullAlphaKernel(mode)(d, c, U8(op));
                });
        }
        return bad;
    };
    return f;
}

RowFunction RowScaled1To32()
{
    RowFunction f{"BlendRowScaled1To32", {0, 6, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        int bad = 0;
        for (const TBpp32 c : kCoverColours) {
            TPaintOp32 rec = OpOf<TPaintOp32>(mode, op);
            rec.coverageColour = c;
            std::vector<TBpp32> dst = RepeatedPix32(3);
            const std::vector<std::uint8_t> bits = {0xb2, 0x5c, 0x0f, 0xe1};
            // A step of about 0.83 from 0.09 repeats some source bits: pixels 0 and 1 both read
            // bit 0. The last of the 30 pixels reads bit 24, within the 32 given.
            const int start = 0x1800, step = 0xd555;
            bad += Compare(
                What("Scaled1To32", mode, op, c), dst, defined,
                [&](TBpp32* d) { BlendRowScaled1To32(rec, bits.data(), d, 0, static_cast<int>(dst.size()), start, step); },
                [&](std::size_t i, TBpp32& d) {
                    const bool set = BitOf(bits, (start + static_cast<std::int64_t>(i) * step) >> 16);
                    // Clear bits are written in this mode alone; modes 6 and 39 skip them and use
                    // the opacity directly as the weight.
                    if (mode == 0)
                        d = set ? 0xff000000u : 0xffffffffu;
                    else if (set && mode == 6)
                        BlendNormalKeepAlpha32(d, c, U8(op));
                    else if (set)
                        BlendNormal32(d, c, U8(op));
                });
        }
        return bad;
    };
    return f;
}

RowFunction Row16To32()
{
    RowFunction f{"BlendRow16To32", {0, 6, 30, 39}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        int bad = 0;
        for (const TBpp32 c : kCoverColours) {
            TPaintOp32 rec = OpOf<TPaintOp32>(mode, op);
            rec.coverageColour = c;
            std::vector<std::uint16_t> src;
            std::vector<TBpp32> dst;
            PairRows(kCov16, kPix32, src, dst);
            bad += Compare(
                What("16To32", mode, op, c), dst, defined,
                [&](TBpp32* d) { BlendRow16To32(rec, src.data(), 0, d, 0, static_cast<int>(dst.size())); },
                [&](std::size_t i, TBpp32& d) {
                    // Most weights use the high byte h, but modes 6 and 39 test q itself. Coverage
                    // 0x00ff therefore still counts in mode 39: over a clear pixel it stores the
                    // colour at alpha 0, where coverage 0 changes nothing.
                    const std::uint32_t q = src[i], h = q >> 8, dA = ChA(d);
                    if (mode == 0) {
                        d = SetA(c, h);
                    } else if (mode == 6 && q) {
                        // At full opacity, coverage from 0xff00 up already replaces the colour
                        // outright, and the destination's alpha stays.
                        if (op != 255)
                            BlendNormalKeepAlpha32(d, c, U8(F(h * op)));
                        else if (q < 0xff00)
                            BlendNormalKeepAlpha32(d, c, U8(h));
                        else
                            d = ColourOf(d, c);
                    } else if (mode == 39 && q) {
                        // Below full opacity the alpha comes from all 16 bits: 128 * 0x8000 >> 16
                        // = 64. Painting opaque needs exactly 0xffff here, not just 0xff00 as in
                        // mode 6.
                        if (!dA)
                            d = SetA(c, op == 255 ? h : (op * q) >> 16);
                        else if (q == 0xffff && op == 255)
                            d = SetA(c, 255);
                        else if (dA == 255)
                            d = MixRef(d, c, F(op * h));
                        else
                            d = NormalOverRef(d, c, op * h);
                    } else if (mode == 30 && h) {
                        // Coverage below 0x0100 has h = 0 and does not get here. An alpha that k
                        // reaches clears the pixel, colour included.
                        const std::uint32_t k = op == 255 ? h : F(h * op);
                        d = (h == 255 && op == 255) || k >= dA ? 0 : SetA(d, dA - k);
                    }
                });
        }
        return bad;
    };
    return f;
}

} // namespace row_blend_cells
} // namespace vorn
