// Coverage rows onto 32-bit destinations: a 1-, 8- or 16-bit source says how
// much of the record's coverageColour c to paint at each pixel. A pixel with
// coverage 0 (a clear bit) stays as it is unless its mode says otherwise.
#include "engine/blend/blend_kernels.h"
#include "engine/blend/coverage16_rows.h"
#include "engine/blend/row_blend.h"

namespace vorn {
namespace {

// Returns exactly 0 or 1, so callers can compare it with the bit they want. The lowest bit of each
// byte is the leftmost pixel, as in BlendRow1To8.
inline std::uint32_t BitAt(const std::uint8_t* row, std::int64_t x)
{
    return (row[x >> 3] >> (x & 7)) & 1u;
}

// The colour-only inverse of a fixed colour: t = (255 - c) * op / 255 per
// channel, weighted per pixel by q (0 for full strength).
struct InverseOfColour {
    std::uint32_t t[3];
    // Depends on colour and opacity only, so it is built once per row, before the pixel loop. A
    // channel of 55 at op 128 gives 200 x 128 / 255 = 100.
    InverseOfColour(TBpp32 c, std::uint32_t op)
    {
        for (int i = 0; i < 3; ++i)
            t[i] = (255 - Ch(c, i)) * op / 255;
    }
    // Alpha is carried over from d and only the three colour channels are rebuilt. Each
    // InverseChannel result is or-ed into its place, so it must stay within 8 bits or it would run
    // into the next channel.
    TBpp32 Apply(TBpp32 d, bool full, std::uint32_t q) const
    {
        TBpp32 out = d & 0xff000000u;
        for (int i = 0; i < 3; ++i)
            out |= InverseChannel(Ch(d, i), full ? t[i] : (t[i] * q) >> 8) << (8 * i);
        return out;
    }
};

} // namespace

// Modes with rules of their own are handled in the switch and return there. What is left is
// offered to the colour-only blends and then to the full-alpha ones; a mode that none of them
// knows leaves the row unchanged.
void BlendRow8To32(const TPaintOp32& rec, const std::uint8_t* src, int sx, TBpp32* dst, int dx, int count)
{
    if (!src || !dst || count <= 0)
        return;
    const std::uint8_t* s = src + sx;
    TBpp32* d = dst + dx;
    const std::uint32_t op = rec.opacity;
    // A colour of 0 stands for opaque black here, so a record left at zero still paints. The other
    // rows in this file take coverageColour as it is.
    const TBpp32 c = rec.coverageColour ? rec.coverageColour : 0xff000000u;
    // Runs fn on pixels with coverage above 0. Modes that act on coverage 0 cannot use it and have
    // loops of their own.
    const auto covered = [&](auto fn) {
        for (int i = 0; i < count; ++i) {
            if (s[i] != 0)
                fn(d[i], std::uint32_t{s[i]});
        }
    };
    switch (rec.mode) {
    // Changes colour and leaves alpha alone. Opacity is multiplied in only when below 255, and
    // full strength copies the colour without blending.
    case EPaintMode::kColourNormal:
        covered([&](TBpp32& dp, std::uint32_t v) {
            if (op != 255)
                ColourOnlyBlend<blend::Normal>(dp, c, Div255(v * op));
            else if (v == 255)
                dp = CopyColourKeepAlpha(dp, c);
            else
                ColourOnlyBlend<blend::Normal>(dp, c, v);
        });
        return;
    case EPaintMode::kColourInverse: {
        const InverseOfColour inv(c, op);
        covered([&](TBpp32& dp, std::uint32_t v) {
            const bool full = v == 255 && op == 255;
            dp = inv.Apply(dp, full, (v * op) / 255 + 1);
        });
        return;
    }
    // Paints where the coverage is missing: the strength is 255 - v scaled by the opacity, so v =
    // 55 at full opacity gives 200. k reaches 255 only for v = 0 at full opacity, and there the
    // whole pixel, alpha included, becomes c.
    case EPaintMode::kLowCoverage:
        for (int i = 0; i < count; ++i) {
            const std::uint32_t v = s[i];
            if (v == 255)
                continue;
            const std::uint32_t k = (255 - v) * op / 255;
            if (k == 255)
                d[i] = c;
            else
                ColourOnlyBlend<blend::Normal>(d[i], c, k);
        }
        return;
    // The last argument says that coverage and opacity are both full.
    case EPaintMode::kErase:
        covered([&](TBpp32& dp, std::uint32_t v) {
            EraseWholePixel(dp, op == 255 ? v : Div255(v * op), v == 255 && op == 255);
        });
        return;
    case EPaintMode::kEraseInverse:
        // Has its own loop because coverage 0 erases the most here and covered would skip it.
        for (int i = 0; i < count; ++i) {
            const std::uint32_t u = 255 - s[i];
            if (u == 0)
                continue;
            EraseWholePixel(d[i], op == 255 ? u : Div255(u * op), u == 255 && op == 255);
        }
        return;
    case EPaintMode::kPushFromMiddle:
        covered([&](TBpp32& dp, std::uint32_t v) {
            // t is at most 127. A channel of 128 or more loses t and stays at 1 or above; a lower
            // one gains t and stays at 254 or below, so no channel can borrow from or carry into
            // its neighbour. At full strength 255 becomes 128 and 0 becomes 127. Alpha is moved
            // like the colours.
            const std::uint32_t t = Div255(Div255(v * op) * 127);
            TBpp32 out = 0;
            for (int i = 0; i < 4; ++i) {
                const std::uint32_t x = Ch(dp, i);
                out |= (x >= 128 ? x - t : x + t) << (8 * i);
            }
            dp = out;
        });
        return;
    case EPaintMode::kNormal:
        covered([&](TBpp32& dp, std::uint32_t v) {
            const std::uint32_t dA = ChA(dp);
            // The transparent case has to come first: such a pixel has no visible colour to mix
            // with, so it takes c outright and the coverage becomes its alpha.
            if (dA == 0) {
                dp = WithAlpha(c, op == 255 ? v : Scale256(v, op));
            } else if (ChA(c) == 255 && op == 255 && v == 255) {
                dp = c;
            } else if (dA == 255) {
                dp = MixOpaque(dp, c, Scale256(v, op));
            } else {
                NormalOverWeighted(dp, c, ChA(c) * Scale256(v, op));
            }
        });
        return;
    default:
        break;
    }
    // The visitor calls back with an object whose type names the blend, so the mode is resolved
    // once per row and each blend gets its own loop. Its result tells whether the mode was one of
    // its own; if not, the full-alpha visitor below has its turn.
    if (VisitColourOnlyMode(rec.mode, [&](auto m) {
            using M = decltype(m);
            covered([&](TBpp32& dp, std::uint32_t v) { ColourOnlyBlend<M>(dp, c, op == 255 ? v : Div255(v * op)); });
        }))
        return;
    VisitFullAlphaMode(rec.mode, [&](auto m) {
        using M = decltype(m);
        covered([&](TBpp32& dp, std::uint32_t v) {
            // Nothing lies underneath to blend with, so the colour goes in plain with the coverage
            // as alpha.
            if (ChA(dp) == 0)
                dp = WithAlpha(c, op == 255 ? v : Scale256(v, op));
            else
                FullAlphaBlend<M>(dp, c, Scale256(v, op));
        });
    });
}

// Stretches or shrinks a coverage row while painting, taking the nearest source pixel to the left.
// start and step are 16.16 fixed point: start and step of 0x8000 read source pixels 0, 1, 1, 2.
// There is no sx, since start already holds the offset, and the caller must keep every position
// inside the source row.
void BlendRowScaled8To32(const TPaintOp32& rec, const std::uint8_t* src, TBpp32* dst, int dx, int count,
                         std::int64_t start, std::int64_t step)
{
    if (!src || !dst || count <= 0)
        return;
    TBpp32* d = dst + dx;
    const std::uint32_t op = rec.opacity;
    const TBpp32 c = rec.coverageColour;
    // Unlike covered above, this also visits coverage 0, which kCopy needs in order to write
    // transparent pixels.
    const auto walk = [&](auto fn) {
        std::int64_t p = start;
        for (int i = 0; i < count; ++i, p += step)
            fn(d[i], std::uint32_t{src[p >> 16]});
    };
    switch (rec.mode) {
    case EPaintMode::kCopy:
        walk([c](TBpp32& dp, std::uint32_t v) { dp = WithAlpha(c, v); });
        break;
    case EPaintMode::kColourNormal:
        walk([c, op](TBpp32& dp, std::uint32_t v) {
            const std::uint32_t g = Div255(v * op);
            if (g == 255)
                dp = c;
            else
                ColourOnlyBlend<blend::Normal>(dp, c, g);
        });
        break;
    case EPaintMode::kNormal:
        // NormalOverWeighted takes a product of two bytes, here colour alpha times scaled
        // coverage, so its weight runs from 0 to 65025 and not to 255.
        walk([c, op](TBpp32& dp, std::uint32_t v) { NormalOverWeighted(dp, c, ChA(c) * Div255(v * op)); });
        break;
    default:
        break;
    }
}

// Paints or erases through a selection that lines up with the source row, both being offset by sx.
// Pixels with no coverage or no selection are skipped.
void BlendRowMasked8To32(const TPaintOp32& rec, const std::uint8_t* src, int sx, TBpp32* dst, int dx, int count,
                         const std::uint8_t* mask)
{
    if (!src || !dst || !mask || count <= 0)
        return;
    const std::uint8_t* s = src + sx;
    const std::uint8_t* m = mask + sx;
    TBpp32* d = dst + dx;
    const std::uint32_t op = rec.opacity;
    const TBpp32 c = rec.coverageColour;
    const std::uint32_t cA = ChA(c);
    const EPaintMode mode = rec.mode;
    // Rejecting other modes up front is what lets the last branch of the loop stand for kErase
    // without a test.
    if (mode != EPaintMode::kColourNormal && mode != EPaintMode::kErase && mode != EPaintMode::kNormal)
        return;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t v = s[i], mv = m[i];
        if (v == 0 || mv == 0)
            continue;
        // Coverage times opacity times mask, rounded down at each step: v 200 at full opacity
        // under a mask of 51 gives w = 40.
        std::uint32_t w = op == 255 ? v : v * op / 255;
        if (mv != 255)
            w = mv * w / 255;
        const bool full = op == 255 && mv == 255 && v == 255;
        TBpp32& dp = d[i];
        if (mode == EPaintMode::kColourNormal) {
            if (full) {
                dp = CopyColourKeepAlpha(dp, c);
            } else {
                const std::uint32_t b = cA * w / 255;
                TBpp32 out = dp & 0xff000000u;
                for (int k = 0; k < 3; ++k)
                    out |= ((Ch(dp, k) * (255 - b) + Ch(c, k) * b) / 255) << (8 * k);
                dp = out;
            }
        } else if (mode == EPaintMode::kNormal) {
            const std::uint32_t dA = ChA(dp);
            if (full && cA == 255)
                dp = c;
            else if (dA == 0)
                dp = WithAlpha(c, cA * w / 255);
            else if (dA == 255)
                ColourOnlyBlend<blend::Normal>(dp, c, w);
            else
                NormalOverWeighted(dp, c, cA * w);
        } else {
            // Erasing subtracts the weight instead of scaling by it: alpha 100 with w = 40 leaves
            // 60, and alpha 40 or less goes to 0.
            const std::uint32_t a = ChA(dp);
            dp = WithAlpha(dp, a > w ? a - w : 0);
        }
    }
}

// A bit is all or nothing, so the opacity alone plays the part that coverage times opacity has in
// BlendRow8To32. sx counts bits.
void BlendRow1To32(const TPaintOp32& rec, const std::uint8_t* src, int sx, TBpp32* dst, int dx, int count)
{
    if (!src || !dst || count <= 0)
        return;
    TBpp32* d = dst + dx;
    const std::uint32_t op = rec.opacity;
    const TBpp32 c = rec.coverageColour;
    const std::uint32_t cA = ChA(c);
    // want picks which pixels are touched: 1 for set bits, 0 for clear ones.
    const auto underBits = [&](std::uint32_t want, auto fn) {
        for (int i = 0; i < count; ++i) {
            if (BitAt(src, std::int64_t{sx} + i) == want)
                fn(d[i]);
        }
    };
    switch (rec.mode) {
    // Writes every pixel, black for a set bit and white for a clear one, both opaque. The record's
    // colour and opacity have no part in it.
    case EPaintMode::kCopy:
        for (int i = 0; i < count; ++i)
            d[i] = BitAt(src, std::int64_t{sx} + i) ? 0xff000000u : 0xffffffffu;
        return;
    case EPaintMode::kOr:
        underBits(1, [](TBpp32& dp) { dp = 0xff000000u; });
        return;
    case EPaintMode::kXor:
        underBits(1, [op](TBpp32& dp) {
            if (op == 255)
                dp = ~dp;
            else
                ColourOnlyBlend<blend::Normal>(dp, ~dp, op);
        });
        return;
    case EPaintMode::kColourNormal:
        underBits(1, [&](TBpp32& dp) {
            // A transparent pixel shows no colour, so there is nothing to recolour and it stays as
            // it is.
            if (ChA(dp) == 0)
                return;
            dp = cA == 255 && op == 255 ? CopyColourKeepAlpha(dp, c) : MixOpaque(dp, c, Scale256(cA, op));
        });
        return;
    case EPaintMode::kColourInverse: {
        const InverseOfColour inv(c, op);
        underBits(1, [&](TBpp32& dp) { dp = inv.Apply(dp, op == 255, op + 1); });
        return;
    }
    case EPaintMode::kErase:
    case EPaintMode::kEraseInverse:
        // One routine for both modes, differing only in the bit they look for. Alpha drops by the
        // opacity and stops at 0: 200 at opacity 80 leaves 120, and 60 leaves 0.
        underBits(rec.mode == EPaintMode::kErase ? 1 : 0, [op](TBpp32& dp) {
            const std::uint32_t a = ChA(dp);
            dp = WithAlpha(dp, op == 255 || a <= op ? 0 : a - op);
        });
        return;
    case EPaintMode::kNormal:
        underBits(1, [&](TBpp32& dp) {
            const std::uint32_t dA = ChA(dp);
            if (dA == 0)
                dp = op == 255 ? c : WithAlpha(c, Scale256(cA, op));
            else if (cA == 255 && op == 255)
                dp = c;
            else if (dA == 255)
                dp = MixOpaque(dp, c, Scale256(cA, op));
            else
                NormalOverWeighted(dp, c, cA * op);
        });
        return;
    default:
        break;
    }
    if (VisitColourOnlyMode(rec.mode, [&](auto m) {
            using M = decltype(m);
            underBits(1, [&](TBpp32& dp) { ColourOnlyBlend<M>(dp, c, op); });
        }))
        return;
    // Relies on the order of EPaintMode: kHue and the modes declared after it put the colour down
    // on transparent pixels, while earlier ones go through FullAlphaBlend even there. Moving or
    // inserting enumerators changes which modes this covers.
    const bool transparentTakesColour = rec.mode >= EPaintMode::kHue;
    VisitFullAlphaMode(rec.mode, [&](auto m) {
        using M = decltype(m);
        underBits(1, [&](TBpp32& dp) {
            if (transparentTakesColour && ChA(dp) == 0)
                dp = WithAlpha(c, op);
            else
                FullAlphaBlend<M>(dp, c, op);
        });
    });
}

// The 1-bit partner of BlendRowScaled8To32, with the same 16.16 walk; here p >> 16 is a bit
// position, not a byte index. kCopy writes both bit values, while the other two modes skip clear
// bits.
void BlendRowScaled1To32(const TPaintOp32& rec, const std::uint8_t* src, TBpp32* dst, int dx, int count,
                         std::int64_t start, std::int64_t step)
{
    if (!src || !dst || count <= 0)
        return;
    TBpp32* d = dst + dx;
    const std::uint32_t op = rec.opacity;
    const TBpp32 c = rec.coverageColour;
    const auto walk = [&](auto fn) {
        std::int64_t p = start;
        for (int i = 0; i < count; ++i, p += step)
            fn(d[i], BitAt(src, p >> 16));
    };
    switch (rec.mode) {
    case EPaintMode::kCopy:
        walk([](TBpp32& dp, std::uint32_t bit) { dp = bit ? 0xff000000u : 0xffffffffu; });
        break;
    case EPaintMode::kColourNormal:
        walk([c, op](TBpp32& dp, std::uint32_t bit) {
            if (bit)
                ColourOnlyBlend<blend::Normal>(dp, c, op);
        });
        break;
    case EPaintMode::kNormal:
        walk([c, op](TBpp32& dp, std::uint32_t bit) {
            if (bit)
                NormalOverWeighted(dp, c, ChA(c) * op);
        });
        break;
    default:
        break;
    }
}

void BlendRow16To32(const TPaintOp32& rec, const std::uint16_t* src, int sx, TBpp32* dst, int dx, int count)
{
    if (!src || !dst || count <= 0)
        return;
    // The row function is chosen on the first call and kept for the life of the program; a local
    // static is initialised once even if several threads arrive together. Offsets are applied
    // here, so that function sees rows starting at their first pixel and deals with the modes
    // itself.
    static const TCoverage16RowFn row = Coverage16RowBuilds().Fastest();
    row(rec, src + sx, dst + dx, count);
}

} // namespace vorn
