// The lanes of the 16-bit coverage rows, built from lane_math.h: 4 lanes
// for the SSE2 baseline, 8 inside target("avx2,fma") functions, 16 inside
// AVX-512 ones. Each block of lanes works out every case of the scalar rule
// it holds and picks per lane, in the rule's order of precedence; the union
// quotient of normal over is the normal rows' exact one
// (over_row_kernels.h), computed only for blocks holding a translucent
// pixel. A block of clear coverage is left as it is.
#include "engine/blend/coverage16_rows.h"

#include "engine/blend/blend_kernels.h"
#include "engine/blend/lane_math.h"
#include "engine/blend/over_row_kernels.h"

#include <cstring>

namespace vorn {
namespace {

using namespace lanes;

// kLanes coverage values widened to one 32-bit lane each.
template <int kLanes>
VORN_PIXEL_INLINE typename TLanes<kLanes>::U WidenCoverage(const std::uint16_t* s)
{
    typedef std::uint16_t TWords __attribute__((vector_size(2 * kLanes)));
    TWords words;
    std::memcpy(&words, s, sizeof words);
    return __builtin_convertvector(words, typename TLanes<kLanes>::U);
}

template <int kLanes>
struct TCoverage16Block {
    using U = typename TLanes<kLanes>::U;
    using Ops = TLaneOps<kLanes>;
    using Mask = typename Ops::Mask;

    U colour;       // c, as the record holds it
    U colourRgb;    // c's colour with alpha 0
    U opacity;
    bool fullOpacity;

    explicit TCoverage16Block(const TPaintOp32& op)
        : colour(U{} + op.coverageColour),
          colourRgb(U{} + (op.coverageColour & 0x00ffffffu)),
          opacity(U{} + std::uint32_t{op.opacity}),
          fullOpacity(op.opacity == 255)
    {
    }

    // The 8-bit weight of the colour-only and erase rules: h at full
    // opacity, else Div255(h opacity).
    VORN_PIXEL_INLINE U Weight(U h) const { return fullOpacity ? h : Ops::Div255(Mul16<kLanes>(h, opacity)); }

    VORN_PIXEL_INLINE U Normal(U q, U d) const
    {
        const U zero{};
        const U h = q >> 8;
        const U dA = d >> 24;
        const U P = Mul16<kLanes>(h, opacity);
        const U e = Ops::Div255(P);
        const Mask skip = Ops::Equal(q, zero);
        const Mask clear = Ops::Equal(dA, zero);
        const Mask opaque = Ops::Equal(dA, zero + 255u);
        const Mask full = fullOpacity ? Ops::Equal(q, zero + 0xffffu) : Ops::Equal(zero, zero + 1u);
        U out = d;
        if (Ops::Bits(~(skip | clear | opaque | full)) & ((1 << kLanes) - 1))
            out = over_rows::TNormalMode::Translucent<kLanes>(colour, d, P, e);
        if (Ops::Bits(opaque & ~skip))
            out = Ops::Select(opaque, Ops::Mix(d, colour, e), out);
        out = Ops::Select(full, colour | 0xff000000u, out);
        const U clearAlpha = fullOpacity ? h : (q * opacity) >> 16;
        out = Ops::Select(clear, colourRgb | (clearAlpha << 24), out);
        return Ops::Select(skip, d, out);
    }

    VORN_PIXEL_INLINE U ColourNormal(U q, U d) const
    {
        const U zero{};
        const U h = q >> 8;
        const U w = Ops::Div255(Mul16<kLanes>(colour >> 24, Weight(h)));
        const U mixed = Ops::Mix(d, colour, w);
        if (!fullOpacity)
            return mixed;
        return Ops::Select(Ops::Equal(h, zero + 255u), colourRgb | (d & 0xff000000u), mixed);
    }

    VORN_PIXEL_INLINE U Erase(U q, U d) const
    {
        const U zero{};
        const U h = q >> 8;
        const U k = Weight(h);
        const U a = d >> 24;
        // a - min(a, k): 0 where k reaches the alpha.
        const U left = a - (k < a ? k : a);
        Mask cleared = Ops::Equal(left, zero);
        if (fullOpacity)
            cleared |= Ops::Equal(h, zero + 255u);
        const U out = Ops::Select(cleared, zero, (d & 0x00ffffffu) | (left << 24));
        return Ops::Select(Ops::Equal(h, zero), d, out);
    }

    template <EPaintMode kMode>
    VORN_PIXEL_INLINE U Rule(U q, U d) const
    {
        if constexpr (kMode == EPaintMode::kCopy)
            return colourRgb | ((q >> 8) << 24);
        else if constexpr (kMode == EPaintMode::kNormal)
            return Normal(q, d);
        else if constexpr (kMode == EPaintMode::kColourNormal)
            return ColourNormal(q, d);
        else
            return Erase(q, d);
    }
};

// A row in one mode. The rule is a member template rather than a lambda:
// a lambda returning a vector is compiled as a function of its own outside
// the instruction set, which changes how the vector is passed.
template <int kLanes, EPaintMode kMode>
VORN_PIXEL_INLINE void Coverage16Run(const TCoverage16Block<kLanes>& block, const TPaintOp32& op,
                                     const std::uint16_t* s, TBpp32* d, int count)
{
    using U = typename TCoverage16Block<kLanes>::U;
    int i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        const U q = WidenCoverage<kLanes>(s + i);
        // Every mode but kCopy leaves a pixel of coverage 0 as it is.
        if (kMode != EPaintMode::kCopy && AllZero<kLanes>(q))
            continue;
        StoreLanes<kLanes>(d + i, block.template Rule<kMode>(q, LoadLanes<kLanes>(d + i)));
    }
    Coverage16RowScalar(op, s + i, d + i, count - i);
}

template <int kLanes>
VORN_PIXEL_INLINE void Coverage16Lanes(const TPaintOp32& op, const std::uint16_t* s, TBpp32* d, int count)
{
    const TCoverage16Block<kLanes> block(op);
    switch (op.mode) {
    case EPaintMode::kCopy:
        Coverage16Run<kLanes, EPaintMode::kCopy>(block, op, s, d, count);
        break;
    case EPaintMode::kNormal:
        Coverage16Run<kLanes, EPaintMode::kNormal>(block, op, s, d, count);
        break;
    case EPaintMode::kColourNormal:
        Coverage16Run<kLanes, EPaintMode::kColourNormal>(block, op, s, d, count);
        break;
    case EPaintMode::kErase:
        Coverage16Run<kLanes, EPaintMode::kErase>(block, op, s, d, count);
        break;
    default:
        break;
    }
}

__attribute__((flatten)) void Coverage16RowSse2(const TPaintOp32& op, const std::uint16_t* s, TBpp32* d, int count)
{
    Coverage16Lanes<4>(op, s, d, count);
}

__attribute__((target("avx2,fma"), flatten)) void Coverage16RowAvx2(const TPaintOp32& op, const std::uint16_t* s,
                                                                     TBpp32* d, int count)
{
    Coverage16Lanes<8>(op, s, d, count);
}

#if VORN_AVX512_ROWS
__attribute__((target(VORN_AVX512_TARGET), flatten)) void Coverage16RowAvx512(const TPaintOp32& op,
                                                                               const std::uint16_t* s, TBpp32* d,
                                                                               int count)
{
    Coverage16Lanes<16>(op, s, d, count);
}
#endif

} // namespace

void Coverage16RowScalar(const TPaintOp32& rec, const std::uint16_t* s, TBpp32* d, int count)
{
    const std::uint32_t op = rec.opacity;
    const TBpp32 c = rec.coverageColour;
    switch (rec.mode) {
    case EPaintMode::kCopy:
        for (int i = 0; i < count; ++i)
            d[i] = WithAlpha(c, s[i] >> 8u);
        break;
    case EPaintMode::kColourNormal:
        for (int i = 0; i < count; ++i) {
            const std::uint32_t q = s[i], h = q >> 8;
            if (q == 0)
                continue;
            if (op != 255)
                ColourOnlyBlend<blend::Normal>(d[i], c, Div255(h * op));
            else if (q < 0xff00)
                ColourOnlyBlend<blend::Normal>(d[i], c, h);
            else
                d[i] = CopyColourKeepAlpha(d[i], c);
        }
        break;
    case EPaintMode::kNormal:
        for (int i = 0; i < count; ++i) {
            const std::uint32_t q = s[i], h = q >> 8;
            if (q == 0)
                continue;
            const std::uint32_t dA = ChA(d[i]);
            if (dA == 0) {
                d[i] = WithAlpha(c, op == 255 ? h : (op * q) >> 16);
            } else if (q == 0xffff && op == 255) {
                d[i] = WithAlpha(c, 255);
            } else {
                const std::uint32_t g = op * h;
                if (dA == 255)
                    d[i] = MixColourKeepAlpha(d[i], c, Div255(g));
                else
                    NormalOverWeighted(d[i], c, g);
            }
        }
        break;
    case EPaintMode::kErase:
        for (int i = 0; i < count; ++i) {
            const std::uint32_t h = s[i] >> 8u;
            if (h != 0)
                EraseWholePixel(d[i], op == 255 ? h : Div255(h * op), h == 255 && op == 255);
        }
        break;
    default:
        break;
    }
}

TCoverage16RowBuilds Coverage16RowBuilds()
{
#if VORN_AVX512_ROWS
    return {Coverage16RowScalar, Coverage16RowSse2, Coverage16RowAvx2, Coverage16RowAvx512};
#else
    return {Coverage16RowScalar, Coverage16RowSse2, Coverage16RowAvx2, nullptr};
#endif
}

} // namespace vorn
